/*
 * Takes paths apart and rebuilds them as text. NameStart decides where the name begins for the
 * comparing and extracting helpers, while CutToCp932 and CopyTextCut shorten text only between
 * characters. The first limits the CP932 length, the second the bytes of the output buffer. Most
 * helpers check IsUsablePath or termination before they treat a pointer as a string.
 */
#include "package/PathUtil.h"

#include <cstring>
#include <string>
#include <string_view>

#include "package/ResultCodes.h"
#include "package/TextUtil.h"
#include "platform/AsciiCase.h"
#include "platform/Codepage.h"

namespace {

// Position of the name part: after the last backslash, else after a drive.
std::size_t NameStart(std::string_view p) {
  const std::size_t slash = p.rfind('\\');
  if (slash != std::string_view::npos) return slash + 1;
  // A drive without a backslash is not part of the name: C:a.usd gives 2, so the name is a.usd.
  if (p.size() >= 2 && p[1] == ':') return 2;
  return 0;
}

// Cuts a UTF-8 text so that its CP932 form has at most maxBytes bytes.
std::string CutToCp932(std::string_view text, int maxBytes) {
  std::string out;
  int bytes = 0;
  for (std::size_t i = 0; i < text.size();) {
    const int len = cp932::Utf8CharLength(text, i);
    const int add = static_cast<int>(PathBuffer::ByteLength(text.substr(i, static_cast<std::size_t>(len))));
    // Stops at the first character that does not fit. With a limit of 3, two double-byte
    // characters are cut to one, not to one and a half.
    if (bytes + add > maxBytes) break;
    bytes += add;
    out.append(text.substr(i, len));
    i += len;
  }
  return out;
}

}  // namespace

void CopyTextCut(const char* text, std::size_t length, char* out, std::size_t size) {
  if (!out || size == 0) return;
  std::string_view t(text ? text : "", text ? length : 0);
  std::size_t n = 0;
  while (n < t.size()) {
    const int len = cp932::Utf8CharLength(t, n);
    // One byte is kept for the terminator. A buffer of 6 bytes takes one 3-byte character of two,
    // as 3 + 3 exceeds 5.
    if (n + len > size - 1) break;
    n += len;
  }
  std::memcpy(out, t.data(), n);
  out[n] = '\0';
}

bool IsUsablePath(const char* path) {
  // Termination comes first, because measuring the length reads up to the zero.
  if (!IsTerminatedWithin(path, PathBuffer::kCapacity)) return false;
  return PathBuffer::ByteLength(path) <= static_cast<std::size_t>(PathBuffer::kMaxBytes);
}

bool HasDriveLetter(const char* path) {
  if (!path) return false;
  const char c = path[0];
  // The second character is read only after a letter, so an empty path is not read past its
  // terminator.
  return ascii::IsLetter(c) && path[1] == ':';
}

bool IsSamePath(const char* a, const char* b) {
  if (!a || !b) return false;
  return CompareNoCaseN(a, b, PathBuffer::kCapacity) == 0;
}

bool IsSameFileName(const char* a, const char* b, bool exact) {
  // The bool result has no room for a failure code, so it is thrown as an int and callers must be
  // ready to catch it.
  if (!IsUsablePath(a) || !IsUsablePath(b)) throw static_cast<int>(SDKERR_INVALID_ARGUMENT);
  const std::string_view pa(a), pb(b);
  const std::string_view na = pa.substr(NameStart(pa));
  const std::string_view nb = pb.substr(NameStart(pb));
  if (exact) return na == nb;
  // With equal lengths the comparison below stays inside both names.
  if (na.size() != nb.size()) return false;
  return CompareNoCaseN(na.data(), nb.data(), na.size()) == 0;
}

bool HasExtension(const char* ext, const char* path) {
  if (!ext || !IsTerminatedWithin(path, PathBuffer::kCapacity)) return false;
  const std::string_view p(path);
  const std::string_view name = p.substr(NameStart(p));
  // Only the last point of the name counts: a.b.usd has the extension .usd, and a point in a
  // folder name plays no part. A name without a point matches only an empty ext.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return ext[0] == '\0';
  const std::string_view e = name.substr(dot);
  return e.size() == std::strlen(ext) && CompareNoCaseN(e.data(), ext, e.size()) == 0;
}

int GetFolderOfPath(char* path) {
  if (!IsUsablePath(path)) return SDKERR_INVALID_ARGUMENT;
  std::string_view p(path);
  const std::size_t slash = p.rfind('\\');
  std::size_t keep;
  if (slash == std::string_view::npos) {
    // C:a.usd becomes C: and keeps its drive.
    keep = HasDriveLetter(path) ? 2 : 0;
  } else {
    keep = slash;  // without the backslash
    // The backslash of a root is kept, because C: without it means the current folder of that
    // drive, not its root.
    const bool rootSlash = (slash == 0) || (slash == 2 && HasDriveLetter(path));
    if (rootSlash) keep = slash + 1;
  }
  path[keep] = '\0';
  return SDKERR_OK;
}

int GetFileNamePart(const char* path, char* out, std::size_t size) {
  if (!out || size == 0 || !IsUsablePath(path)) return SDKERR_INVALID_ARGUMENT;
  const std::string_view p(path);
  const std::string_view name = p.substr(NameStart(p));
  CopyTextCut(name.data(), name.size(), out, size);
  return SDKERR_OK;
}

bool CopyPath(const char* path, char* out, std::size_t size) {
  if (!out || !IsUsablePath(path)) return false;
  const std::size_t n = std::strlen(path);
  // Needs room for the terminator too; on refusal out is left as it was.
  if (n >= size) return false;
  std::memcpy(out, path, n + 1);
  return true;
}

int ReplaceFileName(PathBuffer* path, const char* name) {
  if (!path) return SDKERR_OK;
  const std::string_view p = path->View();
  const std::size_t slash = p.rfind('\\');
  // Only a backslash counts here, so a drive without one is replaced as well: C:a.usd with the
  // name b.usd becomes b.usd. The result is built apart from the path, so name may point into it.
  std::string result = slash == std::string_view::npos ? std::string() : std::string(p.substr(0, slash + 1));
  result += name ? name : "";
  result = CutToCp932(result, PathBuffer::kMaxBytes);
  std::memcpy(path->path, result.c_str(), result.size() + 1);
  return SDKERR_OK;
}

void SplitAtLastBackslash(const char* path, char* folder, char* name, std::size_t size) {
  if (!path || !folder || !name || size == 0) return;
  const void* end = std::memchr(path, '\0', PackageFileEntry::kTextCapacity);
  const std::size_t n = end ? static_cast<std::size_t>(static_cast<const char*>(end) - path)
                            : PackageFileEntry::kTextCapacity;
  const std::string_view p(path, n);
  const std::size_t slash = p.rfind('\\');
  if (slash == std::string_view::npos || slash == 0) return;
  // Both parts are copied out before either buffer is written, so path may share memory with
  // folder or name. Each is cut twice: to 255 CP932 bytes here, then to the buffer's size.
  const std::string f = CutToCp932(p.substr(0, slash), PackageFileEntry::kMaxTextBytes);
  const std::string nm = CutToCp932(p.substr(slash + 1), PackageFileEntry::kMaxTextBytes);
  CopyTextCut(f.c_str(), f.size(), folder, size);
  CopyTextCut(nm.c_str(), nm.size(), name, size);
}

bool IsEmptyFileEntry(const PackageFileEntry& entry) {
  // An entry with a name but no bytes does not count as empty.
  return entry.folder[0] == '\0' && entry.name[0] == '\0' && entry.offset == 0 && entry.size == 0;
}
