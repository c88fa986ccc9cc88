/*
 * These tests pin the resize filter's rules with small pictures whose results can be worked out by
 * hand. Most go through one helper that builds a host for a mode and runs it over the whole
 * picture: mode 0 is bilinear, 1 is cubic and 2 is area average. Expected bytes come from
 * literals, from the source itself where the result must be a copy, or from the same samples
 * resized in another format. The cubic weight table is checked directly, and bad parameters are
 * expected to come back as error codes.
 */
#include "FilterTestSupport.h"

#include "filters/UCCubicTable.h"
#include "filters/UtilFilter.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace filtertest;

namespace {

constexpr int kResize = 6;

// A refusal by the constructor is returned before Execute is tried, so a test sees one code
// whichever stage failed. The descriptors are locals that outlive the host, and 8 is the byte size
// of the two ints.
int Resize(Image& src, Image& dst, int mode) {
  const int params[2] = {mode, 0};
  UCImageDesc s = src.Desc(), d = dst.Desc();
  UtilFilter host(&s, &d, kResize, 8, params);
  if (host.GetLastError()) return host.GetLastError();
  return host.Execute(nullptr, UCM_BOTH, 0);
}

// Replacing the whole buffer works because an image made without extra stride has no row padding,
// so a GRAY8 row has exactly one byte per value.
Image Row8(std::vector<std::uint8_t> values) {
  Image image(static_cast<int>(values.size()), 1, UCPF_GRAY8);
  image.bytes = values;
  return image;
}

}  // namespace

TEST(CubicTable, KnownRowsAndUnitSums) {
  const UCCubicRow* t = GetCubicTable();
  const struct {
    int phase;
    std::int16_t w[4];
  } rows[] = {{0, {0, 1024, 0, 0}},
              {1, {-16, 1024, 16, 0}},
              {16, {-144, 912, 304, -48}},
              {32, {-128, 640, 640, -128}},
              {63, {0, 16, 1024, -16}}};
  // Phases count 64ths of a source pixel and weights are scaled by 1024, so phase 32 lies halfway
  // and has symmetric weights.
  for (const auto& r : rows)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(t[r.phase][k], r.w[k]) << r.phase << "," << k;
  // Each row must sum to 1024, or flat areas would change brightness with the phase.
  for (int p = 0; p < 64; ++p) EXPECT_EQ(t[p][0] + t[p][1] + t[p][2] + t[p][3], 1024) << p;
}

TEST(Resize, BilinearPositions) {
  Image four = Row8({10, 20, 30, 40});
  Image two(2, 1, UCPF_GRAY8);
  ASSERT_EQ(Resize(four, two, 0), 0);
  // The step is 4 * 1024 / 2 = 2048, two whole source pixels, so samples 0 and 2 are taken without
  // blending.
  EXPECT_EQ(two.bytes, std::vector<std::uint8_t>({10, 30}));

  Image pair = Row8({10, 20});
  Image doubled(4, 1, UCPF_GRAY8);
  ASSERT_EQ(Resize(pair, doubled, 0), 0);
  // The step is 512, giving positions 0, 0.5, 1 and 1.5. The last has no right neighbour, so it
  // repeats 20.
  EXPECT_EQ(doubled.bytes, std::vector<std::uint8_t>({10, 15, 20, 20}));

  // Vertically the same, and the unused byte of 32-bit pixels is not written.
  Image column(1, 2, UCPF_BGRX32);
  column.bytes = {10, 100, 200, 1, 20, 110, 210, 2};
  Image tall(1, 4, UCPF_BGRX32, 0x5A);
  ASSERT_EQ(Resize(column, tall, 0), 0);
  EXPECT_EQ(tall.bytes, std::vector<std::uint8_t>({10, 100, 200, 0x5A, 15, 105, 205, 0x5A, 20, 110,
                                                   210, 0x5A, 20, 110, 210, 0x5A}));

  // 16-bit samples.
  Image wide(2, 1, UCPF_GRAY16);
  const std::uint16_t in[2] = {1000, 3000};
  std::memcpy(wide.bytes.data(), in, 4);
  Image out(4, 1, UCPF_GRAY16);
  ASSERT_EQ(Resize(wide, out, 0), 0);
  std::uint16_t got[4];
  std::memcpy(got, out.bytes.data(), 8);
  EXPECT_EQ(std::vector<std::uint16_t>(got, got + 4),
            std::vector<std::uint16_t>({1000, 2000, 3000, 3000}));
}

TEST(Resize, CubicIdentityCornersAndNarrowDestinations) {
  Image src(9, 7, UCPF_XRGB32);
  FillNoise(src, 11);
  Image same(9, 7, UCPF_XRGB32);
  ASSERT_EQ(Resize(src, same, 1), 0);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) {
      EXPECT_EQ(0, std::memcmp(same.Pixel(x, y) + 1, src.Pixel(x, y) + 1, 3));
      // The destination started at zero while the source's unused byte is noise, so a whole-pixel
      // copy would show here.
      EXPECT_EQ(same.Pixel(x, y)[0], 0);  // the unused byte is not written
    }

  // Corner-aligned: the last destination column and row are the last source ones.
  Image big(20, 15, UCPF_XRGB32);
  ASSERT_EQ(Resize(src, big, 1), 0);
  EXPECT_EQ(0, std::memcmp(big.Pixel(19, 14) + 1, src.Pixel(8, 6) + 1, 3));
  EXPECT_EQ(0, std::memcmp(big.Pixel(0, 0) + 1, src.Pixel(0, 0) + 1, 3));

  // A single column has no distance between first and last to scale by; it must take source column
  // 0.
  Image narrow(1, 7, UCPF_XRGB32);
  ASSERT_EQ(Resize(src, narrow, 1), 0);
  for (int y = 0; y < 7; ++y) EXPECT_EQ(0, std::memcmp(narrow.Pixel(0, y) + 1, src.Pixel(0, y) + 1, 3));

  // A step of half a source pixel: phase 32, (-128, 640, 640, -128) on 0, 0, 100, 100 -> 50.
  Image step = Row8({0, 0, 100, 100});
  Image seven(7, 1, UCPF_GRAY8);
  ASSERT_EQ(Resize(step, seven, 1), 0);
  // Destination 3 of 0..6 maps to 3 * 3 / 6 = 1.5, and (640 * 100 - 128 * 100) / 1024 = 50.
  EXPECT_EQ(seven.bytes[3], 50);
}

TEST(Resize, CubicPhasesHoldOnWidePictures) {
  // i * (Ws - 1) * 64 passes 2^32 here; equal sizes must still copy.
  Image src(9000, 1, UCPF_GRAY8);
  FillNoise(src, 12);
  Image dst(9000, 1, UCPF_GRAY8);
  ASSERT_EQ(Resize(src, dst, 1), 0);
  EXPECT_EQ(dst.bytes, src.bytes);
}

TEST(Resize, AreaAverageBlocks) {
  Image src(5, 5, UCPF_GRAY8);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) *src.Pixel(x, y) = static_cast<std::uint8_t>(10 * x + y + 1);
  Image dst(2, 2, UCPF_GRAY8);
  ASSERT_EQ(Resize(src, dst, 2), 0);
  // Blocks start at 0 and 2 and are 5 / 2 = 2 wide, so the fifth row and column are not used. The
  // first mean is (1 + 11 + 2 + 12) / 4 = 6, rounded down.
  auto mean = [&](int x0, int y0) {
    int sum = 0;
    for (int y = y0; y < y0 + 2; ++y)
      for (int x = x0; x < x0 + 2; ++x) sum += *src.Pixel(x, y);
    return sum / 4;
  };
  EXPECT_EQ(*dst.Pixel(0, 0), mean(0, 0));
  EXPECT_EQ(*dst.Pixel(1, 0), mean(2, 0));
  EXPECT_EQ(*dst.Pixel(0, 1), mean(0, 2));
  EXPECT_EQ(*dst.Pixel(1, 1), mean(2, 2));

  // Colour is placed by each layout's own red, green and blue.
  Image xrgb(2, 2, UCPF_XRGB32);
  for (int i = 0; i < 4; ++i) {
    xrgb.bytes[i * 4 + 1] = 200;  // red
    xrgb.bytes[i * 4 + 2] = static_cast<std::uint8_t>(10 + i);
    xrgb.bytes[i * 4 + 3] = 30;   // blue
  }
  Image bgrx(1, 1, UCPF_BGRX32, 0x77);
  ASSERT_EQ(Resize(xrgb, bgrx, 2), 0);
  // Green is (10 + 11 + 12 + 13) / 4 = 11, rounded down.
  EXPECT_EQ(bgrx.bytes, std::vector<std::uint8_t>({30, 11, 200, 0x77}));

  Image small(2, 2, UCPF_GRAY8), larger(3, 3, UCPF_GRAY8);
  // Area averaging only reduces.
  EXPECT_EQ(Resize(small, larger, 2), UCR_UNSUPPORTED);
  Image gray(1, 1, UCPF_GRAY8);
  EXPECT_EQ(Resize(xrgb, gray, 2), UCR_FORMAT_MISMATCH);
}

TEST(Resize, RefusesBadParameters) {
  Image src(2, 2, UCPF_GRAY8), dst(1, 1, UCPF_GRAY8);
  EXPECT_EQ(Resize(src, dst, 3), UCR_BAD_ARGUMENT);
  EXPECT_EQ(Resize(src, dst, -1), UCR_BAD_ARGUMENT);
  UCImageDesc s = src.Desc(), d = dst.Desc();
  const int mode = 0;
  // One int is too short for the two parameters, and the constructor itself must refuse it.
  UtilFilter four(&s, &d, kResize, 4, &mode);
  EXPECT_EQ(four.GetLastError(), UCR_BAD_ARGUMENT);
  Image rgb(1, 1, UCPF_RGB24);
  EXPECT_EQ(Resize(src, rgb, 0), UCR_FORMAT_MISMATCH);
  const int params[2] = {1, 0};
  d.pixels = nullptr;
  UtilFilter none(&s, &d, kResize, 8, params);
  // A destination descriptor without pixels must be reported by Execute.
  EXPECT_EQ(none.Execute(nullptr, UCM_BOTH, 0), UCR_NO_DESTINATION);
}

// The cubic and bilinear passes of 32-bit pixels (vector paths where the processor has them)
// give every colour sample the 24-bit picture of the same samples gives (always the scalar
// loop), overshoot clamped at both ends included, and leave the unused byte alone.
TEST(Resize, FourBytePixelsGiveTheThreeBytePicturesSamples) {
  const struct {
    int format32, format24, first;  // first: offset of the colour samples in the 32-bit pixel
  } formats[] = {{UCPF_BGRX32, UCPF_BGR24, 0}, {UCPF_XRGB32, UCPF_RGB24, 1}};
  const struct {
    int w, h;
  } sizes[] = {{23, 17}, {5, 3}, {9, 31}, {1, 4}, {64, 2}};
  for (const auto& f : formats)
    for (int mode : {0, 1})
      for (const auto& size : sizes) {
        SCOPED_TRACE("format " + std::to_string(f.format32) + " mode " + std::to_string(mode) +
                     " to " + std::to_string(size.w) + "x" + std::to_string(size.h));
        Image src32(11, 9, f.format32), src24(11, 9, f.format24);
        FillNoise(src32, 41);
        for (int y = 0; y < 9; ++y)
          for (int x = 0; x < 11; ++x) {
            std::uint8_t* p = src32.Pixel(x, y);
            // Every third column alternates between black and white by row, which makes the
            // negative cubic weights overshoot both ends of the range.
            if (x % 3 == 0) std::memset(p + f.first, (x + y) % 2 ? 255 : 0, 3);  // hard edges
            // The copy follows the edge writing, so both sources hold the same colours.
            std::memcpy(src24.Pixel(x, y), p + f.first, 3);
          }
        Image dst32(size.w, size.h, f.format32, 0xA5), dst24(size.w, size.h, f.format24);
        ASSERT_EQ(Resize(src32, dst32, mode), 0);
        ASSERT_EQ(Resize(src24, dst24, mode), 0);
        for (int y = 0; y < size.h; ++y)
          for (int x = 0; x < size.w; ++x) {
            const std::uint8_t* p = dst32.Pixel(x, y);
            ASSERT_EQ(0, std::memcmp(p + f.first, dst24.Pixel(x, y), 3)) << x << "," << y;
            ASSERT_EQ(p[f.first == 0 ? 3 : 0], 0xA5) << "unused byte at " << x << "," << y;
          }
      }
}
