// A JPEG file whose reading runs short of memory inside libjpeg (the coefficients of a
// progressive picture, made before any buffer of ours): every road answers with the want of
// memory, never as a file it cannot read, so that the caller names the cause and drops nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "tests/common/AddressSpaceLimit.h"
#include "tests/imaging/JpegFileTestSupport.h"

using namespace jpegfiletest;
using imagetest::WriteFixture;

namespace {

// A grey picture whose 72 MB of coefficients are above the largest request the allocator can
// serve from memory it already holds (a finished thread's heap among them), so that the limit
// meets them whatever ran before in this process.
constexpr int kWidth = 6000, kHeight = 6000;
// Far below the coefficients, far above the rest of a read.
constexpr std::size_t kHeadroom = 4u << 20;

// Takes the rows into one line of its own, so that the read itself asks for the memory.
class OneLineSink : public ImageRowSink {
 public:
  bool Begin(int width, int) noexcept override {
    line_.assign(static_cast<std::size_t>(width) * 4, 0);
    return true;
  }
  BYTE* Row(int) noexcept override { return line_.data(); }
  bool RowDone(int) noexcept override { return true; }

 private:
  std::vector<BYTE> line_;
};

struct Codes {
  int load = IMG_FAILED;
  int raw = IMG_FAILED;
  int rows = IMG_FAILED;
};

Codes ReadEveryRoad(const std::string& path) {
  Codes c;
  CImage image;
  c.load = CJpegFile().Load(path, &image);
  BYTE* raw = nullptr;
  int size[2] = {0, 0};
  c.raw = CJpegFile().ReadRaw(path, &raw, nullptr, size, nullptr);
  if (raw) FreeVirtualMemory(raw);
  OneLineSink sink;
  bool wholeOnly = false;
  c.rows = CImage::ReadRawFileRows(path, nullptr, size, sink, &wholeOnly);
  return c;
}

}  // namespace

TEST(JpegFileMemory, LibjpegWithoutMemoryIsAWantOfMemoryOnEveryRoad) {
  Bytes samples(static_cast<std::size_t>(kWidth) * kHeight);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::uint8_t>(i / 8 % 251);
  const std::string path = WriteFixture(
      "progressive.jpg",
      jpegtest::LibEncodeSamples(samples, kWidth, kHeight, JCS_GRAYSCALE, 1,
                                 [](jpeg_compress_struct& info) {
                                   jpeg_set_quality(&info, 85, TRUE);
                                   jpeg_simple_progression(&info);
                                 }));
  Codes limited;
  {
    const zuftest::AddressSpaceLimit limit(kHeadroom);
    ASSERT_TRUE(limit.Ready());
    limited = ReadEveryRoad(path);
  }
  EXPECT_EQ(limited.load, IMG_NO_MEMORY);
  EXPECT_EQ(limited.raw, IMG_NO_MEMORY);
  EXPECT_EQ(limited.rows, IMG_NO_MEMORY);
  // The file itself is sound.
  const Codes whole = ReadEveryRoad(path);
  EXPECT_EQ(whole.load, IMG_OK);
  EXPECT_EQ(whole.raw, IMG_OK);
  EXPECT_EQ(whole.rows, IMG_OK);
}
