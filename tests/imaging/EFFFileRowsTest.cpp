// The EFF readers take the decoder's rows in the program's own form (blue, green, red, bottom row
// first) straight into their buffers and images. Whatever the size, sampling and mask, every
// road gives the bits of the stream's red-green-blue rows from the top, red and blue exchanged
// and the rows turned upside down afterwards: the raw read, the load into an image and its mask,
// the fitted load that keeps the size, and the thumbnail decode; the read row by row gives the
// raw read's rows from the top, and fails as it does. The suite runs under every ZUF_CPU level.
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

// The rows of a read row by row, top row first, 4 bytes a pixel; Begin and RowDone can be told
// to refuse.
class CollectedRows : public ImageRowSink {
 public:
  bool refuseBegin = false;
  int refuseRow = -1;
  bool Begin(int width, int height) noexcept override {
    width_ = width;
    rows_.assign(static_cast<std::size_t>(width) * height * 4, 0);
    return !refuseBegin;
  }
  BYTE* Row(int y) noexcept override {
    return rows_.data() + static_cast<std::size_t>(y) * width_ * 4;
  }
  bool RowDone(int y) noexcept override { return y != refuseRow; }
  // Bottom row first, as the raw read gives them.
  Bytes BottomUp() const {
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
    Bytes out(rows_.size());
    const std::size_t rows = rowBytes ? rows_.size() / rowBytes : 0;
    for (std::size_t y = 0; y < rows; ++y)
      std::memcpy(&out[(rows - 1 - y) * rowBytes], &rows_[y * rowBytes], rowBytes);
    return out;
  }

 private:
  int width_ = 0;
  Bytes rows_;
};

TEST(EFFFileRows, ReadByRowsGivesTheRawReadsRowsFromTheTop) {
  for (const Case& c : kCases) {
    const std::string path = PathOf(Saved(c));
    BYTE* pixels = nullptr;
    int size[2] = {0, 0};
    ASSERT_EQ(CEFFFile().ReadRaw(path, &pixels, nullptr, size, nullptr), IMG_OK) << CaseName(c);
    Owned own(pixels);
    const Bytes raw(pixels, pixels + std::size_t{4} * size[0] * size[1]);
    CollectedRows rows;
    bool wholeOnly = true;
    int rowSize[2] = {0, 0};
    ASSERT_EQ(CImage::ReadRawFileRows(path, nullptr, rowSize, rows, &wholeOnly), IMG_OK)
        << CaseName(c);
    EXPECT_FALSE(wholeOnly);
    EXPECT_EQ(rowSize[0], size[0]);
    EXPECT_EQ(rowSize[1], size[1]);
    EXPECT_TRUE(rows.BottomUp() == raw) << CaseName(c);
  }
}

// Every file the raw read refuses, the read by rows refuses with the same result and size; a
// sink without room for the picture is a want of memory, one that stops at a row a failure to
// create.
TEST(EFFFileRows, ReadByRowsFailsAsTheRawRead) {
  const Case c{100, 37, 2, true};
  const Bytes stream = FileBytes(Saved(c));
  Bytes noMain = stream;
  noMain[72] = noMain[73] = 0;  // the header's main-picture word
  const int narrower[2] = {99, 37};
  Bytes notEff = stream;
  notEff[3] = 0xE0;  // an APP0 segment where the header should be
  const struct {
    const char* why;
    std::string path;
    const int* limit;
  } files[] = {
      {"missing", PathOf("rows-missing.eff"), nullptr},
      {"no EFF header", imagetest::WriteFixture("rows-not.eff", notEff), nullptr},
      {"no main picture", imagetest::WriteFixture("rows-nomain.eff", noMain), nullptr},
      {"cut short",
       imagetest::WriteFixture("rows-cut2.eff",
                               Bytes(stream.begin(), stream.begin() + static_cast<long>(stream.size() / 2))),
       nullptr},
      {"cut in its header", imagetest::WriteFixture("rows-head.eff", Bytes(stream.begin(), stream.begin() + 40)),
       nullptr},
      {"over the limit", PathOf(Saved(c)), narrower},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.why);
    BYTE* pixels = nullptr;
    int rawSize[2] = {-1, -1};
    const int raw = CEFFFile().ReadRaw(f.path, &pixels, nullptr, rawSize, f.limit);
    if (pixels) FreeVirtualMemory(pixels);
    EXPECT_NE(raw, IMG_OK);
    CollectedRows rows;
    int rowSize[2] = {-1, -1};
    EXPECT_EQ(CImage::ReadRawFileRows(f.path, f.limit, rowSize, rows, nullptr), raw);
    EXPECT_EQ(rowSize[0], rawSize[0]);
    EXPECT_EQ(rowSize[1], rawSize[1]);
  }
  const std::string path = PathOf(Saved(c));
  int size[2] = {0, 0};
  CollectedRows noRoom;
  noRoom.refuseBegin = true;
  EXPECT_EQ(CImage::ReadRawFileRows(path, nullptr, size, noRoom, nullptr), IMG_NO_MEMORY);
  CollectedRows stops;
  stops.refuseRow = 20;
  EXPECT_EQ(CImage::ReadRawFileRows(path, nullptr, size, stops, nullptr), IMG_CREATE_FAILED);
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
