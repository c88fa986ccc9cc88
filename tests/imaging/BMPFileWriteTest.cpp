// Writing bitmap files: the 24-bit and 8-bit pictures and the 32-bit work files with the mask
// in the fourth byte, checked byte for byte against the format and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/TGAFile.h"
#include "ImageProcessing/TIFFFile.h"
#include "tests/imaging/BMPTestFiles.h"

using namespace imagetest;

namespace {

// Writes pictures through the bitmap savers, then examines the file's raw bytes as well as reading
// it back, so that a mistake shared by writer and reader still shows. Pattern supplies pixels with
// all four bytes in use, and CheckHeader decodes the header with U32, which reads little-endian
// values. Pixels and mask planes are bottom row first, as in the file, but CBMPRaw32Rows takes its
// runs from the top. It needs Begin, then Put for each run in order, then Finish, after which the
// file is complete. Refused calls must leave the target as it was, or absent.
std::uint32_t U32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// width x height 32-bit bottom-up pixels with distinct bytes.
Bytes Pattern(int width, int height) {
  Bytes px;
  // Pixel 256 is 0, 1, 0, 0, so it still differs from pixel 0 although the other bytes have
  // wrapped. The pattern repeats only after 65,536 pixels.
  for (int i = 0; i < width * height; ++i) Append(px, {i & 0xFF, (i >> 8) & 0xFF, (i * 7) & 0xFF, (i * 3) & 0xFF});
  return px;
}

// The offset is 54 without a table (14 + 40) and 1078 with 256 four-byte entries, and the data
// size at byte 34 must be the rest of the file. The first ASSERT leaves only this function: it
// protects the reads below, while the calling test goes on.
void CheckHeader(const Bytes& file, int width, int height, int bits, std::uint32_t offset) {
  ASSERT_GE(file.size(), 54u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(U32(file, 2), file.size());
  EXPECT_EQ(U32(file, 6), 0u);
  EXPECT_EQ(U32(file, 10), offset);
  EXPECT_EQ(U32(file, 14), 40u);
  EXPECT_EQ(static_cast<int>(U32(file, 18)), width);
  EXPECT_EQ(static_cast<int>(U32(file, 22)), height);
  EXPECT_EQ(file[26] | (file[27] << 8), 1);
  EXPECT_EQ(file[28] | (file[29] << 8), bits);
  EXPECT_EQ(U32(file, 30), 0u);
  EXPECT_EQ(U32(file, 34), file.size() - offset);
}

}  // namespace

TEST(BMPFileWrite, WorkFileRoundTripIsByteExact) {
  // 200 x 100 x 4 = 80,000 bytes of rows: more than one 65,536-byte piece.
  const int w = 200, h = 100;
  const Bytes px = Pattern(w, h);
  const std::string native = NativeFile("work.bmp");
  const std::string path = fs::FromNativePath(native);
  ASSERT_EQ(CBMPFile().WriteRaw32(path, px.data(), w, h), IMG_OK);
  const Bytes file = ReadBytes(native);
  CheckHeader(file, w, h, 32, 54);
  // Rows of 32-bit pixels need no padding, so everything behind the header is the caller's buffer
  // unchanged.
  EXPECT_EQ(Bytes(file.begin() + 54, file.end()), px);
  BYTE* back = nullptr;
  int size[2] = {};
  ASSERT_EQ(CBMPFile().ReadRaw32(path, &back, size), IMG_OK);
  EXPECT_EQ(size[0], w);
  EXPECT_EQ(size[1], h);
  EXPECT_EQ(Take(back, px.size()), px);
}

// The work file made from runs of rows that come top first, each written at its place from the
// bottom, is WriteRaw32's file byte for byte: runs of one row, runs that do not divide the
// height, the whole picture as one run, a single row and a single pixel.
TEST(BMPFileWrite, WorkFileFromRowsIsWriteRaw32sFile) {
  // 500 rows in runs of 7 leave a last run of 3, and 1311 in runs of 64 leave 31. One row of 30000
  // pixels is 120,000 bytes, so even a short run can exceed 65,536 bytes.
  const struct {
    int width, height, run;
  } sizes[] = {{1, 1, 1},      {7, 1, 1},      {300, 500, 1}, {300, 500, 7},
               {200, 100, 100}, {30000, 5, 2}, {70000, 3, 3}, {1000, 1311, 64}};
  for (const auto& [w, h, run] : sizes) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " in runs of " + std::to_string(run));
    const Bytes px = Pattern(w, h);
    const std::string whole = fs::FromNativePath(NativeFile("whole.bmp"));
    ASSERT_EQ(CBMPFile().WriteRaw32(whole, px.data(), w, h), IMG_OK);
    const std::string native = NativeFile("rows.bmp");
    CBMPRaw32Rows rows(fs::FromNativePath(native));
    ASSERT_EQ(rows.Begin(w, h), IMG_OK);
    const std::size_t rowBytes = std::size_t{4} * w;
    for (int top = 0; top < h; top += run) {
      // With 500 rows in runs of 7, the run at top 0 starts at stored row 500 - 0 - 7 = 493, and
      // the last one, 3 rows at top 497, starts at stored row 0.
      const int count = std::min(run, h - top);
      // px is bottom-up: the run's lowest row comes first in it.
      const BYTE* from = px.data() + rowBytes * static_cast<std::size_t>(h - top - count);
      ASSERT_EQ(rows.Put(top, count, from), IMG_OK);
    }
    ASSERT_EQ(rows.Finish(), IMG_OK);
    EXPECT_TRUE(ReadBytes(native) == ReadBytes(NativeFile("whole.bmp")));
  }
}

// Runs out of order, past the bottom, empty, too few or overlapping fail the file, which then
// never takes the target's place: an old file there stays as it was.
TEST(BMPFileWrite, WorkFileFromRowsRefusesRowsOutOfOrder) {
  const int w = 40, h = 30;
  const Bytes px = Pattern(w, h);
  const std::string native = NativeFile("rows-old.bmp");
  const std::string path = fs::FromNativePath(native);
  ASSERT_EQ(CBMPFile().WriteRaw32(path, px.data(), w, h), IMG_OK);
  const Bytes old = ReadBytes(native);
  // Runs are given from this buffer's start wherever they belong, so it has to hold the 21 rows of
  // the longest one. The rows put at the top differ from those of the old file, which would make a
  // replaced file visible.
  const Bytes other = Pattern(w + 1, h + 5);
  const struct {
    const char* why;
    std::vector<std::pair<int, int>> runs;  // top, count
    bool refused;
  } faults[] = {
      {"a row skipped", {{0, 10}, {11, 19}}, true},
      {"a row again", {{0, 10}, {9, 21}}, true},
      {"past the bottom", {{0, 10}, {10, 21}}, true},
      {"an empty run", {{0, 10}, {10, 0}, {10, 20}}, true},
      {"the last row missing", {{0, 10}, {10, 19}}, false},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.why);
    CBMPRaw32Rows rows(path);
    ASSERT_EQ(rows.Begin(w, h), IMG_OK);
    // Once a Put is refused no further run is given, so the third run of the empty-run case is not
    // tried. Finish must fail all the same, and also in the last case, where each Put succeeds and
    // only the total, 29 rows of 30, is wrong.
    bool refused = false;
    for (const auto& [top, count] : fault.runs)
      refused = refused || rows.Put(top, count, other.data()) != IMG_OK;
    EXPECT_EQ(refused, fault.refused);
    EXPECT_NE(rows.Finish(), IMG_OK);
    EXPECT_TRUE(ReadBytes(native) == old);
  }
  EXPECT_EQ(CBMPRaw32Rows(path).Begin(0, 3), IMG_NOT_AVAILABLE);
  EXPECT_EQ(CBMPRaw32Rows(fs::FromNativePath(NativeFile("no/such/x.bmp"))).Begin(2, 2),
            IMG_FILE_NOT_FOUND);
}

TEST(BMPFileWrite, WorkFileRefusals) {
  const Bytes px = Pattern(2, 2);
  const std::string native = NativeFile("none.bmp");
  const std::string path = fs::FromNativePath(native);
  EXPECT_EQ(CBMPFile().WriteRaw32(path, px.data(), 0, 2), IMG_NOT_AVAILABLE);
  EXPECT_EQ(CBMPFile().WriteRaw32(path, nullptr, 2, 2), IMG_NOT_AVAILABLE);
  EXPECT_EQ(CBMPFile().SaveRaw(path, px.data(), nullptr, 2, -1), IMG_NOT_AVAILABLE);
  // None of the three refused calls may have created the file, and nothing else in this test
  // writes to path.
  fs::FileInfo info;
  EXPECT_FALSE(fs::GetFileInfo(path, &info));
  // A folder that does not exist cannot take the file.
  EXPECT_EQ(CBMPFile().WriteRaw32(fs::FromNativePath(NativeFile("no/such/x.bmp")), px.data(), 2, 2),
            IMG_FILE_NOT_FOUND);
  // The work-file readers take 32-bit files only.
  BmpFileFields s;
  s.width = 2;
  s.height = 2;
  s.bits = 24;
  // Two 24-bit pixels take 6 bytes, padded to 8, so two rows are 16. Two rows of two 32-bit pixels
  // are 16 as well, so the data can stay when bits becomes 32 below.
  s.pixelData = Bytes(16, 1);
  const std::string p24 = WriteFixture("p24.bmp", BuildBmp(s));
  BYTE* back = nullptr;
  int size[2];
  EXPECT_EQ(CBMPFile().ReadRaw32(p24, &back, size), IMG_UNSUPPORTED);
  CImage image;
  EXPECT_EQ(CBMPFile().LoadWithAlpha(p24, &image), IMG_UNSUPPORTED);
  s.bits = 32;
  s.core = true;
  EXPECT_EQ(CBMPFile().ReadRaw32(WriteFixture("core32.bmp", BuildBmp(s)), &back, size), IMG_UNSUPPORTED);
  // This 24-bit file would give IMG_UNSUPPORTED, but the null pointer is answered first.
  EXPECT_EQ(CBMPFile().ReadRaw32(p24, nullptr, size), IMG_FAILED);
}

TEST(BMPFileWrite, SaveRawWritesPaddedTwentyFourBitRows) {
  const int w = 3, h = 2;
  const Bytes px = Pattern(w, h);
  const std::string native = NativeFile("raw24.bmp");
  ASSERT_EQ(CBMPFile().SaveRaw(fs::FromNativePath(native), px.data(), nullptr, w, h), IMG_OK);
  const Bytes file = ReadBytes(native);
  CheckHeader(file, w, h, 24, 54);
  ASSERT_EQ(file.size(), 54u + 12u * 2u);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c) {
        // A row of 3 pixels is 9 bytes stored in 12. Both sides are bottom-up, so y is the same in
        // each, and the fourth source byte is left out.
        EXPECT_EQ(file[54 + 12 * y + 3 * x + c], px[4 * (y * w + x) + c]);
      }
    }
    for (int pad = 9; pad < 12; ++pad) EXPECT_EQ(file[54 + 12 * y + pad], 0);
  }
}

TEST(BMPFileWrite, MaskSurvivesSaveWithAlphaAndLoadWithAlpha) {
  CImage image;
  ASSERT_TRUE(image.Create(3, 2));
  ASSERT_TRUE(image.CreateMask());
  const Bytes plane = {0, 128, 255, 255, 128, 0};
  ASSERT_TRUE(image.SetMaskPlane(plane.data()));
  image.FillRectLTRB(0, 0, 1, 1, RGB(10, 20, 30));
  const std::string native = NativeFile("alpha.bmp");
  const std::string path = fs::FromNativePath(native);
  ASSERT_EQ(CBMPFile().SaveWithAlpha(path, &image), IMG_OK);
  const Bytes file = ReadBytes(native);
  CheckHeader(file, 3, 2, 32, 54);
  // The plane is in the file's order, bottom row first, so its index i belongs to byte 54 + 4 * i
  // + 3 without turning the rows.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(file[54 + 4 * i + 3], plane[i]);

  CImage back;
  ASSERT_EQ(CBMPFile().LoadWithAlpha(path, &back), IMG_OK);
  ASSERT_TRUE(back.HasMask());
  EXPECT_EQ(Take(back.GetMaskPlane(), 6), plane);
  const Bytes a = Take(image.GetBGRA(), 24);
  EXPECT_EQ(Take(back.GetBGRA(), 24), a);
  // Top-left pixel (last memory row) carries the filled colour.
  EXPECT_EQ(Bytes(a.begin() + 12, a.begin() + 15), (Bytes{30, 20, 10}));

  CImage plain;
  ASSERT_TRUE(plain.Create(2, 1));
  ASSERT_EQ(CBMPFile().SaveWithAlpha(path, &plain), IMG_OK);
  const Bytes noMask = ReadBytes(native);
  EXPECT_EQ(noMask[54 + 3], 0);
  EXPECT_EQ(noMask[58 + 3], 0);
  CImage opaque;
  // The fourth bytes of 0 written for an image without a mask come back as a mask plane of zeros.
  ASSERT_EQ(CBMPFile().LoadWithAlpha(path, &opaque), IMG_OK);
  EXPECT_EQ(Take(opaque.GetMaskPlane(), 2), (Bytes{0, 0}));

  CImage empty;
  EXPECT_EQ(CBMPFile().SaveWithAlpha(fs::FromNativePath(NativeFile("empty.bmp")), &empty), IMG_NOT_AVAILABLE);
  EXPECT_EQ(CBMPFile().SaveWithAlpha(path, nullptr), IMG_NOT_AVAILABLE);
}

TEST(BMPFileWrite, SaveWritesTheImageAndReadsBack) {
  CImage image;
  ASSERT_TRUE(image.Create(5, 3));
  image.FillRectLTRB(1, 0, 4, 2, RGB(1, 2, 3));
  const std::string native = NativeFile("save24.bmp");
  const std::string path = fs::FromNativePath(native);
  ASSERT_EQ(CBMPFile().Save(path, &image), IMG_OK);
  const Bytes file = ReadBytes(native);
  CheckHeader(file, 5, 3, 24, 54);
  EXPECT_EQ(file.size(), 54u + 16u * 3u);
  BYTE* back = nullptr;
  int size[2];
  ASSERT_EQ(CBMPFile().ReadRaw(path, &back, nullptr, size, nullptr), IMG_OK);
  EXPECT_EQ(Take(back, 60), Take(image.GetBGRA(), 60));

  // A 1-bit image is written at 8 bits with the whole 256-entry table.
  CImage mono;
  const RGBQUAD two[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  ASSERT_TRUE(mono.CreateDIB(9, 2, 1, 2, two));
  mono.FillRectLTRB(0, 0, 9, 2, RGB(255, 255, 255));
  mono.FillRectLTRB(0, 0, 1, 1, RGB(0, 0, 0));  // top-left black
  const std::string monoNative = NativeFile("save8.bmp");
  ASSERT_EQ(CBMPFile().Save(fs::FromNativePath(monoNative), &mono), IMG_OK);
  const Bytes monoFile = ReadBytes(monoNative);
  CheckHeader(monoFile, 9, 2, 8, 1078);
  EXPECT_EQ(U32(monoFile, 46), 256u);
  ASSERT_EQ(CBMPFile().ReadRaw(fs::FromNativePath(monoNative), &back, nullptr, size, nullptr), IMG_OK);
  Bytes expected;
  // The comparison runs bottom-up: indices 0 to 8 are the lower row, so the black top-left pixel
  // is number 9.
  for (int i = 0; i < 18; ++i) expected = Concat({expected, i == 9 ? Pixel(0, 0, 0) : Pixel(255, 255, 255)});
  EXPECT_EQ(Take(back, 9 * 2 * 4), expected);
}

TEST(BMPFileWrite, ReadOnlyClassesDoNotSave) {
  const Bytes px = Pattern(1, 1);
  const std::string path = fs::FromNativePath(NativeFile("x.tif"));
  CImage image;
  ASSERT_TRUE(image.Create(1, 1));
  EXPECT_EQ(CTiffFile().Save(path, &image), IMG_NO_MEMORY);
  EXPECT_EQ(CTiffFile().SaveRaw(path, px.data(), nullptr, 1, 1), IMG_NO_MEMORY);
  EXPECT_EQ(CTargaFile().Save(path, &image), IMG_NO_MEMORY);
  EXPECT_EQ(CTargaFile().SaveRaw(path, px.data(), nullptr, 1, 1), IMG_NO_MEMORY);
  int size[2];
  double scale;
  // No file exists at path, yet the answer is IMG_UNSUPPORTED and not that the file is missing.
  EXPECT_EQ(CTargaFile().LoadFitted(path, &image, 1, 1, size, &scale, 0, TRUE, nullptr), IMG_UNSUPPORTED);
  fs::FileInfo info;
  EXPECT_FALSE(fs::GetFileInfo(path, &info));
}
