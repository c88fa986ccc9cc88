// Windows-form paths <-> native paths, and the drive letters.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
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

// What the twin rule compares: the name in its stored form, its letters folded.
std::u32string TwinKey(std::string_view name) { return detail::FoldedCodePoints(cp932::NameForm(name)); }

// The entries of folder (native, "" or ending in '/') that are twins of name, in byte order;
// one reading of the folder.
std::vector<std::string> TwinEntries(const std::string& folder, const std::string& name) {
  std::vector<std::string> twins;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());  // "" = the current folder
  if (!dir) return twins;
  const std::u32string key = TwinKey(name);
  while (dirent* e = readdir(dir)) {
    const std::string n = e->d_name;
    if (n != "." && n != ".." && TwinKey(n) == key) twins.push_back(n);
  }
  closedir(dir);
  std::sort(twins.begin(), twins.end());
  return twins;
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

// The drive or root a Windows-form path starts with, as a native folder ending in '/' ("" for a
// relative path), and where its first name begins; false for an unmapped drive or a share.
bool NativeStart(const std::string& path, std::string* native, std::size_t* i) {
  native->clear();
  *i = 0;
  if (StartsWithDrive(path)) {
    if (!DriveRoot(path[0], native)) return false;
    if (native->back() != '/') *native += '/';
    *i = 2;
  } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    return false;  // no network shares
  } else if (!path.empty() && IsSeparator(path[0])) {
    *native = "/";
  }
  return true;
}

// The native form of a Windows-form path. With windows, the names that begin at or after
// lookFrom and are not on disk as written are looked up by the twin rule, and *windows is the
// path with each one found spelled as on disk; where several twins answer a name, the lookup
// stops there and *indistinct (when given) names them.
std::string Resolve(const std::string& path, std::size_t lookFrom, std::string* windows,
                    IndistinctName* indistinct) {
  std::string native;  // keeps a trailing '/' (or stays empty) while names are added
  std::size_t i = 0;
  if (path.empty() || !NativeStart(path, &native, &i)) return "";
  if (windows) *windows = path.substr(0, i);
  bool looking = windows != nullptr;
  bool any = false;
  while (i < path.size()) {
    const std::size_t from = i;
    while (i < path.size() && IsSeparator(path[i])) ++i;
    if (windows) windows->append(path, from, i - from);
    if (i >= path.size()) break;
    std::size_t end = i;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    std::string name = path.substr(i, end - i);
    const bool lookUp = looking && i >= lookFrom && name != "." && name != "..";
    i = end;
    if (lookUp && !ExistsNoFollow(native + name)) {
      const std::vector<std::string> twins = TwinEntries(native, name);
      if (twins.size() == 1) {
        name = twins.front();
      } else {
        // Nothing there, or several a file written elsewhere cannot tell apart: none is taken.
        if (twins.size() > 1 && indistinct) {
          const std::string folder = *windows;
          indistinct->path = path;
          indistinct->twins.clear();
          for (const std::string& t : twins) indistinct->twins.push_back(folder + t);
        }
        looking = false;
      }
    }
    if (windows) *windows += name;
    native += name;
    native += '/';
    any = true;
  }
  if (any && !IsSeparator(path.back())) native.pop_back();
  return native;
}

}  // namespace

std::string ToNativePath(const std::string& path) { return Resolve(path, 0, nullptr, nullptr); }

bool AreTwins(std::string_view a, std::string_view b) { return TwinKey(a) == TwinKey(b); }

std::string FromStoredPath(const std::string& path, IndistinctName* indistinct) {
  return FromStoredPath(path, 0, indistinct);
}

std::string FromStoredPath(const std::string& path, std::size_t exactLength, IndistinctName* indistinct) {
  if (indistinct) *indistinct = IndistinctName();
  std::string windows;
  if (Resolve(path, exactLength, &windows, indistinct).empty()) return path;
  return windows;
}

std::vector<std::string> FromStoredNames(const std::string& folder, const std::vector<std::string>& names) {
  std::vector<std::string> spelled(names.size());
  std::string native = ToNativePath(folder);
  if (native.empty()) return spelled;
  if (native.back() != '/') native += '/';
  std::map<std::u32string, std::vector<std::size_t>> unseen;  // by twin key: the names not on disk as written
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (name.empty() || name == "." || name == ".." || name.find_first_of("\\/") != std::string::npos) continue;
    if (ExistsNoFollow(native + name)) {
      spelled[i] = name;
    } else {
      unseen[TwinKey(name)].push_back(i);
    }
  }
  if (unseen.empty()) return spelled;
  std::map<std::u32string, std::vector<std::string>> twins;
  if (DIR* dir = opendir(native.c_str())) {
    while (dirent* e = readdir(dir)) {
      const std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      const std::u32string key = TwinKey(n);
      if (unseen.count(key)) twins[key].push_back(n);
    }
    closedir(dir);
  }
  for (const auto& [key, which] : unseen) {
    const auto found = twins.find(key);
    if (found == twins.end() || found->second.size() != 1) continue;
    for (const std::size_t i : which) spelled[i] = found->second.front();
  }
  return spelled;
}

std::vector<std::string> TwinsOf(const std::string& path) {
  std::vector<std::string> twins;
  const std::size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos || cut + 1 >= path.size()) return twins;
  const std::string name = path.substr(cut + 1);
  const std::string folder = ToNativePath(path.substr(0, cut + 1));
  if (folder.empty()) return twins;
  for (const std::string& n : TwinEntries(folder, name)) {
    if (n != name) twins.push_back(path.substr(0, cut + 1) + n);
  }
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
