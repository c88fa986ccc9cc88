// The bilinear and area-average resizes against a pixel-by-pixel model of their formulas (64-bit
// products, one division per sample), on every format and on small odd sizes that reach every
// edge column and row, so the faster row loops give the very same samples.
#include "FilterTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace filtertest;

namespace {

constexpr int kResize = 6;

struct FormatCase {
  const char* name;
  int format;
};
constexpr FormatCase kFormats[] = {{"GRAY8", UCPF_GRAY8},   {"RGB24", UCPF_RGB24},
                                   {"BGR24", UCPF_BGR24},   {"BGRX32", UCPF_BGRX32},
                                   {"XRGB32", UCPF_XRGB32}, {"GRAY16", UCPF_GRAY16},
                                   {"RGB48", UCPF_RGB48}};

struct Layout {
  int spp, bps, r, g, b, u;
  explicit Layout(int format) {
    DecodePixelFormat(format, &spp, &bps);
    PixelSampleIndexes(format, &r, &g, &b, &u);
  }
};

std::int64_t SampleAt(const Image& im, const Layout& l, int x, int y, int s) {
  const std::uint8_t* p = im.Row(y) + x * im.BytesPerPixel();
  if (l.bps == 1) return p[s];
  std::uint16_t v;
  std::memcpy(&v, p + 2 * s, 2);
  return v;
}

void SetSample(Image& im, const Layout& l, int x, int y, int s, std::int64_t v) {
  std::uint8_t* p = im.Row(y) + x * im.BytesPerPixel();
  if (l.bps == 1) {
    p[s] = static_cast<std::uint8_t>(v);
    return;
  }
  const std::uint16_t w = static_cast<std::uint16_t>(v);
  std::memcpy(p + 2 * s, &w, 2);
}

void BilinearModel(const Image& src, Image& dst, const Layout& l) {
  const std::int64_t sx = static_cast<std::int64_t>(src.width) * 1024 / dst.width;
  const std::int64_t sy = static_cast<std::int64_t>(src.height) * 1024 / dst.height;
  for (int j = 0; j < dst.height; ++j) {
    const std::int64_t Y = j * sy, fy = Y & 1023;
    const int y0 = static_cast<int>(Y >> 10), y1 = y0 + 1 < src.height ? y0 + 1 : y0;
    for (int k = 0; k < dst.width; ++k) {
      const std::int64_t X = k * sx, fx = X & 1023;
      const int x0 = static_cast<int>(X >> 10), x1 = x0 < src.width - 1 ? x0 + 1 : x0;
      for (int s = 0; s < l.spp; ++s) {
        if (l.bps == 1 && s == l.u) continue;
        const std::int64_t top = (1024 - fx) * SampleAt(src, l, x0, y0, s) + fx * SampleAt(src, l, x1, y0, s);
        const std::int64_t bot = (1024 - fx) * SampleAt(src, l, x0, y1, s) + fx * SampleAt(src, l, x1, y1, s);
        SetSample(dst, l, k, j, s, (((1024 - fy) * top) >> 20) + ((fy * bot) >> 20));
      }
    }
  }
}

void AreaModel(const Image& src, Image& dst, const Layout& l) {
  const int hx = src.width / dst.width, hy = src.height / dst.height;
  const std::int64_t sx = static_cast<std::int64_t>(src.width) * 1024 / dst.width;
  const std::int64_t sy = static_cast<std::int64_t>(src.height) * 1024 / dst.height;
  const bool gray = l.spp == 1;
  const int idx[3] = {gray ? 0 : l.r, gray ? 0 : l.g, gray ? 0 : l.b};
  for (int j = 0; j < dst.height; ++j) {
    const int y0 = static_cast<int>((j * sy) >> 10);
    const int rows = j == dst.height - 1 ? hy : static_cast<int>(((j + 1) * sy) >> 10) - y0;
    for (int k = 0; k < dst.width; ++k) {
      const int x0 = static_cast<int>((k * sx) >> 10);
      const int cols = k == dst.width - 1 ? hx : static_cast<int>(((k + 1) * sx) >> 10) - x0;
      for (int c = 0; c < (gray ? 1 : 3); ++c) {
        std::uint64_t sum = 0;
        for (int y = y0; y < y0 + rows; ++y)
          for (int x = x0; x < x0 + cols; ++x) sum += static_cast<std::uint64_t>(SampleAt(src, l, x, y, idx[c]));
        SetSample(dst, l, k, j, idx[c], static_cast<std::int64_t>(sum / (static_cast<std::uint64_t>(rows) * cols)));
      }
    }
  }
}

struct SizeCase {
  int sw, sh, dw, dh;
};

std::vector<SizeCase> Sizes(bool reductionsOnly) {
  std::vector<SizeCase> sizes;
  for (int sh = 1; sh <= 3; ++sh)
    for (int sw = 1; sw <= 17; ++sw) {
      sizes.push_back({sw, sh, 1, 1});
      sizes.push_back({sw, sh, (sw + 1) / 2, 1});
      if (!reductionsOnly) sizes.push_back({sw, sh, 2 * sw + 1, 2 * sh + 1});
    }
  sizes.push_back({37, 23, 11, 7});
  sizes.push_back({41, 29, 40, 28});
  if (!reductionsOnly) sizes.push_back({13, 11, 50, 17});
  return sizes;
}

void CheckMode(int mode, const std::vector<SizeCase>& sizes,
               void (*model)(const Image&, Image&, const Layout&), bool white = false) {
  for (const FormatCase& f : kFormats)
    for (const SizeCase& z : sizes) {
      SCOPED_TRACE(std::string(f.name) + " " + std::to_string(z.sw) + "x" + std::to_string(z.sh) +
                   " -> " + std::to_string(z.dw) + "x" + std::to_string(z.dh) +
                   (white ? " white" : " noise"));
      // Padded rows, kept even for 16-bit samples.
      Image src(z.sw, z.sh, f.format, white ? 0xFF : 0, 4);
      if (!white) FillNoise(src, static_cast<unsigned>(z.sw * 17 + z.sh * 5 + f.format + mode));
      Image dst(z.dw, z.dh, f.format, 0, 2);
      FillNoise(dst, 99u + static_cast<unsigned>(z.dw));
      Image expect = dst;
      model(src, expect, Layout(f.format));
      const int params[2] = {mode, 0};
      ASSERT_EQ(ExecuteFilter(src, &dst, {kResize, 8, params}, UCM_BOTH, 0), 0);
      EXPECT_EQ(dst.bytes, expect.bytes);
    }
}

TEST(ResizeModel, BilinearMatchesTheFormulaOnEveryFormatAndOddSize) {
  CheckMode(0, Sizes(false), BilinearModel);
}

TEST(ResizeModel, AreaAverageMatchesTheFormulaOnEveryFormatAndOddSize) {
  CheckMode(2, Sizes(true), AreaModel);
}

// Reductions by large factors, where the sums of a destination pixel grow large: 770 rows into
// 3 give a middle row of 257 source rows (column sums of white reach 257 * 255 = 65535, the
// most 16 bits hold) while 771 into 3 have 257 in every row and one of 258 is possible, and
// wide blocks make areas of thousands of samples. White gives the largest sums, noise uneven
// quotients.
TEST(ResizeModel, AreaAverageOfLargeBlocksMatchesTheFormula) {
  const std::vector<SizeCase> sizes = {
      {9, 770, 2, 3}, {13, 771, 5, 3}, {1100, 7, 3, 2}, {301, 520, 7, 2}, {4, 1030, 1, 4}};
  for (bool white : {true, false}) CheckMode(2, sizes, AreaModel, white);
}


// Blocks whose sums are whole multiples of their areas and one less (one sample a step lower
// in one colour), for every quotient: quotients estimated from floating-point products come
// out one too low on some (41 samples) and one too high on others (51,592 samples, sums past
// 2^24), and must still give the floor of the division.
TEST(ResizeModel, AreaAverageDividesExactlyAtWholeQuotients) {
  const struct {
    int cols, rows, lowest;
  } blocks[] = {{41, 1, 1}, {6449, 8, 248}};
  for (const auto& b : blocks)
    for (const FormatCase& f : {kFormats[3], kFormats[4]})
      for (int v = b.lowest; v <= 255; ++v) {
        SCOPED_TRACE(std::string(f.name) + " " + std::to_string(b.cols) + "x" +
                     std::to_string(b.rows) + " blocks of " + std::to_string(v));
        const Layout l(f.format);
        Image src(4 * b.cols, b.rows, f.format, static_cast<std::uint8_t>(v));
        const int lowered[3] = {l.b, l.g, l.r};  // pixel 0 keeps whole multiples
        for (int k = 1; k < 4; ++k)
          SetSample(src, l, k * b.cols + b.cols / 2, b.rows - 1, lowered[k - 1], v - 1);
        Image dst(4, 1, f.format, 0x5A);
        Image expect = dst;
        AreaModel(src, expect, l);
        const int params[2] = {2, 0};
        ASSERT_EQ(ExecuteFilter(src, &dst, {kResize, 8, params}, UCM_BOTH, 0), 0);
        ASSERT_EQ(dst.bytes, expect.bytes);
      }
}

}  // namespace
