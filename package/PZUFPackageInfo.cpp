/*
 * Loads a package's index into memory and answers queries from it, by group and index or by name.
 * Open empties the object, lets ReadIndex parse and check the file, and stores the path last, so
 * after a failure the tables are empty and each query finds nothing. FindFile is the lookup
 * beneath both content readers. Contents are not kept: each read opens the package file again at
 * the stored path and measures it against the entry's position.
 */
#include "package/PZUFPackageInfo.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "package/PackageName.h"
#include "package/PathUtil.h"
#include "package/ResultCodes.h"
#include "package/ZUF_FileUtil.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "platform/FsStream.h"

using namespace package_format;

namespace {

// The casts come before the shifts so that a top byte of 0x80 or more is not shifted into the sign
// bit of an int. Bytes 10 01 00 00 give 0x110, which is 272.
DWORD Get32(const unsigned char* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}

// Reads exactly n bytes at the current position.
int ReadExactly(ZUF_FileUtil* file, std::size_t n, std::string* out) {
  out->assign(n, '\0');
  if (n == 0) return SDKERR_OK;
  unsigned got = 0;
  return file->Read(static_cast<unsigned>(n), out->data(), &got);
}

}  // namespace

void PZUFPackageInfo::Reset() {
  m_path.Clear();
  m_header = Header{};
  // Assigning a fresh Directory also empties its three tables, so GetFileCount gives 0 for the
  // group.
  for (Directory& d : m_directories) d = Directory{};
}

int PZUFPackageInfo::Open(const PathBuffer* path) {
  Reset();
  if (!path || path->IsEmpty() || !IsUsablePath(path->path)) return PKGERR_PACKAGE_NOT_FOUND;
  fs::FileInfo info;
  // Looked up before ReadIndex so that an absent file gets its own code; ReadIndex reports a file
  // it cannot open as 6002.
  if (!fs::GetFileInfo(path->path, &info)) return PKGERR_PACKAGE_NOT_FOUND;
  const int rc = ReadIndex(*path);
  if (rc != SDKERR_OK) {
    // ReadIndex fills the header and directories as it goes, so a failure halfway leaves some
    // groups loaded. They are dropped here.
    Reset();
    return rc;
  }
  m_path = *path;
  return SDKERR_OK;
}

int PZUFPackageInfo::ReadIndex(const PathBuffer& path) {
  ZUF_FileUtil file(path.path, true, false);
  if (!file.IsOpen()) return SDKERR_FILE_IO;
  int length = 0;
  if (file.GetSize(&length) != SDKERR_OK) return SDKERR_FILE_IO;
  // Widened to 64 bits so that the sums and products compared with it below cannot wrap.
  const std::uint64_t fileLength = static_cast<std::uint64_t>(length);

  std::string bytes;
  // A file too short for the header has no package header: it is not a package, not a read fault.
  if (fileLength < kHeaderSize) return PKGERR_NOT_A_PACKAGE;
  if (ReadExactly(&file, kHeaderSize, &bytes) != SDKERR_OK) return SDKERR_FILE_IO;
  m_header = ParseHeader(reinterpret_cast<const unsigned char*>(bytes.data()));
  if (!IsValidHeader(m_header)) return PKGERR_NOT_A_PACKAGE;

  // Directories and tables follow each other strictly in group order.
  std::uint64_t position = kHeaderSize;
  // Places come from the running position alone; the table positions and next stored in a
  // directory are not consulted. With 2 files in group 0, its directory starts at 12, its tables
  // take 2 * 21 = 42 bytes, and the next directory starts at 12 + 66 + 42 = 120.
  for (Directory& d : m_directories) {
    if (position + kDirectorySize > fileLength) return SDKERR_FILE_IO;
    if (ReadExactly(&file, kDirectorySize, &bytes) != SDKERR_OK) return SDKERR_FILE_IO;
    ParseDirectory(reinterpret_cast<const unsigned char*>(bytes.data()), &d);
    position += kDirectorySize;
    const std::uint64_t n = d.FileCount();
    // A group without files has no tables, so the next directory follows directly.
    if (n == 0) continue;
    // The tables must be in the file before anything is allocated for them.
    const std::uint64_t tableBytes = kBytesPerFile * n;
    // The subtraction cannot go below zero, because the directory itself was found to fit. A
    // 32-bit count times 21 stays well inside 64 bits.
    if (tableBytes > fileLength - position) return SDKERR_FILE_IO;
    if (ReadExactly(&file, static_cast<std::size_t>(tableBytes), &bytes) != SDKERR_OK) return SDKERR_FILE_IO;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    d.offsets.resize(n);
    d.sizes.resize(n);
    d.names.resize(n);
    // The tables lie one after another, not file by file. For n = 3 the offsets start at byte 0,
    // the sizes at 12 and the names at 24, 63 bytes in all.
    for (std::uint64_t i = 0; i < n; ++i) d.offsets[i] = Get32(p + 4 * i);
    for (std::uint64_t i = 0; i < n; ++i) d.sizes[i] = Get32(p + 4 * n + 4 * i);
    for (std::uint64_t i = 0; i < n; ++i) std::memcpy(d.names[i].data(), p + 8 * n + kNameSize * i, kNameSize);
    position += tableBytes;
  }
  const std::uint64_t indexEnd = position;

  // Every entry lies between the end of the index and the end of the file, and no two non-empty
  // entries share a byte.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  // This needs a second pass: the end of the index is known only after the last directory, and an
  // entry of group 0 could otherwise lie over a later group's tables.
  for (const Directory& d : m_directories) {
    for (std::size_t i = 0; i < d.offsets.size(); ++i) {
      const std::uint64_t begin = d.offsets[i];
      const std::uint64_t end = begin + d.sizes[i];
      if (end > fileLength) return SDKERR_FILE_IO;
      if (begin < indexEnd) return PKGERR_NOT_A_PACKAGE;
      // Empty entries cover no byte and may share an offset with another entry, so they stay out
      // of the overlap test. They still had to pass both bounds above.
      if (end > begin) ranges.emplace_back(begin, end);

      std::string_view name;
      std::string utf8;
      if (!NameOfRecord(d.names[i], &name) || !cp932::ToUtf8(name, &utf8) || !IsSafeEntryName(utf8)) {
        return PKGERR_NOT_A_PACKAGE;
      }
    }
  }
  // Once sorted by start, comparing neighbours is enough: if each range ends no later than the
  // next begins, no two overlap. 100-200 and 200-300 pass; 100-200 and 199-300 do not.
  std::sort(ranges.begin(), ranges.end());
  for (std::size_t i = 1; i < ranges.size(); ++i) {
    if (ranges[i].first < ranges[i - 1].second) return PKGERR_NOT_A_PACKAGE;
  }
  return SDKERR_OK;
}

int PZUFPackageInfo::GetFileCount(int group) const {
  if (group < 0 || group >= kGroupCount) return 0;
  return static_cast<int>(m_directories[group].names.size());
}

int PZUFPackageInfo::GetEntryName(int group, int index, char* name, std::size_t size) const {
  if (group < 0 || group >= kGroupCount || index < 0 || index >= GetFileCount(group)) return PKGERR_INDEX_RANGE;
  if (!name || size == 0) return SDKERR_INVALID_ARGUMENT;
  name[0] = '\0';
  std::string_view cp;
  std::string utf8;
  // Open checked every name, so both steps succeed.
  if (!NameOfRecord(m_directories[group].names[static_cast<std::size_t>(index)], &cp) || !cp932::ToUtf8(cp, &utf8)) {
    return SDKERR_OK;
  }
  // A cut name would name another file: a buffer that is too small gets none.
  if (utf8.size() + 1 > size) return SDKERR_BUFFER_TOO_SMALL;
  std::memcpy(name, utf8.c_str(), utf8.size() + 1);
  return SDKERR_OK;
}

// Converts the wanted name to its stored form once and compares it with each record. The first
// match wins, so a second entry with an equal name cannot be reached by name. Either output may be
// null, and both stay unwritten when nothing matches.
int PZUFPackageInfo::FindFile(const char* name, DWORD* offset, DWORD* size) const {
  std::string wanted;
  if (!name || !cp932::ToStoredName(name, &wanted) || wanted.empty()) return PKGERR_NO_SUCH_FILE;
  for (const Directory& d : m_directories) {
    for (std::size_t i = 0; i < d.names.size(); ++i) {
      std::string_view stored;
      if (!NameOfRecord(d.names[i], &stored) || !Cp932NamesEqualNoCase(stored, wanted)) continue;
      if (offset) *offset = d.offsets[i];
      if (size) *size = d.sizes[i];
      return SDKERR_OK;
    }
  }
  return PKGERR_NO_SUCH_FILE;
}

// The caller's size decides how much is read, not the entry's size, so a caller wanting the exact
// contents takes the size from FindFile first. An unknown name is reported before a null buffer.
int PZUFPackageInfo::ReadFile(const char* name, void* buffer, unsigned size) const {
  DWORD offset = 0;
  DWORD entrySize = 0;
  const int rc = FindFile(name, &offset, &entrySize);
  if (rc != SDKERR_OK) return rc;
  if (!buffer) return SDKERR_INVALID_ARGUMENT;
  ZUF_FileUtil file(m_path.path, true, false);
  if (!file.IsOpen()) return SDKERR_FILE_IO;
  // The file is opened anew for every read and may have changed since Open.
  int length = 0;
  if (file.GetSize(&length) != SDKERR_OK) return SDKERR_FILE_IO;
  // Added in 64 bits so that a large offset plus size cannot wrap to a small number. Offset 1000
  // and size 500 need a file of at least 1500 bytes.
  if (static_cast<std::uint64_t>(offset) + size > static_cast<std::uint64_t>(length)) return SDKERR_FILE_IO;
  // Past the check above the offset is at most the length, which came as an int, so the cast to
  // LONG keeps its value.
  if (file.Seek(static_cast<LONG>(offset)) != SDKERR_OK) return SDKERR_FILE_IO;
  unsigned got = 0;
  return file.Read(size, buffer, &got);
}

int PZUFPackageInfo::ReadFileInPieces(const char* name,
                                      const std::function<bool(const void*, std::size_t)>& sink) const {
  DWORD offset = 0;
  DWORD entrySize = 0;
  const int rc = FindFile(name, &offset, &entrySize);
  if (rc != SDKERR_OK) return rc;
  fs::File file;
  std::uint64_t length = 0;
  if (!file.Open(m_path.path, fs::File::kRead) || !file.Size(&length)) return SDKERR_FILE_IO;
  if (static_cast<std::uint64_t>(offset) + entrySize > length || !file.Seek(offset)) return SDKERR_FILE_IO;
  constexpr std::size_t kPiece = 1 << 20;
  // The buffer is no larger than the entry: 300 bytes for a 300-byte entry, 1 MiB for anything
  // from 1 MiB up. An empty entry gets one byte, skips the loop and succeeds without a call to
  // sink.
  std::vector<char> piece(std::min<std::size_t>(kPiece, std::max<DWORD>(entrySize, 1)));
  std::uint64_t left = entrySize;
  while (left > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
    std::size_t got = 0;
    // A short read counts as a failure. Pieces already handed to sink are not taken back, so a
    // caller must discard its partial output on any result but success.
    if (!file.Read(piece.data(), want, &got) || got != want) return SDKERR_FILE_IO;
    if (!sink(piece.data(), got)) return SDKERR_FILE_IO;
    left -= got;
  }
  return SDKERR_OK;
}
