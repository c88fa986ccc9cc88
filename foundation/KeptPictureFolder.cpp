// The folder of the picture the settings keep for new photo frames: user data, where it
// outlives a restart of the machine.
#include <cerrno>
#include <string>
#include <utility>

#include "foundation/Folders.h"
#include "foundation/Paths.h"
#include "foundation/TempFolders.h"
#include "platform/Fs.h"
#include "platform/FsFind.h"
#include "platform/FsSystem.h"

namespace {

constexpr const char* kFolderName = "TRVXTempInsertFrameImage";
// The program's own folder in the data home, named as its settings file is.
constexpr const char* kProgramFolder = "Morva\\TORVANEX2.2";

// An entry the getter may use: none yet, or a folder of the user's that is no link.
bool Usable(const std::string& entry) {
  fs::FileInfo info;
  if (!fs::GetFileInfo(entry, &info, false)) return true;
  return !info.isLink && info.isDirectory && fs::IsOwnedByUser(entry);
}

// The folder where earlier versions kept the picture, in the temporary folder; "" when there
// is none of the user's.
std::string OldFolder() {
  std::string root;
  if (!fs::GetTempPath(&root)) return "";
  const std::string old = root + kFolderName;
  fs::FileInfo info;
  if (!fs::GetFileInfo(old, &info, false) || info.isLink || !info.isDirectory || !fs::IsOwnedByUser(old)) return "";
  return old;
}

// Moves the files of the old folder into folder (which does not exist yet). The old folder goes
// only once every file is copied, so a copy that fails is tried again at the next look; a
// folder half made goes with it. What failed comes back; nothing failed when it did not.
fs::WriteFailure TakeOver(const std::string& old, const std::string& folder) {
  errno = 0;
  if (!CreateFolderPath(folder)) return fs::FailureOf(folder);
  fs::WriteFailure failed;
  fs::FindFile find;
  for (bool more = find.First(JoinPath(old, "*.*")); more && !failed.Failed(); more = find.Next()) {
    const fs::FindData& d = find.Data();
    if (d.isDirectory || d.isLink) continue;
    const std::string target = JoinPath(folder, d.name);
    errno = 0;
    if (!fs::CopyFile(JoinPath(old, d.name), target, true)) failed = fs::FailureOf(target);
  }
  DeleteFolder(failed.Failed() ? folder : old);
  return failed;
}

// The folder the program keeps the picture in, in the data home; "" without one.
std::string KeptFolder() {
  std::string data;
  if (!fs::GetSpecialFolderPath(fs::CSIDL_COMMON_APPDATA, &data)) return "";
  return JoinPath(JoinPath(data, kProgramFolder), kFolderName);
}

}  // namespace

BOOL GetTempInsertFrameImageFolder(std::string* out, BOOL create, fs::WriteFailure* failure) {
  if (!out) return FALSE;
  const std::string entry = KeptFolder();
  if (entry.empty()) {
    if (create && failure) *failure = fs::WriteFailure{ENOENT, ""};
    return FALSE;
  }
  if (!Usable(entry)) return FALSE;
  if (!FolderExists(entry)) {
    const std::string old = OldFolder();
    if (!old.empty()) TakeOver(old, entry);
  }
  if (create && !FolderExists(entry)) {
    errno = 0;
    if (!CreateFolderPath(entry)) {
      // Taken before the look below, whose own failure would set errno.
      fs::WriteFailure made = fs::FailureOf(entry);
      if (!FolderExists(entry)) {
        if (failure) *failure = std::move(made);
        return FALSE;
      }
    }
  }
  *out = entry + "\\";
  return TRUE;
}

BOOL GetTempInsertFrameImageFolder(std::string* out, BOOL create) {
  return GetTempInsertFrameImageFolder(out, create, nullptr);
}

BOOL GetWaitingInsertFrameImage(std::string* picture, fs::WriteFailure* why) {
  const std::string entry = KeptFolder();
  if (entry.empty() || !Usable(entry) || FolderExists(entry)) return FALSE;
  const std::string old = OldFolder();
  if (old.empty()) return FALSE;
  fs::WriteFailure failed = TakeOver(old, entry);
  if (!failed.Failed()) return FALSE;
  std::string found;
  fs::FindFile find;
  for (bool more = find.First(JoinPath(old, "*.*")); more && found.empty(); more = find.Next()) {
    const fs::FindData& d = find.Data();
    if (!d.isDirectory && !d.isLink) found = JoinPath(old, d.name);
  }
  if (found.empty()) return FALSE;
  // The folders made for the picture went with the failed take-over: the user is told of the
  // one that is there to mend.
  std::string folder = GetFolderPart(failed.path);
  while (!folder.empty() && !FolderExists(folder)) {
    const std::string up = GetFolderPart(folder);
    if (up == folder) break;
    folder = up;
  }
  failed.path = folder;
  if (picture) *picture = found;
  if (why) *why = failed;
  return TRUE;
}
