// The temporary folder, temporary files, special folders, the module file and the version.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

#include "platform/Fs.h"
#include "platform/FsInstance.h"
#include "platform/FsInternal.h"
#include "platform/FsSystem.h"

namespace fs {

namespace {

// A value counts only when it is an absolute path; unset, empty and relative ones all come back
// empty, so callers need a single test before falling back.
std::string Env(const char* name) {
  const char* v = getenv(name);
  return (v && v[0] == '/') ? std::string(v) : std::string();
}

std::string HomeFolder() {
  std::string home = Env("HOME");
  if (home.empty()) {
    // The password entry lies in storage that later lookups reuse, so the folder is copied out at
    // once.
    if (const passwd* pw = getpwuid(geteuid())) {
      if (pw->pw_dir && pw->pw_dir[0] == '/') home = pw->pw_dir;
    }
  }
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return home;
}

// A folder only this user can enter: a real folder (not a link) owned by the user, its group
// and other bits cleared.
bool IsPrivateFolder(const std::string& native) {
  // Owner and mode are read and changed through this one descriptor, so they concern the same
  // folder even if the name is given to another meanwhile. O_NOFOLLOW makes a link fail here.
  const int fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
  // A folder of the user's own that is too open is tightened, not refused: 0750 has bits in 077
  // and becomes 0700, while 0700 is left as it is.
  if (ok && (st.st_mode & 077) != 0) ok = fchmod(fd, 0700) == 0;
  close(fd);
  return ok;
}

std::string WindowsFolder(const std::string& native) {
  std::string out = FromNativePath(native);
  if (out.empty()) return out;
  if (out.back() != '\\') out += '\\';
  return out;
}

// First three characters of a UTF-8 prefix.
std::string ThreeCharacters(const std::string& prefix) {
  // i counts bytes and k characters: each round takes a lead byte and the continuation bytes after
  // it, so "aéb" gives 1 + 2 + 1 = 4 bytes and no character is split. A shorter prefix comes back
  // whole.
  std::size_t i = 0;
  for (int k = 0; k < 3 && i < prefix.size(); ++k) {
    ++i;
    while (i < prefix.size() && (static_cast<unsigned char>(prefix[i]) & 0xC0) == 0x80) ++i;
  }
  return prefix.substr(0, i);
}

std::string DocumentsFolder() {
  const std::string home = HomeFolder();
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty() && !home.empty()) config = home + "/.config";
  std::string dirs;
  // A missing or unreadable file counts as an empty one: the loop finds no line and the fallbacks
  // below decide.
  if (!detail::ReadNativeFile(config + "/user-dirs.dirs", &dirs)) dirs.clear();
  std::istringstream in(dirs);
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    // The length test makes sure the closing quote is not the key's own opening one, so a line
    // that ends right after the key is passed over.
    if (line.compare(0, key.size(), key) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.compare(0, 5, "$HOME") == 0) {
      if (home.empty()) continue;
      // With home /home/u, "$HOME/Docs" becomes /home/u/Docs; the 5 is the length of "$HOME".
      value = home + value.substr(5);
    }
    // The first absolute value wins, without a check that the folder exists; a relative one is
    // skipped and the search goes on.
    if (!value.empty() && value[0] == '/') return value;
  }
  if (home.empty()) return "";
  struct stat st;
  const std::string documents = home + "/Documents";
  if (stat(documents.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return documents;
  return home;
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is the name.
std::string NameOf(const std::string& native) { return native.substr(native.rfind('/') + 1); }

// The first (by name) of the earlier fallback folders in base that is still a private folder of
// this user; folders of the same pattern made by anyone else are passed over.
std::string FindFallbackRoot(const std::string& base, const std::string& prefix) {
  DIR* dir = opendir(base.c_str());
  if (!dir) return "";
  // readdir gives names in no fixed order; the sorted set makes each run try them in the same
  // order and so settle on the same folder.
  std::set<std::string> names;
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    // The 6 is the length of what mkdtemp puts in place of XXXXXX in GetTempPath.
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) names.insert(name);
  }
  closedir(dir);
  const std::string folder = base == "/" ? "" : base;
  for (const std::string& name : names) {
    if (IsPrivateFolder(folder + "/" + name)) return folder + "/" + name;
  }
  return "";
}

}  // namespace

std::string GetTempBase() {
  std::string base = Env("TMPDIR");
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (base.empty()) base = "/tmp";
  return base;
}

int ProbeTempFolder() {
  const std::string base = GetTempBase();
  struct stat st;
  if (stat(base.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  std::string folder;
  // When the instance's folder cannot be had, the probe is made in the base folder instead, so
  // that the errno tells why, for example a full or read-only disk.
  const bool own = GetInstanceTempPath(&folder);
  std::string probe = own ? ToNativePath(folder) : base;
  while (probe.size() > 1 && probe.back() == '/') probe.pop_back();
  // mkostemp writes the chosen name over the X's in this string, which is why unlink can use it
  // afterwards.
  probe = (probe == "/" ? "" : probe) + "/probe-XXXXXX";
  const int fd = mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) return errno != 0 ? errno : EACCES;
  close(fd);
  unlink(probe.c_str());
  // The folder takes files, yet this instance's folder could not be had in it.
  return own ? 0 : EACCES;
}

bool GetTempPath(std::string* out) {
  if (!out) return false;
  const std::string base = GetTempBase();
  const std::string root = (base == "/" ? "" : base) + "/zuf-" + std::to_string(geteuid());
  // An existing entry is no failure yet: IsPrivateFolder decides whether it can be used, and it
  // runs on a newly made folder too.
  if ((mkdir(root.c_str(), 0700) == 0 || errno == EEXIST) && IsPrivateFolder(root)) {
    *out = WindowsFolder(root);
    return !out->empty();
  }
  // The name is taken by someone else or by a link: use a private folder "zuf-<uid>-XXXXXX"
  // instead, made once and found again by later runs, the same one for the rest of this run.
  static std::mutex mutex;
  static std::map<std::string, std::string> fallback;
  // Held through the search and the making, so two threads cannot each make a fallback folder.
  std::lock_guard<std::mutex> lock(mutex);
  auto it = fallback.find(base);
  // A remembered folder is checked again on each call, since it may have been removed or replaced
  // during the run; then another is found or made and takes its place in the map.
  if (it == fallback.end() || !IsPrivateFolder(it->second)) {
    std::string found = FindFallbackRoot(base, NameOf(root) + "-");
    if (found.empty()) {
      found = root + "-XXXXXX";
      if (!mkdtemp(found.data())) return false;
    }
    it = fallback.insert_or_assign(base, found).first;
  }
  *out = WindowsFolder(it->second);
  return !out->empty();
}

bool IsOwnedByUser(const std::string& path) {
  // Trailing slashes must go before lstat, which follows a link when its name ends in one.
  std::string native = ToNativePath(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  struct stat st;
  return !native.empty() && lstat(native.c_str(), &st) == 0 && st.st_uid == geteuid();
}

bool GetTempFileName(const std::string& folder, const std::string& prefix, std::string* out) {
  if (!out) return false;
  std::string nativeFolder = ToNativePath(folder);
  if (nativeFolder.empty()) return false;
  if (nativeFolder.back() != '/') nativeFolder += '/';
  std::string windowsFolder = folder;
  if (windowsFolder.back() != '\\' && windowsFolder.back() != '/') windowsFolder += '\\';
  const std::string head = ThreeCharacters(prefix);
  static std::atomic<unsigned> counter{0};
  // Process id, time and a counter spread the starting points, so callers at the same moment
  // seldom try the same names. Uniqueness does not rest on this but on O_EXCL below.
  const unsigned start =
      static_cast<unsigned>(getpid()) * 31u + static_cast<unsigned>(time(nullptr)) + counter++ * 7919u;
  // Tries each 16-bit value once, wrapping from 0xFFFF to 0, which is skipped. Prefix "abcd" with
  // value 0x1A2B gives "abc1A2B.tmp".
  for (unsigned k = 0; k < 0x10000; ++k) {
    const unsigned value = (start + k) & 0xFFFF;
    if (value == 0) continue;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", value);
    const std::string name = head + hex + ".tmp";
    const int fd = open((nativeFolder + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      *out = windowsFolder + name;
      return true;
    }
    // Only a taken name is worth another try; an error such as a missing folder or a full disk
    // would meet the next name as well.
    if (errno != EEXIST) return false;
  }
  return false;
}

bool GetSpecialFolderPath(int csidl, std::string* out) {
  if (!out) return false;
  std::string native;
  if (csidl == CSIDL_COMMON_APPDATA) {
    native = Env("XDG_DATA_HOME");
    if (native.empty()) {
      const std::string home = HomeFolder();
      if (!home.empty()) native = home + "/.local/share";
    }
  } else if (csidl == CSIDL_PERSONAL) {
    native = DocumentsFolder();
  }
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  // Still empty for an id not handled above, or when neither the environment nor the password
  // entry gives a home to build on.
  if (native.empty()) return false;
  *out = FromNativePath(native);
  while (out->size() > 3 && out->back() == '\\') out->pop_back();
  return !out->empty();
}

bool GetModuleFileName(std::string* out) {
  if (!out) return false;
  char buf[4096];
  // readlink adds no terminating null, so the string is built from the count it returns.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return false;
  *out = FromNativePath(std::string(buf, static_cast<std::size_t>(n)));
  return !out->empty();
}

bool GetWindowsDirectory(std::string* out) {
  if (!out) return false;
  *out = "Z:\\";
  return true;
}

// The header's default member values are the whole answer; nothing is asked of the running system.
OsVersionInfo GetVersionInfo() { return OsVersionInfo{}; }

}  // namespace fs
