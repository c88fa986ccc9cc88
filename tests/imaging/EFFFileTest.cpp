/*
 * Checks the EFF writer and readers from both ends: the bytes a save puts in its header, and the
 * pictures, masks, sizes and result codes that come back. Most tests make a known top-down picture
 * and mask, turn them bottom-up, save them to the test folder and read that file again, so a
 * comparison has to undo the flip and the blue-green-red order. Headers with texts, thumbnails or
 * faults are built byte by byte and spliced onto the tables and scan of a saved file. The stamp
 * comes from the clock and the local zone, so tests that compare stamps or whole files pin the
 * time, or bracket the save with two clock readings.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/EncoderClock.h"
#include "ImageProcessing/Image.h"
#include "tests/imaging/JpegFileTestSupport.h"

using namespace jpegfiletest;
using imagetest::Owned;
using imagetest::WriteFixture;

namespace {

// 32-bit bottom-up pixels and a bottom-up plane from top-down R, G, B rows and mask.
Bytes BottomUp(const Bytes& rgb, int w, int h) {
  // The buffer starts zeroed and the loop leaves the fourth byte of each pixel at 0; the mask
  // travels in its own plane.
  Bytes out(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // For a 20 x 10 picture the top-left pixel is read at byte 0 and written at (9 * 20 + 0) * 4
      // = 720, the start of the last buffer row.
      const std::uint8_t* s = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      std::uint8_t* d = &out[(static_cast<std::size_t>(h - 1 - y) * w + x) * 4];
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    }
  return out;
}

// Turns the mask over row by row in the same way as BottomUp, so that index i of the plane and
// pixel i of the picture stay the same point. The mask must hold w * h bytes.
Bytes BottomUpPlane(const Bytes& mask, int w, int h) {
  Bytes out(mask.size());
  for (int y = 0; y < h; ++y)
    std::memcpy(&out[static_cast<std::size_t>(h - 1 - y) * w], &mask[static_cast<std::size_t>(y) * w],
                static_cast<std::size_t>(w));
  return out;
}

// Saves the generated picture at the writer's default settings and gives back the full path, while
// FileBytes takes the bare name. A test that compares contents must make its reference with the
// same PhotoLike arguments, (w, h, 2). The check is an EXPECT because an ASSERT cannot be used in
// a function that returns a value.
std::string SavedEff(const std::string& name, int w, int h, bool withMask = true) {
  const Bytes rgb = jpegtest::PhotoLike(w, h, 2);
  const Bytes pixels = BottomUp(rgb, w, h);
  const Bytes plane = BottomUpPlane(jpegtest::MaskPlane(w, h), w, h);
  EXPECT_EQ(CEFFFile().SaveRaw(PathOf(name), pixels.data(), withMask ? plane.data() : nullptr, w, h),
            IMG_OK);
  return PathOf(name);
}

// An EFF header segment (from its marker) with texts and an optional extension block.
Bytes HeaderSegment(const std::string& text0, int extensionCount, const char* extensionTag,
                    int thumbnails, WORD mainImage = 1) {
  // The marker comes first, then two length bytes that stay 0 until the whole segment has been put
  // together.
  Bytes s = {0xFF, 0xE5, 0, 0};
  // The count of 8 takes in the literal's closing NUL, which is part of the tag.
  for (char c : std::string("EFFHEAD", 8)) s.push_back(static_cast<std::uint8_t>(c));
  s.resize(s.size() + 52, 0);
  // Words are written high byte first. The main-picture word ends up at bytes 70 and 71 of the
  // segment, 72 and 73 of a file once the two SOI bytes stand before it.
  imagetest::Append(s, {1, 0, 0, 0, 0, 1, mainImage >> 8, mainImage & 0xFF});
  for (char c : std::string("20240102") + "123456AM") s.push_back(static_cast<std::uint8_t>(c));
  for (char c : text0) s.push_back(static_cast<std::uint8_t>(c));
  // The first NUL ends text0; the others leave the texts after it empty.
  imagetest::Append(s, {0, 0, 0, 0, 0});
  imagetest::Append(s, {extensionCount >> 8, extensionCount & 0xFF});
  if (extensionCount) {
    // Eight bytes are read from the tag, so it needs seven characters and its NUL, as "EFFEXHE"
    // has.
    for (int i = 0; i < 8; ++i) s.push_back(static_cast<std::uint8_t>(extensionTag[i]));
    imagetest::Append(s, {1, 2, 0, 3, 4, 5, thumbnails >> 8, thumbnails & 0xFF});
  }
  // A JPEG segment length counts its own two bytes but not the marker. Without text or extension
  // the segment is 95 bytes and the length 93, as in a saved file; 200 characters of text and the
  // 16-byte extension block make it 309, bytes 0x01 and 0x35.
  const std::size_t length = s.size() - 2;
  s[2] = static_cast<std::uint8_t>(length >> 8);
  s[3] = static_cast<std::uint8_t>(length);
  return s;
}

// Wraps an encoded JPEG stream as one thumbnail segment: marker, length, tag, two plain bytes (7
// and 8), then width and height high byte first. That puts 18 bytes before the stream, 16 of them
// counted in the length, so the two-byte length field can hold a stream of up to 65519 bytes.
Bytes ThumbnailSegment(const Bytes& stream, int w, int h, int lengthOverride = -1) {
  Bytes s = {0xFF, 0xE5, 0, 0};
  for (char c : std::string("EFFTHUM", 8)) s.push_back(static_cast<std::uint8_t>(c));
  imagetest::Append(s, {7, 8, w >> 8, w & 0xFF, h >> 8, h & 0xFF});
  s.insert(s.end(), stream.begin(), stream.end());
  const int length = lengthOverride >= 0 ? lengthOverride : static_cast<int>(s.size()) - 2;
  s[2] = static_cast<std::uint8_t>(length >> 8);
  s[3] = static_cast<std::uint8_t>(length);
  return s;
}

// SOI, the given header segment and thumbnails, then the tables and scan of a saved file.
Bytes Assemble(const Bytes& header, const std::vector<Bytes>& thumbnails, const Bytes& saved) {
  Bytes f = header;
  const std::uint8_t soi[] = {0xFF, 0xD8};
  f.insert(f.begin(), soi, soi + 2);
  for (const Bytes& t : thumbnails) f.insert(f.end(), t.begin(), t.end());
  // The first 97 bytes of a saved file are SOI (2) and its header segment (95), and the new header
  // takes their place. This holds for a saved file with empty texts and no extension block, which
  // is what SavedEff writes.
  f.insert(f.end(), saved.begin() + 97, saved.end());
  return f;
}

// The header's date and time fields (16 characters) of a saved file.
std::string StampOf(const Bytes& f) { return std::string(f.begin() + 74, f.begin() + 90); }

// The stamp the wall clock gave at some second from before to after.
bool StampedBetween(const std::string& stamp, std::time_t before, std::time_t after) {
  // Both ends count: the save may fall in the same second as either reading, and a save that
  // crosses a second must still match.
  for (std::time_t t = before; t <= after; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    char expected[64];
    // The switch comes at 14, not at 12: 13:05:09 gives "130509AM" and 14:05:09 gives "020509PM".
    const int hour = local.tm_hour >= 14 ? local.tm_hour - 12 : local.tm_hour;
    std::snprintf(expected, sizeof expected, "%04d%02d%02d%02d%02d%02d%s", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, hour, local.tm_min, local.tm_sec,
                  local.tm_hour >= 14 ? "PM" : "AM");
    if (stamp == expected) return true;
  }
  return false;
}

// Sets the local time zone while it lives.
class ScopedZone {
 public:
  // Changes the zone of the whole process, so the object must outlive the save and any reading of
  // the stamp in local time.
  explicit ScopedZone(const char* zone) {
    const char* old = std::getenv("TZ");
    m_had = old != nullptr;
    // The text is copied because the pointer from getenv may no longer be good after setenv.
    if (old) m_old = old;
    setenv("TZ", zone, 1);
    // localtime_r need not look at TZ by itself; tzset makes the new value count.
    tzset();
  }
  // Puts back the earlier value, or removes TZ if there was none; an unset TZ and an empty one are
  // different states, which is why m_had is kept beside m_old.
  ~ScopedZone() {
    if (m_had) {
      setenv("TZ", m_old.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  // A copy would restore the zone a second time, and perhaps while another zone is meant to hold.
  ScopedZone(const ScopedZone&) = delete;
  ScopedZone& operator=(const ScopedZone&) = delete;

 private:
  bool m_had = false;
  std::string m_old;
};

// 2024-01-02 00:00:00 UTC.
constexpr std::time_t kSecondOfJanuary2 = 1704153600;

}  // namespace

// Holds the fixed offsets that StampOf and Assemble rely on: SOI at 0, the segment at 2, the
// banner at 14 to 65, the fixed words at 66, the stamp at 74 to 89, and seven zero bytes before
// the first table at 97. A change of layout must be carried into those helpers too.
TEST(EFFFile, SavedFileStartsWithTheHeaderLayout) {
  const std::time_t before = std::time(nullptr);
  SavedEff("a.eff", 20, 10);
  const std::time_t after = std::time(nullptr);
  const Bytes f = FileBytes("a.eff");
  ASSERT_GT(f.size(), 97u);
  const Bytes start = {0xFF, 0xD8, 0xFF, 0xE5, 0x00, 93, 'E', 'F', 'F', 'H', 'E', 'A', 'D', 0};
  EXPECT_TRUE(std::equal(start.begin(), start.end(), f.begin()));
  // The first byte of the banner: the field holds some text, whose wording is left open.
  EXPECT_NE(f[14], 0);
  EXPECT_EQ(f[65], 0);  // the banner's NUL ends its 52-byte field
  const Bytes fixed = {1, 0, 0, 0, 0, 1, 0, 1};
  EXPECT_TRUE(std::equal(fixed.begin(), fixed.end(), f.begin() + 66));
  EXPECT_TRUE(StampedBetween(StampOf(f), before, after)) << StampOf(f);
  // Five empty texts' NULs and a zero extension count, then the marker of the first quantization
  // table.
  const Bytes rest = {0, 0, 0, 0, 0, 0, 0, 0xFF, 0xDB};
  EXPECT_TRUE(std::equal(rest.begin(), rest.end(), f.begin() + 90));

  EffHeader header;
  ASSERT_EQ(CEFFFile().ReadHeader(PathOf("a.eff"), &header), 1);
  EXPECT_EQ(header.marker, 0xFFE5);
  EXPECT_EQ(header.length, 93);
  EXPECT_EQ(header.mainImage, 1);
  EXPECT_EQ(header.formatWord2, 1);
  EXPECT_EQ(header.extensionCount, 0);
  CImage image;
  // With no extension block there are no thumbnails, so even index 0 is out of range.
  EXPECT_EQ(CEFFFile().LoadThumbnail(PathOf("a.eff"), 0, &image, nullptr), IMG_UNSUPPORTED);
}

TEST(EFFFile, TimeOfDayIsWrittenOnTheTwelveHourClock) {
  // Local hours 14 to 23 lose 12 and say PM; the others stay as they are and say AM.
  const ScopedZone zone("UTC0");
  // 13 and 14 are the two sides of the switch; 0 and 12 show that midnight and noon are not turned
  // into 12 or 0.
  const struct Case {
    int hour;
    const char* stamp;
  } cases[] = {{0, "20240102000102AM"}, {12, "20240102120102AM"}, {13, "20240102130102AM"},
               {14, "20240102020102PM"}, {23, "20240102110102PM"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "local hour " << c.hour);
    // The 62 seconds are one minute and two seconds, the "0102" in each stamp. The fixed time must
    // be alive while SavedEff runs.
    const encoderclock::FixedTime written(kSecondOfJanuary2 + c.hour * 3600 + 62);
    SavedEff("t.eff", 8, 8, false);
    EXPECT_EQ(StampOf(FileBytes("t.eff")), c.stamp);
  }
}

// In a POSIX zone string the sign is the offset to add to reach UTC, so "XYZ-9" lies east. The
// fixed time is 20:00:03 UTC on January 1, and nine hours more make 05:00:03 on January 2: date
// and hour must both come from local time.
TEST(EFFFile, TheStampIsTheLocalTime) {
  // Nine hours east of UTC the evening of January 1 is the morning of January 2.
  const ScopedZone zone("XYZ-9");
  const encoderclock::FixedTime written(kSecondOfJanuary2 - 4 * 3600 + 3);
  SavedEff("z.eff", 8, 8, false);
  EXPECT_EQ(StampOf(FileBytes("z.eff")), "20240102050003AM");
}

// Fixed times nest: the end of the inner one brings back the outer one, and the end of the outer
// one brings back the wall clock.
TEST(EFFFile, AFixedTimeHoldsUntilItGoesAndThenTheWallClockIsStamped) {
  const ScopedZone zone("UTC0");
  {
    const encoderclock::FixedTime outer(kSecondOfJanuary2 + 1);
    {
      const encoderclock::FixedTime inner(kSecondOfJanuary2 + 2);
      SavedEff("f.eff", 8, 8, false);
      EXPECT_EQ(StampOf(FileBytes("f.eff")), "20240102000002AM");
    }
    SavedEff("f.eff", 8, 8, false);
    EXPECT_EQ(StampOf(FileBytes("f.eff")), "20240102000001AM");
  }
  const std::time_t before = std::time(nullptr);
  SavedEff("f.eff", 8, 8, false);
  const std::time_t after = std::time(nullptr);
  const std::string stamp = StampOf(FileBytes("f.eff"));
  EXPECT_TRUE(StampedBetween(stamp, before, after)) << stamp;
}

TEST(EFFFile, RoundTripKeepsPictureAndMask) {
  // Neither side is a multiple of 8, so the blocks at the right and bottom edges are only partly
  // filled.
  const int w = 45, h = 37;
  const std::string path = SavedEff("r.eff", w, h);
  const Bytes rgb = jpegtest::PhotoLike(w, h, 2);
  const Bytes mask = jpegtest::MaskPlane(w, h);
  CImage image;
  ASSERT_EQ(CEFFFile().Load(path, &image), IMG_OK);
  ASSERT_TRUE(image.HasMask());
  const Pixels p = PixelsOf(image);
  ASSERT_EQ(p.width, w);
  ASSERT_EQ(p.height, h);
  Bytes loaded(rgb.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* q = p.At(x, y);
      // Loaded pixels are blue, green, red, and 2 - c puts them back in the order of the
      // reference.
      for (int c = 0; c < 3; ++c) loaded[(static_cast<std::size_t>(y) * w + x) * 3 + c] = q[2 - c];
      ASSERT_TRUE(Near(q[3], mask[static_cast<std::size_t>(y) * w + x], 1)) << x << "," << y;
    }
  // The colours are lossy, so they are judged by their overall error, while each mask value must
  // lie within 1.
  EXPECT_GT(jpegtest::Psnr(loaded.data(), rgb.data(), rgb.size()), 30.0);

  BYTE* raw = nullptr;
  BYTE* plane = nullptr;
  int size[2] = {0, 0};
  ASSERT_EQ(CEFFFile().ReadRaw(path, &raw, &plane, size, nullptr), IMG_OK);
  Owned rawOwner(raw), planeOwner(plane);
  EXPECT_EQ(size[0], w);
  EXPECT_EQ(size[1], h);
  // Bottom-up: the last buffer row is the picture's top row.
  const std::size_t top = static_cast<std::size_t>(h - 1) * w;
  EXPECT_TRUE(Near(plane[top], mask[0], 1));
  // The raw read gives the mask twice, in the fourth byte of each pixel and in the plane, and the
  // two must agree exactly.
  EXPECT_EQ(raw[top * 4 + 3], plane[top]);
  EXPECT_TRUE(Near(raw[top * 4 + 2], p.At(0, 0)[2], 0));
}

TEST(EFFFile, OutsideDecoderSeesFourComponentsWithTheMaskAsPlaneFour) {
  const int w = 30, h = 21;
  SavedEff("o.eff", w, h);
  const jpegtest::Decoded d = OutsideDecode(FileBytes("o.eff"));
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.components, 4);
  ASSERT_EQ(d.width, w);
  const Bytes mask = jpegtest::MaskPlane(w, h);
  // Both sides run from the top row, so one index serves for both; the mask is stored as it is,
  // not inverted.
  for (std::size_t i = 0; i < mask.size(); ++i)
    ASSERT_TRUE(Near(d.pixels[i * 4 + 3], mask[i], 1)) << i;
}

TEST(EFFFile, WithoutAPlaneTheMaskIsOpaque) {
  const std::string path = SavedEff("n.eff", 24, 16, false);
  CImage image;
  ASSERT_EQ(CEFFFile().Load(path, &image), IMG_OK);
  const Pixels p = PixelsOf(image);
  // Mask value 0 is opaque and 255 transparent; a step of 1 is allowed for the coding.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) ASSERT_LE(p.At(x, y)[3], 1);

  // And a fully transparent pixel comes back transparent through an image save.
  CImage copy;
  ASSERT_TRUE(copy.CopyFrom(&image));
  Bytes plane(24 * 16, 0);
  plane[0] = 255;  // bottom-left in the bottom-up plane
  ASSERT_TRUE(copy.SetMaskPlane(plane.data()));
  ASSERT_EQ(CEFFFile().Save(PathOf("m.eff"), &copy), IMG_OK);
  ASSERT_EQ(CEFFFile().Load(PathOf("m.eff"), &image), IMG_OK);
  const Pixels q = PixelsOf(image);
  // Index 0 of the plane is the left pixel of the bottom row, row 15 from the top. Pixel (5, 5)
  // lies in another 8 x 8 block, so the coding of the lone transparent pixel does not spread to
  // it.
  EXPECT_GE(q.At(0, 15)[3], 254);
  EXPECT_LE(q.At(5, 5)[3], 1);
}

TEST(EFFFile, SizeLimitAndFittedLoads) {
  const std::string path = SavedEff("f.eff", 101, 40);
  BYTE* raw = nullptr;
  int size[2] = {0, 0};
  // -1 sets no limit for that side. The width of 101 is one over 100, and the size is still
  // reported so that the caller can tell why the read was refused.
  const int limit[2] = {100, -1};
  EXPECT_EQ(CEFFFile().ReadRaw(path, &raw, nullptr, size, limit), IMG_CANCELLED);
  EXPECT_EQ(size[0], 101);
  EXPECT_EQ(size[1], 40);
  const int none[2] = {-1, -1};
  ASSERT_EQ(CEFFFile().ReadRaw(path, &raw, nullptr, size, none), IMG_OK);
  FreeVirtualMemory(raw);

  CImage image;
  double scale = 0;
  // The target is larger than the picture on both sides, and the picture is not enlarged to fill
  // it.
  ASSERT_EQ(CEFFFile().LoadFitted(path, &image, 200, 200, size, &scale, RGB(255, 0, 0), TRUE, nullptr),
            IMG_OK);
  EXPECT_EQ(image.GetWidth(), 101);
  EXPECT_DOUBLE_EQ(scale, 1.0);

  // 400 x 200 into 100 x 100, fit size clear: background above and below, picture mirrored
  // into rows 25 to 74, its mask there and opaque outside.
  const int w = 400, h = 200;
  Bytes pixels = BottomUp(Solid(w, h, 0, 255, 0), w, h);
  Bytes plane(static_cast<std::size_t>(w) * h, 200);
  ASSERT_EQ(CEFFFile().SaveRaw(PathOf("g.eff"), pixels.data(), plane.data(), w, h), IMG_OK);
  ASSERT_EQ(CEFFFile().LoadFitted(PathOf("g.eff"), &image, 100, 100, size, &scale, RGB(255, 0, 0),
                                  FALSE, nullptr),
            IMG_OK);
  // The smaller of 100 / 400 and 100 / 200 wins, which gives a 100 x 50 picture with (100 - 50) /
  // 2 = 25 background rows above it.
  EXPECT_DOUBLE_EQ(scale, 0.25);
  const Pixels p = PixelsOf(image);
  ASSERT_EQ(p.width, 100);
  ASSERT_EQ(p.height, 100);
  for (int y = 0; y < 100; ++y) {
    const bool inside = y >= 25 && y <= 74;
    EXPECT_EQ(p.At(50, y)[1] > 128, inside) << y;
    EXPECT_EQ(p.At(50, y)[2] > 128, !inside) << y;
    EXPECT_TRUE(Near(p.At(50, y)[3], inside ? 200 : 0, 1)) << y;
  }
}

TEST(EFFFile, ThumbnailsAndTheirHeaderRecordsLoad) {
  SavedEff("base.eff", 16, 16);
  const Bytes base = FileBytes("base.eff");
  const Bytes mask0(8 * 8, 0);
  const Bytes mask1(12 * 8, 255);
  // The two thumbnails differ in size, colour and mask, so a read of the wrong one shows.
  const Bytes thumb0 = jpegtest::Encode(jpegtest::Params(8, 8, 0, 90), Solid(8, 8, 255, 0, 0), &mask0);
  const Bytes thumb1 = jpegtest::Encode(jpegtest::Params(12, 8, 0, 90), Solid(12, 8, 0, 0, 255), &mask1);
  const std::string path = WriteFixture(
      "t.eff", Assemble(HeaderSegment(std::string(200, 'x'), 1, "EFFEXHE", 2),
                        {ThumbnailSegment(thumb0, 8, 8), ThumbnailSegment(thumb1, 12, 8)}, base));
  EffHeader header;
  ASSERT_EQ(CEFFFile().ReadHeader(path, &header), 1);
  EXPECT_EQ(header.thumbnailCount, 2);
  // 127 characters and a NUL fill the field. The reader must still pass over the other 73
  // characters, or they would turn up in the next text, which is checked to be empty.
  EXPECT_EQ(std::string(header.texts[0]), std::string(127, 'x'));  // cut to its field
  EXPECT_EQ(header.texts[1][0], 0);
  CImage image;
  EffThumbnailInfo info;
  ASSERT_EQ(CEFFFile().LoadThumbnail(path, 1, &image, &info), IMG_OK);
  EXPECT_EQ(info.width, 12);
  EXPECT_EQ(info.height, 8);
  EXPECT_EQ(info.byte1, 7);
  const Pixels p = PixelsOf(image);
  ASSERT_EQ(p.width, 12);
  EXPECT_GT(p.At(1, 1)[0], 200);  // blue
  EXPECT_GE(p.At(1, 1)[3], 254);
  ASSERT_EQ(CEFFFile().LoadThumbnail(path, 0, &image, nullptr), IMG_OK);
  EXPECT_GT(PixelsOf(image).At(1, 1)[2], 200);  // red
  EXPECT_EQ(CEFFFile().LoadThumbnail(path, 2, &image, nullptr), IMG_UNSUPPORTED);
  // A refused index also clears the image that the load before it had left in the object.
  EXPECT_FALSE(image.IsValid());
  // The main picture still loads behind the thumbnails.
  ASSERT_EQ(CEFFFile().Load(path, &image), IMG_OK);
  EXPECT_EQ(image.GetWidth(), 16);
}

// The tag differs from the right one in its last letter only. The header is given a value
// beforehand to show that a refused read clears the structure and does not leave old fields in it.
TEST(EFFFile, AHeaderWithAWrongExtensionTagIsRefused) {
  SavedEff("base.eff", 16, 16);
  const Bytes base = FileBytes("base.eff");
  const std::string badTag =
      WriteFixture("b.eff", Assemble(HeaderSegment("", 1, "EFFEXHX", 2), {}, base));
  EffHeader header;
  CImage image;
  header.mainImage = 5;
  EXPECT_EQ(CEFFFile().ReadHeader(badTag, &header), 0);
  EXPECT_EQ(header.mainImage, 0);
  EXPECT_EQ(header.marker, 0);
  EXPECT_EQ(CEFFFile().Load(badTag, &image), IMG_FAILED);
}

TEST(EFFFile, LoaderCodesForOtherFiles) {
  SavedEff("base.eff", 16, 16);
  const Bytes base = FileBytes("base.eff");
  // The main-picture word is 0, and the extension block counts one thumbnail though no thumbnail
  // segment follows.
  const std::string noMain =
      WriteFixture("nomain.eff", Assemble(HeaderSegment("", 1, "EFFEXHE", 1, 0), {}, base));
  const std::string plain =
      WriteFixture("plain.eff", jpegtest::LibEncode(Solid(8, 8, 1, 2, 3), 8, 8, 90, 1, 1, 0));
  const std::string missing = PathOf("missing.eff");
  struct Case {
    std::string path;
    // The codes depend on the road taken: a missing file is IMG_FILE_NOT_FOUND for the three
    // picture loads but plain IMG_FAILED for the thumbnail load.
    int load, thumbnail;
  } cases[] = {{noMain, IMG_NOT_AVAILABLE, IMG_NOT_AVAILABLE},
               {plain, IMG_FAILED, IMG_FAILED},
               {missing, IMG_FILE_NOT_FOUND, IMG_FAILED}};
  for (const Case& c : cases) {
    CImage image;
    EXPECT_EQ(CEFFFile().Load(c.path, &image), c.load) << c.path;
    int size[2];
    double scale;
    EXPECT_EQ(CEFFFile().LoadFitted(c.path, &image, 8, 8, size, &scale, 0, TRUE, nullptr), c.load);
    BYTE* raw = nullptr;
    EXPECT_EQ(CEFFFile().ReadRaw(c.path, &raw, nullptr, size, nullptr), c.load);
    EXPECT_EQ(CEFFFile().LoadThumbnail(c.path, 0, &image, nullptr), c.thumbnail);
  }
  CImage empty;
  EXPECT_EQ(CEFFFile().Save(PathOf("e.eff"), &empty), IMG_NOT_AVAILABLE);
  EXPECT_FALSE(FileExistsNative("e.eff"));
}

// The raw save hands the encoder one band at a time; the file must be the very stream the
// encoder gives for the whole picture at once, stamped at the same time.
TEST(EFFFile, BandedRawSaveWritesTheWholePictureStream) {
  // Must live through both the save and EncodeEffHeader below, or the two stamps could differ by a
  // second.
  const encoderclock::FixedTime written(kSecondOfJanuary2);
  const int w = 70, h = 45;  // a last band of 13 rows
  const Bytes rgb = jpegtest::PhotoLike(w, h, 2);
  const Bytes mask = jpegtest::MaskPlane(w, h);
  const Bytes pixels = BottomUp(rgb, w, h);
  const Bytes plane = BottomUpPlane(mask, w, h);
  ASSERT_EQ(CEFFFile().SaveRawQuality(PathOf("banded.eff"), pixels.data(), plane.data(), w, h, 1, 75),
            IMG_OK);
  const Bytes file = FileBytes("banded.eff");

  JpegEncodeParams params;
  params.width = w;
  params.height = h;
  params.sampling = 1;
  params.quality = 75;
  Bytes expected(1 << 20);
  int length = 0;
  ASSERT_EQ(EncodeEffHeader(&params, expected.data(), static_cast<unsigned>(expected.size()), &length),
            kJpegEncodeOk);
  std::size_t used = static_cast<std::size_t>(length);
  // Rounded up to whole bands of 16: (45 + 15) / 16 = 3 bands, 48 rows, though the picture has 45.
  // The call is expected to report the stream as finished.
  const unsigned rows = ((h + 15) / 16) * 16;
  // The encoder takes top-down red, green, blue rows, unlike the raw save, which was given the
  // bottom-up pixels. The rows go in right behind the header, and length then holds the size of
  // this part alone.
  ASSERT_EQ(EncodeEffRows(&params, rgb.data(), mask.data(), expected.data() + used,
                          static_cast<int>(expected.size() - used), &length, rows),
            kJpegEncodeFinished);
  used += static_cast<std::size_t>(length);
  expected.resize(used);

  ASSERT_EQ(file.size(), expected.size());
  EXPECT_EQ(file, expected);
}

// The mask read from byte 2 of 32-bit rows (as a mask canvas holds it) gives the very file the
// same mask as a plane gives; without a mask the file is the opaque one.
TEST(EFFFile, RawSaveFromMaskPixelsEqualsThePlaneSave) {
  const encoderclock::FixedTime written(kSecondOfJanuary2);  // the files compare whole
  const int w = 37, h = 29;
  const Bytes pixels = BottomUp(jpegtest::PhotoLike(w, h, 3), w, h);
  const Bytes plane = BottomUpPlane(jpegtest::MaskPlane(w, h), w, h);
  Bytes maskPixels(static_cast<std::size_t>(w) * h * 4, 0x5A);  // the other bytes are ignored
  for (std::size_t i = 0; i < plane.size(); ++i) maskPixels[4 * i + 2] = plane[i];
  ASSERT_EQ(CEFFFile().SaveRawQuality(PathOf("plane.eff"), pixels.data(), plane.data(), w, h, 1, 80),
            IMG_OK);
  ASSERT_EQ(CEFFFile().SaveRawMaskPixels(PathOf("pixels.eff"), pixels.data(), maskPixels.data(), w,
                                         h, 1, 80),
            IMG_OK);
  ASSERT_EQ(CEFFFile().SaveRawQuality(PathOf("opaque.eff"), pixels.data(), nullptr, w, h, 1, 80),
            IMG_OK);
  ASSERT_EQ(CEFFFile().SaveRawMaskPixels(PathOf("opaque2.eff"), pixels.data(), nullptr, w, h, 1, 80),
            IMG_OK);
  const Bytes fromPlane = FileBytes("plane.eff");
  EXPECT_EQ(FileBytes("pixels.eff"), fromPlane);
  EXPECT_EQ(FileBytes("opaque2.eff"), FileBytes("opaque.eff"));
  // Without this the equalities above would also hold for a writer that ignored the mask
  // altogether.
  EXPECT_NE(FileBytes("opaque.eff"), fromPlane) << "the mask is in the file";
}
