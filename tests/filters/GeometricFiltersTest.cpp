/*
 * Checks the filters that move pixels: rotate, flip, affine and crop. Small pictures, often
 * written as letters, go through a filter host, and the result is compared with rows worked out by
 * hand or with another filter's output. Most tests use the local RunFilter, which covers
 * construction and execution in one answer; those that need the host's state, a band callback or a
 * special descriptor build the host themselves. Refused arguments are checked beside the pixel
 * results, and CropDescriptor is also called directly, without a host.
 */
#include "FilterTestSupport.h"

#include "filters/UCF_CROP.h"
#include "filters/UtilFilter.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace filtertest;

namespace {

constexpr int kFlip = 2, kRotate = 3, kAffine = 4, kCrop = 9;

// A refusal at construction and one from Execute come back the same way, so callers cannot tell
// which step failed. A null dst leaves the host without a destination, which flip takes as working
// in place and rotate refuses.
int RunFilter(int id, Image& src, Image* dst, const void* params, int length) {
  UCImageDesc s = src.Desc();
  UCImageDesc d;
  if (dst) d = dst->Desc();
  UtilFilter host(&s, dst ? &d : nullptr, id, length, params);
  if (host.GetLastError()) return host.GetLastError();
  return host.Execute(nullptr, UCM_BOTH, 0);
}

// The parameter block is a single int, hence the length 4. Direction 0 turns clockwise and 1
// counterclockwise.
int Rotate(Image& src, Image& dst, int direction) {
  return RunFilter(kRotate, src, &dst, &direction, 4);
}

// Handed to the filter as raw bytes, so the order and size of the fields matter: one double and
// two ints, 16 bytes together.
struct AffineParams {
  double angle;
  int interpolation;
  int unused;
};

int Affine(Image& src, Image& dst, double angle, int interpolation) {
  const AffineParams p{angle, interpolation, 0};
  return RunFilter(kAffine, src, &dst, &p, sizeof p);
}

}  // namespace

TEST(Rotate, QuarterTurnsBothWays) {
  Image src = GrayFromText({"abc", "def"});
  Image dst(2, 3, UCPF_GRAY8);
  ASSERT_EQ(Rotate(src, dst, 0), 0);
  // Clockwise, the first column read from the bottom up, d then a, becomes the first row.
  EXPECT_EQ(dst.Text(), std::vector<std::string>({"da", "eb", "fc"}));
  ASSERT_EQ(Rotate(src, dst, 1), 0);
  EXPECT_EQ(dst.Text(), std::vector<std::string>({"cf", "be", "ad"}));
}

TEST(Rotate, RefusesBadArguments) {
  Image src = GrayFromText({"abc", "def"});
  Image dst(2, 3, UCPF_GRAY8);
  for (int direction : {2, -1}) EXPECT_EQ(Rotate(src, dst, direction), UCR_BAD_ARGUMENT);
  EXPECT_EQ(RunFilter(kRotate, src, &dst, nullptr, 0), UCR_BAD_ARGUMENT);
  // No destination at all, a destination without pixels, one of the wrong size or format.
  int direction = 0;
  EXPECT_EQ(RunFilter(kRotate, src, nullptr, &direction, 4), UCR_NO_DESTINATION);
  UCImageDesc s = src.Desc(), d = dst.Desc();
  // The size and format still fit, and no callback is passed that could supply the memory, so the
  // missing pixels alone cause the refusal.
  d.pixels = nullptr;
  UtilFilter host(&s, &d, kRotate, 4, &direction);
  EXPECT_EQ(host.Execute(nullptr, UCM_BOTH, 0), UCR_NO_DESTINATION);
  // A quarter turn swaps the sides, so a 3 x 2 source needs a 2 x 3 destination and a square one
  // is refused.
  Image square(3, 3, UCPF_GRAY8);
  EXPECT_EQ(Rotate(src, square, 0), UCR_BAD_ARGUMENT);
  Image rgb(2, 3, UCPF_RGB24);
  EXPECT_EQ(Rotate(src, rgb, 0), UCR_FORMAT_MISMATCH);
  // Rotate has no analysis pass: mode 1 is refused without touching the last error.
  UCImageDesc good = dst.Desc();
  UtilFilter other(&s, &good, kRotate, 4, &direction);
  EXPECT_EQ(other.Execute(nullptr, UCM_ANALYZE, 0), UCR_NO_ANALYSIS);
  EXPECT_EQ(other.GetLastError(), 0);
}

TEST(Rotate, KeepsTheUnusedByteAndMovesWidePixels) {
  Image src(3, 2, UCPF_BGRX32);
  FillNoise(src, 1);
  // The fill value differs from the noise source, so a fourth byte copied along with the colours
  // would show.
  Image dst(2, 3, UCPF_BGRX32, 0xEE);
  ASSERT_EQ(Rotate(src, dst, 0), 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) {
      // (x, y) <- (y, H - 1 - x)
      EXPECT_EQ(0, std::memcmp(dst.Pixel(x, y), src.Pixel(y, 1 - x), 3));
      EXPECT_EQ(dst.Pixel(x, y)[3], 0xEE);
    }
  Image wide(3, 2, UCPF_RGB48);
  FillNoise(wide, 2);
  Image out(2, 3, UCPF_RGB48);
  ASSERT_EQ(Rotate(wide, out, 1), 0);
  // Counterclockwise, (x, y) comes from (W - 1 - y, x), with W = 3 here. Six bytes make up one
  // pixel of three 16-bit samples.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(0, std::memcmp(out.Pixel(x, y), wide.Pixel(2 - y, x), 6));
}

TEST(Rotate, BandOutputDeliversEveryRowIncludingTheLastPartialBand) {
  Image src(7, 3, UCPF_GRAY8);
  FillNoise(src, 5);
  Image whole(3, 7, UCPF_GRAY8);
  ASSERT_EQ(Rotate(src, whole, 0), 0);

  // The band is as wide as the whole result and has the same stride, so the collected bands can be
  // compared with it byte for byte.
  Image band(3, 3, UCPF_GRAY8);
  UCImageDesc s = src.Desc(), b = band.Desc();
  // The buffer holds just 3 rows, so the real output height has to be stated separately.
  b.totalLines = 7;  // the full output height
  std::vector<std::uint8_t> collected;
  Recorder recorder;
  recorder.answer = [&](int event, UtilFilter* host) {
    if (event == UCFE_OUTPUT_READY) {
      const UCImageDesc* d = host->GetWorkingDestination();
      // Uses the height of the current band and not of the buffer: the bands add 9, 9 and 3 bytes,
      // 21 in all.
      collected.insert(collected.end(), d->pixels, d->pixels + d->height * d->stride);
    }
    return 0;
  };
  int direction = 0;
  UtilFilter host(&s, &b, kRotate, 4, &direction);
  host.SetUserData(&recorder);
  ASSERT_EQ(host.Execute(Recorder::Callback, UCM_PROCESS | UCM_BAND_OUTPUT, 3), 0);
  // Seven rows in bands of 3 make 3 + 3 + 1, so the short last band needs its own event.
  EXPECT_EQ(recorder.Count(UCFE_OUTPUT_READY), 3);
  EXPECT_EQ(collected, whole.bytes);
}

TEST(Flip, TypesWithDestination) {
  Image src = GrayFromText({"abc", "def"});
  // Indexed by type: 0 mirrors left to right, 1 top to bottom, and 2 does both, which is a half
  // turn.
  const std::vector<std::string> expected[3] = {
      {"cba", "fed"}, {"def", "abc"}, {"fed", "cba"}};
  for (int type = 0; type < 3; ++type) {
    Image dst(3, 2, UCPF_GRAY8);
    ASSERT_EQ(RunFilter(kFlip, src, &dst, &type, 4), 0);
    EXPECT_EQ(dst.Text(), expected[type]) << type;
    // In place gives the same.
    Image same = src;
    ASSERT_EQ(RunFilter(kFlip, same, nullptr, &type, 4), 0);
    EXPECT_EQ(same.Text(), expected[type]) << type;
  }
  int bad = 3;
  Image dst(3, 2, UCPF_GRAY8);
  EXPECT_EQ(RunFilter(kFlip, src, &dst, &bad, 4), UCR_BAD_ARGUMENT);
  int type = 0;
  // Flipping keeps the size, so a 2 x 2 destination for a 3 x 2 source is refused.
  Image wrong(2, 2, UCPF_GRAY8);
  EXPECT_EQ(RunFilter(kFlip, src, &wrong, &type, 4), UCR_BAD_ARGUMENT);
}

TEST(Flip, SingleRowsOddMiddlesAndTheUnusedByte) {
  Image row = GrayFromText({"abcd"});
  int type = 2;
  ASSERT_EQ(RunFilter(kFlip, row, nullptr, &type, 4), 0);
  EXPECT_EQ(row.Text(), std::vector<std::string>({"dcba"}));
  // Upside down, a single row is its own mirror image, so the result of the previous flip must
  // stay as it is.
  type = 1;
  ASSERT_EQ(RunFilter(kFlip, row, nullptr, &type, 4), 0);
  EXPECT_EQ(row.Text(), std::vector<std::string>({"dcba"}));

  Image odd = GrayFromText({"abc", "def", "ghi"});
  type = 2;
  ASSERT_EQ(RunFilter(kFlip, odd, nullptr, &type, 4), 0);
  // In a half turn in place the middle row is its own partner and must be reversed exactly once:
  // "def" becomes "fed", and a second reversal would bring "def" back.
  EXPECT_EQ(odd.Text(), std::vector<std::string>({"ihg", "fed", "cba"}));

  Image bgrx(3, 3, UCPF_BGRX32);
  FillNoise(bgrx, 9);
  const Image before = bgrx;
  // The flips pile up on the same image. The colours move each time, but every fourth byte must
  // still hold its first value at its old position.
  for (type = 0; type < 3; ++type) {
    ASSERT_EQ(RunFilter(kFlip, bgrx, nullptr, &type, 4), 0);
    for (std::size_t i = 3; i < bgrx.bytes.size(); i += 4) EXPECT_EQ(bgrx.bytes[i], before.bytes[i]);
  }
}

TEST(Flip, MarksWord12) {
  Image src = GrayFromText({"ab"});
  UCImageDesc s = src.Desc();
  int type = 0;
  UtilFilter host(&s, nullptr, kFlip, 4, &type);
  ASSERT_EQ(host.Execute(nullptr, UCM_PROCESS, 0), 0);
  // Read from the host's working descriptors after the run. There is no separate destination here,
  // yet both sides carry the mark.
  EXPECT_EQ(host.GetWorkingSource()->word12, -1);
  EXPECT_EQ(host.GetWorkingDestination()->word12, -1);
}

TEST(Affine, QuarterAnglesMatchTheExactMoves) {
  Image src(5, 3, UCPF_RGB24);
  FillNoise(src, 4);
  // At 0 degrees each destination pixel falls exactly on a source pixel, so all three
  // interpolations must copy without any rounding loss.
  for (int interpolation = 0; interpolation < 3; ++interpolation) {
    Image copy(5, 3, UCPF_RGB24);
    ASSERT_EQ(Affine(src, copy, 0.0, interpolation), 0);
    EXPECT_EQ(copy.bytes, src.bytes) << interpolation;
  }
  Image half(5, 3, UCPF_RGB24), flipped(5, 3, UCPF_RGB24);
  // Flip type 2 is an exact half turn and serves as the reference for both signs of 180 degrees.
  int type = 2;
  ASSERT_EQ(RunFilter(kFlip, src, &flipped, &type, 4), 0);
  ASSERT_EQ(Affine(src, half, 180.0, 1), 0);
  EXPECT_EQ(half.bytes, flipped.bytes);
  ASSERT_EQ(Affine(src, half, -180.0, 1), 0);
  EXPECT_EQ(half.bytes, flipped.bytes);
  // +90 and -90 get the same one-pixel correction: no white row, no lost column.
  for (int direction = 0; direction < 2; ++direction) {
    Image turned(3, 5, UCPF_RGB24), rotated(3, 5, UCPF_RGB24);
    ASSERT_EQ(Rotate(src, rotated, direction), 0);
    // Positive angles turn counterclockwise, so -90 matches rotate direction 0 and +90 direction
    // 1. The same turns written as 270 and -270 must give equal bytes.
    ASSERT_EQ(Affine(src, turned, direction == 0 ? -90.0 : 90.0, 1), 0);
    EXPECT_EQ(turned.bytes, rotated.bytes) << direction;
    ASSERT_EQ(Affine(src, turned, direction == 0 ? 270.0 : -270.0, 1), 0);
    EXPECT_EQ(turned.bytes, rotated.bytes) << direction;
  }
}

TEST(Affine, OutsideIsWhiteAndTheUnusedByteStays) {
  Image src(4, 4, UCPF_BGRX32, 0);
  Image dst(8, 8, UCPF_BGRX32, 0x11);
  ASSERT_EQ(Affine(src, dst, 0.0, 1), 0);
  // The 4 x 4 source sits in the middle of the 8 x 8 destination.
  EXPECT_EQ(dst.Pixel(0, 0)[0], 255);
  EXPECT_EQ(dst.Pixel(0, 0)[2], 255);
  // With a margin of (8 - 4) / 2 = 2 the source covers columns and rows 2 to 5, so (3, 3) is
  // inside while (0, 0) and (6, 6) are outside.
  EXPECT_EQ(dst.Pixel(3, 3)[0], 0);
  EXPECT_EQ(dst.Pixel(6, 6)[1], 255);
  for (std::size_t i = 3; i < dst.bytes.size(); i += 4) EXPECT_EQ(dst.bytes[i], 0x11);
}

TEST(Affine, BilinearHalfPixelAndBicubicFlat) {
  // One pixel narrower at 0 degrees: every destination pixel sits half-way between two sources.
  Image row(3, 1, UCPF_GRAY8);
  // The centres differ by (3 - 2) / 2 = 0.5, so the two results are the means of 0 and 100 and of
  // 100 and 200.
  row.bytes = {0, 100, 200};
  Image half(2, 1, UCPF_GRAY8);
  ASSERT_EQ(Affine(row, half, 0.0, 0), 0);
  EXPECT_EQ(half.bytes, std::vector<std::uint8_t>({50, 150}));

  // A flat picture stays flat wherever the interpolation reads only source pixels.
  Image flat(8, 8, UCPF_GRAY8, 100);
  Image out(8, 8, UCPF_GRAY8);
  ASSERT_EQ(Affine(flat, out, 30.0, 2), 0);
  EXPECT_EQ(*out.Pixel(3, 3), 100);
  EXPECT_EQ(*out.Pixel(4, 4), 100);
  // Seen from the centre at 3.5, the corner turned by 30 degrees lands about 4.8 away along one
  // axis, which is outside the source, so it turns white.
  EXPECT_EQ(*out.Pixel(0, 0), 255);
  // Interpolation accepts 0 to 2; 3 is the first value refused.
  EXPECT_EQ(Affine(flat, out, 10.0, 3), UCR_BAD_ARGUMENT);
  Image rgb(8, 8, UCPF_RGB24);
  EXPECT_EQ(Affine(flat, rgb, 0.0, 1), UCR_FORMAT_MISMATCH);
}

TEST(Crop, CopiesTheSubRectangle) {
  Image src(120, 80, UCPF_BGR24);
  FillNoise(src, 6);
  UCImageDesc s = src.Desc();
  // The rectangle travels in the source descriptor and crop takes no parameters. Right and bottom
  // are exclusive: 110 - 10 by 70 - 20 gives the 100 x 50 destination.
  s.subLeft = 10;
  s.subTop = 20;
  s.subRight = 110;
  s.subBottom = 70;
  Image dst(100, 50, UCPF_BGR24);
  UCImageDesc d = dst.Desc();
  UtilFilter host(&s, &d, kCrop, 0, nullptr);
  ASSERT_EQ(host.GetLastError(), 0);
  ASSERT_EQ(host.Execute(nullptr, UCM_BOTH, 0), 0);
  for (int y = 0; y < 50; ++y)
    EXPECT_EQ(0, std::memcmp(dst.Row(y), src.Pixel(10, 20 + y), 300)) << y;

  // One row too few is enough for a refusal: the destination must match the rectangle exactly.
  Image wrong(100, 49, UCPF_BGR24);
  UCImageDesc w = wrong.Desc();
  UtilFilter other(&s, &w, kCrop, 0, nullptr);
  EXPECT_EQ(other.Execute(nullptr, UCM_BOTH, 0), UCR_BAD_ARGUMENT);
}

TEST(Crop, NarrowsADescriptor) {
  std::vector<std::uint8_t> buffer(3000 * 70);
  UCImageDesc d;
  d.format = UCPF_BGR24;
  d.width = d.fullWidth = 1000;
  d.height = d.fullHeight = 70;
  d.stride = 3000;
  d.pixels = buffer.data();
  d.subLeft = 10;
  d.subTop = 20;
  d.subRight = 110;
  d.subBottom = 70;
  std::ptrdiff_t offset = 0;
  ASSERT_EQ(CropDescriptor(&d, &offset), 0);
  // 20 rows of 3000 bytes plus 10 pixels of 3 bytes make 60,030.
  EXPECT_EQ(offset, 60030);
  EXPECT_EQ(d.pixels, buffer.data() + 60030);
  EXPECT_EQ(d.width, 100);
  EXPECT_EQ(d.height, 50);
  // The rectangle becomes the whole picture: the full width shrinks too, and the right and bottom
  // edges are counted from the new origin.
  EXPECT_EQ(d.fullWidth, 100);
  EXPECT_EQ(d.subRight, 100);
  EXPECT_EQ(d.subBottom, 50);

  // Unknown formats and rectangles outside the buffer leave the descriptor as it was.
  const struct {
    // Besides the unknown format, the cases go one step past the right, left and bottom edges, and
    // the last has left equal to right, an empty rectangle.
    int format, left, top, right, bottom, result;
  } cases[] = {{3, 0, 0, 10, 10, UCR_UNSUPPORTED}, {UCPF_BGR24, 0, 0, 1001, 10, UCR_BAD_ARGUMENT},
               {UCPF_BGR24, -1, 0, 10, 10, UCR_BAD_ARGUMENT},
               {UCPF_BGR24, 0, 0, 10, 71, UCR_BAD_ARGUMENT},
               {UCPF_BGR24, 5, 5, 5, 10, UCR_BAD_ARGUMENT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << ", rectangle " << c.left << ","
                                    << c.top << "-" << c.right << "," << c.bottom);
    UCImageDesc e;
    e.format = c.format;
    e.width = 1000;
    e.height = 70;
    e.stride = 3000;
    e.pixels = buffer.data();
    e.subLeft = c.left;
    e.subTop = c.top;
    e.subRight = c.right;
    e.subBottom = c.bottom;
    const UCImageDesc before = e;
    EXPECT_EQ(CropDescriptor(&e, nullptr), c.result);
    EXPECT_EQ(0, std::memcmp(&e, &before, sizeof e));
  }
}
