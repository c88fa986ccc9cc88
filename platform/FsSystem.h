#pragma once
// What the system tells a program about itself and its places: the temporary folder, unique
// temporary files, the special folders (as XDG folders), the module file and the version.
#include <string>

#include "platform/Types.h"

namespace fs {

// The program's temporary folder in Windows form with a trailing backslash. It is a private
// per-user folder "zuf-<uid>" inside $TMPDIR (else /tmp), mode 0700, checked to be a real
// folder owned by the user; when that name is taken by anything else, a private folder
// "zuf-<uid>-XXXXXX" beside it is used instead: made once with mkdtemp and found again by later
// runs (one the user does not own is never used). False when neither can be had.
bool GetTempPath(std::string* out);

// The folder $TMPDIR names (an absolute path, without trailing slashes), else "/tmp"; native.
// The program's temporary folder lies in it, and it is the one the user is told of.
std::string GetTempBase();
// Whether a new file can be made in this instance's temporary folder (fs::GetInstanceTempPath)
// now: 0, or the errno of what failed; ENOENT or ENOTDIR when GetTempBase names nothing or
// something other than a folder. The file made to find out is removed at once; nothing is
// written into it.
int ProbeTempFolder();

// True when the entry itself (a link is not followed) belongs to the running user.
bool IsOwnedByUser(const std::string& path);

// Creates a new, empty file "<prefix, 3 characters><hex>.tmp" in folder, exclusively, and
// returns its Windows-form path. The file has the mode of any newly made file (0666 under the
// umask): what guards it is the folder, and a file finished here and renamed into the user's
// folder must read there as a file saved there would.
bool GetTempFileName(const std::string& folder, const std::string& prefix, std::string* out);

// Special folder ids answered here.
constexpr int CSIDL_PERSONAL = 5;        // the user's documents: XDG_DOCUMENTS_DIR
constexpr int CSIDL_COMMON_APPDATA = 35;  // application data: $XDG_DATA_HOME (per user here)
// Windows-form path of a special folder without a trailing backslash; false when unknown.
bool GetSpecialFolderPath(int csidl, std::string* out);

// Windows-form path of the running executable.
bool GetModuleFileName(std::string* out);
// The folder the system's own files would live in; only its drive is ever used.
bool GetWindowsDirectory(std::string* out);

// The version answers: the newest family there is (NT, 5.1). No volume here has NT access
// lists, so nothing asks for a volume's file system name.
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
struct OsVersionInfo {
  DWORD platformId = VER_PLATFORM_WIN32_NT;
  DWORD majorVersion = 5;
  DWORD minorVersion = 1;
};
OsVersionInfo GetVersionInfo();

}  // namespace fs
