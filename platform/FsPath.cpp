// Windows-form paths <-> native paths, and the drive letters.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/AsciiCase.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "platform/FsInternal.h"

namespace fs {

namespace {

// Upper case of the letters a Windows volume folds and code page 932 can hold.
char32_t Fold(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;               // full-width Latin
  if (c >= 0x03B1 && c <= 0x03C9 && c != 0x03C2) return c - 0x20;  // Greek
  if (c >= 0x0430 && c <= 0x044F) return c - 0x20;               // Cyrillic
  if (c == 0x0451) return 0x0401;
  return c;
}

bool StartsWithDrive(const std::string& p) {
  return p.size() >= 2 && p[1] == ':' && ascii::IsLetter(p[0]);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool ExistsNoFollow(const std::string& native) {
  struct stat st;
  return lstat(native.c_str(), &st) == 0;
}

// The on-disk name in folder that name reaches when it is not there as written: one that equals
// it without regard to case, else (with storedForm) one whose stored form does (a name typed
// with 〜 is stored as ～ by a code-page-932 file); the first in byte order when several do, so
// the answer does not depend on the listing order. One reading of the folder.
bool FindEntry(const std::string& folder, const std::string& name, bool storedForm, std::string* found) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());  // "" = the current folder
  if (!dir) return false;
  const std::u32string folded = detail::FoldedCodePoints(name);
  const std::u32string stored = storedForm ? detail::FoldedCodePoints(cp932::NameForm(name)) : std::u32string();
  std::string byCase, byForm;
  bool anyCase = false, anyForm = false;
  while (dirent* e = readdir(dir)) {
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    if (detail::FoldedCodePoints(n) == folded) {
      if (!anyCase || n < byCase) byCase = n;
      anyCase = true;
    } else if (storedForm && !anyCase && detail::FoldedCodePoints(cp932::NameForm(n)) == stored) {
      if (!anyForm || n < byForm) byForm = n;
      anyForm = true;
    }
  }
  closedir(dir);
  if (!anyCase && !anyForm) return false;
  *found = anyCase ? byCase : byForm;
  return true;
}

// The entry of folder (native, "" or ending in '/') that name reaches; the exact name wins.
bool ResolveEntry(const std::string& folder, const std::string& name, bool storedForm, std::string* found) {
  if (ExistsNoFollow(folder + name)) {
    *found = name;
    return true;
  }
  return FindEntry(folder, name, storedForm, found);
}

std::string Unescape(std::string_view field) {
  // Mount tables write space, tab, newline and backslash as \ooo.
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view oct = field.substr(i + 1, 3);
      if (std::all_of(oct.begin(), oct.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        out += static_cast<char>(((oct[0] - '0') << 6) | ((oct[1] - '0') << 3) | (oct[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

std::mutex g_seamMutex;
std::optional<MountTableSeam> g_seam;

std::vector<std::string> RemovableBases() {
  {
    std::lock_guard<std::mutex> lock(g_seamMutex);
    if (g_seam) return g_seam->removableBases;
  }
  return {"/media", "/run/media"};
}

bool IsRemovableMountPoint(const std::string& dir, const std::vector<std::string>& bases) {
  for (const std::string& base : bases) {
    const std::size_t n = base.size();
    if (dir.size() > n + 1 && dir.compare(0, n, base) == 0 && dir[n] == '/') return true;
  }
  return false;
}

std::string ReadMountTable() {
  {
    std::lock_guard<std::mutex> lock(g_seamMutex);
    if (g_seam) return g_seam->table;
  }
  std::string table;
  if (!detail::ReadNativeFile("/proc/self/mounts", &table)) table.clear();
  return table;
}

bool DriveRoot(char letter, std::string* root) {
  letter = ascii::ToUpper(letter);
  if (letter == 'Z') {
    *root = "/";
    return true;
  }
  if (letter < 'D' || letter > 'Y') return false;
  for (const DriveMapping& d : RemovableDrivesFromMountTable(ReadMountTable())) {
    if (d.letter == letter) {
      *root = d.root;
      return true;
    }
  }
  return false;
}

}  // namespace

namespace detail {

std::u32string FoldedCodePoints(std::string_view name) {
  std::u32string out;
  for (std::size_t i = 0; i < name.size();) out += Fold(cp932::NextCodePoint(name, &i));
  return out;
}

}  // namespace detail

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return detail::FoldedCodePoints(a) == detail::FoldedCodePoints(b);
}

void SetMountTableSeam(const MountTableSeam* seam) {
  std::lock_guard<std::mutex> lock(g_seamMutex);
  if (seam) g_seam = *seam;
  else g_seam.reset();
}

std::vector<DriveMapping> GetRemovableDrives() { return RemovableDrivesFromMountTable(ReadMountTable()); }

std::vector<DriveMapping> RemovableDrivesFromMountTable(std::string_view mounts) {
  const std::vector<std::string> bases = RemovableBases();
  std::vector<DriveMapping> drives;
  char next = 'D';
  std::size_t pos = 0;
  while (pos < mounts.size() && next <= 'Y') {
    std::size_t end = mounts.find('\n', pos);
    if (end == std::string_view::npos) end = mounts.size();
    const std::string_view line = mounts.substr(pos, end - pos);
    pos = end + 1;
    // device mountpoint type options ...
    const std::size_t a = line.find(' ');
    if (a == std::string_view::npos) continue;
    const std::size_t b = line.find(' ', a + 1);
    const std::string dir = Unescape(line.substr(a + 1, b == std::string_view::npos ? line.npos : b - a - 1));
    if (!IsRemovableMountPoint(dir, bases)) continue;
    bool seen = false;  // a card mounted twice keeps its first letter
    for (const DriveMapping& d : drives) seen = seen || d.root == dir;
    if (seen) continue;
    drives.push_back({next++, dir});
  }
  return drives;
}

std::vector<DriveMapping> GetDrives() {
  std::vector<DriveMapping> drives{{'Z', "/"}};
  for (DriveMapping& d : RemovableDrivesFromMountTable(ReadMountTable())) drives.push_back(std::move(d));
  return drives;
}

namespace {

// The native form of a Windows-form path, each component matched as ResolveEntry does; with
// windows, also the path in Windows form with each component found by its stored form spelled
// as on disk (the others as written).
std::string Resolve(const std::string& path, bool storedForm, std::string* windows) {
  if (path.empty()) return "";
  // native keeps a trailing '/' (or stays empty for a relative path) while components are added.
  std::string native;
  std::size_t i = 0;
  if (StartsWithDrive(path)) {
    if (!DriveRoot(path[0], &native)) return "";
    if (native.back() != '/') native += '/';
    i = 2;
  } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    return "";  // no network shares
  } else if (IsSeparator(path[0])) {
    native = "/";
  }
  if (windows) *windows = path.substr(0, i);
  bool resolving = true;
  bool any = false;
  while (i < path.size()) {
    const std::size_t from = i;
    while (i < path.size() && IsSeparator(path[i])) ++i;
    if (windows) windows->append(path, from, i - from);
    if (i >= path.size()) break;
    std::size_t end = i;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    std::string name = path.substr(i, end - i);
    i = end;
    std::string written = name;
    if (resolving && name != "." && name != "..") {
      std::string found;
      if (ResolveEntry(native, name, storedForm, &found)) {
        // Only a name found by its stored form changes its spelling here; case stays as written.
        if (!EqualsNoCase(found, name)) written = found;
        name = found;
      } else {
        resolving = false;  // the rest cannot exist; keep it as written
      }
    }
    if (windows) *windows += written;
    native += name;
    native += '/';
    any = true;
  }
  if (any && !IsSeparator(path.back())) native.pop_back();
  return native;
}

}  // namespace

std::string ToNativePath(const std::string& path) { return Resolve(path, false, nullptr); }

std::string FromStoredPath(const std::string& path) {
  std::string windows;
  if (Resolve(path, true, &windows).empty()) return path;
  return windows;
}

std::vector<std::string> StoredFormTwins(const std::string& path) {
  std::vector<std::string> twins;
  std::size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos || cut + 1 >= path.size()) return twins;
  const std::string name = path.substr(cut + 1);
  const std::string folder = ToNativePath(path.substr(0, cut + 1));
  if (folder.empty()) return twins;
  const std::u32string folded = detail::FoldedCodePoints(name);
  const std::u32string stored = detail::FoldedCodePoints(cp932::NameForm(name));
  DIR* dir = opendir(folder.c_str());
  if (!dir) return twins;
  std::vector<std::string> names;
  while (dirent* e = readdir(dir)) {
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    if (detail::FoldedCodePoints(n) != folded && detail::FoldedCodePoints(cp932::NameForm(n)) == stored) {
      names.push_back(n);
    }
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) twins.push_back(path.substr(0, cut + 1) + n);
  return twins;
}

std::string FromNativePath(const std::string& native) {
  std::string abs = native;
  if (abs.empty()) return "";
  if (abs[0] != '/') {
    char buf[4096];
    if (!getcwd(buf, sizeof buf)) return "";
    std::string cwd = buf;
    if (cwd.back() != '/') cwd += '/';
    abs = cwd + (abs.compare(0, 2, "./") == 0 ? abs.substr(2) : abs);
  }
  char letter = 'Z';
  std::string rest = abs;
  std::size_t best = 0;
  for (const DriveMapping& d : RemovableDrivesFromMountTable(ReadMountTable())) {
    if (d.root.size() > best && abs.compare(0, d.root.size(), d.root) == 0 &&
        (abs.size() == d.root.size() || abs[d.root.size()] == '/')) {
      best = d.root.size();
      letter = d.letter;
      rest = abs.substr(d.root.size());
    }
  }
  if (rest.empty()) rest = "/";
  std::string out(1, letter);
  out += ':';
  for (char c : rest) out += (c == '/') ? '\\' : c;
  return out;
}

}  // namespace fs
