#pragma once
// Bitmap files built byte by byte from the format's description, and the pixels a reader
// must give for them, computed here independently of the reader.
#include <cstdint>
#include <optional>
#include <vector>

#include "tests/imaging/ImageFileTestSupport.h"

namespace imagetest {

struct Colour {
  int b = 0, g = 0, r = 0, x = 0;
};

// The header fields, colour table and pixel data a test bitmap file is written from.
struct BmpFileFields {
  int width = 0;
  int height = 0;
  int bits = 8;
  int compression = 0;
  int planes = 1;
  bool core = false;                 // 12-byte header with 3-byte table entries
  bool shortOs2 = false;             // 16-byte OS/2 2.x header with 4-byte table entries
  int headerSize = 40;               // for info headers; larger sizes pad the header
  std::vector<Colour> palette;       // written as the table
  std::optional<std::uint32_t> clrUsed;
  std::optional<std::uint32_t> dataOffset;
  int gapBeforePixels = 0;           // bytes between the table and the pixel data
  Bytes pixelData;                   // rows exactly as stored
};

// Rows in the file's layout (bottom row first, padded) from a top-down grid of indices, or of
// 24-bit colours packed as 0xRRGGBB.
inline Bytes EncodeRows(const std::vector<std::uint32_t>& topDown, int width, int height, int bits) {
  const int rowSize = (bits * width + 31) / 32 * 4;
  Bytes out(static_cast<std::size_t>(rowSize) * height, 0);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = out.data() + static_cast<std::size_t>(height - 1 - y) * rowSize;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = topDown[static_cast<std::size_t>(y) * width + x];
      if (bits == 24) {
        row[3 * x] = v & 0xFF;
        row[3 * x + 1] = (v >> 8) & 0xFF;
        row[3 * x + 2] = (v >> 16) & 0xFF;
      } else {
        const int perByte = 8 / bits;
        const int shift = 8 - bits * (x % perByte + 1);
        row[x / perByte] |= static_cast<std::uint8_t>(v << shift);
      }
    }
  }
  return out;
}

inline Bytes BuildBmp(const BmpFileFields& s) {
  Bytes info;
  if (s.core) {
    Le32(info, 12);
    Le16(info, s.width);
    Le16(info, s.height);
    Le16(info, s.planes);
    Le16(info, s.bits);
  } else if (s.shortOs2) {
    Le32(info, 16);
    Le32(info, static_cast<std::uint32_t>(s.width));
    Le32(info, static_cast<std::uint32_t>(s.height));
    Le16(info, s.planes);
    Le16(info, s.bits);
  } else {
    Le32(info, s.headerSize);
    Le32(info, static_cast<std::uint32_t>(s.width));
    Le32(info, static_cast<std::uint32_t>(s.height));
    Le16(info, s.planes);
    Le16(info, s.bits);
    Le32(info, s.compression);
    Le32(info, static_cast<std::uint32_t>(s.pixelData.size()));
    Le32(info, 2835);
    Le32(info, 2835);
    Le32(info, s.clrUsed.value_or(static_cast<std::uint32_t>(s.palette.size())));
    Le32(info, 0);
    while (static_cast<int>(info.size()) < s.headerSize) info.push_back(0);
  }
  Bytes table;
  for (const Colour& c : s.palette) {
    Append(table, {c.b, c.g, c.r});
    if (!s.core) table.push_back(static_cast<std::uint8_t>(c.x));
  }
  const std::uint32_t offset =
      s.dataOffset.value_or(static_cast<std::uint32_t>(14 + info.size() + table.size() + s.gapBeforePixels));
  Bytes file = {'B', 'M'};
  Le32(file, static_cast<std::uint32_t>(14 + info.size() + table.size() + s.gapBeforePixels +
                                        s.pixelData.size()));
  Le16(file, 0);
  Le16(file, 0);
  Le32(file, offset);
  file.insert(file.end(), info.begin(), info.end());
  file.insert(file.end(), table.begin(), table.end());
  file.insert(file.end(), static_cast<std::size_t>(s.gapBeforePixels), 0xEE);
  file.insert(file.end(), s.pixelData.begin(), s.pixelData.end());
  return file;
}

// The 32-bit bottom-up pixels a reader gives for a top-down grid: palette entries whole (their
// fourth byte included) or 24-bit colours with a fourth byte of 0.
inline Bytes ExpectedPixels(const std::vector<std::uint32_t>& topDown, int width, int height,
                            const std::vector<Colour>* palette) {
  Bytes out;
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = topDown[static_cast<std::size_t>(y) * width + x];
      if (palette) {
        const Colour& c = (*palette)[v];
        Append(out, {c.b, c.g, c.r, c.x});
      } else {
        Append(out, {int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), 0});
      }
    }
  }
  return out;
}

inline std::vector<Colour> TestPalette(int count) {
  std::vector<Colour> p;
  for (int i = 0; i < count; ++i) p.push_back({(i * 37) & 0xFF, (i * 91 + 5) & 0xFF, (255 - i) & 0xFF, i == 1 ? 0x5A : 0});
  return p;
}

// A top-down grid of indices below count (or 24-bit colours when count is 0).
inline std::vector<std::uint32_t> TestGrid(int width, int height, int count) {
  std::vector<std::uint32_t> g;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = static_cast<std::uint32_t>(x * 7 + y * 13 + x * y);
      g.push_back(count ? v % count : (v * 2654435761u) & 0xFFFFFF);
    }
  }
  return g;
}

}  // namespace imagetest
