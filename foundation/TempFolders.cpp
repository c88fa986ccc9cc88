/*
 * Works out the paths of the work folders, makes them on request, creates uniquely named files in
 * them and tests whether a path is a file of the clip folder. The named folder getters pass a
 * place, a name and the create flag to WorkFolder, which finds the root through TempRoot. The file
 * creators hand one of those getters to TempFile, which asks it for the folder before making the
 * file. Results reach the caller's string only on success, and reasons for failure travel back
 * through an optional record.
 */
#include "foundation/TempFolders.h"

#include <cerrno>
#include <vector>

#include "foundation/Folders.h"
#include "foundation/Paths.h"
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
  // A failed conversion is not an error: the root is then used in the form the platform gave.
  if (MakeLongPathName(&longForm, root, FALSE)) root = longForm;
  *out = std::move(root);
  return true;
}

// The overloads without a failure parameter pass null down to here, so the reason is simply
// dropped for them.
void Report(fs::WriteFailure* failure, fs::WriteFailure made) {
  if (failure) *failure = std::move(made);
}

// The failure of a temporary folder that cannot be had at all: what a look at $TMPDIR finds
// now (the errno of any earlier call says nothing of it), with that folder.
fs::WriteFailure NoTempRoot() {
  const int probe = fs::ProbeTempFolder();
  // The probe may find nothing wrong by now, yet the caller still needs an error, so zero becomes
  // EACCES.
  return fs::WriteFailure{probe != 0 ? probe : EACCES, fs::FromNativePath(fs::GetTempBase())};
}

BOOL WorkFolder(std::string* out, Place place, const char* name, BOOL create,
                fs::WriteFailure* failure) {
  if (!out) return FALSE;
  std::string path;
  if (!TempRoot(place, &path)) {
    // A folder that was to be made fails with its temporary folder.
    if (create) Report(failure, NoTempRoot());
    return FALSE;
  }
  path += name;
  std::string entry = path;
  // The disk is asked about the name without its backslash, while path keeps it for the caller:
  // "TRVXTempClip\" is looked up as "TRVXTempClip" but returned as spelled.
  if (entry.back() == '\\') entry.pop_back();
  fs::FileInfo info;
  const bool exists = fs::GetFileInfo(entry, &info, false);
  if (exists) {
    // After the link is removed the code carries on as if the name were free: with create a real
    // folder is made below, without it the path is returned though nothing is there. TRUE without
    // create therefore does not promise that the folder exists.
    if (info.isLink) fs::DeleteFile(entry);
    // Someone else's folder under a work folder's name is never written into.
    else if (!fs::IsOwnedByUser(entry)) return FALSE;
  }
  // The root is there: the work folder is one level below it.
  if (create && !FolderExists(entry)) {
    // Cleared first so that an error left by an earlier call is not taken for the reason of this
    // one.
    errno = 0;
    if (!fs::CreateDirectory(entry)) {
      // Taken before the look below, whose own failure would set errno.
      fs::WriteFailure made = fs::FailureOf(entry);
      // A failed creation still counts as success when the folder is there now, as when another
      // instance made the shared clip folder between the first look and the creation.
      if (!FolderExists(entry)) {
        Report(failure, std::move(made));
        return FALSE;
      }
    }
  }
  *out = std::move(path);
  return TRUE;
}

// The pointer's type has three parameters, so a getter's bare name passed here selects the
// overload that reports its failure.
BOOL TempFile(std::string* out, BOOL (*folder)(std::string*, BOOL, fs::WriteFailure*),
              BOOL createFolder, fs::WriteFailure* failure) {
  if (!out) return FALSE;
  std::string dir;
  // The getter has already reported its own failure, so nothing is added here. When createFolder
  // is FALSE and the folder is missing, the getter can still succeed; making the file then fails
  // and the report names dir.
  if (!folder(&dir, createFolder, failure)) return FALSE;
  std::string file;
  errno = 0;
  if (!fs::GetTempFileName(dir, "zuk", &file)) {
    Report(failure, fs::FailureOf(dir));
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
  // A drive root keeps its backslash, because "C:" alone would not mean the root: "C:\" has three
  // characters and stays, while "C:\Temp\" becomes "C:\Temp".
  if (root.size() > 3 && root.back() == '\\') root.pop_back();
  std::string longForm;
  if (MakeLongPathName(&longForm, root, FALSE)) root = longForm;
  *out = std::move(root);
  return TRUE;
}

std::string GetTempFolder() {
  std::string out;
  // The result is ignored on purpose: out stays empty on failure, and that is the answer.
  GetTempFolder(&out);
  return out;
}

BOOL GetTempImageFolder(std::string* out, BOOL create, fs::WriteFailure* failure) {
  return WorkFolder(out, Place::kInstance, "TRVXTempImage\\", create, failure);
}
BOOL GetTempImageFolder(std::string* out, BOOL create) {
  return GetTempImageFolder(out, create, nullptr);
}
BOOL GetTempSaveImageFolder(std::string* out, BOOL create, fs::WriteFailure* failure) {
  return WorkFolder(out, Place::kInstance, "TRVXTempSaveImage\\", create, failure);
}
BOOL GetTempSaveImageFolder(std::string* out, BOOL create) {
  return GetTempSaveImageFolder(out, create, nullptr);
}
BOOL GetTempDecodeFolder(std::string* out, BOOL create, fs::WriteFailure* failure) {
  return WorkFolder(out, Place::kInstance, "TRVXTempDecode", create, failure);
}
BOOL GetTempDecodeFolder(std::string* out, BOOL create) {
  return GetTempDecodeFolder(out, create, nullptr);
}
BOOL GetTempEncodeFolder(std::string* out, BOOL create, fs::WriteFailure* failure) {
  return WorkFolder(out, Place::kInstance, "TRVXTempEncode", create, failure);
}
BOOL GetTempEncodeFolder(std::string* out, BOOL create) {
  return GetTempEncodeFolder(out, create, nullptr);
}
BOOL GetTempPackageFolder(std::string* out, BOOL create, fs::WriteFailure* failure) {
  return WorkFolder(out, Place::kInstance, "TRVXTempPackage", create, failure);
}
BOOL GetTempPackageFolder(std::string* out, BOOL create) {
  return GetTempPackageFolder(out, create, nullptr);
}
BOOL GetTempSaveUSMFolder(std::string* out, BOOL create, fs::WriteFailure* failure) {
  return WorkFolder(out, Place::kInstance, "ZUFTempSaveUSM\\", create, failure);
}
BOOL GetTempSaveUSMFolder(std::string* out, BOOL create) {
  return GetTempSaveUSMFolder(out, create, nullptr);
}
BOOL GetTempPackageListFolder(std::string* out, BOOL create, fs::WriteFailure* failure) {
  return WorkFolder(out, Place::kInstance, "TRVXTempPackageList", create, failure);
}
BOOL GetTempPackageListFolder(std::string* out, BOOL create) {
  return GetTempPackageListFolder(out, create, nullptr);
}
BOOL GetTempPackagePreviewFolder(std::string* out, BOOL create, fs::WriteFailure* failure) {
  return WorkFolder(out, Place::kInstance, "TRVXTempPackagePreview", create, failure);
}
BOOL GetTempPackagePreviewFolder(std::string* out, BOOL create) {
  return GetTempPackagePreviewFolder(out, create, nullptr);
}
BOOL GetTempClipFolder(std::string* out, BOOL create, fs::WriteFailure* failure) {
  return WorkFolder(out, Place::kShared, "TRVXTempClip\\", create, failure);
}
BOOL GetTempClipFolder(std::string* out, BOOL create) {
  return GetTempClipFolder(out, create, nullptr);
}

void DeleteInstanceWorkFolders() { fs::RemoveInstanceTempPath(); }

void DeleteEndedInstancesWorkFolders() { fs::RemoveEndedInstanceFolders(); }

BOOL CreateTempImageFile(std::string* out, BOOL createFolder, fs::WriteFailure* failure) {
  return TempFile(out, GetTempImageFolder, createFolder, failure);
}
BOOL CreateTempImageFile(std::string* out, BOOL createFolder) {
  return CreateTempImageFile(out, createFolder, nullptr);
}
BOOL CreateTempSaveImageFile(std::string* out, BOOL createFolder, fs::WriteFailure* failure) {
  return TempFile(out, GetTempSaveImageFolder, createFolder, failure);
}
BOOL CreateTempSaveImageFile(std::string* out, BOOL createFolder) {
  return CreateTempSaveImageFile(out, createFolder, nullptr);
}
BOOL CreateTempClipFile(std::string* out, BOOL createFolder, fs::WriteFailure* failure) {
  return TempFile(out, GetTempClipFolder, createFolder, failure);
}
BOOL CreateTempClipFile(std::string* out, BOOL createFolder) {
  return CreateTempClipFile(out, createFolder, nullptr);
}

namespace {

// An absolute Windows-form path with "/" taken as "\", empty and "." components dropped and
// ".." resolved; "" when the path is not absolute or ".." would climb above the drive.
std::string CanonicalPath(const std::string& path) {
  // The shortest path accepted is a drive root such as "C:\"; a drive-relative "C:name" or a path
  // starting with two backslashes gives "".
  if (path.size() < 3 || path[1] != ':' || (path[2] != '\\' && path[2] != '/')) return "";
  const char drive = path[0];
  if (!ascii::IsLetter(drive)) return "";
  std::vector<std::string> parts;
  std::string part;
  // Ends the component gathered so far. For "C:\a\.\..\b" it pushes "a", drops ".", pops "a" at
  // ".." and pushes "b", giving "C:\b"; for "C:\..\b" there is nothing to pop and the whole path
  // is refused.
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
  // The last component has no separator after it, so it is still waiting in part; a path ending in
  // a separator leaves part empty and this call adds nothing.
  if (!flush()) return "";
  std::string out(1, drive);
  out += ":";
  for (const std::string& p : parts) out += "\\" + p;
  // Only a bare root ends with a backslash, so a folder spelled with or without a trailing one
  // comes out the same.
  if (parts.empty()) out += "\\";
  return out;
}

}  // namespace

std::string GetOwnTempClipFile(const std::string& path) {
  std::string folder;
  // Asked without create, since a test of a path must not bring the folder into being.
  if (!GetTempClipFolder(&folder, FALSE)) return "";
  const std::string canonicalFolder = CanonicalPath(folder);
  const std::string canonicalFile = CanonicalPath(path);
  if (canonicalFolder.empty() || canonicalFile.empty()) return "";
  // The comparison works on resolved paths, so ".." cannot lead out of the folder behind a
  // matching prefix, and it takes the direct parent, so a file in a subfolder is refused too.
  if (!PathEqualsNoCase(GetFolderPart(canonicalFile), canonicalFolder)) return "";
  if (GetFileNamePart(canonicalFile, TRUE).empty()) return "";
  fs::FileInfo info;
  // The name alone is not enough: the entry must exist, and the next test turns away links and
  // folders.
  if (!fs::GetFileInfo(canonicalFile, &info, false)) return "";
  if (info.isLink || info.isDirectory) return "";
  // The checked spelling is returned, not the one given, so the caller should open this result.
  return canonicalFile;
}
