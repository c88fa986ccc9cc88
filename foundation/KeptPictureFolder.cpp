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
// folder half made goes with it.
void TakeOver(const std::string& old, const std::string& folder) {
  if (!CreateFolderPath(folder)) return;
  bool copied = true;
  fs::FindFile find;
  for (bool more = find.First(JoinPath(old, "*.*")); more && copied; more = find.Next()) {
    const fs::FindData& d = find.Data();
    if (d.isDirectory || d.isLink) continue;
    copied = fs::CopyFile(JoinPath(old, d.name), JoinPath(folder, d.name), true);
  }
  DeleteFolder(copied ? old : folder);
}

}  // namespace

BOOL GetTempInsertFrameImageFolder(std::string* out, BOOL create, fs::WriteFailure* failure) {
  if (!out) return FALSE;
  std::string data;
  if (!fs::GetSpecialFolderPath(fs::CSIDL_COMMON_APPDATA, &data)) {
    if (create && failure) *failure = fs::WriteFailure{ENOENT, ""};
    return FALSE;
  }
  const std::string entry = JoinPath(JoinPath(data, kProgramFolder), kFolderName);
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
