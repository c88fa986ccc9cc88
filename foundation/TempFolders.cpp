#include "foundation/TempFolders.h"

#include <cerrno>
#include <vector>

#include "foundation/Folders.h"
#include "foundation/Paths.h"
#include "foundation/TempTrouble.h"
#include "platform/AsciiCase.h"
#include "platform/Fs.h"
#include "platform/FsInstance.h"
#include "platform/FsSystem.h"

namespace {

enum class Place { kInstance, kShared };

// The instance's folder or the private temporary folder, with its trailing backslash, in long
// form.
bool TempRoot(Place place, std::string* out) {
  std::string root;
  if (!(place == Place::kInstance ? fs::GetInstanceTempPath(&root) : fs::GetTempPath(&root))) return false;
  std::string longForm;
  if (MakeLongPathName(&longForm, root, FALSE)) root = longForm;
  *out = std::move(root);
  return true;
}

BOOL WorkFolder(std::string* out, Place place, const char* name, BOOL create) {
  if (!out) return FALSE;
  std::string path;
  if (!TempRoot(place, &path)) {
    // A folder that was to be made fails with its temporary folder.
    if (create) NoteTempWriteFailure(errno);
    return FALSE;
  }
  path += name;
  std::string entry = path;
  if (entry.back() == '\\') entry.pop_back();
  fs::FileInfo info;
  if (fs::GetFileInfo(entry, &info, false)) {
    if (info.isLink) fs::DeleteFile(entry);
    // Someone else's folder under a work folder's name is never written into.
    else if (!fs::IsOwnedByUser(entry)) return FALSE;
  }
  if (create && !CreateFolderPath(path)) {
    NoteTempWriteFailure(errno);
    return FALSE;
  }
  *out = std::move(path);
  return TRUE;
}

BOOL TempFile(std::string* out, BOOL (*folder)(std::string*, BOOL), BOOL createFolder) {
  if (!out) return FALSE;
  std::string dir;
  if (!folder(&dir, createFolder)) return FALSE;
  std::string file;
  if (!fs::GetTempFileName(dir, "zuk", &file)) {
    NoteTempWriteFailure(errno);
    return FALSE;
  }
  *out = std::move(file);
  return TRUE;
}

}  // namespace

BOOL GetTempFolder(std::string* out) {
  if (!out) return FALSE;
  std::string root;
  if (!fs::GetTempPath(&root)) return FALSE;
  if (root.size() > 3 && root.back() == '\\') root.pop_back();
  std::string longForm;
  if (MakeLongPathName(&longForm, root, FALSE)) root = longForm;
  *out = std::move(root);
  return TRUE;
}

std::string GetTempFolder() {
  std::string out;
  GetTempFolder(&out);
  return out;
}

BOOL GetTempImageFolder(std::string* out, BOOL create) {
  return WorkFolder(out, Place::kInstance, "TRVXTempImage\\", create);
}
BOOL GetTempSaveImageFolder(std::string* out, BOOL create) {
  return WorkFolder(out, Place::kInstance, "TRVXTempSaveImage\\", create);
}
BOOL GetTempDecodeFolder(std::string* out, BOOL create) {
  return WorkFolder(out, Place::kInstance, "TRVXTempDecode", create);
}
BOOL GetTempEncodeFolder(std::string* out, BOOL create) {
  return WorkFolder(out, Place::kInstance, "TRVXTempEncode", create);
}
BOOL GetTempPackageFolder(std::string* out, BOOL create) {
  return WorkFolder(out, Place::kInstance, "TRVXTempPackage", create);
}
BOOL GetTempSaveUSMFolder(std::string* out, BOOL create) {
  return WorkFolder(out, Place::kInstance, "ZUFTempSaveUSM\\", create);
}
BOOL GetTempPackageListFolder(std::string* out, BOOL create) {
  return WorkFolder(out, Place::kInstance, "TRVXTempPackageList", create);
}
BOOL GetTempPackagePreviewFolder(std::string* out, BOOL create) {
  return WorkFolder(out, Place::kInstance, "TRVXTempPackagePreview", create);
}
BOOL GetTempClipFolder(std::string* out, BOOL create) {
  return WorkFolder(out, Place::kShared, "TRVXTempClip\\", create);
}
// The picture kept by the settings outlives every run, as the setting naming it does.
BOOL GetTempInsertFrameImageFolder(std::string* out, BOOL create) {
  return WorkFolder(out, Place::kShared, "TRVXTempInsertFrameImage\\", create);
}

void DeleteInstanceWorkFolders() { fs::RemoveInstanceTempPath(); }

void DeleteEndedInstancesWorkFolders() { fs::RemoveEndedInstanceFolders(); }

BOOL CreateTempImageFile(std::string* out, BOOL createFolder) {
  return TempFile(out, GetTempImageFolder, createFolder);
}
BOOL CreateTempSaveImageFile(std::string* out, BOOL createFolder) {
  return TempFile(out, GetTempSaveImageFolder, createFolder);
}
BOOL CreateTempClipFile(std::string* out, BOOL createFolder) {
  return TempFile(out, GetTempClipFolder, createFolder);
}

namespace {

// An absolute Windows-form path with "/" taken as "\", empty and "." components dropped and
// ".." resolved; "" when the path is not absolute or ".." would climb above the drive.
std::string CanonicalPath(const std::string& path) {
  if (path.size() < 3 || path[1] != ':' || (path[2] != '\\' && path[2] != '/')) return "";
  const char drive = path[0];
  if (!ascii::IsLetter(drive)) return "";
  std::vector<std::string> parts;
  std::string part;
  auto flush = [&]() -> bool {
    if (part == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
    return true;
  };
  for (std::size_t i = 3; i < path.size(); ++i) {
    const char c = path[i];
    if (c == '\\' || c == '/') {
      if (!flush()) return "";
    } else {
      part += c;
    }
  }
  if (!flush()) return "";
  std::string out(1, drive);
  out += ":";
  for (const std::string& p : parts) out += "\\" + p;
  if (parts.empty()) out += "\\";
  return out;
}

}  // namespace

std::string GetOwnTempClipFile(const std::string& path) {
  std::string folder;
  if (!GetTempClipFolder(&folder, FALSE)) return "";
  const std::string canonicalFolder = CanonicalPath(folder);
  const std::string canonicalFile = CanonicalPath(path);
  if (canonicalFolder.empty() || canonicalFile.empty()) return "";
  if (!PathEqualsNoCase(GetFolderPart(canonicalFile), canonicalFolder)) return "";
  if (GetFileNamePart(canonicalFile, TRUE).empty()) return "";
  fs::FileInfo info;
  if (!fs::GetFileInfo(canonicalFile, &info, false)) return "";
  if (info.isLink || info.isDirectory) return "";
  return canonicalFile;
}
