#pragma once
// An EFF file's header segment read from its bytes alone, by the segment's layout, and its field
// list (fuzz/FieldList.h): what the EFF reader's header must be, and what a written file holds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "ImageProcessing/EFFFile.h"
#include "fuzz/FieldList.h"

ZUF_RECORD_FIELDS(EffHeader, marker, length, tag, banner, formatByte1, formatByte2, formatWord1, formatWord2, mainImage,
                  date, time, texts, extensionCount, extensionTag, extensionByte1, extensionByte2, extensionWord,
                  extensionByte3, extensionByte4, thumbnailCount);

namespace effhead {

// The file's bytes read in order; every read past the end sets short.
struct Cursor {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool isShort = false;
  std::uint8_t Byte() {
    if (at >= size) {
      isShort = true;
      return 0;
    }
    return data[at++];
  }
  std::uint16_t Word() {
    const int high = Byte();
    return static_cast<std::uint16_t>(high << 8 | Byte());
  }
  void Bytes(std::uint8_t* to, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) to[i] = Byte();
  }
};

// The header segment as its bytes give it, or nothing when the file has none.
inline std::optional<EffHeader> HeaderOf(const std::uint8_t* data, std::size_t size) {
  static const std::uint8_t kStart[4] = {0xFF, 0xD8, 0xFF, 0xE5};
  Cursor in{data, size};
  std::uint8_t start[4];
  in.Bytes(start, 4);
  EffHeader h;
  h.marker = 0xFFE5;
  h.length = in.Word();
  in.Bytes(h.tag, 8);
  if (in.isShort || std::memcmp(start, kStart, 4) != 0 || std::memcmp(h.tag, "EFFHEAD", 8) != 0) return std::nullopt;
  in.Bytes(h.banner, 52);
  h.formatByte1 = in.Byte();
  h.formatByte2 = in.Byte();
  h.formatWord1 = in.Word();
  h.formatWord2 = in.Word();
  h.mainImage = in.Word();
  in.Bytes(h.date, 8);
  in.Bytes(h.time, 8);
  for (auto& text : h.texts) {
    std::size_t used = 0;
    for (std::uint8_t c = in.Byte(); c != 0 && !in.isShort; c = in.Byte()) {
      if (used < sizeof text - 1) text[used++] = static_cast<char>(c);
    }
  }
  h.extensionCount = in.Word();
  if (h.extensionCount != 0) {
    in.Bytes(h.extensionTag, 8);
    if (std::memcmp(h.extensionTag, "EFFEXHE", 8) != 0) return std::nullopt;
    h.extensionByte1 = in.Byte();
    h.extensionByte2 = in.Byte();
    h.extensionWord = in.Word();
    h.extensionByte3 = in.Byte();
    h.extensionByte4 = in.Byte();
    h.thumbnailCount = in.Word();
  }
  if (in.isShort) return std::nullopt;
  return h;
}

}  // namespace effhead
