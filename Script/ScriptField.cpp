#include "Script/ScriptField.h"

#include <cstring>

#include "platform/Codepage.h"

bool SetScriptField(char* field, std::size_t fieldSize, int maxBytes, const std::string& text) {
  if (!field || fieldSize == 0) return false;
  if (text.size() >= fieldSize || text.find('\0') != std::string::npos) return false;
  const int bytes = cp932::ByteLength(text);
  if (bytes < 0 || bytes > maxBytes) return false;
  std::memset(field, 0, fieldSize);
  std::memcpy(field, text.data(), text.size());
  return true;
}
