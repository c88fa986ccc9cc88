// Damaged bitmap files: cut at every header field, impossible sizes, runs past the end and
// offsets that point nowhere. Each gives its code; the sanitizer build checks that no buffer
// is read or written outside.
#include <gtest/gtest.h>

#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/Image.h"
#include "tests/imaging/BMPTestFiles.h"

using namespace imagetest;

namespace {

// Both buffers are handed to Take only after IMG_OK; with any other code the test looks at the
// code alone.
int ReadRawCode(const std::string& path) {
  BYTE* pixels = nullptr;
  BYTE* plane = nullptr;
  int size[2];
  const int code = CBMPFile().ReadRaw(path, &pixels, &plane, size, nullptr);
  if (code == IMG_OK) {
    Take(pixels, 0);
    Take(plane, 0);
  }
  return code;
}

int LoadCode(const std::string& path) {
  CImage image;
  return CBMPFile().Load(path, &image);
}

int ReadRaw32Code(const std::string& path) {
  // The pointer starts at null because Take receives it whatever the code is.
  BYTE* pixels = nullptr;
  int size[2];
  const int code = CBMPFile().ReadRaw32(path, &pixels, size);
  Take(pixels, 0);
  return code;
}

void SetU32(Bytes& b, std::size_t at, std::uint32_t v) {
  // The first test has to come before the subtraction: sizes are unsigned, so b.size() - at would
  // wrap to a huge number for an offset past the end.
  if (at > b.size() || b.size() - at < 4) {
    ADD_FAILURE() << "field at " << at << " lies outside the fixture";
    return;
  }
  // Bitmap fields are stored with the lowest byte first: 65536 becomes 0, 0, 1, 0.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

BmpFileFields Palette4(int width, int height) {
  BmpFileFields s;
  s.width = width;
  s.height = height;
  s.bits = 4;
  s.palette = TestPalette(16);
  s.pixelData = EncodeRows(TestGrid(width, height, 16), width, height, 4);
  return s;
}

}  // namespace

// Every prefix of a file: short headers and tables give 3, and so do pixel data cut short (a
// file that cannot hold its rows is damaged, not a picture with grey rows). Only the last
// row's padding may be missing.
TEST(BMPFileHostile, TruncatedAtEveryField) {
  struct Case {
    const char* name;
    Bytes file;
    // The number of bytes that may be missing from the end without harm. The 32-bit work file has
    // rows of 3 * 4 = 12 bytes that need no padding, so its value is 0 and every cut must fail.
    std::size_t lastRowPadding;
    int (*read)(const std::string&);
  };
  BmpFileFields core = Palette4(5, 3);
  core.core = true;
  BmpFileFields work;
  work.width = 3;
  work.height = 2;
  work.bits = 32;
  work.pixelData = Bytes(24, 0x44);
  const Case cases[] = {
      // 5 pixels of 4 bits: 3 bytes a row, padded to 4.
      {"info header", BuildBmp(Palette4(5, 3)), 1, ReadRawCode},
      {"info header, load", BuildBmp(Palette4(5, 3)), 1, LoadCode},
      {"core header", BuildBmp(core), 1, ReadRawCode},
      {"work file", BuildBmp(work), 0, ReadRaw32Code},
  };
  for (const Case& c : cases) {
    for (std::size_t cut = 0; cut < c.file.size(); ++cut) {
      const std::string path = WriteFixture("cut.bmp", Bytes(c.file.begin(), c.file.begin() + cut));
      // For the 4-bit files, only the cut that drops the single last byte still gives IMG_OK. One
      // byte less would take away pixels of the last row.
      const int expected = cut < c.file.size() - c.lastRowPadding ? IMG_READ_ERROR : IMG_OK;
      EXPECT_EQ(c.read(path), expected) << c.name << " cut at " << cut;
    }
  }
}

TEST(BMPFileHostile, DamagedFieldsGiveTheirCodes) {
  const Bytes good = BuildBmp(Palette4(5, 3));
  // Changes one field of a good file, so the code can come from that field alone. The offsets
  // follow the bitmap format: 10 data offset, 14 header size, 18 width, 22 height, 28 bit count,
  // 34 image size, 46 colour count. Four bytes are written each time, so the case for bit count 0
  // puts back bytes 30 and 31, which belong to the compression field.
  auto with = [&](std::size_t at, std::uint32_t v) {
    Bytes b = good;
    SetU32(b, at, v);
    return b;
  };
  BmpFileFields rle;
  rle.width = 4;
  rle.height = 2;
  rle.bits = 8;
  rle.compression = 1;
  rle.palette = TestPalette(256);
  // In run-length data a pair is a count and a value. After a 0, the next byte 0 ends the row, 1
  // ends the picture, 2 moves by the two bytes that follow, and a larger number copies that many
  // pixels. Damage in such data is expected to give IMG_OK as long as there is some data at all.
  auto rleFile = [&](Bytes data) {
    BmpFileFields s = rle;
    s.pixelData = std::move(data);
    return BuildBmp(s);
  };
  BmpFileFields rle4 = rle;
  rle4.bits = 4;
  rle4.compression = 2;
  rle4.palette = TestPalette(16);
  // The first pair asks for 255 pixels in a row of 4. The 0, 255 after it announces 255 literal
  // pixels, far more than the bytes left can supply.
  rle4.pixelData = {255, 0x12, 0, 255, 1, 2, 0, 2, 255, 255, 9, 9};
  struct Case {
    const char* name;
    Bytes file;
    int code;
  };
  const Case cases[] = {
      {"width 2^31 - 1", with(18, 0x7FFFFFFF), IMG_NO_MEMORY},
      {"65536 x 65536 wraps in 32 bits", [&] {
         // The product is 2^32, which is 0 in 32 bits, so a size check done in that width would
         // let the picture through.
         Bytes b = with(18, 65536);
         SetU32(b, 22, 65536);
         return b;
       }(), IMG_NO_MEMORY},
      {"16384 x 16385 over the ceiling", [&] {
         // This makes 268,451,840 pixels, one row more than 2^28, and far below any 32-bit
         // overflow.
         Bytes b = with(18, 16384);
         SetU32(b, 22, 16385);
         return b;
       }(), IMG_NO_MEMORY},
      {"negative width", with(18, 0xFFFFFFFB), IMG_NO_MEMORY},
      {"colour count 2^32 - 1", with(46, 0xFFFFFFFF), IMG_UNSUPPORTED},
      {"colour count 257", with(46, 257), IMG_UNSUPPORTED},
      {"header size 2^32 - 1", with(14, 0xFFFFFFFF), IMG_READ_ERROR},
      {"header size 5", with(14, 5), IMG_UNSUPPORTED},
      {"header size 0", with(14, 0), IMG_UNSUPPORTED},
      {"data offset past the end", with(10, 100000), IMG_READ_ERROR},
      {"data offset 2^32 - 1", with(10, 0xFFFFFFFF), IMG_READ_ERROR},
      {"data offset inside the header", with(10, 20), IMG_READ_ERROR},
      {"image size field huge", with(34, 0xFFFFFFFF), IMG_OK},
      {"bit count 0x5353 with a wide picture", [&] {
         // The width alone would give IMG_NO_MEMORY, like the first case. Expecting
         // IMG_UNSUPPORTED fixes the order: the bit count is judged before the size.
         Bytes b = with(18, 0x53535353);
         b[28] = 0x53;
         b[29] = 0x53;
         return b;
       }(), IMG_UNSUPPORTED},
      {"bit count 0", with(28, 0x00000000 | (good[30] << 16) | (good[31] << 24)), IMG_UNSUPPORTED},
      {"run past the last row", rleFile({0, 0, 0, 0, 0, 0, 4, 7, 4, 7, 0, 1}), IMG_OK},
      {"run past the row", rleFile({255, 7, 255, 8, 0, 1}), IMG_OK},
      {"absolute run past the data", rleFile({0, 255, 1, 2, 3}), IMG_OK},
      {"delta past the picture", rleFile({0, 2, 255, 255, 1, 7}), IMG_OK},
      {"escape cut short", rleFile({1, 7, 0}), IMG_OK},
      {"4-bit runs past everything", BuildBmp(rle4), IMG_OK},
      {"run-length file without data", rleFile({}), IMG_READ_ERROR},
  };
  // Each file goes through three ways of reading, which must agree on the code, so a check made in
  // just one of them would show up here.
  for (const Case& c : cases) {
    const std::string path = WriteFixture("damaged.bmp", c.file);
    EXPECT_EQ(ReadRawCode(path), c.code) << c.name;
    EXPECT_EQ(LoadCode(path), c.code) << c.name;
    CImage image;
    int size[2];
    double scale;
    EXPECT_EQ(CBMPFile().LoadFitted(path, &image, 2, 2, size, &scale, 0, TRUE, nullptr), c.code)
        << c.name;
  }
}

TEST(BMPFileHostile, WorkFileSizes) {
  BmpFileFields work;
  work.width = 3;
  work.height = 2;
  work.bits = 32;
  work.pixelData = Bytes(24, 0x44);
  const Bytes good = BuildBmp(work);
  auto with = [&](std::size_t at, std::uint32_t v) {
    Bytes b = good;
    SetU32(b, at, v);
    return b;
  };
  // At 4 bytes a pixel, a width of 2^30 makes a row of 2^32 bytes, which is 0 in 32 bits.
  EXPECT_EQ(ReadRaw32Code(WriteFixture("w.bmp", with(18, 0x40000000))), IMG_NO_MEMORY);
  // As a signed number this is -2, the format's way of storing two rows from the top down. The row
  // count matches the data, yet the work file reader is expected to refuse it.
  EXPECT_EQ(ReadRaw32Code(WriteFixture("w.bmp", with(22, 0xFFFFFFFE))), IMG_NO_MEMORY);
  EXPECT_EQ(ReadRaw32Code(WriteFixture("w.bmp", with(10, 4096))), IMG_READ_ERROR);
  CImage image;
  // A width of 0 gives the same code as a size that is too large, here through LoadWithAlpha.
  EXPECT_EQ(CBMPFile().LoadWithAlpha(WriteFixture("w.bmp", with(18, 0)), &image), IMG_NO_MEMORY);
}
