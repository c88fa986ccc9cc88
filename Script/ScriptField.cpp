#include "Script/ScriptField.h"

#include <cstring>

#include "platform/Codepage.h"
#include "platform/Fs.h"

namespace {

bool Fill(char* field, std::size_t fieldSize, const std::string& text) {
  if (!field || fieldSize == 0) return false;
  if (text.size() >= fieldSize || text.find('\0') != std::string::npos) return false;
  std::memset(field, 0, fieldSize);
  std::memcpy(field, text.data(), text.size());
  return true;
}

}  // namespace

bool SetScriptField(char* field, std::size_t fieldSize, int maxBytes, const std::string& text) {
  // A name in a field (a thumbnail's, a folder's) goes to the file in its stored form.
  const int bytes = cp932::StoredNameLength(text);
  return bytes >= 0 && bytes <= maxBytes && Fill(field, fieldSize, text);
}

ScriptPathFit SetScriptPathField(char* field, std::size_t fieldSize, const std::string& path) {
  if (path.find('\0') != std::string::npos) return ScriptPathFit::kUnholdable;
  // A drive that no folder stands for gives no native form; its Windows form is counted then.
  const std::string native = fs::ToNativePath(path);
  const std::size_t length = native.empty() ? path.size() : native.size();
  if (length > fs::kMaxNativePathBytes) return ScriptPathFit::kPathTooLong;
  return Fill(field, fieldSize, path) ? ScriptPathFit::kFits : ScriptPathFit::kUnholdable;
}
