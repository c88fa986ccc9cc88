// Run-length decoders: the encodings, the delta escape, and the bounds on hostile data.
#include <gtest/gtest.h>

#include <cstring>

#include "ImageProcessing/ImageFile.h"
#include "tests/imaging/ImageFileTestSupport.h"

using namespace imagetest;

namespace {

constexpr DWORD Z = 0xFF000000u;  // palette entry 0
constexpr DWORD P = 0x00070707u;  // palette entry 7

struct Palette {
  DWORD entries[256];
  Palette() {
    for (int i = 0; i < 256; ++i) entries[i] = 0x00010101u * i;
    entries[0] = Z;
    entries[7] = P;
  }
};

std::uint8_t* PageCopy(const Bytes& b) {
  auto* p = static_cast<std::uint8_t*>(AllocVirtualMemory(static_cast<int>(b.size() ? b.size() : 1)));
  if (!b.empty()) std::memcpy(p, b.data(), b.size());
  return p;
}

// The 32-bit decode as palette entries, bottom row first.
std::vector<DWORD> Rle8(const Bytes& data, int width, int height, int sourceBytes = -1) {
  Palette pal;
  std::uint8_t* src = PageCopy(data);
  const int n = sourceBytes < 0 ? static_cast<int>(data.size()) : sourceBytes;
  BYTE* out = CImageFile::DecodeRLE8(src, n, pal.entries, width, height, TRUE);
  std::vector<DWORD> px;
  if (out) {
    px.assign(reinterpret_cast<DWORD*>(out), reinterpret_cast<DWORD*>(out) + width * height);
    FreeVirtualMemory(out);
  } else {
    FreeVirtualMemory(src);
  }
  return px;
}

std::vector<DWORD> Rle4(const Bytes& data, int width, int height) {
  Palette pal;
  std::uint8_t* src = PageCopy(data);
  BYTE* out = CImageFile::DecodeRLE4(src, static_cast<int>(data.size()), pal.entries, width,
                                     height, TRUE);
  std::vector<DWORD> px(reinterpret_cast<DWORD*>(out),
                        reinterpret_cast<DWORD*>(out) + width * height);
  FreeVirtualMemory(out);
  return px;
}

DWORD E(int i) { return Palette().entries[i]; }

}  // namespace

TEST(ImageFileRunLength, EncodedRunAndEndOfLine) {
  // 03 07 | 00 00 | 00 01 on 4 x 2.
  EXPECT_EQ(Rle8({3, 7, 0, 0, 0, 1}, 4, 2), (std::vector<DWORD>{P, P, P, Z, Z, Z, Z, Z}));
}

TEST(ImageFileRunLength, AbsoluteRunSkipsItsPadByte) {
  // 00 03 a b c <pad> then a run of 2 x 7.
  EXPECT_EQ(Rle8({0, 3, 1, 2, 3, 0, 2, 7, 0, 1}, 5, 1),
            (std::vector<DWORD>{E(1), E(2), E(3), P, P}));
  // An even absolute run has no pad byte.
  EXPECT_EQ(Rle8({0, 4, 1, 2, 3, 4, 1, 7, 0, 1}, 5, 1),
            (std::vector<DWORD>{E(1), E(2), E(3), E(4), P}));
}

TEST(ImageFileRunLength, DeltaMovesRightAndUp) {
  // One pixel, then right 2 and up 1, then one pixel: (3, 1) in bottom-up memory order.
  EXPECT_EQ(Rle8({1, 7, 0, 2, 2, 1, 1, 9, 0, 1}, 4, 2),
            (std::vector<DWORD>{P, Z, Z, Z, Z, Z, Z, E(9)}));
}

TEST(ImageFileRunLength, FourBitRunsAlternateNibbles) {
  // Run of 5 of 0x12, then absolute 3 nibbles 3 4 5 (2 bytes, even: no pad), end of line.
  EXPECT_EQ(Rle4({5, 0x12, 0, 3, 0x34, 0x50, 0, 0, 2, 0x77, 0, 1}, 8, 2),
            (std::vector<DWORD>{E(1), E(2), E(1), E(2), E(1), E(3), E(4), E(5), P, P, Z, Z, Z, Z,
                                Z, Z}));
  // Absolute 5 nibbles take 3 bytes, padded by one.
  EXPECT_EQ(Rle4({0, 5, 0x12, 0x34, 0x50, 0xEE, 1, 0x77, 0, 1}, 6, 1),
            (std::vector<DWORD>{E(1), E(2), E(3), E(4), E(5), P}));
}

TEST(ImageFileRunLength, IndexFormsPackRows) {
  Bytes rle8 = {3, 7, 0, 0, 2, 9, 0, 1};
  std::uint8_t* src = PageCopy(rle8);
  Bytes rows = Take(CImageFile::DecodeRLE8Indices(src, 8, nullptr, 5, 2, TRUE), 16);
  EXPECT_EQ(rows, (Bytes{7, 7, 7, 0, 0, 0, 0, 0, 9, 9, 0, 0, 0, 0, 0, 0}));
  // 4-bit: width 3 gives rows of WidthBytes(2) = 4 bytes, high nibble first.
  Bytes rle4 = {3, 0xAB, 0, 0, 1, 0xC0, 0, 1};
  src = PageCopy(rle4);
  rows = Take(CImageFile::DecodeRLE4Indices(src, 8, nullptr, 3, 2, TRUE), 8);
  EXPECT_EQ(rows, (Bytes{0xAB, 0xA0, 0, 0, 0xC0, 0, 0, 0}));
}

// Hostile streams: every case stays inside both buffers and keeps what lies inside the picture.
TEST(ImageFileRunLength, HostileStreamsStayInBounds) {
  struct Case {
    const char* name;
    Bytes data;
    int width, height;
    std::vector<DWORD> expected;
  };
  const Case cases[] = {
      {"run past the row end is cut", {255, 7, 0, 0, 1, 9}, 3, 2, {P, P, P, E(9), Z, Z}},
      {"run above the last row", {0, 0, 0, 0, 0, 0, 5, 7}, 2, 2, {Z, Z, Z, Z}},
      {"absolute run past the data", {0, 200, 1, 2}, 4, 1, {E(1), E(2), Z, Z}},
      {"absolute run past the row is cut, not wrapped", {0, 5, 1, 2, 3, 4, 5, 0, 1, 9}, 2, 2, {E(1), E(2), Z, Z}},
      {"delta cut short", {1, 7, 0, 2, 5}, 2, 1, {P, Z}},
      {"delta far up", {0, 2, 255, 255, 1, 7}, 2, 2, {Z, Z, Z, Z}},
      {"delta far right then run", {0, 2, 255, 0, 3, 7, 0, 0, 1, 9}, 2, 2, {Z, Z, E(9), Z}},
      {"no end of bitmap", {2, 7}, 2, 2, {P, P, Z, Z}},
      {"odd trailing byte", {2, 7, 3}, 2, 1, {P, P}},
      {"empty", {}, 2, 1, {Z, Z}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Rle8(c.data, c.width, c.height), c.expected) << c.name;
  }
  // The decoder never reads past the length it is given, even when more bytes follow.
  EXPECT_EQ(Rle8({2, 7, 2, 9}, 4, 1, 2), (std::vector<DWORD>{P, P, Z, Z}));
  // Many deltas to the right cannot wrap the column.
  Bytes deltas;
  for (int i = 0; i < 5000; ++i) Append(deltas, {0, 2, 255, 0});
  Append(deltas, {1, 7});
  EXPECT_EQ(Rle8(deltas, 2, 1), (std::vector<DWORD>{Z, Z}));
}

TEST(ImageFileRunLength, BadArgumentsGiveNull) {
  Palette pal;
  std::uint8_t* src = PageCopy({0, 1});
  EXPECT_EQ(CImageFile::DecodeRLE8(src, 2, pal.entries, 0, 1, FALSE), nullptr);
  EXPECT_EQ(CImageFile::DecodeRLE4(src, -1, pal.entries, 1, 1, FALSE), nullptr);
  EXPECT_EQ(CImageFile::DecodeRLE8(src, 2, nullptr, 1, 1, FALSE), nullptr);
  EXPECT_EQ(CImageFile::DecodeRLE8Indices(nullptr, 2, nullptr, 1, 1, FALSE), nullptr);
  FreeVirtualMemory(src);
}
