#pragma once
// The directory structure of TIFF and Exif data: 12-byte entries of tag, type, count and a value
// that lies in the entry when it fits in 4 bytes, else at an offset from the TIFF header. Every
// offset and size is checked against the window; a directory already walked is not walked again,
// so a chain that loops ends.
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "sdk/MetadataSource.h"

struct IfdEntry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  std::uint64_t valueOffset = 0;  // in the window, where the value's bytes begin
  std::uint64_t byteLength = 0;   // count x the type's size
};

class TiffIfd {
 public:
  static constexpr std::uint16_t kTiffMagic = 42;

  explicit TiffIfd(const MetadataWindow& window) : m_window(window) {}

  // The byte order and the first directory's offset from the 8-byte header at the window's
  // start ("II" or "MM", then 42). False for anything else.
  static bool ReadHeader(MetadataWindow* window, std::uint32_t* firstIfd);
  // Size of one value of a type (1..12), 0 for an unknown type.
  static int TypeSize(std::uint16_t type);

  enum class Walk { kOk, kBroken, kBadType, kVisited };
  // Calls each for every entry of the directory at offset, in order, and gives the next
  // directory's offset (0 when there is none or it cannot be read). kBroken when the directory
  // does not lie in the window (entries read before stay reported), kBadType at an entry whose
  // type is outside 1..12, kVisited for a directory walked before.
  Walk ReadDirectory(std::uint32_t offset, const std::function<void(const IfdEntry&)>& each,
                     std::uint32_t* next = nullptr);

  // The index-th value of an integer entry (types 1, 3, 4, 6, 8, 9; 7 as bytes); false for
  // another type or an index beyond the count.
  bool UInt(const IfdEntry& e, std::uint32_t index, std::uint32_t* v) const;
  // The first ratio of a type 5 or 10 entry; signed for 10.
  bool Rational(const IfdEntry& e, std::int64_t* numerator, std::int64_t* denominator) const;
  // The entry's bytes up to maxBytes, cut at the first zero byte.
  std::string Bytes(const IfdEntry& e, std::size_t maxBytes) const;

  const MetadataWindow& Window() const { return m_window; }

 private:
  MetadataWindow m_window;
  std::set<std::uint32_t> m_visited;
};
