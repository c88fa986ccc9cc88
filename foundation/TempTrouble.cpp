#include "foundation/TempTrouble.h"

#include <atomic>
#include <cerrno>
#include <vector>

#include "Script/LocalizeScript.h"
#include "foundation/LocalizedMessage.h"
#include "foundation/MessageFormat.h"
#include "foundation/Text.h"
#include "platform/FsSystem.h"

namespace {

constexpr int kMissingText = 294;
constexpr int kNotWritableText = 295;
constexpr int kFullText = 296;

std::atomic<std::uint64_t> g_failures{0};
std::atomic<int> g_lastError{0};

bool IsNoRoom(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

bool IsRefused(int error) { return error == EROFS || error == EACCES || error == EPERM; }

}  // namespace

void NoteTempWriteFailure(int error) {
  g_lastError.store(error);
  g_failures.fetch_add(1);
}

int LastTempWriteError() { return g_lastError.load(); }

TempWriteWatch::TempWriteWatch() : m_start(g_failures.load()) {}

bool TempWriteWatch::Failed() const { return g_failures.load() != m_start; }

int TempWriteWatch::Error() const { return Failed() ? g_lastError.load() : 0; }

TempTrouble FindTempTrouble(int error) {
  const int probe = fs::ProbeTempFolder();
  if (probe == ENOENT || probe == ENOTDIR) return TempTrouble::kMissing;
  if (IsNoRoom(probe)) return TempTrouble::kFull;
  if (probe != 0) return TempTrouble::kNotWritable;
  // The folder takes a new file now: a write that ran out of room (the room its failed file
  // took is free again) or a folder that turned read-only is told by the error alone.
  if (IsNoRoom(error)) return TempTrouble::kFull;
  if (IsRefused(error)) return TempTrouble::kNotWritable;
  return TempTrouble::kNone;
}

TempTrouble FindWorkCopyTrouble(int error) {
  const TempTrouble trouble = FindTempTrouble(error);
  return trouble == TempTrouble::kNone ? TempTrouble::kNotWritable : trouble;
}

int TempTroubleTextId(TempTrouble trouble) {
  switch (trouble) {
    case TempTrouble::kMissing: return kMissingText;
    case TempTrouble::kNotWritable: return kNotWritableText;
    case TempTrouble::kFull: return kFullText;
    case TempTrouble::kNone: break;
  }
  return 0;
}

std::string TempTroubleFolder() { return fs::GetTempBase(); }

std::string TempTroubleText(TempTrouble trouble) {
  const int id = TempTroubleTextId(trouble);
  if (id == 0) return "";
  std::string text;
  CLocalizeScript localize;
  if (!localize.GetCaption(id, &text)) text.clear();
  UnescapeNewline(&text);
  return FormatLocalizedText(text, {TempTroubleFolder()});
}

void ShowTempTroubleMessage(TempTrouble trouble, Window* owner) {
  const int id = TempTroubleTextId(trouble);
  if (id == 0) return;
  const std::vector<FormatArg> args{TempTroubleFolder()};
  LocalizedMessageBox(id, MB_ICONHAND, &args, owner);
}
