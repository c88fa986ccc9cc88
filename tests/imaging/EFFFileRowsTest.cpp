// The EFF readers take the decoder's rows in the program's own form (blue, green, red, bottom row
// first) straight into their buffers and images. Whatever the size, sampling and mask, every
// road gives the bits of the stream's red-green-blue rows from the top, red and blue exchanged
// and the rows turned upside down afterwards: the raw read, the load into an image and its mask,
// the fitted load that keeps the size, and the thumbnail decode. The suite runs under every
// ZUF_CPU level.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/Image.h"
#include "tests/imaging/JpegFileTestSupport.h"
#include "tests/imaging/JpegOrderedDecode.h"

using namespace jpegfiletest;
using imagetest::Owned;

namespace {

struct Case {
  int width;
  int height;
  int sampling;
  bool withMask;
};

std::string CaseName(const Case& c) {
  return std::to_string(c.width) + "x" + std::to_string(c.height) + " s" +
         std::to_string(c.sampling) + (c.withMask ? " mask" : " opaque");
}

// An EFF of a photo-like picture with a soft mask (or none), saved by the program's encoder; its
// name in the test folder.
std::string Saved(const Case& c) {
  const int w = c.width, h = c.height;
  const Bytes rgb = jpegtest::PhotoLike(w, h, 5);
  const Bytes mask = jpegtest::MaskPlane(w, h);
  Bytes pixels(static_cast<std::size_t>(w) * h * 4);
  Bytes plane(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const std::size_t to = static_cast<std::size_t>(h - 1 - y) * w;
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* s = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      std::uint8_t* d = &pixels[(to + x) * 4];
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    }
    std::memcpy(&plane[to], &mask[static_cast<std::size_t>(y) * w], static_cast<std::size_t>(w));
  }
  const std::string name = "rows-" + std::to_string(w) + "x" + std::to_string(h) + "-" +
                           std::to_string(c.sampling) + (c.withMask ? "m" : "o") + ".eff";
  EXPECT_EQ(CEFFFile().SaveRawQuality(PathOf(name), pixels.data(), c.withMask ? plane.data() : nullptr, w,
                                      h, c.sampling, 90),
            IMG_OK);
  return name;
}

// The reference: the file's stream decoded red, green, blue, mask from the top, then red and
// blue exchanged and the rows reversed.
Bytes Reference(const Bytes& stream, int* width, int* height) {
  const jpegorder::Run run = jpegorder::Decode(stream, JpegPixelOrder::kRgb, 5000);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.components, 4);
  *width = run.width;
  *height = run.height;
  const std::size_t rowBytes = static_cast<std::size_t>(run.width) * 4;
  Bytes out(run.bytes.size());
  for (int y = 0; y < run.height; ++y) {
    const std::uint8_t* s = &run.bytes[rowBytes * static_cast<std::size_t>(y)];
    std::uint8_t* d = &out[rowBytes * static_cast<std::size_t>(run.height - 1 - y)];
    for (std::size_t x = 0; x < rowBytes; x += 4) {
      d[x] = s[x + 2];
      d[x + 1] = s[x + 1];
      d[x + 2] = s[x];
      d[x + 3] = s[x + 3];
    }
  }
  return out;
}

// The mask image the readers build from those pixels: the mask value in the third byte.
Bytes MaskPixels(const Bytes& reference) {
  Bytes out(reference.size(), 0);
  for (std::size_t i = 0; i < out.size(); i += 4) out[i + 2] = reference[i + 3];
  return out;
}

Bytes BitsOf(const CImage& image) {
  const BYTE* bits = image.GetBits();
  if (!bits) return {};
  const std::size_t n = static_cast<std::size_t>(image.GetWidthBytes()) * image.GetHeight();
  return Bytes(bits, bits + n);
}

const Case kCases[] = {
    {1, 1, 0, true},   {17, 9, 0, true},   {17, 9, 1, true},   {17, 9, 2, true},
    {16, 16, 0, true}, {33, 47, 1, false}, {33, 47, 2, true},  {100, 37, 0, true},
    {100, 37, 1, true}, {100, 37, 2, false}, {257, 130, 0, true}, {257, 130, 2, true},
};

TEST(EFFFileRows, RawReadGivesTheSwappedAndFlippedRows) {
  for (const Case& c : kCases) {
    const std::string name = Saved(c);
    const std::string path = PathOf(name);
    int w = 0, h = 0;
    const Bytes expected = Reference(FileBytes(name), &w, &h);
    BYTE* pixels = nullptr;
    BYTE* plane = nullptr;
    int size[2] = {0, 0};
    ASSERT_EQ(CEFFFile().ReadRaw(path, &pixels, &plane, size, nullptr), IMG_OK) << CaseName(c);
    Owned ownPixels(pixels), ownPlane(plane);
    ASSERT_EQ(size[0], w);
    ASSERT_EQ(size[1], h);
    EXPECT_TRUE(Bytes(pixels, pixels + expected.size()) == expected) << CaseName(c);
    Bytes expectedPlane(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < expectedPlane.size(); ++i) expectedPlane[i] = expected[4 * i + 3];
    EXPECT_TRUE(Bytes(plane, plane + expectedPlane.size()) == expectedPlane) << CaseName(c);
  }
}

TEST(EFFFileRows, LoadsGiveTheSwappedAndFlippedRowsAndMask) {
  for (const Case& c : kCases) {
    const std::string name = Saved(c);
    const std::string path = PathOf(name);
    int w = 0, h = 0;
    const Bytes stream = FileBytes(name);
    const Bytes expected = Reference(stream, &w, &h);
    const Bytes expectedMask = MaskPixels(expected);

    CImage loaded;
    ASSERT_EQ(loaded.LoadFile(path), IMG_OK) << CaseName(c);
    ASSERT_TRUE(loaded.HasMask());
    EXPECT_TRUE(BitsOf(loaded) == expected) << "load " << CaseName(c);
    EXPECT_TRUE(BitsOf(*loaded.GetMask()) == expectedMask) << "load mask " << CaseName(c);

    // A target the picture fits into keeps its size: the same bits.
    CImage fitted;
    int outSize[2] = {0, 0};
    double scale = 0;
    ASSERT_EQ(fitted.LoadFileFitted(path, w + 3, h + 3, outSize, &scale, RGB(255, 255, 255), TRUE,
                                    nullptr),
              IMG_OK)
        << CaseName(c);
    ASSERT_TRUE(fitted.HasMask());
    EXPECT_TRUE(BitsOf(fitted) == expected) << "fitted " << CaseName(c);
    // Its mask comes through the grey stretch, which writes the value into every colour byte:
    // the third, the one the mask is read from, is held to the same values.
    const Bytes fittedMask = BitsOf(*fitted.GetMask());
    ASSERT_EQ(fittedMask.size(), expectedMask.size());
    std::size_t same = 0;
    for (std::size_t i = 2; i < fittedMask.size(); i += 4) same += fittedMask[i] == expectedMask[i];
    EXPECT_EQ(same, fittedMask.size() / 4) << "fitted mask " << CaseName(c);

    // The whole file as a thumbnail stream: the decoder passes over the header segment.
    CImage thumbnail;
    ASSERT_EQ(CEFFFile().DecodeThumbnail(stream.data(), static_cast<int>(stream.size()), &thumbnail),
              1)
        << CaseName(c);
    EXPECT_TRUE(BitsOf(thumbnail) == expected) << "thumbnail " << CaseName(c);
    EXPECT_TRUE(BitsOf(*thumbnail.GetMask()) == expectedMask) << "thumbnail mask " << CaseName(c);
  }
}

// A load that fails part way leaves no image behind, and the next load into the same object
// gives the whole picture again.
TEST(EFFFileRows, CutStreamLeavesNoImageAndTheNextLoadIsWhole) {
  const Case c{100, 37, 2, true};
  const std::string name = Saved(c);
  const std::string path = PathOf(name);
  const Bytes stream = FileBytes(name);
  int w = 0, h = 0;
  const Bytes expected = Reference(stream, &w, &h);
  const std::string cut = imagetest::WriteFixture(
      "rows-cut.eff", Bytes(stream.begin(), stream.begin() + static_cast<long>(stream.size() / 2)));
  CImage image;
  EXPECT_NE(image.LoadFile(cut), IMG_OK);
  EXPECT_FALSE(image.IsValid());
  ASSERT_EQ(image.LoadFile(path), IMG_OK);
  EXPECT_TRUE(BitsOf(image) == expected);
}

}  // namespace
