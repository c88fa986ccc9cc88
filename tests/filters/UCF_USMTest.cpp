/*
 * Checks the unsharp mask, filter number 10, from its integer kernel tables up to whole runs. The
 * tables store one weight per class of mirrored offsets; ClassOf maps an offset to its class, and
 * Reference uses it with a table row to blur, take the difference, apply the threshold and clamp.
 * Sharpen sends the Params block through ExecuteFilter so that the two results can be compared.
 * Since Reference reads the filter's own tables, the tests on literal rows, sums and offsets are
 * what back the image tests.
 */
#include "FilterTestSupport.h"

#include "filters/UCF_USM.h"
#include "filters/UCUsmKernels.h"
#include "filters/UtilFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

using namespace filtertest;

namespace {

constexpr int kUsm = 10;
// Number of offsets in a class: 1 for the centre, 4 on an axis or a diagonal, 8 elsewhere through
// mirroring and swapping. The entries add up to 81, a 9 x 9 square.
constexpr int kClassSize[15] = {1, 4, 4, 4, 8, 4, 4, 8, 8, 4, 4, 8, 8, 8, 4};

// Handed to the filter as raw memory with a size of 16, so the order and width of these four ints
// are part of the interface.
struct Params {
  int radius = 0;
  int amount = 100;
  int threshold = 0;
  int kernelSet = 0;
};

// The class of offset (dx, dy): classes are ordered by the larger coordinate, then the smaller.
int ClassOf(int dx, int dy) {
  // Offsets (2, -1) and (-1, 2) both give b = 2 and a = 1, hence class 3 + 1 = 4. The far corner
  // (4, 4) gives 10 + 4 = 14, the last class.
  const int a = std::min(std::abs(dx), std::abs(dy)), b = std::max(std::abs(dx), std::abs(dy));
  return b * (b + 1) / 2 + a;
}

int Sample(const Image& img, int x, int y, int sample) {
  int spp = 0, bps = 0;
  DecodePixelFormat(img.format, &spp, &bps);
  const std::uint8_t* p = img.Row(y) + (x * spp + sample) * bps;
  if (bps == 1) return *p;
  std::uint16_t v;
  // Copying the two bytes avoids a 16-bit read through a pointer that may not be aligned for it.
  // The value is in the machine's byte order.
  std::memcpy(&v, p, 2);
  return v;
}

void SetSample(Image& img, int x, int y, int sample, int value) {
  int spp = 0, bps = 0;
  DecodePixelFormat(img.format, &spp, &bps);
  std::uint8_t* p = img.Row(y) + (x * spp + sample) * bps;
  if (bps == 1) {
    *p = static_cast<std::uint8_t>(value);
  } else {
    const std::uint16_t v = static_cast<std::uint16_t>(value);
    std::memcpy(p, &v, 2);
  }
}

// The unsharp mask written out as its formula, edges repeated on all four sides.
Image Reference(const Image& src, const Params& p) {
  // The table has no row beyond 30, so larger radii share the last one; without the cap, row would
  // be null.
  const int radius = std::min(p.radius, 30);
  const UCUsmKernelRow* row = UsmKernelRow(p.kernelSet, radius);
  const int h = UsmHalfWidth(radius);
  int spp = 0, bps = 0;
  DecodePixelFormat(src.format, &spp, &bps);
  int r = 0, g = 0, b = 0, u = 0;
  PixelSampleIndexes(src.format, &r, &g, &b, &u);
  const int channels[3] = {r, g, b};
  const int count = spp == 1 ? 1 : 3;
  const long long maxValue = bps == 1 ? 255 : 65535;
  // Thresholds are given in 8-bit steps, so 10 becomes 2560 for 16-bit samples.
  const long long threshold = bps == 1 ? p.threshold : p.threshold * 256LL;
  // Amount 100 gives 128, which the later >> 7 turns into a factor of one. The conversion cuts
  // toward zero: 170 gives 217 and -60 gives -76.
  const long long a = static_cast<long long>(p.amount * 2.56 * 0.5);
  Image out = src;
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x)
      for (int c = 0; c < count; ++c) {
        long long sum = 0;
        for (int dy = -h; dy <= h; ++dy)
          for (int dx = -h; dx <= h; ++dx)
            sum += row->weight[ClassOf(dx, dy)] *
                   static_cast<long long>(Sample(src, std::clamp(x + dx, 0, src.width - 1),
                                                 std::clamp(y + dy, 0, src.height - 1),
                                                 channels[c]));
        // The shift can stand in for a division because the weights add up to 1 << shift. The
        // fraction is dropped.
        const long long blur = sum >> row->shift;
        const long long v = Sample(src, x, y, channels[c]);
        long long o = v;
        // Amount 0 has to bypass the rule. With a threshold of -5 and d = 0 both conditions below
        // would hold, and the second would turn a sample of 7 into 2.
        if (a != 0) {
          const long long d = ((v - blur) * a) >> 7;
          // The threshold is also taken off what passes it, so the change starts from zero without
          // a jump: at threshold 10, d = 11 adds 1 and d = 20 adds 10.
          if (d > threshold) o = v + d - threshold;
          if (d < -threshold) o = v + d + threshold;
        }
        SetSample(out, x, y, channels[c], static_cast<int>(std::clamp(o, 0LL, maxValue)));
      }
  return out;
}

int Sharpen(Image& src, Image* dst, const Params& p, unsigned mode = UCM_BOTH, int bandLines = 0) {
  return ExecuteFilter(src, dst, {kUsm, 16, &p}, mode, bandLines);
}

// Inverts packed red, green, blue bytes and counts the pixels it saw.
class InvertingCorrector : public UCFilter {
 public:
  InvertingCorrector() : UCFilter(nullptr) {}
  void CorrectPixels(std::uint8_t* rgb, int count) override {
    pixels += count;
    for (int i = 0; i < 3 * count; ++i) rgb[i] = static_cast<std::uint8_t>(255 - rgb[i]);
  }
  // Accumulates over calls, so a row handed over twice counts twice.
  long long pixels = 0;
};

}  // namespace

TEST(UnsharpMask, HalfWidthByRadius) {
  // The pairs sit on both sides of the steps at 9, 15, 22 and 31. The -1 from 31 on returns later
  // as the overlap of a filter that cannot work in bands.
  const std::pair<int, int> cases[] = {{0, 1},  {8, 1},  {9, 2},  {14, 2}, {15, 3},
                                       {21, 3}, {22, 4}, {30, 4}, {31, -1}, {1000, -1}};
  for (const auto& [radius, h] : cases) EXPECT_EQ(UsmHalfWidth(radius), h) << radius;
}

TEST(UnsharpMask, KernelRowsGiven) {
  // Weights are listed by class, and classes left out must be zero. Radius 8 can be checked by
  // hand: 64 + 4 * 32 + 4 * 16 = 256 = 1 << 8.
  const struct {
    int set, radius, shift;
    std::vector<int> weights;
  } rows[] = {
      {0, 0, 7, {128, 0, 0}},
      {0, 2, 7, {128, 0, 0}},
      {0, 3, 8, {252, 1, 0}},
      {0, 5, 8, {160, 22, 2}},
      {0, 8, 8, {64, 32, 16}},
      {0, 9, 10, {200, 109, 59, 18, 9, 2}},
      {0, 14, 11, {168, 136, 111, 73, 59, 32}},
      {0, 15, 11, {144, 117, 94, 62, 50, 27, 21, 17, 9, 3}},
      {0, 22, 12, {136, 124, 113, 93, 85, 64, 58, 53, 40, 25, 30, 27, 20, 13, 7}},
      {0, 30, 13, {144, 140, 136, 129, 125, 115, 111, 108, 99, 86, 91, 89, 81, 71, 58}},
      {1, 15, 10, {144, 0, 95, 62, 0, 26, 0, 17, 0, 3}},
      {1, 30, 12, {152, 0, 144, 136, 0, 121, 0, 114, 0, 91, 96, 0, 85, 0, 0}},
  };
  for (const auto& r : rows) {
    const UCUsmKernelRow* row = UsmKernelRow(r.set, r.radius);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->shift, r.shift) << r.set << " " << r.radius;
    for (int k = 0; k < 15; ++k)
      EXPECT_EQ(row->weight[k], k < static_cast<int>(r.weights.size()) ? r.weights[k] : 0)
          << r.set << " " << r.radius << " class " << k;
  }
  EXPECT_EQ(UsmKernelRow(0, -1), nullptr);
  EXPECT_EQ(UsmKernelRow(1, 31), nullptr);
}

TEST(UnsharpMask, EveryKernelRowSumsToItsPowerOfTwo) {
  // The shift does not grow steadily with the radius: 5 has 8, 6 and 7 have 9, and 8 is back at 8.
  const auto shiftOf = [](int radius) {
    if (radius <= 2) return 7;
    if (radius <= 5 || radius == 8) return 8;
    if (radius <= 7) return 9;
    if (radius <= 11) return 10;
    if (radius <= 16) return 11;
    if (radius <= 22) return 12;
    return 13;
  };
  for (int set : {0, 1})
    for (int radius = 0; radius <= 30; ++radius) {
      const UCUsmKernelRow* row = UsmKernelRow(set, radius);
      const int used = UsmClassesWithin(UsmHalfWidth(radius));
      // From radius 15 on, set 1 leaves out part of the window. Its weights add up to half the
      // total of set 0, hence a shift one smaller.
      const bool sparse = set == 1 && radius >= 15;
      EXPECT_EQ(row->shift, shiftOf(radius) - (sparse ? 1 : 0)) << set << " " << radius;
      long long sum = 0;
      for (int k = 0; k < 15; ++k) {
        sum += static_cast<long long>(kClassSize[k]) * row->weight[k];
        if (k >= used) {
          EXPECT_EQ(row->weight[k], 0) << set << " " << radius << " class " << k;
        }
        // Classes 1, 4, 6, 8, 11 and 13 hold the offsets whose dx + dy is odd, such as (1, 0) and
        // (2, 1), so the remaining weights form a checkerboard. Class 14, the far corner, is zero
        // as well.
        if (sparse && (k == 1 || k == 4 || k == 6 || k == 8 || k == 11 || k == 13 || k == 14)) {
          EXPECT_EQ(row->weight[k], 0) << radius << " class " << k;
        }
        EXPECT_GE(row->weight[k], 0);
      }
      // An exact total keeps flat areas unchanged: a constant v sums to v << shift, and shifting
      // back returns v. A total one too small would darken them.
      EXPECT_EQ(sum, 1LL << row->shift) << set << " " << radius;
      // Below radius 15 the two sets must agree in the whole row, shift included.
      if (set == 1 && radius < 15) {
        EXPECT_EQ(0, std::memcmp(row, UsmKernelRow(0, radius), sizeof *row)) << radius;
      }
    }
}

TEST(UnsharpMask, ClassOffsetsCoverTheSquareOnce) {
  std::set<std::pair<int, int>> seen;
  for (int k = 0; k < 15; ++k) {
    // Eight pairs is the size of the largest class, so the array cannot be shorter.
    int offsets[8][2];
    const int n = UsmClassOffsets(k, offsets);
    EXPECT_EQ(n, kClassSize[k]) << k;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(ClassOf(offsets[i][0], offsets[i][1]), k);
      // The insert reports false for an offset already seen. Together with the final count of 81,
      // this shows that the classes cover the 9 x 9 square without overlap or gap.
      EXPECT_TRUE(seen.insert({offsets[i][0], offsets[i][1]}).second);
    }
  }
  EXPECT_EQ(seen.size(), 81u);
}

TEST(UnsharpMask, ThresholdRule) {
  const std::int64_t a = UCF_USM::AmountFactor(100);
  EXPECT_EQ(a, 128);
  EXPECT_EQ(UCF_USM::AmountFactor(0), 0);
  EXPECT_EQ(UCF_USM::AmountFactor(50), 64);
  EXPECT_EQ(UCF_USM::Sharpen(100, 80, a, 10, 255), 110);   // D = 20
  EXPECT_EQ(UCF_USM::Sharpen(100, 95, a, 10, 255), 100);   // D = 5, within the threshold
  EXPECT_EQ(UCF_USM::Sharpen(100, 120, a, 10, 255), 90);   // D = -20
  // D = 150 would give 400; in the next line D = -90 would give -80, which is clamped to 0.
  EXPECT_EQ(UCF_USM::Sharpen(250, 100, a, 0, 255), 255);   // clamped
  EXPECT_EQ(UCF_USM::Sharpen(10, 100, a, 0, 255), 0);
  EXPECT_EQ(UCF_USM::Sharpen(7, 200, 0, -5, 255), 7);      // no amount, no change
  EXPECT_EQ(UCF_USM::Sharpen(100, 99, 64, 0, 255), 100);   // (1 * 64) >> 7 is 0
  EXPECT_EQ(UCF_USM::Sharpen(100, 101, 64, 0, 255), 99);   // (-64) >> 7 is -1
}

TEST(UnsharpMask, PixelExamples) {
  // Radius 8 weighs the centre 64, the four edge neighbours 32 and the corners 16: a centre of
  // 100 among 74s blurs to 80, among 94s to 95.
  const struct {
    int format, centre, around, threshold, expected;
  } cases[] = {{UCPF_GRAY8, 100, 74, 10, 110},
               {UCPF_GRAY8, 100, 94, 10, 100},
               {UCPF_BGR24, 100, 74, 10, 110},
               {UCPF_GRAY16, 25600, 18944, 10, 28032},   // the threshold counts 256-fold
               {UCPF_RGB48, 25600, 18944, 1, 30336}};
  // In 16 bits the blur is 20608, which keeps the half that 8 bits drop (80.5 * 256). The
  // difference is 4992, so a threshold of 2560 gives 25600 + 4992 - 2560 = 28032, and one of 256
  // gives 30336.
  for (const auto& c : cases) {
    Image img(3, 3, c.format);
    int spp = 0, bps = 0;
    DecodePixelFormat(c.format, &spp, &bps);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x)
        for (int s = 0; s < spp; ++s) SetSample(img, x, y, s, x == 1 && y == 1 ? c.centre : c.around);
    Params p;
    p.radius = 8;
    p.threshold = c.threshold;
    ASSERT_EQ(Sharpen(img, nullptr, p), 0);
    for (int s = 0; s < spp; ++s) EXPECT_EQ(Sample(img, 1, 1, s), c.expected) << c.format;
  }
}

TEST(UnsharpMask, NoBlurOrNoAmountLeavesTheImage) {
  // Radii 0 to 2 weigh the centre alone: (128 * v) >> 7 is v, so the difference is zero whatever
  // the amount. The two cases with amount 0 do have a real blur and rely on the amount check
  // instead.
  const struct {
    int radius, amount, format;
  } cases[] = {{0, 500, UCPF_BGR24},  {1, 100, UCPF_GRAY8}, {2, 300, UCPF_RGB48},
               {15, 0, UCPF_BGRX32},  {30, 0, UCPF_GRAY16}, {2, 100, UCPF_XRGB32}};
  for (const auto& c : cases) {
    Image src(7, 6, c.format);
    FillNoise(src, 3);
    Image copy = src;
    Params p;
    p.radius = c.radius;
    p.amount = c.amount;
    ASSERT_EQ(Sharpen(copy, nullptr, p), 0);
    EXPECT_EQ(copy.bytes, src.bytes) << c.radius << " " << c.format;
  }
}

TEST(UnsharpMask, MatchesTheFormula) {
  const struct {
    // Amount -60 reverses the sign of the difference, pulling samples toward the blur. Radius 40
    // goes through the cap at 30 and lays a 9 x 9 window over a 5 x 5 picture, so edges repeat on
    // opposite sides at once.
    int width, height, format;
    Params p;
  } cases[] = {
      {9, 8, UCPF_BGR24, {3, 100, 0, 0}},     {8, 9, UCPF_RGB24, {5, 250, 4, 0}},
      {6, 7, UCPF_GRAY8, {8, 180, 2, 1}},      {10, 6, UCPF_BGRX32, {9, 100, 0, 0}},
      {7, 11, UCPF_XRGB32, {14, 120, 3, 0}},   {12, 9, UCPF_BGR24, {15, 100, 0, 0}},
      {12, 9, UCPF_BGR24, {15, 100, 0, 1}},    {11, 10, UCPF_GRAY16, {22, 150, 1, 0}},
      {10, 12, UCPF_RGB48, {30, 100, 0, 0}},   {10, 12, UCPF_RGB48, {30, 100, 0, 7}},
      {9, 9, UCPF_BGR24, {4, 100, 0, 0}},      {9, 9, UCPF_BGR24, {6, 90, 0, 0}},
      {9, 9, UCPF_GRAY8, {12, 100, 0, 0}},     {9, 9, UCPF_BGR24, {18, 100, 0, 1}},
      {9, 9, UCPF_RGB24, {25, 100, 0, 0}},     {9, 9, UCPF_RGB24, {27, 100, 0, 1}},
      {9, 9, UCPF_BGR24, {9, -60, 0, 0}},      {5, 5, UCPF_GRAY8, {40, 100, 0, 0}},
  };
  for (const auto& c : cases) {
    Image src(c.width, c.height, c.format);
    FillNoise(src, static_cast<unsigned>(c.p.radius + c.format));
    const Image expected = Reference(src, c.p);
    Image inPlace = src;
    ASSERT_EQ(Sharpen(inPlace, nullptr, c.p), 0);
    EXPECT_EQ(inPlace.bytes, expected.bytes) << c.format << " r" << c.p.radius;
    // Into a destination: the unused byte of 32-bit pixels is not written.
    Image dst(c.width, c.height, c.format, 0xAB);
    ASSERT_EQ(Sharpen(src, &dst, c.p), 0);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        for (int k = 0; k < src.BytesPerPixel(); ++k) {
          const bool unused =
              (c.format == UCPF_BGRX32 && k == 3) || (c.format == UCPF_XRGB32 && k == 0);
          const int at = x * src.BytesPerPixel() + k;
          // 0xAB is the destination's fill, so finding it again shows that the byte was left
          // alone.
          EXPECT_EQ(dst.Row(y)[at], unused ? 0xAB : expected.Row(y)[at]);
        }
  }
}

TEST(UnsharpMask, ImagesShorterThanTheKernelReadOnlyTheirRows) {
  // The window reaches 4 rows down. With 5 lines, row 0 just ends on the last one; with fewer,
  // even row 0 needs the repeat. Both widths are narrower than the window too.
  for (int lines : {1, 2, 3, 4, 5}) {
    for (int width : {1, 3}) {
      // Rows beyond the described lines hold 255s that must not leak in.
      Image buffer(width, 8, UCPF_BGR24, 255);
      FillNoise(buffer, static_cast<unsigned>(lines));
      for (int y = lines; y < 8; ++y) std::fill(buffer.Row(y), buffer.Row(y) + width * 3, 255);
      Image small(width, lines, UCPF_BGR24);
      // Rows are packed at width * 3 bytes, which lets one copy take all the described lines.
      std::copy(buffer.bytes.begin(), buffer.bytes.begin() + width * 3 * lines, small.bytes.begin());
      Params p;
      p.radius = 22;
      p.amount = 200;
      const Image expected = Reference(small, p);
      UCImageDesc s = buffer.Desc();
      // The filter learns the picture's end from the descriptor alone, as the buffer behind it
      // goes on to 8 rows.
      s.height = s.fullHeight = lines;
      UtilFilter host(&s, nullptr, kUsm, 16, &p);
      ASSERT_EQ(host.Execute(nullptr, UCM_BOTH, 0), 0);
      EXPECT_TRUE(std::equal(expected.bytes.begin(), expected.bytes.end(), buffer.bytes.begin()))
          << lines << "x" << width;
      for (int y = lines; y < 8; ++y)
        for (int k = 0; k < width * 3; ++k) EXPECT_EQ(buffer.Row(y)[k], 255);
    }
  }
}

TEST(UnsharpMask, EveryRoadGivesTheWholeResult) {
  Image src(7, 23, UCPF_BGR24);
  FillNoise(src, 11);
  Params p;
  p.radius = 22;  // reads 4 lines ahead
  p.amount = 170;
  p.threshold = 2;
  const Image expected = Reference(src, p);

  // With one-line bands, a window of 9 rows spans up to nine bands, so rows already overwritten in
  // place must still enter the sum with their source values.
  for (int band : {1, 4, 23}) {
    Image inPlace = src;
    ASSERT_EQ(Sharpen(inPlace, nullptr, p, UCM_PROCESS, band), 0);
    EXPECT_EQ(inPlace.bytes, expected.bytes) << band;
    Image dst(7, 23, UCPF_BGR24);
    Image copy = src;
    ASSERT_EQ(Sharpen(copy, &dst, p, UCM_PROCESS, band), 0);
    EXPECT_EQ(dst.bytes, expected.bytes) << band;
  }

  // Band output into a buffer asked for on event 6.
  for (int band : {3, 30}) {
    Image bandBuffer(7, std::min(band, 23), UCPF_BGR24);
    const RoadOutput output = RunBandOutput(src, bandBuffer, {kUsm, 16, &p}, band);
    ASSERT_EQ(output.result, 0);
    EXPECT_EQ(output.bytes, expected.bytes) << band;
  }

  // Strip-fed.
  {
    Image bandBuffer(7, 5, UCPF_BGR24);
    const RoadOutput output = RunStripFed(src, bandBuffer, {kUsm, 16, &p}, 5);
    ASSERT_EQ(output.result, 0);
    EXPECT_EQ(output.bytes, expected.bytes);
  }

  // Pushed strips.
  {
    Image out(7, 23, UCPF_BGR24);
    // Strips of 6 do not divide 23 lines, so the last output strip has only 5.
    const PushedRun run = RunPushedStrips(src, out, {kUsm, 16, &p}, 6);
    ASSERT_EQ(run.begin, 0);
    ASSERT_EQ(run.overlap, 4);
    for (std::size_t i = 0; i < run.strips.size(); ++i)
      ASSERT_EQ(run.strips[i], 0) << static_cast<int>(i) * 6;
    EXPECT_EQ(run.end, 0);
    EXPECT_EQ(out.bytes, expected.bytes);
  }
}

TEST(UnsharpMask, RadiusAboveThirtyWorksWholeAsThirty) {
  Image src(8, 10, UCPF_RGB24);
  FillNoise(src, 5);
  Params p;
  p.radius = 31;
  UCImageDesc s = src.Desc();
  {
    UtilFilter host(&s, nullptr, kUsm, 16, &p);
    ASSERT_EQ(host.GetLastError(), 0);
    EXPECT_EQ(host.GetState()->info.overlapLines, -1);
    // Ten lines do not fit a band of 4, and an overlap of -1 means that the picture cannot be
    // split. The run is refused rather than done piecewise.
    EXPECT_EQ(host.Execute(nullptr, UCM_BOTH, 4), UCR_CANNOT_BAND);
    // Band output would hand it a band buffer for the whole image's lines.
    Image bandBuffer(8, 4, UCPF_RGB24);
    Recorder recorder;
    recorder.answer = [&](int event, UtilFilter* h) {
      // This buffer holds 4 of the 10 lines. A run that took it and wrote the whole image would go
      // past its end, so the refusal also protects memory.
      if (event == UCFE_NEED_DESTINATION) h->GetWorkingDestination()->pixels = bandBuffer.bytes.data();
      return 0;
    };
    host.SetUserData(&recorder);
    EXPECT_EQ(host.Execute(Recorder::Callback, UCM_BOTH | UCM_BAND_OUTPUT, 4), UCR_CANNOT_BAND);
  }
  Image a = src, b = src;
  ASSERT_EQ(Sharpen(a, nullptr, p), 0);
  p.radius = 30;
  ASSERT_EQ(Sharpen(b, nullptr, p), 0);
  EXPECT_EQ(a.bytes, b.bytes);
  // Two untouched copies would be equal as well, so a visible change is required too.
  EXPECT_NE(a.bytes, src.bytes);
}

TEST(UnsharpMask, InfoBlock) {
  Image src(100, 4, UCPF_RGB48);
  UCImageDesc s = src.Desc();
  const Params p{22, 100, 0, 0};
  UtilFilter host(&s, nullptr, kUsm, 16, &p);
  ASSERT_EQ(host.GetLastError(), 0);
  const UCFilterInfo& info = host.GetState()->info;
  EXPECT_STREQ(info.name, "Unsharp Mask FILTER");
  EXPECT_EQ(info.formatMask, 127);
  EXPECT_EQ(info.sampleSizes, 3);
  EXPECT_EQ(info.overlapLines, 4);
  // Radius 22 has half width 4: 9 is 2 * 4 + 1, and 108 is the width of 100 plus 4 on both sides.
  // The estimate therefore changes with radius, width and sample layout.
  EXPECT_EQ(info.memoryEstimate, 61260 + 9 * (108 * 2 * 3 + 4));
}

TEST(UnsharpMask, CorrectorSeesEveryRowOfEightBitColour) {
  Image src(6, 9, UCPF_BGRX32);
  FillNoise(src, 9);
  Image inverted = src;
  // Byte 3 of a BGRX32 pixel is unused and keeps its value, since the corrector is given packed
  // colour without it.
  for (std::size_t i = 0; i < inverted.bytes.size(); ++i)
    if (i % 4 != 3) inverted.bytes[i] = static_cast<std::uint8_t>(255 - inverted.bytes[i]);
  // Radius 0 has nothing to blur, yet the correction must still be applied. The expected picture
  // applies the formula to inverted pixels, so correction has to come before blurring and
  // sharpening.
  for (int radius : {0, 9}) {
    Params p;
    p.radius = radius;
    p.amount = 140;
    const Image expected = Reference(inverted, p);
    Image copy = src;
    UCImageDesc s = copy.Desc();
    UtilFilter host(&s, nullptr, kUsm, 16, &p);
    InvertingCorrector corrector;
    auto* usm = dynamic_cast<UCF_USM*>(host.GetFilter());
    ASSERT_NE(usm, nullptr);
    // The corrector has to be in place before Execute, or the first rows would be processed
    // uncorrected.
    usm->SetCorrector(&corrector);
    ASSERT_EQ(host.Execute(nullptr, UCM_BOTH, 0), 0);
    for (std::size_t i = 0; i < copy.bytes.size(); ++i)
      EXPECT_EQ(copy.bytes[i], i % 4 == 3 ? src.bytes[i] : expected.bytes[i]) << radius << " " << i;
    // One pass over 6 x 9 pixels makes 54. The bound is a minimum, so correcting a row again is
    // allowed.
    EXPECT_GE(corrector.pixels, 9LL * 6);
  }
  // Gray and 16-bit rows skip it.
  for (int format : {UCPF_GRAY8, UCPF_RGB48}) {
    Image img(4, 4, format);
    FillNoise(img, 2);
    const Image before = img;
    UCImageDesc s = img.Desc();
    // Radius 0 makes the mask itself change nothing, so an altered byte could only come from the
    // corrector.
    const Params p{0, 100, 0, 0};
    UtilFilter host(&s, nullptr, kUsm, 16, &p);
    InvertingCorrector corrector;
    dynamic_cast<UCF_USM*>(host.GetFilter())->SetCorrector(&corrector);
    ASSERT_EQ(host.Execute(nullptr, UCM_BOTH, 0), 0);
    EXPECT_EQ(corrector.pixels, 0);
    EXPECT_EQ(img.bytes, before.bytes);
  }
}

TEST(UnsharpMask, RefusesBadParametersAndStops) {
  Image src(4, 10, UCPF_GRAY8);
  UCImageDesc s = src.Desc();
  // Three ints leave out kernelSet, and a block of 12 bytes is refused although its values are
  // valid.
  const int twelve[3] = {3, 100, 0};
  UtilFilter shortBlock(&s, nullptr, kUsm, 12, twelve);
  EXPECT_EQ(shortBlock.GetLastError(), UCR_BAD_ARGUMENT);
  const Params negative{-1, 100, 0, 0};
  UtilFilter neg(&s, nullptr, kUsm, 16, &negative);
  EXPECT_EQ(neg.GetLastError(), UCR_BAD_ARGUMENT);
  // A destination must match the source: this one differs in width, the next in format.
  Image narrow(3, 10, UCPF_GRAY8);
  EXPECT_EQ(Sharpen(src, &narrow, Params{3, 100, 0, 0}), UCR_BAD_ARGUMENT);
  Image wide(4, 10, UCPF_GRAY16);
  EXPECT_EQ(Sharpen(src, &wide, Params{3, 100, 0, 0}), UCR_BAD_ARGUMENT);

  // The descriptor s was taken earlier and still serves below, which holds only while the noise is
  // written into the same storage.
  FillNoise(src, 4);
  const Params p{5, 200, 0, 0};
  const Image expected = Reference(src, p);
  const Image before = src;
  UtilFilter host(&s, nullptr, kUsm, 16, &p);
  Recorder recorder;
  recorder.answer = [](int event, UtilFilter*) { return event == UCFE_PROGRESS ? 1 : 0; };
  host.SetUserData(&recorder);
  EXPECT_EQ(host.Execute(Recorder::Callback, UCM_BOTH, 0), UCR_STOPPED);
  EXPECT_EQ(recorder.percents, std::vector<int>({10}));
  EXPECT_TRUE(std::equal(expected.bytes.begin(), expected.bytes.begin() + 4, src.bytes.begin()));
  // Rows 1 to 9 must still hold the source, so no line may be written back before the previous one
  // has been reported.
  EXPECT_TRUE(std::equal(before.bytes.begin() + 4, before.bytes.end(), src.bytes.begin() + 4));
}
