// Targa pictures built byte by byte: both depths, run-length data, refused variants and
// files shorter than their header promises.
#include "ImageProcessing/TGAFile.h"

#include <gtest/gtest.h>

#include "ImageProcessing/Image.h"
#include "tests/imaging/ImageFileTestSupport.h"

using namespace imagetest;

namespace {

// Builds the 18-byte header: 12 single bytes, width and height as two bytes each, low byte first,
// then depth and descriptor. Nothing is checked, so refused variants can be built too.
Bytes Header(int type, int width, int height, int depth, int idLength = 0, int mapType = 0,
             int descriptor = 0) {
  Bytes h;
  Append(h, {idLength, mapType, type, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // The field has two bytes. The mask keeps values up to 65535, so the 32768 used below is stored
  // unchanged.
  Le16(h, static_cast<std::uint32_t>(width) & 0xFFFF);
  Le16(h, static_cast<std::uint32_t>(height) & 0xFFFF);
  Append(h, {depth, descriptor});
  return h;
}

// The -1 start values match no real size, so a size the reader never wrote can be told from one it
// did.
struct Raw {
  int result = -1;
  int size[2] = {-1, -1};
  Bytes pixels, plane;
};

// Writes the bytes to a file and reads them with a new reader, so nothing carries over between
// calls except the file name, which is reused.
Raw ReadRaw(const Bytes& file, const int* maxSize = nullptr) {
  const std::string path = WriteFixture("t.tga", file);
  Raw r;
  BYTE* pixels = nullptr;
  BYTE* plane = nullptr;
  r.result = CTargaFile().ReadRaw(path, &pixels, &plane, r.size, maxSize);
  // The buffers and the size are used only after success. On any other code the vectors stay
  // empty, while size keeps whatever the reader wrote.
  if (r.result == IMG_OK) {
    const std::size_t n = static_cast<std::size_t>(r.size[0]) * r.size[1];
    r.pixels = Take(pixels, n * 4);
    r.plane = Take(plane, n);
  }
  return r;
}

int LoadCode(const Bytes& file) {
  CImage image;
  return CTargaFile().Load(WriteFixture("t.tga", file), &image);
}

}  // namespace

TEST(TGAFile, TwentyFourBitRowsBottomFirst) {
  // 2 x 2: the first three data bytes are the bottom-left pixel.
  const Bytes file = Concat({Header(2, 2, 2, 24), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}});
  ASSERT_EQ(file.size(), 18u + 12u);
  const Raw r = ReadRaw(file);
  ASSERT_EQ(r.result, IMG_OK);
  EXPECT_EQ(r.size[0], 2);
  EXPECT_EQ(r.pixels, Concat({Pixel(1, 2, 3), Pixel(4, 5, 6), Pixel(7, 8, 9), Pixel(10, 11, 12)}));
  // A 24-bit file carries no fourth byte, so the plane is all 0, one byte for each of the 4
  // pixels.
  EXPECT_EQ(r.plane, Bytes(4, 0));
  CImage image;
  ASSERT_EQ(CTargaFile().Load(WriteFixture("t.tga", file), &image), IMG_OK);
  EXPECT_EQ(Take(image.GetBGRA(), 16), r.pixels);
}

TEST(TGAFile, ThirtyTwoBitKeepsTheFourthByteOutOfTheImageMask) {
  const Bytes file = Concat({Header(2, 2, 1, 32), {1, 2, 3, 200, 4, 5, 6, 7}});
  const Raw r = ReadRaw(file);
  ASSERT_EQ(r.result, IMG_OK);
  EXPECT_EQ(r.pixels, Concat({Pixel(1, 2, 3, 200), Pixel(4, 5, 6, 7)}));
  // The fourth bytes, 200 and 7, come back twice from the raw read: inside the pixels and as a
  // plane. Load, checked below, makes no mask from them.
  EXPECT_EQ(r.plane, (Bytes{200, 7}));
  CImage image;
  ASSERT_EQ(CTargaFile().Load(WriteFixture("t.tga", file), &image), IMG_OK);
  EXPECT_FALSE(image.HasMask());
}

// Run-length packets, also across rows, give the pixels of the same picture stored plainly.
TEST(TGAFile, RunLengthData) {
  const Bytes plain = Concat({Header(2, 3, 2, 24), {9, 9, 9, 9, 9, 9, 9, 9, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9}});
  // In a packet byte the high bit marks a run and the low seven bits hold the count less one: 0x83
  // repeats one pixel 4 times, 0x01 is followed by 2 stored pixels. Together they fill the 3 x 2
  // picture.
  const Bytes rle = Concat({Header(10, 3, 2, 24),
                            {0x83, 9, 9, 9,           // run of 4 (crosses into row 2)
                             0x01, 4, 5, 6, 7, 8, 9}});  // 2 literal pixels
  // The run covers the fourth pixel with 9, 9, 9, where the plain file has 1, 2, 3, so the two
  // files need separate expected lists.
  const Bytes expectPlain = Concat({Pixel(9, 9, 9), Pixel(9, 9, 9), Pixel(9, 9, 9), Pixel(9, 9, 9), Pixel(4, 5, 6), Pixel(7, 8, 9)});
  EXPECT_EQ(ReadRaw(rle).pixels, expectPlain);
  EXPECT_EQ(ReadRaw(plain).pixels,
            Concat({Pixel(9, 9, 9), Pixel(9, 9, 9), Pixel(9, 9, 9), Pixel(1, 2, 3), Pixel(4, 5, 6), Pixel(7, 8, 9)}));
  // 0x81 is a run of 2, and the fourth byte is repeated along with the colour.
  const Bytes rle32 = Concat({Header(10, 2, 1, 32), {0x81, 1, 2, 3, 4}});
  EXPECT_EQ(ReadRaw(rle32).pixels, Concat({Pixel(1, 2, 3, 4), Pixel(1, 2, 3, 4)}));
  // A literal packet longer than the picture is cut at its end.
  EXPECT_EQ(ReadRaw(Concat({Header(10, 1, 1, 24), {0x7F, 1, 2, 3}})).pixels, Pixel(1, 2, 3));
  // The packet promises 2 pixels and the file holds both, but the picture has room for one, so the
  // second is dropped.
  EXPECT_EQ(ReadRaw(Concat({Header(10, 1, 1, 24), {0x01, 1, 2, 3, 4, 5, 6}})).pixels, Pixel(1, 2, 3));
}

TEST(TGAFile, RefusedAndDamagedFiles) {
  struct Case {
    const char* name;
    Bytes file;
    // The codes of ReadRaw and Load are kept apart because they differ in one case: a 32-bit
    // picture 32768 wide gives IMG_NO_MEMORY from the first and IMG_CREATE_FAILED from the second.
    int raw;
    int load;
  };
  // 12 bytes are exactly the data of a 2 x 2 picture at 24 bits, so in the 2 x 2 cases that use
  // them with depth 24 the header alone causes the refusal.
  const Bytes px = Bytes(12, 1);
  // An empty file has its own code, different from that of a header one byte short. In the last
  // case 0x8F promises a run of 16 pixels, but only two of the three bytes of its colour follow.
  const Case cases[] = {
      {"empty", {}, IMG_NO_MEMORY, IMG_NO_MEMORY},
      {"17 bytes", Bytes(17, 0), IMG_UNSUPPORTED, IMG_UNSUPPORTED},
      {"identification field", Concat({Header(2, 2, 2, 24, 5), px}), IMG_UNSUPPORTED, IMG_UNSUPPORTED},
      {"colour map", Concat({Header(2, 2, 2, 24, 0, 1), px}), IMG_UNSUPPORTED, IMG_UNSUPPORTED},
      {"colour-mapped type", Concat({Header(1, 2, 2, 24), px}), IMG_UNSUPPORTED, IMG_UNSUPPORTED},
      {"greyscale type", Concat({Header(3, 2, 2, 24), px}), IMG_UNSUPPORTED, IMG_UNSUPPORTED},
      {"16 bits", Concat({Header(2, 2, 2, 16), px}), IMG_UNSUPPORTED, IMG_UNSUPPORTED},
      {"shorter than promised", Concat({Header(2, 2, 2, 24), Bytes(11, 1)}), IMG_READ_ERROR, IMG_READ_ERROR},
      {"header only", Header(2, 2, 2, 32), IMG_READ_ERROR, IMG_READ_ERROR},
      {"huge, no data", Header(2, 32767, 32767, 32), IMG_NO_MEMORY, IMG_NO_MEMORY},
      {"width 32768, 24 bits", Concat({Header(2, 32768, 1, 24), px}), IMG_NO_MEMORY, IMG_NO_MEMORY},
      {"width 32768, 32 bits", Concat({Header(2, 32768, 1, 32), px}), IMG_NO_MEMORY, IMG_CREATE_FAILED},
      {"height 0", Concat({Header(2, 2, 0, 24), px}), IMG_NO_MEMORY, IMG_NO_MEMORY},
      {"run-length data cut", Concat({Header(10, 4, 4, 24), {0x8F, 1, 2}}), IMG_READ_ERROR, IMG_READ_ERROR},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadRaw(c.file).result, c.raw) << c.name;
    EXPECT_EQ(LoadCode(c.file), c.load) << c.name;
  }
  Raw missing;
  BYTE* pixels = nullptr;
  EXPECT_EQ(CTargaFile().ReadRaw(fs::FromNativePath(NativeFile("none.tga")), &pixels, nullptr, missing.size, nullptr),
            IMG_FILE_NOT_FOUND);
  // With no place for the size the answer is IMG_FAILED, although the file is missing too, so this
  // takes precedence over the file's absence.
  EXPECT_EQ(CTargaFile().ReadRaw(fs::FromNativePath(NativeFile("none.tga")), &pixels, nullptr, nullptr, nullptr),
            IMG_FAILED);
  // Every prefix of a good file is refused or read, never read past its end.
  const Bytes good = Concat({Header(2, 2, 2, 24), px});
  // Starts at 1 because the empty file answers differently. Up to 17 bytes the header is
  // incomplete; from 18 to 29 it is whole and the pixel data falls short.
  for (std::size_t cut = 1; cut < good.size(); ++cut) {
    EXPECT_EQ(ReadRaw(Bytes(good.begin(), good.begin() + cut)).result,
              cut < 18 ? IMG_UNSUPPORTED : IMG_READ_ERROR) << cut;
  }
}

TEST(TGAFile, SizeLimit) {
  const Bytes file = Concat({Header(2, 200, 50, 24), Bytes(200 * 50 * 3, 0)});
  // The height of 50 is one more than the 49 allowed here.
  const int limit[2] = {-1, 49};
  const Raw r = ReadRaw(file, limit);
  // A picture over the limit is reported as cancelled, yet its size is still filled in, so the
  // caller learns how large it is.
  EXPECT_EQ(r.result, IMG_CANCELLED);
  EXPECT_EQ(r.size[0], 200);
  EXPECT_EQ(r.size[1], 50);
}

TEST(TGAFile, TheOriginBitsOfTheDescriptorGiveThePixelOrder) {
  // A 3 x 2 picture whose pixel (x, y) (y from the top) has blue 10y + x + 1; each file stores
  // it in the order its descriptor names, and every one reads as the same bottom-up pixels.
  auto value = [](int x, int yTop) { return 10 * yTop + x + 1; };
  auto stored = [&](int descriptor, int depth) {
    Bytes data;
    for (int row = 0; row < 2; ++row) {
      // Bit 0x20 means the top row is stored first. Without it, stored row 0 is the bottom one,
      // yTop = 1.
      const int yTop = (descriptor & 0x20) ? row : 1 - row;
      for (int col = 0; col < 3; ++col) {
        // Bit 0x10 means each row is stored from right to left, so the first stored pixel is x =
        // 2.
        const int x = (descriptor & 0x10) ? 2 - col : col;
        Append(data, {value(x, yTop), 7, 9});
        if (depth == 32) data.push_back(static_cast<std::uint8_t>(200 + x));
      }
    }
    return data;
  };
  // The packet byte 0x00 stands for one stored pixel, so the pixels keep their order and the same
  // data can be tested as type 10.
  auto runLength = [](const Bytes& data, int bytesPerPixel) {
    Bytes out;  // one literal packet per pixel
    for (std::size_t i = 0; i < data.size(); i += static_cast<std::size_t>(bytesPerPixel)) {
      out.push_back(0x00);
      out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                 data.begin() + static_cast<std::ptrdiff_t>(i) + bytesPerPixel);
    }
    return out;
  };
  // The blue values run 11, 12, 13, 1, 2, 3, and the fourth byte is 0 at both depths.
  Bytes expected;  // bottom row first, left to right
  for (int yTop : {1, 0})
    for (int x = 0; x < 3; ++x) expected.insert(expected.end(), {std::uint8_t(value(x, yTop)), 7, 9, 0});
  const struct {
    const char* why;
    // 0x28 is 0x20 plus 8. The low four bits give the number of attribute bits and must not affect
    // the order.
    int descriptor;
  } orders[] = {{"bottom-left", 0x00}, {"top-left", 0x20}, {"bottom-right", 0x10},
                {"top-right", 0x30}, {"top-left with 8 attribute bits", 0x28}};
  for (const auto& o : orders) {
    for (int depth : {24, 32}) {
      for (int type : {2, 10}) {
        SCOPED_TRACE(std::string(o.why) + ", depth " + std::to_string(depth) + ", type " +
                     std::to_string(type));
        const Bytes plain = stored(o.descriptor, depth);
        const Bytes data = type == 2 ? plain : runLength(plain, depth / 8);
        const Raw r = ReadRaw(Concat({Header(type, 3, 2, depth, 0, 0, o.descriptor), data}));
        ASSERT_EQ(r.result, IMG_OK);
        Bytes pixels = r.pixels;
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
          if (depth == 32) {
            // i / 4 is the pixel number and its remainder by 3 the column, so after reordering
            // column 2 must hold 202 in both rows.
            EXPECT_EQ(pixels[i + 3], 200 + (i / 4) % 3) << "the fourth byte moves with its pixel";
          }
          // Cleared once checked, so that one expected list serves both depths.
          pixels[i + 3] = 0;
        }
        EXPECT_EQ(pixels, expected);
        CImage image;
        ASSERT_EQ(CTargaFile().Load(WriteFixture("t.tga", Concat({Header(type, 3, 2, depth, 0, 0, o.descriptor), data})), &image), IMG_OK);
        const Bytes bgra = Take(image.GetBGRA(), 3 * 2 * 4);
        // Steps by 4 and so compares only blue, which is enough to identify each pixel.
        for (std::size_t i = 0; i < bgra.size(); i += 4) EXPECT_EQ(bgra[i], expected[i]) << i;
      }
    }
  }
}
