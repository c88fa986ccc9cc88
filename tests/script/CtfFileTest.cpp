/*
 * Checks CCtfFile from its layout arithmetic up to the finished file. The geometry tests feed
 * changed copies of one camera layout to ComputeGeometry and compare rectangles in pixels of the
 * 320 by 240 thumbnail. The stream tests drive FitStreams with a fake encoder that only sets
 * lengths, to pin the size limit and the order in which quality is lowered. The write tests run
 * Setup and then Write, take the result apart byte by byte and have the external djpeg tool decode
 * the file and each stream inside it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Script/CtfFile.h"
#include "tests/script/FakeScriptServices.h"
#include "tests/script/ScriptTestUtil.h"

using scripttest::NativePath;
using scripttest::PortraitCameraLayout;
using scripttest::ReadFile;
using scripttest::WinPath;

namespace {

// The edges are compared one by one without stopping, so a failure shows all the wrong ones. The
// reported line lies in this helper; loops over cases add a trace to tell which case it was.
void ExpectRect(const RECT& r, LONG l, LONG t, LONG rt, LONG b) {
  EXPECT_EQ(r.left, l);
  EXPECT_EQ(r.top, t);
  EXPECT_EQ(r.right, rt);
  EXPECT_EQ(r.bottom, b);
}

TEST(CtfGeometry, PortraitPageIsTurnedIntoTheLandscapeThumbnail) {
  CtfGeometry g;
  ASSERT_TRUE(CCtfFile::ComputeGeometry(PortraitCameraLayout(false), &g));
  EXPECT_TRUE(g.portrait);
  EXPECT_EQ(g.canvas.cx, 240);
  ExpectRect(g.pictureRect, 10, 0, 229, 320);
  // The upright canvas is turned a quarter counter-clockwise: (l, t, r, b) becomes (t, 240 - r, b,
  // 240 - l). For the picture, 240 - 229 = 11 and 240 - 10 = 230.
  ExpectRect(g.finalPictureRect, 0, 11, 320, 230);
  // (100, 200, 600, 700) at 320 / 1023, floored, moved by (10, 0).
  ExpectRect(g.frameRect, 41, 62, 197, 218);
  // The same turn applied to the frame: 240 - 197 = 43 and 240 - 41 = 199, while 62 and 218 move
  // over to the horizontal edges.
  ExpectRect(g.finalFrameRect, 62, 43, 218, 199);
  EXPECT_EQ(g.photoOrientation, 0);
  EXPECT_EQ(g.frameInFront, 1);
}

TEST(CtfGeometry, LandscapePageAndPhotoOrientation) {
  CameraLayoutFacts f = PortraitCameraLayout(false);
  f.page = SIZE{1023, 703};
  CtfGeometry g;
  ASSERT_TRUE(CCtfFile::ComputeGeometry(f, &g));
  EXPECT_FALSE(g.portrait);
  // The picture is 219 pixels high, which leaves 21 spare rows: 10 above and 11 below. The
  // portrait page ends with 11 above because its turn swaps the two sides.
  ExpectRect(g.finalPictureRect, 0, 10, 320, 229);
  EXPECT_EQ(g.photoOrientation, 1);
  // The orientation does not simply tell turned from unturned: on this landscape page rotations 0
  // and 1 both give 1, and 3 gives 0.
  for (const auto& [rotation, orientation] : {std::pair{1, 1}, std::pair{3, 0}, std::pair{0, 1}}) {
    f.frameRotation = rotation;
    ASSERT_TRUE(CCtfFile::ComputeGeometry(f, &g));
    EXPECT_EQ(g.photoOrientation, orientation) << rotation;
  }
}

TEST(CtfGeometry, FrameOutsideThePageKeepsOnePixel) {
  CameraLayoutFacts f = PortraitCameraLayout(false);
  f.frameRect = RECT{703, 1023, 800, 1100};
  CtfGeometry g;
  ASSERT_TRUE(CCtfFile::ComputeGeometry(f, &g));
  // The frame starts exactly at the page's far corner, which scales to (229, 320), the picture's
  // own right and bottom edge. Left and top are pulled back by one so that the rectangle is not
  // empty.
  ExpectRect(g.frameRect, 228, 319, 229, 320);
}

TEST(CtfGeometry, PhotoBoxByAspectClass) {
  const struct {
    const char* why;
    RECT frame;
    int aspect;
    int rotation;
    // The largest box of the frame's shape, centred on a 320 by 240 canvas, or 240 by 320 for a
    // tall one. A free 500 by 200 frame gives 320 by 128, 56 from the top. When turned, its long
    // side is held to 240: 240 by 96 at (40, 72).
    RECT box;
  } cases[] = {
      {"4:3 wide", {0, 0, 400, 300}, 0, 0, {0, 0, 320, 240}},
      {"4:3 tall", {0, 0, 300, 400}, 0, 0, {0, 0, 240, 320}},
      {"3:2 wide", {0, 0, 600, 400}, 1, 0, {0, 13, 320, 227}},
      {"free, long", {0, 0, 500, 200}, 2, 0, {0, 56, 320, 184}},
      {"free, long, turned", {0, 0, 500, 200}, 2, 1, {40, 72, 280, 168}},
      {"free, square", {0, 0, 300, 300}, 2, 0, {40, 0, 280, 240}},
      {"free, square, turned", {0, 0, 300, 300}, 2, 3, {40, 0, 280, 240}},
      {"free, tall", {0, 0, 100, 400}, 2, 0, {90, 40, 150, 280}},
      {"free, tall, turned", {0, 0, 100, 400}, 2, 1, {80, 0, 160, 320}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    CameraLayoutFacts f = PortraitCameraLayout(false);
    f.frameRect = c.frame;
    f.frameAspectClass = c.aspect;
    f.frameRotation = c.rotation;
    CtfGeometry g;
    ASSERT_TRUE(CCtfFile::ComputeGeometry(f, &g));
    ExpectRect(g.areaBox, c.box.left, c.box.top, c.box.right, c.box.bottom);
    // The aspect class is an input and comes back unchanged; it is not worked out from the
    // rectangle.
    EXPECT_EQ(g.aspectClass, c.aspect);
  }
}

TEST(CtfGeometry, RefusesALayoutWithoutFrame) {
  CameraLayoutFacts f = PortraitCameraLayout(false);
  f.hasFrame = FALSE;
  CtfGeometry g;
  EXPECT_FALSE(CCtfFile::ComputeGeometry(f, &g));
  // Start again from a good layout so that the zero width, from 10 to 10, is the only reason left
  // to refuse.
  f = PortraitCameraLayout(false);
  f.frameRect = RECT{10, 10, 10, 50};
  EXPECT_FALSE(CCtfFile::ComputeGeometry(f, &g));
}

// Stream lengths per quality; records every call.
struct FakeEncoder {
  std::vector<std::pair<int, int>> calls;  // (stream, quality)
  // Must be set before the encoder is called, since calling an empty std::function throws.
  std::function<std::size_t(int stream, int quality)> length;
  CCtfFile::StreamEncoder Get() {
    // The returned function holds a pointer to this object, so the FakeEncoder has to outlive it.
    return [this](int stream, int quality, std::string* bytes) {
      calls.emplace_back(stream, quality);
      bytes->assign(length(stream, quality), 'x');
      return true;
    };
  }
};

TEST(CtfStreams, SegmentAtTheLimitIsKept) {
  FakeEncoder e;
  // The lengths add up to 65370, the most that fits: a JPEG segment length is a 16-bit number of
  // at most 65535, and 165 of it is used up before the first stream.
  e.length = [](int stream, int) { return stream == 0 ? 65370u - 2000u : 1000u; };
  std::array<std::string, 3> streams;
  int quality = 0;
  EXPECT_EQ(CCtfFile::FitStreams(e.Get(), 70, &streams, &quality), 1);
  EXPECT_EQ(quality, 70);
  EXPECT_EQ(e.calls.size(), 3u);
}

TEST(CtfStreams, OneByteMoreLowersTheQualityStreamByStream) {
  FakeEncoder e;
  // At 60 the first stream shrinks by one byte, which is enough.
  e.length = [](int stream, int q) {
    // At 70 the sum is 63371 + 2000 = 65371, one byte over the limit.
    return stream == 0 ? (q == 70 ? 63371u : 63370u) : 1000u;
  };
  std::array<std::string, 3> streams;
  int quality = 0;
  EXPECT_EQ(CCtfFile::FitStreams(e.Get(), 70, &streams, &quality), 1);
  EXPECT_EQ(quality, 60);
  // The sum is checked after each re-encoded stream, so streams 1 and 2 stay at 70 although the
  // reported quality is 60.
  const std::vector<std::pair<int, int>> expected = {{0, 70}, {1, 70}, {2, 70}, {0, 60}};
  EXPECT_EQ(e.calls, expected);
}

TEST(CtfStreams, TooLargeEvenAtQualityTenFails) {
  FakeEncoder e;
  e.length = [](int, int) { return 30000u; };
  std::array<std::string, 3> streams;
  // The three streams need 90000 bytes at every quality. The steps of ten end at 10, and the
  // quality pointer may be null.
  EXPECT_EQ(CCtfFile::FitStreams(e.Get(), 70, &streams, nullptr), -1);
  std::vector<int> qualities;
  for (const auto& [stream, q] : e.calls) {
    if (stream == 0) qualities.push_back(q);
  }
  EXPECT_EQ(qualities, (std::vector<int>{70, 60, 50, 40, 30, 20, 10}));
}

unsigned U16(const std::string& s, std::size_t at) {
  // The low byte comes first. Without the casts a byte such as 0xFF could be sign-extended where
  // char is signed and spoil the upper bits.
  return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}
unsigned U32(const std::string& s, std::size_t at) { return U16(s, at) | U16(s, at + 2) << 16; }

// The first line of djpeg's PNM output ("P6\n320 240\n255\n" gives "320 240"), or "" when
// it does not decode.
std::string DecodedSize(const std::string& nativePath) {
  const std::string command = "djpeg -pnm '" + nativePath + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::string();
  char line[64] = {};
  std::string size;
  if (std::fgets(line, sizeof line, pipe) && std::string(line) == "P6\n" &&
      std::fgets(line, sizeof line, pipe)) {
    size = line;
    if (!size.empty() && size.back() == '\n') size.pop_back();
  }
  // Read the pixel data to the end; closing the pipe early could kill djpeg while it writes and
  // make a good file look undecodable.
  while (std::fgets(line, sizeof line, pipe)) {
  }
  return pclose(pipe) == 0 ? size : std::string();
}

bool HaveDjpeg() { return std::system("command -v djpeg >/dev/null 2>&1") == 0; }

TEST(CtfFileWrite, FileIsAJpegWithTheSegmentAndDecodableStreams) {
  // Without djpeg the whole test is skipped, including the byte checks that do not need it.
  if (!HaveDjpeg()) GTEST_SKIP() << "djpeg is not installed";
  for (const bool decoration : {true, false}) {
    SCOPED_TRACE(decoration ? "with background" : "frame only");
    const std::string background = WinPath("back.eff");
    ASSERT_TRUE(scripttest::WriteEff(background, 320, 466, false));
    CCtfFile ctf;
    ASSERT_TRUE(ctf.Setup(PortraitCameraLayout(decoration), WinPath("a.ctf"), background, 90));
    ASSERT_EQ(ctf.Write(), 1);

    const std::string f = ReadFile("a.ctf");
    ASSERT_GT(f.size(), 200u);
    EXPECT_EQ(f.substr(0, 4), "\xFF\xD8\xFF\xE7");
    // The name has 17 characters and is stored with its terminating zero, so the "II" block begins
    // at byte 24. The offsets in the entries count from there.
    EXPECT_EQ(f.substr(6, 18), std::string("DSC_ZUF_Thumbnail", 18));
    EXPECT_EQ(f.substr(24, 10), std::string("II\x00\x01\x08\x00\x00\x00\x09\x00", 10));
    // The segment length is a JPEG field and has its high byte first, unlike the numbers inside
    // the "II" block.
    const unsigned length = static_cast<unsigned char>(f[4]) << 8 | static_cast<unsigned char>(f[5]);
    const unsigned tags[9] = {64, 65, 66, 67, 68, 69, 80, 81, 82};
    // The first seven offsets do not depend on the content; 145 is where the first stream starts.
    // The last two move with the stream lengths.
    const unsigned fixed[7] = {122, 123, 131, 134, 143, 144, 145};
    std::vector<unsigned> offsets;
    for (int i = 0; i < 9; ++i) {
      // Nine entries of 12 bytes from byte 34 end at 142, where the four zero bytes checked below
      // follow. The first value then lies at 146 = 24 + 122.
      const std::size_t e = 34 + 12 * static_cast<std::size_t>(i);
      EXPECT_EQ(U16(f, e), tags[i]);
      EXPECT_EQ(U16(f, e + 2), 7u);
      EXPECT_EQ(U32(f, e + 4), 1u);
      offsets.push_back(U32(f, e + 8));
      if (i < 7) {
        EXPECT_EQ(offsets.back(), fixed[i]);
      }
    }
    EXPECT_EQ(U32(f, 142), 0u);
    EXPECT_EQ(f[146], 1);  // portrait page
    EXPECT_EQ(U16(f, 147), 0u);
    EXPECT_EQ(U16(f, 149), 11u);
    // Right and bottom are stored as the last pixel inside: the picture rectangle (0, 11, 320,
    // 230) is written as 0, 11, 319, 229.
    EXPECT_EQ(U16(f, 151), 319u);
    EXPECT_EQ(U16(f, 153), 229u);
    EXPECT_EQ(f[166], 1);  // the frame is in front

    // The three streams lie back to back up to the end of the segment; each decodes.
    offsets.push_back(145 + (length - 165));  // the segment's end, counted from "II"
    // offsets[6] to offsets[8] are the stream starts and offsets[9] is the end just added, so the
    // last stream's length comes from the same subtraction. The length field counts from byte 4,
    // which makes the end length - 20 from "II", the same as 145 + (length - 165).
    for (int i = 0; i < 3; ++i) {
      const std::string stream = f.substr(24 + offsets[6 + i], offsets[7 + i] - offsets[6 + i]);
      EXPECT_EQ(stream.substr(0, 2), "\xFF\xD8") << i;
      const std::string name = "stream" + std::to_string(i) + ".jpg";
      scripttest::WriteFile(name, stream);
      EXPECT_EQ(DecodedSize(NativePath(name)), "320 240") << i;
    }
    EXPECT_EQ(DecodedSize(NativePath("a.ctf")), "320 240");
  }
}

TEST(CtfFileWrite, MissingBackgroundFailsWithoutWriting) {
  CCtfFile ctf;
  ASSERT_TRUE(ctf.Setup(PortraitCameraLayout(true), WinPath("a.ctf"), WinPath("none.eff"), 70));
  // Setup accepts the missing background, and Write is the step that reports it, with 0.
  EXPECT_EQ(ctf.Write(), 0);
  EXPECT_EQ(ReadFile("a.ctf"), "");
}

}  // namespace
