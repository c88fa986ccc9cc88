#include "foundation/Paths.h"

#include <string_view>

#include "foundation/Folders.h"
#include "foundation/FramePictureFolder.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "platform/FsFind.h"
#include "platform/FsSystem.h"

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

struct SplitPath {
  std::string drive, dir, fname, ext;
};

// The standard splitter: "X:", then the folder up to its last separator, then the name and the
// extension from its last dot. UTF-8 has no trail byte that looks like '\', '/', ':' or '.'.
SplitPath Split(const std::string& path) {
  SplitPath s;
  std::size_t i = 0;
  if (path.size() >= 2 && path[1] == ':') {
    s.drive = path.substr(0, 2);
    i = 2;
  }
  const std::size_t lastSep = path.find_last_of("\\/");
  std::size_t nameStart = i;
  if (lastSep != std::string::npos && lastSep >= i) {
    s.dir = path.substr(i, lastSep + 1 - i);
    nameStart = lastSep + 1;
  }
  const std::string name = path.substr(nameStart);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) {
    s.fname = name;
  } else {
    s.fname = name.substr(0, dot);
    s.ext = name.substr(dot);
  }
  return s;
}

bool EndsWithBackslash(const std::string& s) { return !s.empty() && s.back() == '\\'; }

}  // namespace

bool PathEqualsNoCase(const std::string& a, const std::string& b) { return fs::EqualsNoCase(a, b); }

BOOL IsPathTooLong(const std::string& path) {
  return cp932::StoredNameLength(path) > kPathLimitBytes;
}

BOOL GetModuleFolder(std::string* out) {
  if (!out) return FALSE;
  std::string file;
  if (!fs::GetModuleFileName(&file)) return FALSE;
  const SplitPath s = Split(file);
  *out = s.drive + s.dir;
  if (!EndsWithBackslash(*out)) *out += '\\';
  return TRUE;
}

BOOL GetFileNamePart(std::string* out, const std::string& path, BOOL withExtension) {
  if (!out) return FALSE;
  const SplitPath s = Split(path);
  *out = withExtension ? s.fname + s.ext : s.fname;
  return TRUE;
}

std::string GetFileNamePart(const std::string& path, BOOL withExtension) {
  std::string out;
  GetFileNamePart(&out, path, withExtension);
  return out;
}

BOOL GetFileExtension(std::string* out, const std::string& path) {
  if (!out) return FALSE;
  *out = Split(path).ext;
  return TRUE;
}

std::string GetFileExtension(const std::string& path) { return Split(path).ext; }

BOOL GetFolderPart(std::string* out, const std::string& path) {
  if (!out) return FALSE;
  const SplitPath s = Split(path);
  std::string folder = s.dir;
  // Only a root ("\" after the drive, or a lone "\") keeps its separator.
  if (folder.size() > 1 && IsSep(folder.back())) folder.pop_back();
  *out = s.drive + folder;
  return TRUE;
}

std::string GetFolderPart(const std::string& path) {
  std::string out;
  GetFolderPart(&out, path);
  return out;
}

BOOL IsRelativePath(const std::string& path) { return !path.empty() && path[0] == '.'; }

BOOL JoinPath(std::string* out, const std::string& folder, const std::string& name) {
  if (!out) return FALSE;
  std::string result = folder;
  if (EndsWithBackslash(result)) result.pop_back();
  if (name.size() > 1 && name[0] == '.') {
    result += name.substr(1);
  } else {
    if (name.empty() || name[0] != '\\') result += '\\';
    result += name;
  }
  *out = std::move(result);
  return TRUE;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  std::string out;
  JoinPath(&out, folder, name);
  return out;
}

namespace {

// A name read from a file that stays inside the folder it is joined to (see JoinPathChecked).
bool StaysInside(const std::string& name) {
  if (name.empty()) return false;
  if (name.find(':') != std::string::npos || IsSep(name[0])) return false;
  if (name[0] == '.' && name.size() > 1 && !IsSep(name[1])) return false;
  std::size_t i = 0;
  while (i <= name.size()) {
    std::size_t end = name.find_first_of("\\/", i);
    if (end == std::string::npos) end = name.size();
    if (name.compare(i, end - i, "..") == 0 && end - i == 2) return false;
    i = end + 1;
  }
  return true;
}

std::string WithoutBackslash(std::string folder) {
  if (EndsWithBackslash(folder)) folder.pop_back();
  return folder;
}

}  // namespace

BOOL JoinPathChecked(std::string* out, const std::string& folder, const std::string& name,
                     fs::IndistinctName* indistinct) {
  if (!out || !StaysInside(name)) return FALSE;
  std::string joined;
  if (!JoinPath(&joined, folder, name)) return FALSE;
  // The folder is the program's; the name came from a file, in its stored form, and reaches the
  // one entry it stands for however the disk spells it.
  *out = fs::FromStoredPath(joined, WithoutBackslash(folder).size(), indistinct);
  return TRUE;
}

BOOL JoinFrameNameChecked(std::string* out, const std::string& framePath, const std::string& name,
                          fs::IndistinctName* indistinct) {
  if (!out || !StaysInside(name)) return FALSE;
  const std::string folder = GetFolderPart(framePath);
  const std::string own = GetFileNamePart(framePath, FALSE);
  std::size_t first = name.compare(0, 2, ".\\") == 0 || name.compare(0, 2, "./") == 0 ? 2 : 0;
  while (first < name.size() && IsSep(name[first])) ++first;
  const std::size_t cut = name.find_first_of("\\/", first);
  if (own.empty() || cut == std::string::npos || !fs::AreTwins(name.substr(first, cut - first), own)) {
    return JoinPathChecked(out, folder, name, indistinct);
  }
  // The companion folder is the one spelled as the frame, never a twin frame's; one that has
  // lost it finds the folder that differs only in case (FramePictureFolder).
  const std::string companion = FramePictureFolder(WithoutBackslash(folder), own, name.substr(first, cut - first));
  *out = fs::FromStoredPath(companion + name.substr(cut), companion.size(), indistinct);
  return TRUE;
}

BOOL MakeRelativePath(std::string* out, const std::string& folder, const std::string& path) {
  if (!out) return FALSE;
  std::string base = folder;
  if (EndsWithBackslash(base)) base.pop_back();
  if (base.empty() || path.size() <= base.size() + 1 || path[base.size()] != '\\') return FALSE;
  if (!PathEqualsNoCase(path.substr(0, base.size()), base)) return FALSE;
  *out = "." + path.substr(base.size());
  return TRUE;
}

std::string MakeRelativePath(const std::string& folder, const std::string& path) {
  std::string out;
  MakeRelativePath(&out, folder, path);
  return out;
}

BOOL MakeLongPathName(std::string* out, const std::string& path, BOOL mustBeFile) {
  if (!out || path.empty()) return FALSE;
  std::string result;
  const SplitPath s = Split(path);
  if (!s.drive.empty()) result = s.drive + "\\";
  else if (path.compare(0, 2, "\\\\") == 0) result = "\\\\";
  std::size_t pos = result.size();
  while (pos < path.size()) {
    const std::size_t sep = path.find('\\', pos);
    const bool last = sep == std::string::npos;
    if (!last && sep == pos) return FALSE;  // an empty component names nothing
    // A pattern names no file of its own: the lookup would spell it as whatever it matches.
    const std::string_view component = std::string_view(path).substr(pos, last ? std::string::npos : sep - pos);
    if (component.find_first_of("*?") != std::string_view::npos) return FALSE;
    fs::FindFile find;
    if (!find.First(last ? path : path.substr(0, sep))) return FALSE;  // a missing component
    result += find.Data().name;
    if (last) break;
    result += '\\';
    pos = sep + 1;
  }
  if (mustBeFile && !FileExists(result)) return FALSE;
  *out = std::move(result);
  return TRUE;
}

BOOL MakeLongPathName(const std::string& path, BOOL mustBeFile, std::string* out) {
  return MakeLongPathName(out, path, mustBeFile);
}

BOOL IsJpegFileName(const std::string& path) {
  const std::string ext = Split(path).ext;
  return PathEqualsNoCase(ext, ".jpg") || PathEqualsNoCase(ext, ".jpeg");
}
