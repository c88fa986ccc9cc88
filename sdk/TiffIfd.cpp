/*
 * Walks TIFF directories and turns their raw entries into integers, ratios and text. ReadHeader
 * comes first, because it sets the byte order on the caller's window and a TiffIfd keeps its own
 * window object made from that one. ReadDirectory then reports entries to a callback, and UInt,
 * Rational and Bytes fetch a reported entry's values from its valueOffset.
 */
#include "sdk/TiffIfd.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::uint64_t kEntryBytes = 12;
// No camera writes more; it bounds the work a hostile file can ask for across a whole file.
constexpr std::size_t kMaxDirectories = 64;

}  // namespace

bool TiffIfd::ReadHeader(MetadataWindow* window, std::uint32_t* firstIfd) {
  unsigned char h[8];
  if (!window->Read(0, h, sizeof h)) return false;
  if (h[0] == 'I' && h[1] == 'I') window->SetBigEndian(false);
  else if (h[0] == 'M' && h[1] == 'M') window->SetBigEndian(true);
  else return false;
  // The byte order has to be set before this test, since 42 is stored as 2A 00 or as 00 2A. It
  // stays set on the window when the test fails.
  if (window->U16At(h + 2) != kTiffMagic) return false;
  *firstIfd = window->U32At(h + 4);
  return true;
}

int TiffIfd::TypeSize(std::uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: return 4;
    case 5: case 10: case 12: return 8;
    default: return 0;
  }
}

TiffIfd::Walk TiffIfd::ReadDirectory(std::uint32_t offset, const std::function<void(const IfdEntry&)>& each,
                                     std::uint32_t* next) {
  if (next) *next = 0;
  // Offset 0, the end of a chain, gives kVisited too. The offset is recorded before the directory
  // is read, so a directory that links to itself stops at the second call.
  if (offset == 0 || !m_visited.insert(offset).second) return Walk::kVisited;
  // The set already holds this offset, so 64 directories pass and the 65th gives kBroken.
  if (m_visited.size() > kMaxDirectories) return Walk::kBroken;
  std::uint16_t count = 0;
  if (!m_window.U16(offset, &count)) return Walk::kBroken;
  const std::uint64_t first = static_cast<std::uint64_t>(offset) + 2;
  for (std::uint32_t i = 0; i < count; ++i) {
    unsigned char raw[kEntryBytes];
    if (!m_window.Read(first + i * kEntryBytes, raw, sizeof raw)) return Walk::kBroken;
    IfdEntry e;
    e.tag = m_window.U16At(raw);
    e.type = m_window.U16At(raw + 2);
    e.count = m_window.U32At(raw + 4);
    const int size = TypeSize(e.type);
    if (size == 0) return Walk::kBadType;
    e.byteLength = static_cast<std::uint64_t>(e.count) * static_cast<std::uint64_t>(size);
    // Two values of type 3 take 4 bytes and lie in the entry, 8 bytes from its start; three take
    // 6, so the field holds an offset. That offset is not tested here, and a later read of it can
    // fail.
    e.valueOffset = e.byteLength <= 4 ? first + i * kEntryBytes + 8 : m_window.U32At(raw + 8);
    each(e);
  }
  if (next) {
    std::uint32_t n = 0;
    if (m_window.U32(first + count * kEntryBytes, &n)) *next = n;
  }
  return Walk::kOk;
}

bool TiffIfd::UInt(const IfdEntry& e, std::uint32_t index, std::uint32_t* v) const {
  if (index >= e.count) return false;
  const int size = TypeSize(e.type);
  const std::uint64_t at = e.valueOffset + static_cast<std::uint64_t>(index) * static_cast<std::uint64_t>(size);
  switch (e.type) {
    // Type 6 is sign-extended: the byte FF gives FFFFFFFF, while types 1 and 7 give 255.
    case 1: case 6: case 7: {
      unsigned char b = 0;
      if (!m_window.Read(at, &b, 1)) return false;
      *v = e.type == 6 ? static_cast<std::uint32_t>(static_cast<std::int8_t>(b)) : b;
      return true;
    }
    case 3: case 8: {
      std::uint16_t s = 0;
      if (!m_window.U16(at, &s)) return false;
      *v = e.type == 8 ? static_cast<std::uint32_t>(static_cast<std::int16_t>(s)) : s;
      return true;
    }
    case 4: case 9: return m_window.U32(at, v);
    default: return false;
  }
}

bool TiffIfd::Rational(const IfdEntry& e, std::int64_t* numerator, std::int64_t* denominator) const {
  if ((e.type != 5 && e.type != 10) || e.count == 0) return false;
  std::uint32_t n = 0, d = 0;
  if (!m_window.U32(e.valueOffset, &n) || !m_window.U32(e.valueOffset + 4, &d)) return false;
  // The bits FFFFFFFF mean -1 for type 10 and 4294967295 for type 5; the 64-bit results hold both.
  if (e.type == 10) {
    *numerator = static_cast<std::int32_t>(n);
    *denominator = static_cast<std::int32_t>(d);
  } else {
    *numerator = n;
    *denominator = d;
  }
  return true;
}

std::string TiffIfd::Bytes(const IfdEntry& e, std::size_t maxBytes) const {
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(e.byteLength, maxBytes));
  std::vector<char> bytes(n);
  if (n == 0 || !m_window.Read(e.valueOffset, bytes.data(), n)) return {};
  std::string s(bytes.data(), n);
  const std::size_t zero = s.find('\0');
  if (zero != std::string::npos) s.resize(zero);
  return s;
}
