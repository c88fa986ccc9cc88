// Reading user bitmap files: every depth, both header forms, run-length data, the data offset,
// the size limit and the fitted load.
#include <gtest/gtest.h>

#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/Image.h"
#include "tests/imaging/BMPTestFiles.h"

using namespace imagetest;

namespace {

// Builds bitmap files in memory from BmpFileFields, writes them as fixtures and reads them through
// ReadRaw, Load or LoadFitted. A picture that loads is compared with pixels worked out from its
// grid, or with another file holding the same picture. Raw carries the outcome of one ReadRaw
// call: code and size on any result, the two buffers only on IMG_OK, and -1 where the reader wrote
// nothing. Pixels are four bytes each, bottom row first, while grids are top-down. Fixture names
// are reused, so a file is read before another is written under its name.
struct Raw {
  int result = -1;
  int width = -1, height = -1;
  Bytes pixels;
  Bytes plane;
};

// The size is copied out whatever the result, because a read refused by the size limit still
// reports the file's width and height. The buffers are taken only on IMG_OK and their lengths
// follow from the size: 33 x 3 gives 396 pixel bytes and 99 plane bytes.
Raw ReadRaw(const std::string& path, const int* maxSize = nullptr) {
  CBMPFile file;
  BYTE* pixels = nullptr;
  BYTE* plane = nullptr;
  int size[2] = {-1, -1};
  Raw r;
  r.result = file.ReadRaw(path, &pixels, &plane, size, maxSize);
  r.width = size[0];
  r.height = size[1];
  if (r.result == IMG_OK) {
    r.pixels = Take(pixels, static_cast<std::size_t>(size[0]) * size[1] * 4);
    r.plane = Take(plane, static_cast<std::size_t>(size[0]) * size[1]);
  }
  return r;
}

// Colour bytes of an image, bottom-up, with the fourth byte cleared.
Bytes ImageColours(const CImage& image) {
  Bytes px = Take(image.GetBGRA(), static_cast<std::size_t>(image.GetWidth()) * image.GetHeight() * 4);
  return px;
}

// ReadRaw keeps a table entry's fourth byte but an image holds 0 there, and TestPalette gives
// entry 1 the value 0x5A. Raw pixels pass through here before they are compared with an image.
Bytes WithoutFourthByte(Bytes px) {
  for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 0;
  return px;
}

std::string Write(const std::string& name, const BmpFileFields& layout) { return WriteFixture(name, BuildBmp(layout)); }

// At 24 bits count is 0, which leaves the table empty and makes TestGrid give colours instead of
// indices; at 4 bits it is 16. Expected pixels come from a second TestGrid call, which must use
// the same width, height and count.
BmpFileFields Uncompressed(int width, int height, int bits) {
  BmpFileFields s;
  s.width = width;
  s.height = height;
  s.bits = bits;
  const int count = bits == 24 ? 0 : 1 << bits;
  if (count) s.palette = TestPalette(count);
  s.pixelData = EncodeRows(TestGrid(width, height, count), width, height, bits);
  return s;
}

}  // namespace

TEST(BMPFileRead, EveryDepthGivesThePixelsOfTheFormat) {
  struct Case {
    int width, height, bits, rowBytes;
  };
  // Row sizes: 1 bit x 33 -> 8 bytes, 4 bits x 9 -> 8, 24 bits x 5 -> 16.
  const Case cases[] = {{33, 3, 1, 8}, {9, 4, 4, 8}, {7, 3, 8, 8}, {5, 3, 24, 16}, {1, 1, 24, 4}};
  for (const Case& c : cases) {
    const BmpFileFields layout = Uncompressed(c.width, c.height, c.bits);
    ASSERT_EQ(layout.pixelData.size(), static_cast<std::size_t>(c.rowBytes) * c.height);
    const std::string path = Write("depth.bmp", layout);
    const int count = c.bits == 24 ? 0 : 1 << c.bits;
    const Bytes expected = ExpectedPixels(TestGrid(c.width, c.height, count), c.width, c.height,
                                          count ? &layout.palette : nullptr);
    const Raw raw = ReadRaw(path);
    ASSERT_EQ(raw.result, IMG_OK) << c.bits;
    EXPECT_EQ(raw.width, c.width);
    EXPECT_EQ(raw.height, c.height);
    // The fourth byte counts here. At 1 bit the pixel at x 1, y 0 has index 7 % 2 = 1, whose entry
    // carries 0x5A, and ReadRaw must hand that byte on.
    EXPECT_EQ(raw.pixels, expected) << c.bits;
    EXPECT_EQ(raw.plane, Bytes(static_cast<std::size_t>(c.width) * c.height, 0));

    CImage image;
    ASSERT_EQ(CBMPFile().Load(path, &image), IMG_OK);
    ASSERT_EQ(image.GetWidth(), c.width);
    ASSERT_EQ(image.GetHeight(), c.height);
    EXPECT_EQ(ImageColours(image), WithoutFourthByte(expected)) << c.bits;
  }
}

TEST(BMPFileRead, CoreHeaderGivesTheSameColoursAsTheInfoHeader) {
  BmpFileFields info = Uncompressed(6, 5, 8);
  for (Colour& c : info.palette) c.x = 0;  // a core table has no fourth byte
  BmpFileFields core = info;
  core.core = true;
  const Raw a = ReadRaw(Write("info.bmp", info));
  const Raw b = ReadRaw(Write("core.bmp", core));
  ASSERT_EQ(a.result, IMG_OK);
  ASSERT_EQ(b.result, IMG_OK);
  EXPECT_EQ(a.pixels, b.pixels);
  // A longer header is skipped as a whole.
  BmpFileFields longer = info;
  // The table now starts at 14 + 124 = 138. A reader that took it at 54 would read the 84 added
  // zero bytes as 21 black entries and shift all the others.
  longer.headerSize = 124;
  EXPECT_EQ(ReadRaw(Write("v5.bmp", longer)).pixels, a.pixels);
}

TEST(BMPFileRead, ShortOs2HeaderGivesTheSameColoursAsTheInfoHeader) {
  for (int bits : {1, 4, 8, 24}) {
    SCOPED_TRACE(bits);
    const BmpFileFields info = Uncompressed(7, 3, bits);
    BmpFileFields os2 = info;
    os2.shortOs2 = true;
    const Raw a = ReadRaw(Write("info.bmp", info));
    const Raw b = ReadRaw(Write("os2.bmp", os2));
    ASSERT_EQ(a.result, IMG_OK);
    ASSERT_EQ(b.result, IMG_OK);
    EXPECT_EQ(b.width, 7);
    EXPECT_EQ(b.height, 3);
    EXPECT_EQ(b.pixels, a.pixels);
    CImage image;
    ASSERT_EQ(CBMPFile().Load(fs::FromNativePath(NativeFile("os2.bmp")), &image), IMG_OK);
    EXPECT_EQ(ImageColours(image), WithoutFourthByte(a.pixels));
  }
  // The checks of the info header hold for its fields; a header cut inside is damaged.
  BmpFileFields twoPlanes = Uncompressed(4, 2, 24);
  twoPlanes.shortOs2 = true;
  twoPlanes.planes = 2;
  EXPECT_EQ(ReadRaw(Write("os2.bmp", twoPlanes)).result, IMG_UNSUPPORTED);
  BmpFileFields upsideDown = Uncompressed(4, 2, 24);
  upsideDown.shortOs2 = true;
  // Set after Uncompressed has encoded two rows, since EncodeRows would turn a negative height
  // into an enormous buffer size. In the file the height becomes 0xFFFFFFFE.
  upsideDown.height = -2;
  EXPECT_EQ(ReadRaw(Write("os2.bmp", upsideDown)).result, IMG_NO_MEMORY);
  BmpFileFields cut = Uncompressed(4, 2, 24);
  cut.shortOs2 = true;
  const Bytes whole = BuildBmp(cut);
  EXPECT_EQ(ReadRaw(WriteFixture("os2.bmp", Bytes(whole.begin(), whole.begin() + 14 + 15))).result,
            IMG_READ_ERROR);
}

TEST(BMPFileRead, TheDataOffsetIsHonoured) {
  BmpFileFields gap = Uncompressed(4, 2, 8);
  // The filler bytes are 0xEE and move the data from 1078 to 1088, so a reader going straight on
  // after the table would take them for pixels.
  gap.gapBeforePixels = 10;
  const BmpFileFields plain = Uncompressed(4, 2, 8);
  EXPECT_EQ(ReadRaw(Write("gap.bmp", gap)).pixels, ReadRaw(Write("plain.bmp", plain)).pixels);
  // An offset of 0 means the data follow the table.
  BmpFileFields zero = plain;
  // An explicit 0 is written as it stands; left unset, the offset would be computed by BuildBmp.
  zero.dataOffset = 0;
  EXPECT_EQ(ReadRaw(Write("zero.bmp", zero)).pixels, ReadRaw(Write("plain.bmp", plain)).pixels);
}

// Run-length files give the same picture as the same picture stored plainly, in every road;
// the streams use encoded runs, absolute runs with padding, end of line and a delta.
TEST(BMPFileRead, RunLengthFilesMatchTheirUncompressedForm) {
  // 5 x 3 top-down indices; the delta leaves the middle-row pixels 1..3 at index 0.
  const std::vector<std::uint32_t> grid = {
      2, 2, 2, 2, 2,   // top
      1, 0, 0, 0, 4,   // middle
      5, 6, 7, 3, 3};  // bottom
  BmpFileFields rle8;
  rle8.width = 5;
  rle8.height = 3;
  rle8.bits = 8;
  rle8.compression = 1;
  rle8.palette = TestPalette(256);
  // Rows come bottom first. 0, 3 opens an absolute run of indices 5, 6, 7, and 2, 3 adds two
  // pixels of index 3. In the middle row one pixel of index 1 leaves x at 1, the delta 0, 2, 3, 0
  // moves it to 4 in the same row, and 1, 4 fills the last pixel.
  rle8.pixelData = {0, 3, 5, 6, 7, 0,  // absolute 3 + pad
                    2, 3, 0, 0,        // run, end of line
                    1, 1, 0, 2, 3, 0,  // one pixel, delta right 3
                    1, 4, 0, 0,        // one pixel, end of line
                    5, 2, 0, 1};       // top row, end of bitmap
  BmpFileFields rle4 = rle8;
  rle4.bits = 4;
  rle4.compression = 2;
  rle4.palette = TestPalette(16);
  // Here an index is a nibble, the high one first: 0x56, 0x70 holds 5, 6, 7 and an unused nibble.
  // In 1, 0x10 and 1, 0x40 only the high nibble is drawn.
  rle4.pixelData = {0, 3, 0x56, 0x70,  // absolute 3 nibbles in 2 bytes, no pad
                    2, 0x33, 0, 0, 1, 0x10, 0, 2, 3, 0, 1, 0x40, 0, 0, 5, 0x22, 0, 1};
  for (const BmpFileFields* layout : {&rle8, &rle4}) {
    BmpFileFields plain = *layout;
    plain.compression = 0;
    plain.pixelData = EncodeRows(grid, 5, 3, layout->bits);
    const std::string rlePath = Write("rle.bmp", *layout);
    const Raw fromRle = ReadRaw(rlePath);
    const Raw fromPlain = ReadRaw(Write("plain.bmp", plain));
    ASSERT_EQ(fromRle.result, IMG_OK);
    EXPECT_EQ(fromRle.pixels, fromPlain.pixels) << layout->bits;
    EXPECT_EQ(fromRle.pixels, ExpectedPixels(grid, 5, 3, &layout->palette));

    CImage loaded;
    ASSERT_EQ(CBMPFile().Load(rlePath, &loaded), IMG_OK);
    EXPECT_EQ(ImageColours(loaded), WithoutFourthByte(fromPlain.pixels));
    CImage fitted;
    int size[2];
    double scale = 0;
    // The box is larger than the picture, and with TRUE a small picture is not enlarged, so the
    // fitted pixels must equal the plain ones exactly.
    ASSERT_EQ(CBMPFile().LoadFitted(rlePath, &fitted, 50, 50, size, &scale, 0, TRUE, nullptr), IMG_OK);
    EXPECT_EQ(ImageColours(fitted), WithoutFourthByte(fromPlain.pixels));
  }
}

TEST(BMPFileRead, RefusedFilesGiveTheirCodes) {
  struct Case {
    const char* name;
    Bytes file;
    int load;  // the answer of Load and ReadRaw
  };
  auto layout = [](auto change) {
    BmpFileFields s = Uncompressed(4, 2, 24);
    change(s);
    return BuildBmp(s);
  };
  Bytes notBm = layout([](BmpFileFields&) {});
  notBm[0] = 'P';
  // The 13-byte file also starts with P, yet it gives IMG_READ_ERROR: a file header that is too
  // short is reported before the signature is judged.
  const Case cases[] = {
      {"not BM", notBm, IMG_UNSUPPORTED},
      {"13 bytes", Bytes(notBm.begin(), notBm.begin() + 13), IMG_READ_ERROR},
      {"empty", {}, IMG_READ_ERROR},
      {"negative height", layout([](BmpFileFields& s) { s.height = -2; }), IMG_NO_MEMORY},
      {"width 0", layout([](BmpFileFields& s) { s.width = 0; }), IMG_NO_MEMORY},
      {"16 bits", layout([](BmpFileFields& s) { s.bits = 16; }), IMG_UNSUPPORTED},
      {"32 bits", layout([](BmpFileFields& s) { s.bits = 32; }), IMG_UNSUPPORTED},
      {"bit fields", layout([](BmpFileFields& s) { s.compression = 3; }), IMG_UNSUPPORTED},
      {"two planes", layout([](BmpFileFields& s) { s.planes = 2; }), IMG_UNSUPPORTED},
      {"257 colours", layout([](BmpFileFields& s) { s.bits = 8; s.clrUsed = 257; s.palette = TestPalette(257); }), IMG_UNSUPPORTED},
  };
  for (const Case& c : cases) {
    const std::string path = WriteFixture("refused.bmp", c.file);
    EXPECT_EQ(ReadRaw(path).result, c.load) << c.name;
    CImage image;
    EXPECT_EQ(CBMPFile().Load(path, &image), c.load) << c.name;
  }
  const std::string missing = fs::FromNativePath(NativeFile("missing.bmp"));
  EXPECT_EQ(ReadRaw(missing).result, IMG_FILE_NOT_FOUND);
  BYTE* pixels = nullptr;
  // The file is missing here too, but the null size array is answered first, with IMG_FAILED. A
  // null plane alone is no error.
  EXPECT_EQ(CBMPFile().ReadRaw(missing, &pixels, nullptr, nullptr, nullptr), IMG_FAILED);
  // A folder named like a picture cannot be opened as one.
  EXPECT_EQ(ReadRaw(fs::FromNativePath(zuftest::TempFolder())).result, IMG_FILE_NOT_FOUND);
}

TEST(BMPFileRead, FewerColoursThanTheDepthAllows) {
  BmpFileFields s = Uncompressed(3, 1, 8);
  // TestGrid's indices for this row are 0, 7 and 14, past a table of four, so the pixel data have
  // to be replaced as well.
  s.palette = TestPalette(4);
  s.clrUsed = 4;
  s.pixelData = EncodeRows({0, 3, 2}, 3, 1, 8);
  EXPECT_EQ(ReadRaw(Write("four.bmp", s)).pixels, ExpectedPixels({0, 3, 2}, 3, 1, &s.palette));
}

TEST(BMPFileRead, SizeLimit) {
  const std::string path = Write("wide.bmp", Uncompressed(200, 50, 24));
  const int limit[2] = {100, -1};
  const Raw over = ReadRaw(path, limit);
  EXPECT_EQ(over.result, IMG_CANCELLED);
  EXPECT_EQ(over.width, 200);
  EXPECT_EQ(over.height, 50);
  CImage image;
  int size[2] = {};
  double scale = 0;
  // The limit applies to the file's own size, not to the 10 x 10 box. On refusal size is still
  // filled and the scale becomes 1.0, while the image stays empty.
  EXPECT_EQ(CBMPFile().LoadFitted(path, &image, 10, 10, size, &scale, 0, TRUE, limit), IMG_CANCELLED);
  EXPECT_EQ(size[0], 200);
  EXPECT_EQ(size[1], 50);
  EXPECT_EQ(scale, 1.0);
  EXPECT_FALSE(image.IsValid());
  const int none[2] = {-1, -1};
  EXPECT_EQ(ReadRaw(path, none).result, IMG_OK);
  const int exact[2] = {200, 50};
  EXPECT_EQ(ReadRaw(path, exact).result, IMG_OK);
}

TEST(BMPFileRead, FittedLoads) {
  // 400 x 200 in one colour.
  BmpFileFields big;
  big.width = 400;
  big.height = 200;
  big.bits = 24;
  big.pixelData = EncodeRows(std::vector<std::uint32_t>(400 * 200, 0x102030), 400, 200, 24);
  const std::string path = Write("big.bmp", big);
  const COLORREF background = RGB(200, 0, 0);

  CImage fitted;
  int size[2] = {};
  double scale = 0;
  // The scale is the smaller of 100 / 400 and 100 / 200, so with TRUE the image is 100 x 50.
  ASSERT_EQ(CBMPFile().LoadFitted(path, &fitted, 100, 100, size, &scale, background, TRUE, nullptr), IMG_OK);
  EXPECT_EQ(fitted.GetWidth(), 100);
  EXPECT_EQ(fitted.GetHeight(), 50);
  EXPECT_DOUBLE_EQ(scale, 0.25);
  EXPECT_EQ(size[0], 400);
  EXPECT_EQ(size[1], 200);

  CImage boxed;
  ASSERT_EQ(CBMPFile().LoadFitted(path, &boxed, 100, 100, size, &scale, background, FALSE, nullptr), IMG_OK);
  ASSERT_EQ(boxed.GetWidth(), 100);
  ASSERT_EQ(boxed.GetHeight(), 100);
  EXPECT_DOUBLE_EQ(scale, 0.25);
  const Bytes px = ImageColours(boxed);
  for (int y = 0; y < 100; ++y) {  // y from the top
    // The image is bottom-up, so row y from the top starts at byte (99 - y) * 400, and 4 * 50
    // picks column 50. The 50 picture rows are centred in the box, which leaves (100 - 50) / 2 =
    // 25 background rows above and below.
    const std::uint8_t* p = px.data() + static_cast<std::size_t>(99 - y) * 400 + 4 * 50;
    const bool inside = y >= 25 && y < 75;
    EXPECT_EQ(p[0], inside ? 0x30 : 0) << y;
    EXPECT_EQ(p[2], inside ? 0x10 : 200) << y;
  }

  const std::string small = Write("small.bmp", Uncompressed(50, 50, 24));
  CImage same;
  ASSERT_EQ(CBMPFile().LoadFitted(small, &same, 100, 100, size, &scale, 0, TRUE, nullptr), IMG_OK);
  EXPECT_EQ(same.GetWidth(), 50);
  EXPECT_EQ(scale, 1.0);
  CImage enlarged;
  ASSERT_EQ(CBMPFile().LoadFitted(small, &enlarged, 100, 100, size, &scale, 0, FALSE, nullptr), IMG_OK);
  EXPECT_EQ(enlarged.GetWidth(), 100);
  EXPECT_DOUBLE_EQ(scale, 2.0);
}

TEST(BMPFileRead, CancelBeforeTheReadGivesCancelled) {
  // The cancel belongs to whoever bound it: a request made before the read stops it, and no
  // read clears it; a thread bound to none is not stopped.
  const std::string path = Write("c.bmp", Uncompressed(8, 8, 8));
  ImageCancel cancel;
  cancel.Request();
  {
    // The inner block matters: the scope has to end before the last read, which runs with the
    // request still set.
    const ImageCancelScope scope(&cancel);
    EXPECT_EQ(ReadRaw(path).result, IMG_CANCELLED);
  }
  EXPECT_TRUE(cancel.IsRequested());
  EXPECT_EQ(ReadRaw(path).result, IMG_OK);
}
