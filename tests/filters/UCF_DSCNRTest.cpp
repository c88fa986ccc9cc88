/*
 * Checks the noise reduction filter byte for byte against a slow reference that recomputes each
 * pixel from the untouched source. A pixel is split into luminance and two colour differences,
 * smoothed along an edge or over its neighbours, and its colour differences are replaced by a
 * window mean or a median. Reduce runs the real filter, in place or into a destination, while
 * Reference computes the expected image and counts the roads it took. Because an in-place run
 * overwrites its source, the tests compute the reference or copy the image before they run the
 * filter.
 */
#include "FilterTestSupport.h"

#include "filters/UCF_DSCNR.h"
#include "filters/UtilFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

using namespace filtertest;

namespace {

constexpr int kDscnr = 12;

// Without a destination the result replaces the pixels of src, so callers that need the original
// keep a copy. The 8 is the byte length of the two-int parameter block.
int Reduce(Image& src, Image* dst, int level, unsigned mode = UCM_PROCESS, int bandLines = 0) {
  const int params[2] = {level, 0};
  return ExecuteFilter(src, dst, {kDscnr, 8, params}, mode, bandLines);
}

struct Cell {
  int Y, Cr, Cb;
};

// Inverts the luminance weights used in Reference: with R = Y + Cr and B = Y + Cb, green is Y -
// (38 Cr + 14 Cb) / 76, close to Y - Cr / 2 - 3 Cb / 16. For (124, 76, -74) the shifted term is
// 1544 >> 6 = 24, which gives back (200, 100, 50). The clamp is needed because changed colour
// differences can push a sample out of 0..255.
std::array<std::uint8_t, 3> ToColour(int y, int cr, int cb) {
  auto c = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
  return {c(cr + y), c(y - ((32 * cr + 12 * cb) >> 6)), c(cb + y)};
}

// Which roads the reference took, so a test can show that it covered them.
struct Roads {
  // An inner pixel adds one to either edge or plain, but two in total to mean and median, since Cr
  // and Cb choose their road separately.
  int passThrough = 0, edge = 0, plain = 0, mean = 0, median = 0;
};

// The filter written out directly: rows clamped to the image, window sums counted afresh.
Image Reference(const Image& src, int level, Roads* roads) {
  // The window size is taken from the filter itself, whereas the offsets and divisors below are
  // restated here and must change together with the filter's.
  const int d = UCF_DSCNR::HalfWidth(level);
  const int W = src.width, H = src.height;
  int spp = 0, bps = 0, r = 0, g = 0, b = 0, u = 0;
  DecodePixelFormat(src.format, &spp, &bps);
  PixelSampleIndexes(src.format, &r, &g, &b, &u);
  auto cell = [&](int x, int y) {
    // Only the row is clamped. The column must already lie inside the line, which the four-pixel
    // margin below guarantees for offsets up to 4.
    const std::uint8_t* p = src.Row(std::clamp(y, 0, H - 1)) + x * spp;
    // The weights add up to 128, so a gray pixel of value v gives Y = v exactly and zero colour
    // differences.
    const int Y = (38 * p[r] + 76 * p[g] + 14 * p[b]) >> 7;
    return Cell{Y, p[r] - Y, p[b] - Y};
  };
  std::vector<int> offsets;
  int divisor = 0;
  bool addCentre = false;
  if (level == 1) offsets = {-1, 0, 1}, divisor = 8;
  // This grid has no zero offset, so the smoothed centre is added separately. That makes 17 median
  // values, an odd count like the 9 and 25 of the other levels, so a true middle element exists.
  if (level == 2) offsets = {-3, -1, 1, 3}, divisor = 47, addCentre = true;
  if (level == 3) offsets = {-4, -2, 0, 2, 4}, divisor = 78;
  Image out = src;
  for (int y = 0; y < H; ++y)
    for (int c = 0; c < W; ++c) {
      std::array<std::uint8_t, 3> rgb;
      const Cell own = cell(c, y);
      // The margin is four columns at each level, not just at the one whose offsets reach that
      // far. At width 8 the two margins meet and no inner pixel is left.
      if (W < 9 || c < 4 || c >= W - 4) {
        rgb = ToColour(own.Y, own.Cr, own.Cb);
        ++roads->passThrough;
      } else {
        auto Y = [&](int dx, int dy) { return cell(c + dx, y + dy).Y; };
        int e1, e2;
        if (level == 1) {
          // e1 grows when the upper left differs from the lower right, e2 when the upper right
          // differs from the lower left. With two pairs of samples, an even step must exceed 64
          // per pair to pass 128; the four pairs of the other levels need just over 32.
          e1 = std::abs(Y(-1, 0) + Y(0, -1) - Y(1, 0) - Y(0, 1));
          e2 = std::abs(Y(1, 0) + Y(0, -1) - Y(-1, 0) - Y(0, 1));
        } else {
          e1 = std::abs(Y(0, -1) + Y(-1, 0) + Y(-2, 1) + Y(1, -2) - Y(1, 0) - Y(0, 1) - Y(2, -1) -
                        Y(-1, 2));
          e2 = std::abs(Y(0, -1) + Y(1, 0) + Y(2, 1) + Y(-1, -2) - Y(-1, 0) - Y(0, 1) - Y(1, 2) -
                        Y(-2, -1));
        }
        Cell s;
        auto mean3 = [&](Cell a, Cell b2) {
          return Cell{(a.Y + b2.Y + own.Y) / 3, (a.Cr + b2.Cr + own.Cr) / 3,
                      (a.Cb + b2.Cb + own.Cb) / 3};
        };
        // The mean runs along the edge, not across it, which keeps the edge sharp. A purely
        // horizontal or vertical edge gives e1 = e2 and so takes the plain road, however strong it
        // is.
        if (e1 > e2 && e1 > 128) {
          s = mean3(cell(c + 1, y - 1), cell(c - 1, y + 1));
          ++roads->edge;
        } else if (e2 > e1 && e2 > 128) {
          s = mean3(cell(c + 1, y + 1), cell(c - 1, y - 1));
          ++roads->edge;
        } else {
          Cell n{0, 0, 0};
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
              if (dx || dy) {
                const Cell k = cell(c + dx, y + dy);
                n.Y += k.Y, n.Cr += k.Cr, n.Cb += k.Cb;
              }
          // The centre weighs 24 and the eight neighbours one each, 32 in total. The shift rounds
          // negative sums down, while the divisions in mean3 truncate toward zero, so exchanging
          // one for the other would change bytes.
          s = Cell{(24 * own.Y + n.Y) >> 5, (24 * own.Cr + n.Cr) >> 5, (24 * own.Cb + n.Cb) >> 5};
          ++roads->plain;
        }
        // Apart from rounding this is (s.Y + own.Y + 1) / 2, the average of smoothed and original
        // luminance. The two quotients are truncated separately, so the short form may differ by
        // one. Adding 256 keeps the value positive before the shift: for two zeros it is 0 - 255 +
        // 256 = 1, which gives 0.
        const int Yp =
            ((s.Y * own.Y + 128) / 255 - ((255 - s.Y) * (255 - own.Y) + 128) / 255 + 256) >> 1;
        int sumCr = 0, sumCb = 0;
        for (int dy = -d; dy <= d; ++dy)
          for (int dx = -d; dx <= d; ++dx) {
            sumCr += cell(c + dx, y + dy).Cr;
            sumCb += cell(c + dx, y + dy).Cb;
          }
        std::vector<int> crs, cbs, crMedian, cbMedian;
        for (int oy : offsets)
          for (int ox : offsets) {
            const Cell k = cell(c + ox, y + oy);
            crs.push_back(k.Cr);
            cbs.push_back(k.Cb);
            const bool centre = ox == 0 && oy == 0;
            // The median sees the smoothed centre, but the range test uses the raw cells in crs
            // and cbs.
            crMedian.push_back(centre ? s.Cr : k.Cr);
            cbMedian.push_back(centre ? s.Cb : k.Cb);
          }
        if (addCentre) crMedian.push_back(s.Cr), cbMedian.push_back(s.Cb);
        auto pick = [&](const std::vector<int>& range, std::vector<int> median, int smooth,
                        int sum, int centre) {
          const auto [lo, hi] = std::minmax_element(range.begin(), range.end());
          // A spread of exactly 32 still takes the mean. The sum covers the full window, not just
          // the grid, and its raw centre is exchanged for the smoothed one.
          if (*hi - *lo <= 32) {
            ++roads->mean;
            return (smooth + sum - centre) / divisor;
          }
          ++roads->median;
          std::sort(median.begin(), median.end());
          return median[median.size() / 2];
        };
        const int crp = pick(crs, crMedian, s.Cr, sumCr, own.Cr);
        const int cbp = pick(cbs, cbMedian, s.Cb, sumCb, own.Cb);
        rgb = ToColour(Yp, crp, cbp);
      }
      std::uint8_t* p = out.Row(y) + c * spp;
      p[r] = rgb[0];
      p[g] = rgb[1];
      p[b] = rgb[2];
    }
  return out;
}

// Smooth colours with small noise (the mean road), a few hard edges (the edge road) and some
// strongly varying spots (the median road).
void FillScene(Image& image, unsigned seed) {
  Image noise(image.width, image.height, image.format);
  FillNoise(noise, seed);
  const int bpp = image.BytesPerPixel();
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      for (int k = 0; k < bpp; ++k) {
        const int n = noise.Row(y)[x * bpp + k];
        // The gradient differs per sample, so the colour differences vary too, and it can pass
        // 255, hence the clamp below. A wild spot overrides a stripe.
        int v = 60 + 5 * x + 3 * y * (k + 1) + n % 9;
        if ((x + 2 * y) % 11 < 3) v = 250 - n % 13;  // diagonal bright stripes
        if ((x * 7 + y * 3) % 17 == 0) v = n;         // wild spots
        image.Row(y)[x * bpp + k] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
      }
}

TEST(DscNoiseReduction, UniformGrayIsUnchangedAtEveryLevel) {
  for (int level = 1; level <= 3; ++level)
    for (int format : {UCPF_GRAY8, UCPF_BGR24, UCPF_BGRX32, UCPF_XRGB32})
      for (int value : {0, 1, 77, 128, 254, 255}) {
        Image image(13, 11, format, static_cast<std::uint8_t>(value));
        const Image before = image;
        ASSERT_EQ(Reduce(image, nullptr, level), 0);
        EXPECT_EQ(image.bytes, before.bytes) << level << " " << format << " " << value;
      }
}

TEST(DscNoiseReduction, LevelsOutsideOneToThreeAreRefused) {
  Image image(12, 12, UCPF_BGR24, 100);
  const Image before = image;
  for (int level : {0, 4, -1, 100}) EXPECT_EQ(Reduce(image, nullptr, level), 2006) << level;
  EXPECT_EQ(image.bytes, before.bytes);
  // A parameter block of another length is refused when the host is built.
  const int params[2] = {1, 0};
  UCImageDesc s = image.Desc();
  UtilFilter shortBlock(&s, nullptr, kDscnr, 4, params);
  EXPECT_EQ(shortBlock.GetLastError(), 2006);
  UtilFilter noBlock(&s, nullptr, kDscnr, 8, nullptr);
  EXPECT_EQ(noBlock.GetLastError(), 2006);
}

TEST(DscNoiseReduction, DestinationOfAnotherFormatIsRefused) {
  // The output is written with the source's sample positions, so a 3-byte source cannot feed a
  // 1-byte destination.
  Image src(12, 12, UCPF_BGR24, 100);
  Image dst(12, 12, UCPF_GRAY8, 7);
  const Image before = dst;
  EXPECT_EQ(Reduce(src, &dst, 1), 2006);
  EXPECT_EQ(dst.bytes, before.bytes);
}

TEST(DscNoiseReduction, InfoFollowsTheLevel) {
  Image image(100, 10, UCPF_BGRX32);
  UCImageDesc s = image.Desc();
  UCF_DSCNR filter(nullptr);
  UCFilterInfo info;
  const int params[2] = {2, 0};
  ASSERT_EQ(filter.GetInfo(&s, 8, params, &info), 0);
  EXPECT_STREQ(info.name, "DSC Noize Reduction");
  EXPECT_EQ(info.classValue, 1);
  EXPECT_EQ(info.sampleSizes, 1);
  EXPECT_EQ(info.formatMask, 31);
  EXPECT_EQ(info.overlapLines, 3);
  // For a half width of 3 this is 7 = 2 * 3 + 1 lines, each widened by 3 pixels on both sides:
  // 3072 + 7 * 322 = 5326.
  EXPECT_EQ(info.memoryEstimate, 3072 + 7 * ((100 + 6) * 3 + 4));
}

TEST(DscNoiseReduction, UniformColourGainsChromaByTheWindowDivisor) {
  // Nine cells divided by 8: the colour differences grow by an eighth.
  Image image(12, 12, UCPF_RGB24);
  // Writing the pixels as one run relies on lines without padding, 36 bytes each.
  for (int i = 0; i < 144; ++i) {
    image.bytes[3 * i] = 200;
    image.bytes[3 * i + 1] = 100;
    image.bytes[3 * i + 2] = 50;
  }
  ASSERT_EQ(Reduce(image, nullptr, 1), 0);
  const std::uint8_t* inner = image.Pixel(6, 6);
  // Here Y, Cr, Cb are 124, 76, -74. The mean gives 9 * 76 / 8 = 85 and 9 * -74 / 8 = -83, so red
  // is 124 + 85 = 209, blue is 41 and green is 124 - (1724 >> 6) = 98.
  EXPECT_EQ(inner[0], 209);
  EXPECT_EQ(inner[1], 98);
  EXPECT_EQ(inner[2], 41);
  // The edge pixels only make the round trip through luminance and colour differences.
  const std::uint8_t* edge = image.Pixel(0, 6);
  const auto expected = ToColour(124, 76, -74);
  EXPECT_EQ(edge[0], expected[0]);
  EXPECT_EQ(edge[1], expected[1]);
  EXPECT_EQ(edge[2], expected[2]);
}

TEST(DscNoiseReduction, NarrowLinesAndLineEndsPassThrough) {
  // Gray pixels come back unchanged from the round trip.
  Image narrow(8, 6, UCPF_GRAY8);
  FillNoise(narrow, 3);
  const Image before = narrow;
  ASSERT_EQ(Reduce(narrow, nullptr, 3), 0);
  EXPECT_EQ(narrow.bytes, before.bytes);

  Image wide(20, 9, UCPF_GRAY8);
  FillNoise(wide, 4);
  const Image original = wide;
  ASSERT_EQ(Reduce(wide, nullptr, 2), 0);
  bool innerChanged = false;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 20; ++x) {
      if (x < 4 || x >= 16)
        EXPECT_EQ(wide.Row(y)[x], original.Row(y)[x]) << x << "," << y;
      else
        innerChanged |= wide.Row(y)[x] != original.Row(y)[x];
    }
  // One changed pixel is enough, since some noise pixels may keep their value by chance.
  EXPECT_TRUE(innerChanged);
}

TEST(DscNoiseReduction, MatchesTheFormulaInEveryRoad) {
  // Heights 1 and 2 are smaller than the window, so rows are repeated at both borders, and width 9
  // leaves a single inner column.
  const struct {
    int width, height, format, level;
  } cases[] = {{23, 17, UCPF_RGB24, 1},  {23, 17, UCPF_BGR24, 2}, {23, 17, UCPF_BGRX32, 3},
               {30, 12, UCPF_XRGB32, 2}, {16, 9, UCPF_GRAY8, 3},  {14, 2, UCPF_BGR24, 3},
               {12, 1, UCPF_RGB24, 2},   {9, 5, UCPF_RGB24, 1}};
  Roads total;
  for (const auto& c : cases) {
    Image src(c.width, c.height, c.format);
    FillScene(src, static_cast<unsigned>(c.width * 31 + c.level));
    const Image expected = Reference(src, c.level, &total);
    Image inPlace = src;
    ASSERT_EQ(Reduce(inPlace, nullptr, c.level), 0);
    EXPECT_EQ(inPlace.bytes, expected.bytes) << c.format << " level " << c.level;

    // Into a destination: the unused byte of 32-bit pixels is not written.
    Image dst(c.width, c.height, c.format, 0xEE);
    ASSERT_EQ(Reduce(src, &dst, c.level), 0);
    const int bpp = src.BytesPerPixel();
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        for (int k = 0; k < bpp; ++k) {
          const bool unused = (c.format == UCPF_BGRX32 && k == 3) || (c.format == UCPF_XRGB32 && k == 0);
          ASSERT_EQ(dst.Row(y)[x * bpp + k], unused ? 0xEE : expected.Row(y)[x * bpp + k])
              << c.format << " level " << c.level << " at " << x << "," << y;
        }
  }
  // These counts show that the scenes really reached each road; without them a match could leave
  // one untested.
  EXPECT_GT(total.passThrough, 0);
  EXPECT_GT(total.edge, 0);
  EXPECT_GT(total.plain, 0);
  EXPECT_GT(total.mean, 0);
  EXPECT_GT(total.median, 0);
}

TEST(DscNoiseReduction, BandsGiveTheSameImage) {
  for (int level = 1; level <= 3; ++level) {
    Image src(21, 26, UCPF_BGR24);
    FillScene(src, 40u + static_cast<unsigned>(level));
    Roads roads;
    const Image expected = Reference(src, level, &roads);
    // Neither 4 nor 9 divides the 26 rows. In place, rows written by one band are neighbours that
    // the next still needs with their original values.
    for (int band : {1, 4, 9}) {
      Image inPlace = src;
      ASSERT_EQ(Reduce(inPlace, nullptr, level, UCM_PROCESS, band), 0);
      EXPECT_EQ(inPlace.bytes, expected.bytes) << level << " band " << band;
      Image dst(21, 26, UCPF_BGR24);
      ASSERT_EQ(Reduce(src, &dst, level, UCM_PROCESS, band), 0);
      EXPECT_EQ(dst.bytes, expected.bytes) << level << " band " << band;
    }
  }
}

TEST(DscNoiseReduction, ShortImageReadsOnlyItsRows) {
  // Rows 2 and up are outside the described picture; their values must not leak in.
  Image buffer(12, 6, UCPF_BGR24, 255);
  FillScene(buffer, 9);
  for (int y = 2; y < 6; ++y) std::fill(buffer.Row(y), buffer.Row(y) + buffer.stride, 255);
  Image two(12, 2, UCPF_BGR24);
  std::copy(buffer.bytes.begin(), buffer.bytes.begin() + 2 * buffer.stride, two.bytes.begin());
  Roads roads;
  const Image expected = Reference(two, 3, &roads);
  UCImageDesc s = buffer.Desc();
  // The descriptor is shortened by hand, so the host is built here instead of through Reduce,
  // which takes a whole Image.
  s.height = s.fullHeight = 2;
  const int params[2] = {3, 0};
  UtilFilter host(&s, nullptr, kDscnr, 8, params);
  ASSERT_EQ(host.Execute(nullptr, UCM_PROCESS, 0), 0);
  EXPECT_TRUE(std::equal(expected.bytes.begin(), expected.bytes.end(), buffer.bytes.begin()));
  for (int y = 2; y < 6; ++y)
    for (int k = 0; k < buffer.stride; ++k) EXPECT_EQ(buffer.Row(y)[k], 255);
}

TEST(DscNoiseReduction, ReportsNoProgressAndIgnoresCancel) {
  Image image(15, 15, UCPF_BGR24);
  FillScene(image, 5);
  Roads roads;
  const Image expected = Reference(image, 1, &roads);
  Recorder recorder;
  // Answers 1 to a progress event, so a filter that reported progress would be asked to stop, and
  // both the count and the bytes would show it.
  recorder.answer = [](int event, UtilFilter*) { return event == UCFE_PROGRESS ? 1 : 0; };
  const int params[2] = {1, 0};
  UCImageDesc s = image.Desc();
  UtilFilter host(&s, nullptr, kDscnr, 8, params);
  host.SetUserData(&recorder);
  ASSERT_EQ(host.Execute(&Recorder::Callback, UCM_PROCESS, 0), 0);
  EXPECT_EQ(recorder.Count(UCFE_PROGRESS), 0);
  EXPECT_EQ(image.bytes, expected.bytes);
}

}  // namespace
