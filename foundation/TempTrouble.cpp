#include "foundation/TempTrouble.h"

#include <cerrno>
#include <vector>

#include "foundation/LocalizedMessage.h"
#include "foundation/MessageFormat.h"
#include "platform/Fs.h"
#include "platform/FsSystem.h"

namespace {

constexpr int kMissingText = 294;
constexpr int kNotWritableText = 295;
constexpr int kFullText = 296;
constexpr int kTooLargeText = 314;

bool IsNoRoom(int error) { return error == ENOSPC || error == EDQUOT; }

bool IsRefused(int error) { return error == EROFS || error == EACCES || error == EPERM; }

// What the folder and the error tell: first what a look at the folder finds, then the error.
TempTrouble TroubleOf(int error) {
  const int probe = fs::ProbeTempFolder();
  if (probe == ENOENT || probe == ENOTDIR) return TempTrouble::kMissing;
  // A file-size limit is the process's, not the folder's: the folder may well have room.
  if (probe == EFBIG) return TempTrouble::kTooLarge;
  if (IsNoRoom(probe)) return TempTrouble::kFull;
  if (probe != 0) return TempTrouble::kNotWritable;
  if (error == EFBIG) return TempTrouble::kTooLarge;
  // The folder takes a new file now: a write that ran out of room (the room its failed file
  // took is free again) or a folder that turned read-only is told by the error alone.
  if (IsNoRoom(error)) return TempTrouble::kFull;
  if (IsRefused(error)) return TempTrouble::kNotWritable;
  return TempTrouble::kNone;
}

}  // namespace

bool IsInTempFolder(const fs::WriteFailure& failure) {
  const std::string base = fs::GetTempBase();
  const std::string native = fs::ToNativePath(failure.path);
  if (native.empty()) return false;
  if (base == "/") return true;
  return native.compare(0, base.size(), base) == 0 &&
         (native.size() == base.size() || native[base.size()] == '/');
}

TempTrouble FindTempTrouble(const fs::WriteFailure& failure) {
  if (!failure.Failed() || !IsInTempFolder(failure)) return TempTrouble::kNone;
  return TroubleOf(failure.error);
}

TempTrouble FindWorkCopyTrouble(const fs::WriteFailure& failure) {
  const TempTrouble trouble = TroubleOf(failure.error);
  return trouble == TempTrouble::kNone ? TempTrouble::kNotWritable : trouble;
}

int TempTroubleTextId(TempTrouble trouble) {
  switch (trouble) {
    case TempTrouble::kMissing: return kMissingText;
    case TempTrouble::kNotWritable: return kNotWritableText;
    case TempTrouble::kFull: return kFullText;
    case TempTrouble::kTooLarge: return kTooLargeText;
    case TempTrouble::kNone: break;
  }
  return 0;
}

std::string TempTroubleFolder() { return fs::GetTempBase(); }

std::string TempTroubleText(TempTrouble trouble) {
  const int id = TempTroubleTextId(trouble);
  return id == 0 ? "" : LocalizedText(id, {TempTroubleFolder()});
}

void ShowTempTroubleMessage(TempTrouble trouble, Window* owner) {
  const int id = TempTroubleTextId(trouble);
  if (id == 0) return;
  const std::vector<FormatArg> args{TempTroubleFolder()};
  LocalizedMessageBox(id, MB_ICONHAND, &args, owner);
}
