/*
 * Writes JPEG files through CJpegFile and checks them from outside, by decoding them with libjpeg
 * or comparing their bytes with the encoder's own stream. Synthetic top-down RGB is flipped into
 * the bottom-up four-byte layout the save calls take, saved, read back and compared with the
 * original RGB. The remaining tests pin the refusals and the retry for a band that outgrows its
 * block.
 */
#include <gtest/gtest.h>

#include <random>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "tests/imaging/JpegFileTestSupport.h"

using namespace jpegfiletest;

namespace {

// 32-bit bottom-up pixels from top-down R, G, B rows.
Bytes BottomUpBGRX(const Bytes& rgb, int w, int h) {
  Bytes out(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* s = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      // Rows are mirrored: with h = 9, source row 0 lands in row 8 and row 8 in row 0.
      std::uint8_t* d = &out[(static_cast<std::size_t>(h - 1 - y) * w + x) * 4];
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      // A nonzero filler, so a fourth byte mistaken for colour would disturb the comparison.
      d[3] = 77;
    }
  }
  return out;
}

// The size and component checks come first because the loop indexes decoded.pixels by rgb's
// length. A failed ASSERT leaves only this helper; the calling test runs on.
void ExpectClose(const jpegtest::Decoded& decoded, const Bytes& rgb, int w, int h, int tolerance) {
  ASSERT_TRUE(decoded.ok);
  ASSERT_EQ(decoded.width, w);
  ASSERT_EQ(decoded.height, h);
  ASSERT_EQ(decoded.components, 3);
  int worst = 0;
  for (std::size_t i = 0; i < rgb.size(); ++i)
    worst = std::max(worst, std::abs(int(decoded.pixels[i]) - int(rgb[i])));
  EXPECT_LE(worst, tolerance);
}

}  // namespace

TEST(JpegFileWrite, SavedFilesDecodeInLibjpegTheRightWayUp) {
  struct Case {
    int w, h;
  } cases[] = {{17, 9}, {40, 33}, {1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    const Bytes rgb = jpegtest::PhotoLike(c.w, c.h, 3);
    const Bytes raw = BottomUpBGRX(rgb, c.w, c.h);
    ASSERT_EQ(CJpegFile().SaveRaw(PathOf("raw.jpg"), raw.data(), nullptr, c.w, c.h), IMG_OK);
    const Bytes file = FileBytes("raw.jpg");
    // No APP0: the tables follow SOI at once.
    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ(file[2], 0xFF);
    EXPECT_EQ(file[3], 0xDB);
    // The stream must end with the EOI marker, FF D9.
    EXPECT_EQ(file[file.size() - 2], 0xFF);
    EXPECT_EQ(file[file.size() - 1], 0xD9);
    ExpectClose(OutsideDecode(file), rgb, c.w, c.h, 12);

    // Through an image: Load the file, Save it again, and both decode alike.
    CImage image;
    ASSERT_EQ(CJpegFile().Load(PathOf("raw.jpg"), &image), IMG_OK);
    EXPECT_EQ(image.GetWidth(), c.w);
    EXPECT_EQ(image.GetHeight(), c.h);
    ASSERT_EQ(CJpegFile().Save(PathOf("image.jpg"), &image), IMG_OK);
    // Still measured against the original pixels, so the limit is wider: two lossy codings add up.
    ExpectClose(OutsideDecode(FileBytes("image.jpg")), rgb, c.w, c.h, 16);
  }
}

TEST(JpegFileWrite, SamplingAndQualityReachTheEncoder) {
  const int w = 48, h = 40;
  const Bytes rgb = jpegtest::PhotoLike(w, h, 5);
  const Bytes raw = BottomUpBGRX(rgb, w, h);
  ASSERT_EQ(CJpegFile().SaveRawQuality(PathOf("q.jpg"), raw.data(), nullptr, w, h, 2, 90), IMG_OK);
  const Bytes file = FileBytes("q.jpg");
  const std::size_t sof = jpegtest::FindSegment(file, 0xC0);
  ASSERT_NE(sof, std::string::npos);
  // From the marker: 2 bytes marker, 2 length, 1 precision, 4 size, 1 count, 1 component id, which
  // puts the first sampling byte at 11.
  EXPECT_EQ(file[sof + 11], 0x22);  // luma 2 x 2
  // The file is the encoder's stream for these settings, band for band.
  EXPECT_EQ(file, jpegtest::Encode(jpegtest::Params(w, h, 2, 90), rgb, nullptr));
  EXPECT_EQ(CJpegFile().SaveRawQuality(PathOf("bad.jpg"), raw.data(), nullptr, w, h, 0, 0),
            IMG_NOT_AVAILABLE);
  EXPECT_FALSE(FileExistsNative("bad.jpg"));
}

TEST(JpegFileWrite, NothingToSaveGivesNotAvailableAndNoFile) {
  CImage empty;
  EXPECT_EQ(CJpegFile().Save(PathOf("e.jpg"), &empty), IMG_NOT_AVAILABLE);
  EXPECT_EQ(CJpegFile().SaveRaw(PathOf("e.jpg"), nullptr, nullptr, 4, 4), IMG_NOT_AVAILABLE);
  // Exactly 2 x 2 pixels of 4 bytes, enough for the last call below, where only the folder is
  // wrong.
  const Bytes raw(16, 0);
  EXPECT_EQ(CJpegFile().SaveRaw(PathOf("e.jpg"), raw.data(), nullptr, 0, 4), IMG_NOT_AVAILABLE);
  EXPECT_FALSE(FileExistsNative("e.jpg"));
  EXPECT_EQ(CJpegFile().SaveRaw(PathOf("no-folder/e.jpg"), raw.data(), nullptr, 2, 2),
            IMG_FILE_NOT_FOUND);
}

TEST(JpegFileWrite, ABandThatDoesNotFitTheBlockIsCodedAgainInALargerOne) {
  // Noise at quality 100 codes to far more than the 400000-byte block per 32-row band, as fine
  // grain over a wide photo can.
  const int w = 4000, h = 40;
  Bytes rgb(static_cast<std::size_t>(w) * h * 3);
  // A fixed seed gives the same noise on every run.
  std::mt19937 random(7);
  for (auto& b : rgb) b = static_cast<std::uint8_t>(random());
  const Bytes raw = BottomUpBGRX(rgb, w, h);
  ASSERT_EQ(CJpegFile().SaveRaw(PathOf("noise.jpg"), raw.data(), nullptr, w, h), IMG_OK);
  const Bytes file = FileBytes("noise.jpg");
  EXPECT_GT(file.size(), 400000u);
  ExpectClose(OutsideDecode(file), rgb, w, h, 12);
}
