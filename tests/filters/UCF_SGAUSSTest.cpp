/*
 * Checks the blur filter, number 13, against a slow, direct evaluation of its formula. Taps
 * fetches the filter's own tap row, Reference builds the expected picture from it in 64-bit
 * arithmetic, and Blur runs the filter through ExecuteFilter, in place when no destination is
 * given. Because Reference takes its taps from the code under test, the literal lists in the Taps
 * test are what anchor them. Later tests drive the filter through bands, callbacks and pushed
 * strips, then through refusals and an early stop.
 */
#include "FilterTestSupport.h"

#include "filters/UCF_SGAUSS.h"
#include "filters/UtilFilter.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace filtertest;

namespace {

constexpr int kGauss = 13;

// The row has 2 * radius - 1 entries, so radius 3 gives five. The buffer must already have
// TapCount entries when MakeTaps fills it.
std::vector<int> Taps(int radius) {
  std::vector<std::int16_t> taps(UCF_SGAUSS::TapCount(radius));
  UCF_SGAUSS::MakeTaps(radius, taps.data());
  return std::vector<int>(taps.begin(), taps.end());
}

int Sum(const std::vector<int>& v) {
  int s = 0;
  for (int t : v) s += t;
  return s;
}

// The blur written out as its formula: edges repeated, colour rounded half up, gray truncated.
Image Reference(const Image& src, int radius) {
  const std::vector<int> tap = Taps(radius);
  const int d = radius - 1;
  // The same taps weigh rows and columns, so the total weight is the square of their sum: radius 3
  // gives 8 * 8 = 64. The cast widens before the multiplication.
  const long long norm = static_cast<long long>(Sum(tap)) * Sum(tap);
  // Starting from a copy keeps the unused byte of 32-bit pixels, so in-place results can be
  // compared as whole buffers.
  Image out = src;
  int spp = 0, bps = 0;
  DecodePixelFormat(src.format, &spp, &bps);
  int r = 0, g = 0, b = 0, u = 0;
  PixelSampleIndexes(src.format, &r, &g, &b, &u);
  const int channels[3] = {r, g, b};
  const int count = spp == 1 ? 1 : 3;
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x)
      for (int c = 0; c < count; ++c) {
        long long t = 0;
        for (int i = 0; i < 2 * d + 1; ++i)
          for (int j = 0; j < 2 * d + 1; ++j) {
            // With radius 30, x = 0 and j = 0 ask for column -29 and read column 0.
            const int sx = std::clamp(x + j - d, 0, src.width - 1);
            const int sy = std::clamp(y + i - d, 0, src.height - 1);
            t += static_cast<long long>(tap[i]) * tap[j] *
                 src.Row(sy)[sx * spp + channels[c]];
          }
        // Doubling before the division keeps the half: a mean of 2.5 gives (5 + 1) >> 1 = 3 and
        // 2.4 gives (4 + 1) >> 1 = 2, while gray gives 2 for both.
        const long long v = count == 1 ? t / norm : (2 * t / norm + 1) >> 1;
        out.Row(y)[x * spp + channels[c]] = static_cast<std::uint8_t>(v);
      }
  return out;
}

int Blur(Image& src, Image* dst, int radius, unsigned mode = UCM_BOTH, int bandLines = 0) {
  const int params[2] = {radius, 0};
  return ExecuteFilter(src, dst, {kGauss, 8, params}, mode, bandLines);
}

}  // namespace

TEST(SuperGaussian, Taps) {
  EXPECT_EQ(Taps(2), std::vector<int>({1, 1, 1}));
  EXPECT_EQ(Taps(3), std::vector<int>({1, 2, 2, 2, 1}));
  EXPECT_EQ(Taps(5), std::vector<int>({1, 1, 2, 2, 2, 2, 2, 1, 1}));
  // The centre tap dips below its neighbours once the step is above 1.
  EXPECT_EQ(Taps(6), std::vector<int>({1, 1, 2, 2, 3, 2, 3, 2, 2, 1, 1}));
  const std::vector<int> t30 = Taps(30);
  EXPECT_EQ(std::vector<int>(t30.begin(), t30.begin() + 6), std::vector<int>({1, 1, 1, 1, 1, 2}));
  const std::vector<int> t29 = Taps(29);
  EXPECT_EQ(std::vector<int>(t29.begin(), t29.begin() + 4), std::vector<int>({1, 1, 1, 2}));
  EXPECT_EQ(Sum(Taps(3)), 8);
  EXPECT_EQ(Sum(Taps(100)), 2079);
}

TEST(SuperGaussian, GrayRowExample) {
  Image row(5, 1, UCPF_GRAY8);
  row.bytes = {0, 0, 255, 0, 0};
  // The single row is repeated vertically and so contributes the full column sum of 8. Pixel 0
  // gets 255 * 1 * 8 / 64 = 31.875, cut to 31; pixels 1 to 3 meet a tap of 2 and get 63.75, cut to
  // 63.
  ASSERT_EQ(Blur(row, nullptr, 3), 0);
  EXPECT_EQ(row.bytes, std::vector<std::uint8_t>({31, 63, 63, 63, 31}));
}

TEST(SuperGaussian, MatchesTheFormula) {
  const struct {
    int width, height, format, radius;
  } cases[] = {{7, 9, UCPF_BGR24, 2},  {6, 5, UCPF_RGB24, 3},  {9, 12, UCPF_BGRX32, 5},
               {5, 30, UCPF_XRGB32, 7}, {11, 4, UCPF_GRAY8, 6}, {4, 3, UCPF_BGR24, 30},
               {1, 1, UCPF_BGR24, 2},
               // Radii whose quotients take the wide division, and one past the 32-bit sums.
               {3, 4, UCPF_BGRX32, 110}, {2, 3, UCPF_GRAY8, 115}, {3, 2, UCPF_RGB24, 130}};
  for (const auto& c : cases) {
    Image src(c.width, c.height, c.format);
    FillNoise(src, static_cast<unsigned>(c.radius));
    const Image expected = Reference(src, c.radius);
    Image inPlace = src;
    ASSERT_EQ(Blur(inPlace, nullptr, c.radius), 0);
    EXPECT_EQ(inPlace.bytes, expected.bytes) << c.format << " r" << c.radius;
    Image dst(c.width, c.height, c.format);
    ASSERT_EQ(Blur(src, &dst, c.radius), 0);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const int bpp = src.BytesPerPixel();
        for (int k = 0; k < bpp; ++k) {
          // The unused byte of the destination is not written.
          const bool unused = (c.format == UCPF_BGRX32 && k == 3) || (c.format == UCPF_XRGB32 && k == 0);
          EXPECT_EQ(dst.Row(y)[x * bpp + k], unused ? 0 : expected.Row(y)[x * bpp + k]);
        }
      }
  }
}

TEST(SuperGaussian, UniformStaysUniformUpToRadius100) {
  // White puts the largest load on the sums: radius 100 gives 255 * 2079 * 2079 = 1102171455, and
  // twice that still fits an unsigned 32-bit value.
  for (int radius : {3, 100}) {
    Image flat(3, 3, UCPF_BGR24, 255);
    ASSERT_EQ(Blur(flat, nullptr, radius), 0);
    for (auto b : flat.bytes) EXPECT_EQ(b, 255) << radius;
  }
}

TEST(SuperGaussian, ShortImageReadsOnlyItsRows) {
  // Rows 2 and 3 are outside the described picture; their 255s must not leak in.
  Image buffer(4, 4, UCPF_GRAY8, 255);
  FillNoise(buffer, 21);
  for (int y = 2; y < 4; ++y) std::fill(buffer.Row(y), buffer.Row(y) + 4, 255);
  Image two(4, 2, UCPF_GRAY8);
  // Gray rows of 4 pixels take 4 bytes here, so the first 8 bytes are rows 0 and 1.
  std::copy(buffer.bytes.begin(), buffer.bytes.begin() + 8, two.bytes.begin());
  const Image expected = Reference(two, 5);
  UCImageDesc s = buffer.Desc();
  // Only the descriptor is shortened; it still points into the 4-row buffer. Radius 5 reaches 4
  // rows down, so even row 0 needs the edge repeat to stay off rows 2 and 3.
  s.height = s.fullHeight = 2;
  const int params[2] = {5, 0};
  UtilFilter host(&s, nullptr, kGauss, 8, params);
  ASSERT_EQ(host.Execute(nullptr, UCM_BOTH, 0), 0);
  EXPECT_TRUE(std::equal(expected.bytes.begin(), expected.bytes.end(), buffer.bytes.begin()));
  for (int y = 2; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(*buffer.Pixel(x, y), 255);
}

TEST(SuperGaussian, EveryRoadGivesTheWholeResult) {
  Image src(6, 23, UCPF_BGR24);
  FillNoise(src, 8);
  const int radius = 4;  // reads 3 lines ahead
  const Image expected = Reference(src, radius);
  const int params[2] = {radius, 0};

  // Bands in memory, in place and into a destination.
  for (int band : {1, 5, 23}) {
    Image inPlace = src;
    ASSERT_EQ(Blur(inPlace, nullptr, radius, UCM_PROCESS, band), 0);
    EXPECT_EQ(inPlace.bytes, expected.bytes) << band;
    Image dst(6, 23, UCPF_BGR24);
    Image copy = src;
    ASSERT_EQ(Blur(copy, &dst, radius, UCM_PROCESS, band), 0);
    EXPECT_EQ(dst.bytes, expected.bytes) << band;
  }

  // Band output, with the band buffer asked for on event 6.
  for (int band : {2, 7, 30}) {
    // A band of 30 exceeds the 23 lines, so the buffer is cut to the image height.
    Image bandBuffer(6, std::min(band, 23), UCPF_BGR24);
    const RoadOutput output = RunBandOutput(src, bandBuffer, {kGauss, 8, params}, band);
    ASSERT_EQ(output.result, 0);
    EXPECT_EQ(output.bytes, expected.bytes) << band;
  }

  // Strip-fed: every piece comes from the callback.
  {
    Image bandBuffer(6, 5, UCPF_BGR24);
    const RoadOutput output = RunStripFed(src, bandBuffer, {kGauss, 8, params}, 5);
    ASSERT_EQ(output.result, 0);
    EXPECT_EQ(output.bytes, expected.bytes);
  }

  // Pushed strips: the first holds the band and the overlap, the last ones no source lines.
  {
    Image out(6, 23, UCPF_BGR24);
    const PushedRun run = RunPushedStrips(src, out, {kGauss, 8, params}, 5);
    ASSERT_EQ(run.begin, 0);
    ASSERT_EQ(run.overlap, 3);
    for (std::size_t i = 0; i < run.strips.size(); ++i)
      ASSERT_EQ(run.strips[i], 0) << static_cast<int>(i) * 5;
    EXPECT_EQ(run.end, 0);
    EXPECT_EQ(out.bytes, expected.bytes);
  }
}

TEST(SuperGaussian, RefusesBadParametersAndFormats) {
  Image src(4, 4, UCPF_GRAY8);
  EXPECT_EQ(Blur(src, nullptr, 1), UCR_BAD_ARGUMENT);
  UCImageDesc s = src.Desc();
  const int radius = 3;
  // Four bytes hold the radius alone, and the error is already set after construction, before any
  // Execute.
  UtilFilter four(&s, nullptr, kGauss, 4, &radius);
  EXPECT_EQ(four.GetLastError(), UCR_BAD_ARGUMENT);
  Image wide(4, 4, UCPF_GRAY16);
  EXPECT_EQ(Blur(wide, nullptr, 3), UCR_FORMAT_NOT_ACCEPTED);
  Image narrow(3, 4, UCPF_GRAY8);
  EXPECT_EQ(Blur(src, &narrow, 3), UCR_BAD_ARGUMENT);
  // Banded output without destination asks on event 6; refusing it gives 2007.
  const int params[2] = {3, 0};
  UtilFilter host(&s, nullptr, kGauss, 8, params);
  Recorder recorder;
  recorder.answer = [](int event, UtilFilter*) { return event == UCFE_NEED_DESTINATION ? 1 : 0; };
  host.SetUserData(&recorder);
  EXPECT_EQ(host.Execute(Recorder::Callback, UCM_BOTH | UCM_BAND_OUTPUT, 5), UCR_REFUSED);
  // No progress event is recorded, so the refusal ends the run before a line is reported.
  EXPECT_EQ(recorder.events, std::vector<int>({UCFE_NEED_DESTINATION}));
}

TEST(SuperGaussian, StopsAfterTheLineWhoseReportAsksToStop) {
  Image src(3, 10, UCPF_GRAY8, 0);
  // One bright corner tells the rows apart. With taps 1, 1, 1 and a weight of 9, repeated edges
  // count it four times for pixel 0, giving 800 / 9 = 88. The second line would start with 400 / 9
  // = 44, so a 0 there proves it was not written.
  src.bytes[0] = 200;
  const Image expected = Reference(src, 2);
  UCImageDesc s = src.Desc();
  const int params[2] = {2, 0};
  UtilFilter host(&s, nullptr, kGauss, 8, params);
  Recorder recorder;
  recorder.answer = [](int event, UtilFilter*) { return event == UCFE_PROGRESS ? 1 : 0; };
  host.SetUserData(&recorder);
  EXPECT_EQ(host.Execute(Recorder::Callback, UCM_BOTH, 0), UCR_STOPPED);
  // With 10 lines, the first report comes at 10 percent.
  EXPECT_EQ(recorder.percents, std::vector<int>({10}));
  EXPECT_TRUE(std::equal(expected.bytes.begin(), expected.bytes.begin() + 3, src.bytes.begin()));
  EXPECT_EQ(src.bytes[3], 0);  // the second line is not written
}
