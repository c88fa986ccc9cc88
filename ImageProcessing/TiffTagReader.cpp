#include "ImageProcessing/TiffTagReader.h"

#include <algorithm>
#include <cstdint>

#include "ImageProcessing/ImageFile.h"

namespace {

constexpr WORD kExifIfdPointer = 34665;
// Directory links and the Exif pointer hold 16-bit offsets in this data; larger ones end the
// look-up that meets them.
constexpr DWORD kLargestOffset = 65535;
// Exif data holds a handful of directories; more is damage, and the cap bounds the work.
constexpr std::size_t kMaxDirectories = 64;
constexpr std::int64_t kEntryBytes = 12;

}  // namespace

CTiffTagReader::CTiffTagReader(const BYTE* tiffHeader, int length) {
  if (!tiffHeader || length < 8) return;
  m_bBigEndian = !(tiffHeader[0] == 'I' && tiffHeader[1] == 'I');
  // Either order of the 42 is taken, whatever the byte-order mark says.
  const bool valid = (tiffHeader[2] == 0x2A && tiffHeader[3] == 0x00) ||
                     (tiffHeader[2] == 0x00 && tiffHeader[3] == 0x2A);
  if (!valid) return;
  m_pHeader = tiffHeader;
  m_nLength = length;
}

CTiffTagReader::~CTiffTagReader() = default;

int CTiffTagReader::TypeSize(WORD type) {
  switch (type) {
    case 3:  // SHORT
    case 8:  // SSHORT
      return 2;
    case 4:   // LONG
    case 9:   // SLONG
    case 11:  // FLOAT
      return 4;
    case 5:   // RATIONAL
    case 10:  // SRATIONAL
    case 12:  // DOUBLE
      return 8;
    default:
      return 1;
  }
}

WORD CTiffTagReader::ReadShort(const BYTE* p) const {
  return static_cast<WORD>(CImageFile::ReadShort(p, m_bBigEndian));
}

DWORD CTiffTagReader::ReadLong(const BYTE* p) const {
  return static_cast<DWORD>(CImageFile::ReadLong(p, m_bBigEndian));
}

BOOL CTiffTagReader::FindTag(WORD* type, int* count, const BYTE** value, WORD tag) {
  if (!m_pHeader) return FALSE;
  std::vector<DWORD> visited;
  bool ended = false;
  return Search(type, count, value, tag, ReadLong(m_pHeader + 4), TRUE, visited, ended);
}

BOOL CTiffTagReader::FindTagInIfd(WORD* type, int* count, const BYTE** value, WORD tag,
                                  const BYTE* directory, BOOL followNext) {
  if (!m_pHeader || !directory || directory < m_pHeader ||
      directory - m_pHeader >= m_nLength) {
    return FALSE;
  }
  std::vector<DWORD> visited;
  bool ended = false;
  return Search(type, count, value, tag, static_cast<DWORD>(directory - m_pHeader), followNext,
                visited, ended);
}

BOOL CTiffTagReader::Search(WORD* type, int* count, const BYTE** value, WORD tag, DWORD offset,
                            BOOL followNext, std::vector<DWORD>& visited, bool& ended) {
  const std::int64_t length = m_nLength;
  for (;;) {
    // A link back to a directory already searched would search it again without end.
    if (visited.size() >= kMaxDirectories ||
        std::find(visited.begin(), visited.end(), offset) != visited.end()) {
      return FALSE;
    }
    visited.push_back(offset);
    if (std::int64_t{offset} + 2 > length) return FALSE;
    const BYTE* directory = m_pHeader + offset;
    const std::int64_t n = ReadShort(directory);
    const std::int64_t entriesEnd = std::int64_t{offset} + 2 + n * kEntryBytes;
    if (entriesEnd > length) return FALSE;
    for (std::int64_t i = 0; i < n; ++i) {
      const BYTE* entry = directory + 2 + i * kEntryBytes;
      const WORD entryTag = ReadShort(entry);
      if (entryTag == tag) {
        const WORD entryType = ReadShort(entry + 2);
        const DWORD entryCount = ReadLong(entry + 4);
        const std::int64_t bytes = std::int64_t{TypeSize(entryType)} * entryCount;
        const BYTE* at = entry + 8;
        if (bytes > 4) {
          const std::int64_t valueOffset = ReadLong(entry + 8);
          // A value outside the data counts as not found.
          if (valueOffset + bytes > length) return FALSE;
          at = m_pHeader + valueOffset;
        }
        if (type) *type = entryType;
        if (count) *count = static_cast<int>(entryCount);
        if (value) *value = at;
        return TRUE;
      }
      if (entryTag == kExifIfdPointer) {
        const DWORD sub = ReadLong(entry + 8);
        // Met at any depth, such a pointer ends the whole look-up, not only this directory's.
        if (sub > kLargestOffset) {
          ended = true;
          return FALSE;
        }
        if (sub != 0 && Search(type, count, value, tag, sub, TRUE, visited, ended)) return TRUE;
        if (ended) return FALSE;
      }
    }
    // No room for the link: no directory follows.
    if (entriesEnd + 4 > length) return FALSE;
    const DWORD next = ReadLong(m_pHeader + entriesEnd);
    if (next > kLargestOffset || !followNext || next == 0) return FALSE;
    offset = next;
    followNext = TRUE;
  }
}
