// Damaged EFF files: cut streams, short segments, texts without end, wrong component counts.
#include <gtest/gtest.h>

#include <random>

#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/Image.h"
#include "tests/imaging/JpegFileTestSupport.h"

using namespace jpegfiletest;
using imagetest::WriteFixture;

namespace {

// Saves a sound EFF picture with a mask, then cuts or rebuilds its bytes and checks the code that
// reading returns. SavedBytes reorders RGB into four-byte pixels, blue first and the fourth byte
// 0, and gives back the saved file. The tests splice at fixed offsets that rely on its header
// segment ending at byte 97. Where a load fails, the image must stay invalid. The last test also
// saves noise and reads it back whole.
Bytes SavedBytes(int w, int h) {
  const Bytes rgb = jpegtest::PhotoLike(w, h, 4);
  Bytes pixels(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < rgb.size() / 3; ++i) {
    pixels[i * 4] = rgb[i * 3 + 2];
    pixels[i * 4 + 1] = rgb[i * 3 + 1];
    pixels[i * 4 + 2] = rgb[i * 3];
  }
  const Bytes plane = jpegtest::MaskPlane(w, h);
  EXPECT_EQ(CEFFFile().SaveRaw(PathOf("s.eff"), pixels.data(), plane.data(), w, h), IMG_OK);
  return FileBytes("s.eff");
}

}  // namespace

TEST(EFFFileHostile, CutFilesEndWithReadErrorWithoutHanging) {
  const Bytes whole = SavedBytes(120, 90);
  // Even a file only three bytes short must fail as a whole, with no image and no raw buffer, so
  // the caller has nothing to free.
  for (std::size_t keep : {std::size_t{200}, whole.size() / 3, whole.size() - 3}) {
    const std::string path =
        WriteFixture("cut.eff", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep)));
    CImage image;
    EXPECT_EQ(CEFFFile().Load(path, &image), IMG_READ_ERROR) << keep;
    EXPECT_FALSE(image.IsValid());
    BYTE* raw = nullptr;
    int size[2];
    EXPECT_EQ(CEFFFile().ReadRaw(path, &raw, nullptr, size, nullptr), IMG_READ_ERROR);
    EXPECT_EQ(raw, nullptr);
  }
  // Cut inside the header segment: no valid header.
  CImage image;
  EXPECT_EQ(CEFFFile().Load(WriteFixture("head.eff", Bytes(whole.begin(), whole.begin() + 92)), &image),
            IMG_FAILED);
}

TEST(EFFFileHostile, ThreeComponentStreamBehindAnEffHeaderIsRefused) {
  const Bytes eff = SavedBytes(16, 16);
  const Bytes jpeg = jpegtest::Encode(jpegtest::Params(16, 16, 0, 90), Solid(16, 16, 9, 9, 9), nullptr);
  Bytes f(eff.begin(), eff.begin() + 97);
  // The new stream's first two bytes, its own start marker, are dropped because the kept header
  // already begins with one.
  f.insert(f.end(), jpeg.begin() + 2, jpeg.end());
  CImage image;
  EXPECT_EQ(CEFFFile().Load(WriteFixture("three.eff", f), &image), IMG_READ_ERROR);
}

TEST(EFFFileHostile, ThumbnailSegmentsThatLie) {
  const Bytes eff = SavedBytes(16, 16);
  // The header of the saved file with an extension block naming two thumbnails.
  auto withThumbs = [&eff](const Bytes& segments) {
    Bytes f(eff.begin(), eff.begin() + 95);
    imagetest::Append(f, {0, 1});
    for (char c : std::string("EFFEXHE", 8)) f.push_back(static_cast<std::uint8_t>(c));
    imagetest::Append(f, {0, 0, 0, 0, 0, 0, 0, 2});
    // The length counts everything after the two-byte start and segment markers, itself included:
    // 95 + 2 + 8 + 8 = 113 bytes so far give 109. It has to be taken before the thumbnail segments
    // are added, as those carry lengths of their own.
    const std::size_t length = f.size() - 4;
    f[4] = static_cast<std::uint8_t>(length >> 8);
    f[5] = static_cast<std::uint8_t>(length);
    f.insert(f.end(), segments.begin(), segments.end());
    f.insert(f.end(), eff.begin() + 97, eff.end());
    return f;
  };
  // length is written as given and need not fit the stream. A true value is the stream's size plus
  // 16: 2 for the length itself, 8 for the name with its zero and 6 for the numbers.
  auto segment = [](int length, int w, int h, const Bytes& stream) {
    Bytes s = {0xFF, 0xE5, std::uint8_t(length >> 8), std::uint8_t(length)};
    for (char c : std::string("EFFTHUM", 8)) s.push_back(static_cast<std::uint8_t>(c));
    imagetest::Append(s, {0, 0, 0, w, 0, h});
    s.insert(s.end(), stream.begin(), stream.end());
    return s;
  };
  const Bytes mask(64, 0);
  const Bytes thumb = jpegtest::Encode(jpegtest::Params(8, 8, 0, 90), Solid(8, 8, 1, 2, 3), &mask);
  const int good = static_cast<int>(thumb.size()) + 16;
  // Index 1 makes the reader step over the first segment by its stated length. A segment that
  // cannot be reached or is shorter than its head gives IMG_UNSUPPORTED; one that is found but
  // yields no picture gives IMG_FAILED, as with a length of exactly 16.
  struct Case {
    const char* name;
    Bytes file;
    int index;
    int expected;
  } cases[] = {
      {"length below the head", withThumbs(segment(10, 8, 8, thumb)), 0, IMG_UNSUPPORTED},
      {"skipped length below the head", withThumbs(segment(4, 8, 8, thumb)), 1, IMG_UNSUPPORTED},
      {"length of the head alone", withThumbs(segment(16, 8, 8, {})), 0, IMG_FAILED},
      {"width 0", withThumbs(segment(good, 0, 8, thumb)), 0, IMG_FAILED},
      {"stream cut", withThumbs(segment(good, 8, 8, Bytes(thumb.begin(), thumb.begin() + 100))), 0,
       IMG_FAILED},
      {"second segment missing", withThumbs(segment(good, 8, 8, thumb)), 1, IMG_UNSUPPORTED},
      {"length past the file", withThumbs(segment(0xFFFF, 8, 8, thumb)), 1, IMG_UNSUPPORTED},
      {"negative index", withThumbs(segment(good, 8, 8, thumb)), -1, IMG_UNSUPPORTED},
  };
  for (const Case& c : cases) {
    CImage image;
    EXPECT_EQ(CEFFFile().LoadThumbnail(WriteFixture("th.eff", c.file), c.index, &image, nullptr),
              c.expected)
        << c.name;
    EXPECT_FALSE(image.IsValid()) << c.name;
  }
  // The same builder with true values loads, which shows that the refusals above come from the
  // altered ones.
  CImage image;
  EXPECT_EQ(CEFFFile().LoadThumbnail(WriteFixture("ok.eff", withThumbs(segment(good, 8, 8, thumb))), 0,
                                     &image, nullptr),
            IMG_OK);
}

TEST(EFFFileHostile, TextsWithoutEndAndBandsLargerThanTheBlock) {
  // The first text runs to the end of the file: no header.
  Bytes f = SavedBytes(8, 8);
  f.resize(90);
  f.insert(f.end(), 5000, 'a');
  EffHeader header;
  EXPECT_EQ(CEFFFile().ReadHeader(WriteFixture("text.eff", f), &header), 0);
  EXPECT_EQ(header.length, 0);

  const int w = 4000, h = 40;
  Bytes pixels(static_cast<std::size_t>(w) * h * 4);
  Bytes plane(static_cast<std::size_t>(w) * h);
  // The fixed seed gives the same noise on each run. Noise hardly compresses, so at quality 100
  // the 640,000 pixel bytes still code to more than the block holds.
  std::mt19937 random(3);
  for (auto& b : pixels) b = static_cast<std::uint8_t>(random());
  for (auto& b : plane) b = static_cast<std::uint8_t>(random());
  // A band coded to more than the 400000-byte block is coded again into a larger one.
  ASSERT_EQ(CEFFFile().SaveRawQuality(PathOf("noise.eff"), pixels.data(), plane.data(), w, h, 0, 100),
            IMG_OK);
  EXPECT_GT(FileBytes("noise.eff").size(), 400000u);
  BYTE* raw = nullptr;
  BYTE* readPlane = nullptr;
  int size[2] = {0, 0};
  ASSERT_EQ(CEFFFile().ReadRaw(PathOf("noise.eff"), &raw, &readPlane, size, nullptr), IMG_OK);
  const imagetest::Owned rawOwner(raw), planeOwner(readPlane);
  ASSERT_EQ(size[0], w);
  ASSERT_EQ(size[1], h);
  int worst = 0;
  // The worst difference is gathered first, so 160,000 mask values lead to one check. The coding
  // is lossy, hence the allowance of 4.
  for (std::size_t i = 0; i < plane.size(); ++i) worst = std::max(worst, std::abs(int(readPlane[i]) - int(plane[i])));
  EXPECT_LE(worst, 4);
}
