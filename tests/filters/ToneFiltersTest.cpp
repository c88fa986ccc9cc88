/*
 * Checks the filters that change pixel values: S-curve contrast, auto level, mono and hue with
 * saturation. Tone tables are tested directly where a static builder exists, and the filters also
 * run through a host, mostly in place on tiny images whose results can be worked out by hand. Auto
 * level needs an order: its processing pass uses levels that come either from an earlier analysis
 * or from a block handed in. Samples of 8 and 16 bits are covered, along with the unused byte of
 * 32-bit pixels, short parameter blocks and the info blocks.
 */
#include "FilterTestSupport.h"

#include "filters/UCF_AUTOLEVEL.h"
#include "filters/UCF_HUESAT.h"
#include "filters/UCF_MONO.h"
#include "filters/UCF_SCONTRAST.h"
#include "filters/UtilFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace filtertest;

namespace {

constexpr int kMono = 1, kAutoLevel = 5, kSContrast = 7, kHueSat = 8;

// Without dst the filter works in place on image, which is how most tests read the result. Both
// passes run unless the caller picks a mode.
int RunFilter(int id, Image& image, const void* params, int length, unsigned mode = UCM_BOTH,
        Image* dst = nullptr) {
  UCImageDesc s = image.Desc(), d;
  if (dst) d = dst->Desc();
  UtilFilter host(&s, dst ? &d : nullptr, id, length, params);
  if (host.GetLastError()) return host.GetLastError();
  return host.Execute(nullptr, mode, 0);
}

// The filter reads two ints, brightness first, so the block is 8 bytes long. Just the processing
// pass is requested.
int SContrast(Image& image, int brightness, int contrast) {
  const int p[2] = {brightness, contrast};
  return RunFilter(kSContrast, image, p, 8, UCM_PROCESS);
}

// The order inside the block is lightness, hue, saturation, colorize, four ints in 16 bytes;
// swapped values would still be accepted as ints.
int HueSat(Image& image, int lightness, int hue, int saturation, int colorize) {
  const int p[4] = {lightness, hue, saturation, colorize};
  return RunFilter(kHueSat, image, p, 16, UCM_PROCESS);
}

// Returned as a vector so that two whole curves can be compared in one check.
std::vector<int> Table8(int brightness, int contrast) {
  std::uint8_t t[256];
  UCF_SCONTRAST::MakeToneTable8(brightness, contrast, t);
  return std::vector<int>(t, t + 256);
}

// Views the buffer as 16-bit samples in the machine's byte order. Indexing runs straight through
// the rows, which works as long as they have no padding.
std::uint16_t* Samples16(Image& image) { return reinterpret_cast<std::uint16_t*>(image.bytes.data()); }

// ---- S-curve contrast ----

TEST(SCurveContrast, NeutralSettingsAreTheIdentity) {
  const std::vector<int> t8 = Table8(0, 0);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t8[i], i);
  std::vector<std::uint16_t> t16(65536);
  UCF_SCONTRAST::MakeToneTable16(0, 0, t16.data());
  for (int i = 0; i < 65536; ++i) ASSERT_EQ(t16[i], i);

  Image gray16(300, 2, UCPF_GRAY16);
  // The last value is 599 * 109 = 65,291, so the samples spread over almost the whole 16-bit range
  // without wrapping.
  for (int i = 0; i < 600; ++i) Samples16(gray16)[i] = static_cast<std::uint16_t>(i * 109);
  const Image before = gray16;
  ASSERT_EQ(SContrast(gray16, 0, 0), 0);
  EXPECT_EQ(gray16.bytes, before.bytes);
}

TEST(SCurveContrast, FullContrastCurve) {
  const std::vector<int> t = Table8(0, 100);
  EXPECT_EQ(t[16], 5);
  EXPECT_EQ(t[64], 32);
  // The middle stays fixed while values on either side move away from it: 64 falls to 32 and 160
  // rises to 192.
  EXPECT_EQ(t[128], 128);
  EXPECT_EQ(t[160], 192);
  EXPECT_EQ(t[255], 255);
  // Contrast is limited to -100..100, so 250 gives the same curve as 100 and -250 the same as
  // -100.
  EXPECT_EQ(Table8(0, 250), t);
  EXPECT_EQ(Table8(0, -250), Table8(0, -100));
  // Negative contrast must have an effect of its own; otherwise the check before would also hold
  // for a filter that ignored it.
  EXPECT_NE(Table8(0, -100), Table8(0, 0));

  // Through the host on 32-bit pixels: every colour sample mapped, the unused byte kept.
  Image image(4, 1, UCPF_BGRX32);
  // Four pixels whose last byte is unused. In the last two it holds 16 and 64, values that would
  // become 5 and 32 if that byte were mapped by mistake.
  const std::uint8_t px[16] = {16, 64, 128, 7, 160, 255, 0, 9, 16, 16, 16, 16, 64, 64, 64, 64};
  std::memcpy(image.bytes.data(), px, 16);
  ASSERT_EQ(SContrast(image, 0, 100), 0);
  const std::uint8_t expected[16] = {5, 32, 128, 7, 192, 255, 0, 9, 5, 5, 5, 16, 32, 32, 32, 64};
  EXPECT_EQ(std::vector<std::uint8_t>(image.bytes.begin(), image.bytes.end()),
            std::vector<std::uint8_t>(expected, expected + 16));
}

TEST(SCurveContrast, BrightnessGamma) {
  // Exponent 1 / ((2g + 100) * 0.01) above 0, 1 / ((0.7g + 100) * 0.01) below.
  EXPECT_EQ(Table8(50, 0)[64], 128);
  // At 50 the exponent is 1 / (200 * 0.01) = 0.5, so 16 gives 255 * sqrt(16 / 255), about 63.9,
  // rounded to 64.
  EXPECT_EQ(Table8(50, 0)[16], 64);
  // At -50 the exponent is 1 / (65 * 0.01), about 1.54, which takes 128 down to about 88.3.
  EXPECT_EQ(Table8(-50, 0)[128], 88);
  EXPECT_EQ(Table8(-50, 0)[200], 175);
  // From -143 down the denominator would be zero or negative; the darkest defined curve holds.
  const std::vector<int> darkest = Table8(-142, 0);
  EXPECT_EQ(darkest[250], 9);
  EXPECT_EQ(darkest[255], 255);
  EXPECT_EQ(Table8(-143, 0), darkest);
  EXPECT_EQ(Table8(-100000, 0), darkest);
  const std::vector<int> bright = Table8(100000, 0);
  EXPECT_EQ(bright[0], 0);
  // The exponent is 1 / 2001, almost zero, so every value but 0 is lifted to the top; even 1 comes
  // out at about 254.3.
  for (int i = 1; i < 256; ++i) EXPECT_GE(bright[i], 254) << i;
  EXPECT_EQ(bright[255], 255);
}

TEST(SCurveContrast, MissingParametersAndOtherDestinationFormats) {
  Image image(3, 3, UCPF_RGB24, 16);
  EXPECT_EQ(RunFilter(kSContrast, image, nullptr, 0, UCM_PROCESS), UCR_NO_PARAMETERS);
  // One int is 4 bytes, half of the block the filter needs, and is refused just like a missing
  // block.
  const int oneInt = 5;
  EXPECT_EQ(RunFilter(kSContrast, image, &oneInt, 4, UCM_PROCESS), UCR_NO_PARAMETERS);
  // A destination of another format is accepted and left alone.
  Image dst(3, 3, UCPF_BGRX32, 1);
  const Image before = dst;
  const int p[2] = {0, 100};
  EXPECT_EQ(RunFilter(kSContrast, image, p, 8, UCM_PROCESS, &dst), 0);
  EXPECT_EQ(dst.bytes, before.bytes);
}

TEST(SCurveContrast, ProgressPerStripLineAndStop) {
  Image image(2, 4, UCPF_GRAY8, 64);
  const int p[2] = {0, 100};
  UCImageDesc s = image.Desc();
  Recorder recorder;
  UtilFilter host(&s, nullptr, kSContrast, 8, p);
  host.SetUserData(&recorder);
  ASSERT_EQ(host.Execute(&Recorder::Callback, UCM_PROCESS, 0), 0);
  // Each of the four lines reports the percentage of the lines before it, so the sequence ends at
  // 75 and 100 is not reported.
  EXPECT_EQ(recorder.percents, std::vector<int>({0, 25, 50, 75}));

  Image again(2, 4, UCPF_GRAY8, 64);
  UCImageDesc s2 = again.Desc();
  Recorder stopper;
  // A nonzero answer to a progress event ends the run; other events get 0 so that the run reaches
  // that point.
  stopper.answer = [](int event, UtilFilter*) { return event == UCFE_PROGRESS ? 1 : 0; };
  UtilFilter stopped(&s2, nullptr, kSContrast, 8, p);
  stopped.SetUserData(&stopper);
  EXPECT_EQ(stopped.Execute(&Recorder::Callback, UCM_PROCESS, 0), UCR_STOPPED);
  EXPECT_EQ(again.Row(0)[0], 32);  // the first line was written before the stop
  EXPECT_EQ(again.Row(1)[0], 64);
}

// ---- Auto level ----

struct Levels {
  // Stays 0 when the host hands out no block; the levels are then all zero and mean nothing.
  int length = 0;
  UCAutoLevelData data{};
};

Levels AnalysedLevels(UtilFilter& host) {
  UCAnalysisData pair;
  // The host takes the address of the pair as an integer and fills in a length and a pointer.
  EXPECT_EQ(host.GetAnalysisData(reinterpret_cast<std::intptr_t>(&pair)), 0);
  Levels levels;
  levels.length = pair.length;
  // Copied out only when the block has the expected 32 bytes, so a missing or odd block is never
  // read.
  if (pair.data && pair.length == 32) std::memcpy(&levels.data, pair.data, 32);
  return levels;
}

TEST(AutoLevel, StretchesEachChannelBetweenItsLevels) {
  // Red runs 20..200, green 0..255, blue stays 90.
  Image image(19, 1, UCPF_BGR24);
  for (int x = 0; x < 19; ++x) {
    std::uint8_t* p = image.Pixel(x, 0);
    // The format stores blue, green, red, so index 2 is red. At x = 18 it reaches 20 + 180 = 200.
    p[2] = static_cast<std::uint8_t>(20 + 10 * x);
    p[1] = static_cast<std::uint8_t>(x * 255 / 18);
    p[0] = 90;
  }
  // Two doubles, 16 bytes, give the share of pixels to clip at the low and high ends. Zero makes
  // the levels the lowest and highest values present.
  const double pct[2] = {0, 0};
  UCImageDesc s = image.Desc();
  UtilFilter host(&s, nullptr, kAutoLevel, 16, pct);
  ASSERT_EQ(host.Execute(nullptr, UCM_BOTH, 0), 0);
  const Levels levels = AnalysedLevels(host);
  EXPECT_EQ(levels.length, 32);
  EXPECT_EQ(levels.data.redLow, 20);
  EXPECT_EQ(levels.data.redHigh, 200);
  EXPECT_EQ(levels.data.greenLow, 0);
  EXPECT_EQ(levels.data.greenHigh, 255);
  // One value only: both searches meet, and the levels become 0 and 255.
  EXPECT_EQ(levels.data.blueLow, 0);
  EXPECT_EQ(levels.data.blueHigh, 255);
  EXPECT_EQ(image.Pixel(0, 0)[2], 0);     // 20
  // (110 - 20) * 255 / (200 - 20) is 127.5, and the fraction is dropped.
  EXPECT_EQ(image.Pixel(9, 0)[2], 127);   // 110
  EXPECT_EQ(image.Pixel(18, 0)[2], 255);  // 200
  EXPECT_EQ(image.Pixel(5, 0)[2], 255 * 50 / 180);
  // Levels of 0 and 255 map each value to itself, so green and blue come through unchanged
  // although red was stretched.
  for (int x = 0; x < 19; ++x) {
    EXPECT_EQ(image.Pixel(x, 0)[1], x * 255 / 18);
    EXPECT_EQ(image.Pixel(x, 0)[0], 90);
  }
}

TEST(AutoLevel, ClipPercentages) {
  // 100 gray pixels 0..99: 10% at each end puts the levels at 10 and 89.
  Image image(10, 10, UCPF_GRAY8);
  for (int i = 0; i < 100; ++i) image.bytes[i] = static_cast<std::uint8_t>(i);
  const double pct[2] = {10, 10};
  UCImageDesc s = image.Desc();
  UtilFilter host(&s, nullptr, kAutoLevel, 16, pct);
  ASSERT_EQ(host.Execute(nullptr, UCM_ANALYZE, 0), 0);
  Levels levels = AnalysedLevels(host);
  // Ten pixels are clipped at each end, the values 0 to 9 and 90 to 99, so 10 and 89 are the first
  // values kept.
  EXPECT_EQ(levels.data.grayLow, 10);
  EXPECT_EQ(levels.data.grayHigh, 89);

  // A low clip beyond the high level: below the low level 0, everything else 255.
  Image again(10, 10, UCPF_GRAY8);
  for (int i = 0; i < 100; ++i) again.bytes[i] = static_cast<std::uint8_t>(i);
  // 80 pixels clipped from below and 30 from above make the levels cross: low 80, high 69.
  const double lopsided[2] = {80, 30};
  UCImageDesc s2 = again.Desc();
  UtilFilter host2(&s2, nullptr, kAutoLevel, 16, lopsided);
  ASSERT_EQ(host2.Execute(nullptr, UCM_BOTH, 0), 0);
  levels = AnalysedLevels(host2);
  EXPECT_EQ(levels.data.grayLow, 80);
  EXPECT_EQ(levels.data.grayHigh, 69);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(again.bytes[i], i < 80 ? 0 : 255) << i;
}

TEST(AutoLevel, SixteenBitTables) {
  Image image(3, 1, UCPF_GRAY16);
  Samples16(image)[0] = 1000;
  Samples16(image)[1] = 2000;
  Samples16(image)[2] = 3000;
  const double pct[2] = {0, 0};
  ASSERT_EQ(RunFilter(kAutoLevel, image, pct, 16), 0);
  EXPECT_EQ(Samples16(image)[0], 0);
  // (2000 - 1000) * 65,535 / 2000 is 32,767.5, cut to 32,767.
  EXPECT_EQ(Samples16(image)[1], 32767);
  EXPECT_EQ(Samples16(image)[2], 65535);

  Image rgb(2, 1, UCPF_RGB48);
  // Red is 100 and 300, so it stretches to the full range, while the other two channels hold a
  // single value each.
  const std::uint16_t px[6] = {100, 7, 50000, 300, 7, 50000};
  std::memcpy(rgb.bytes.data(), px, sizeof px);
  ASSERT_EQ(RunFilter(kAutoLevel, rgb, pct, 16), 0);
  // Green and blue hold one value each: their levels become 0 and 65,535 (identity).
  const std::uint16_t expected[6] = {0, 7, 50000, 65535, 7, 50000};
  EXPECT_EQ(std::memcmp(rgb.bytes.data(), expected, sizeof expected), 0);
}

TEST(AutoLevel, AnalysisDataHandedInAndOut) {
  Image image(4, 1, UCPF_RGB24);
  const std::uint8_t px[12] = {10, 10, 10, 50, 50, 50, 60, 60, 60, 90, 90, 90};
  std::memcpy(image.bytes.data(), px, 12);
  UCImageDesc s = image.Desc();
  const double pct[2] = {0, 0};
  UtilFilter host(&s, nullptr, kAutoLevel, 16, pct);
  // No block yet: processing is refused and nothing is handed out.
  EXPECT_EQ(host.Execute(nullptr, UCM_PROCESS, 0), UCR_NO_ANALYSIS_DATA);
  Levels none = AnalysedLevels(host);
  EXPECT_EQ(none.length, 0);

  // Pairs of low and high for red, green, blue and gray. Red and green get 50..60, blue gets the
  // full range and so stays as it is.
  UCAutoLevelData levels{50, 60, 50, 60, 0, 255, 0, 0};
  // One byte short of the 32 the filter expects. The next pair has the right length but no data,
  // and both are refused with the same code.
  UCAnalysisData bad{31, &levels};
  EXPECT_EQ(host.SetAnalysisData(reinterpret_cast<std::intptr_t>(&bad)), 2006);
  UCAnalysisData null{32, nullptr};
  EXPECT_EQ(host.SetAnalysisData(reinterpret_cast<std::intptr_t>(&null)), 2006);
  UCAnalysisData good{32, &levels};
  ASSERT_EQ(host.SetAnalysisData(reinterpret_cast<std::intptr_t>(&good)), 0);
  // A bad block later leaves the previous one in place.
  EXPECT_EQ(host.SetAnalysisData(reinterpret_cast<std::intptr_t>(&bad)), 2006);
  Levels held = AnalysedLevels(host);
  EXPECT_EQ(held.length, 32);
  EXPECT_EQ(held.data.redLow, 50);
  EXPECT_EQ(held.data.redHigh, 60);

  ASSERT_EQ(host.Execute(nullptr, UCM_PROCESS, 0), 0);
  // With levels 50..60, the values 10 and 50 become 0 and 60 and 90 become 255. The third sample
  // of each pixel is blue and keeps its value.
  const std::uint8_t expected[12] = {0, 0, 10, 0, 0, 50, 255, 255, 60, 255, 255, 90};
  EXPECT_EQ(std::memcmp(image.bytes.data(), expected, 12), 0);
}

TEST(AutoLevel, EqualLevelsHandedInGiveAThreshold) {
  Image image(3, 1, UCPF_GRAY8);
  image.bytes = {99, 100, 101};
  UCImageDesc s = image.Desc();
  // No percentages are given: processing with levels handed in does not need them, since only the
  // analysis uses them.
  UtilFilter host(&s, nullptr, kAutoLevel, 0, nullptr);
  UCAutoLevelData levels{0, 0, 0, 0, 0, 0, 100, 100};
  UCAnalysisData pair{32, &levels};
  ASSERT_EQ(host.SetAnalysisData(reinterpret_cast<std::intptr_t>(&pair)), 0);
  ASSERT_EQ(host.Execute(nullptr, UCM_PROCESS, 0), 0);
  // With low and high both 100 there is no range to divide by. Values below 100 become 0, and 100
  // itself already becomes 255.
  EXPECT_EQ(image.bytes, std::vector<std::uint8_t>({0, 255, 255}));
}

TEST(AutoLevel, AnalysisWithoutPercentagesIsRefused) {
  Image image(3, 1, UCPF_GRAY8, 4);
  const double one = 0;
  // Eight bytes hold just one of the two percentages.
  EXPECT_EQ(RunFilter(kAutoLevel, image, &one, 8, UCM_ANALYZE), UCR_NO_PARAMETERS);
}

// ---- Mono ----

TEST(Mono, ReplacesColoursByTheirMean) {
  Image image(2, 1, UCPF_BGRX32);
  const std::uint8_t px[8] = {31, 20, 10, 200, 255, 255, 254, 7};
  std::memcpy(image.bytes.data(), px, 8);
  ASSERT_EQ(RunFilter(kMono, image, nullptr, 0, UCM_PROCESS), 0);
  // The mean is cut, not rounded: 61 / 3 gives 20 and 764 / 3 gives 254. The unused bytes 200 and
  // 7 take no part in it and stay.
  const std::uint8_t expected[8] = {20, 20, 20, 200, 254, 254, 254, 7};
  EXPECT_EQ(std::memcmp(image.bytes.data(), expected, 8), 0);

  Image gray(5, 1, UCPF_GRAY8);
  gray.bytes = {0, 1, 128, 254, 255};
  const Image before = gray;
  ASSERT_EQ(RunFilter(kMono, gray, nullptr, 0, UCM_PROCESS), 0);
  // A gray sample is its own mean, so the filter accepts the format and changes nothing.
  EXPECT_EQ(gray.bytes, before.bytes);
}

TEST(Mono, SixteenBitSamples) {
  Image rgb(2, 1, UCPF_RGB48);
  // Three samples of 65,535 add up to 196,605, so the sum needs more than 16 bits; a wrapped sum
  // would not give white back.
  const std::uint16_t px[6] = {65535, 65535, 65535, 1, 2, 6};
  std::memcpy(rgb.bytes.data(), px, sizeof px);
  ASSERT_EQ(RunFilter(kMono, rgb, nullptr, 0, UCM_PROCESS), 0);
  const std::uint16_t expected[6] = {65535, 65535, 65535, 3, 3, 3};
  EXPECT_EQ(std::memcmp(rgb.bytes.data(), expected, sizeof expected), 0);

  // Big-endian samples are averaged by value: 0x0100, 0x0200, 0x0600 give 0x0300.
  Image swapped(1, 1, UCPF_RGB48);
  // On a little-endian machine 0x0001 lies in memory as 01 00, which read high byte first is
  // 0x0100.
  const std::uint16_t be[3] = {0x0001, 0x0002, 0x0006};
  std::memcpy(swapped.bytes.data(), be, sizeof be);
  UCImageDesc s = swapped.Desc();
  s.byteSwap = 1;
  UtilFilter host(&s, nullptr, kMono, 0, nullptr);
  ASSERT_EQ(host.Execute(nullptr, UCM_PROCESS, 0), 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Samples16(swapped)[k], 0x0003) << k;

  Image gray16(2, 1, UCPF_GRAY16);
  Samples16(gray16)[0] = 1234;
  Samples16(gray16)[1] = 65535;
  const Image before = gray16;
  ASSERT_EQ(RunFilter(kMono, gray16, nullptr, 0, UCM_PROCESS), 0);
  EXPECT_EQ(gray16.bytes, before.bytes);
}

// ---- Hue and saturation ----

TEST(HueSaturation, NeutralSettingsKeepTheExtremes) {
  Image image(1, 1, UCPF_RGB24);
  image.bytes = {0, 249, 195};
  ASSERT_EQ(HueSat(image, 0, 0, 0, 0), 0);
  // The largest and smallest samples survive exactly; the middle one is rebuilt from a rounded hue
  // and drops from 195 to 190.
  EXPECT_EQ(image.bytes, std::vector<std::uint8_t>({0, 249, 190}));

  Image noise(40, 10, UCPF_BGR24);
  FillNoise(noise, 8);
  const Image before = noise;
  ASSERT_EQ(HueSat(noise, 0, 0, 0, 0), 0);
  for (int i = 0; i < 400; ++i) {
    const std::uint8_t* a = &before.bytes[3 * i];
    const std::uint8_t* b = &noise.bytes[3 * i];
    EXPECT_EQ(*std::max_element(a, a + 3), *std::max_element(b, b + 3));
    EXPECT_EQ(*std::min_element(a, a + 3), *std::min_element(b, b + 3));
    int drop = 0;
    // Since the maximum and minimum are unchanged, the summed difference is the loss of the middle
    // sample alone, which must lie between 0 and 5.
    for (int k = 0; k < 3; ++k) drop += a[k] - b[k];
    EXPECT_GE(drop, 0);
    EXPECT_LE(drop, 5);
  }
}

TEST(HueSaturation, HueRotationAndColorize) {
  const struct {
    int hue, colorize;
    std::vector<std::uint8_t> in, out;
  } cases[] = {
      {120, 0, {255, 0, 0}, {0, 255, 0}},
      {240, 0, {255, 0, 0}, {0, 0, 255}},
      {-120, 0, {255, 0, 0}, {0, 0, 255}},
      {480, 0, {255, 0, 0}, {0, 255, 0}},   // beyond one turn: the same as 120
      {0, 1, {255, 0, 0}, {0, 255, 255}},   // colorize at 0: hue 180
      {-180, 1, {10, 200, 30}, {200, 10, 10}},
      {0, 1, {90, 90, 90}, {90, 90, 90}},   // gray stays gray
  };
  // Each case runs on a single pixel at neutral saturation and lightness, so hue and colorize
  // alone decide the result. With colorize the pixel's own hue is replaced: at -180 a green pixel
  // turns red but keeps its extremes, 200 and 10.
  for (const auto& c : cases) {
    Image image(1, 1, UCPF_RGB24);
    image.bytes = c.in;
    ASSERT_EQ(HueSat(image, 0, c.hue, 0, c.colorize), 0);
    EXPECT_EQ(image.bytes, c.out) << c.hue << " " << c.colorize;
  }
  // Far outside one turn the rotation is taken modulo 360.
  Image far(16, 4, UCPF_RGB24), near(16, 4, UCPF_RGB24);
  FillNoise(far, 12);
  near.bytes = far.bytes;
  // -1000 + 3 * 360 = 80, so both images must come out the same. A plain remainder in C++ keeps
  // the sign and gives -280, which still has to be brought into range.
  ASSERT_EQ(HueSat(far, 0, -1000, 0, 0), 0);
  ASSERT_EQ(HueSat(near, 0, 80, 0, 0), 0);
  EXPECT_EQ(far.bytes, near.bytes);
}

TEST(HueSaturation, SaturationAndLightness) {
  Image image(30, 10, UCPF_XRGB32);
  FillNoise(image, 2);
  Image gray = image;
  ASSERT_EQ(HueSat(gray, 0, 0, -100, 0), 0);
  // Gray up to one step: S1 and S2 are truncated separately, so the three sums can differ by
  // one before the shift.
  for (int i = 0; i < 300; ++i) {
    const std::uint8_t* p = &gray.bytes[4 * i];
    // The format keeps its unused byte first, so the colour samples are at offsets 1 to 3.
    EXPECT_LE(*std::max_element(p + 1, p + 4) - *std::min_element(p + 1, p + 4), 1) << i;
    EXPECT_EQ(p[0], image.bytes[4 * i]);  // the unused byte is kept
  }
  Image white = image, black = image;
  // Full lightness in either direction overrides the other settings; hue 30 and saturation 20 are
  // passed to show that they have no influence at the ends.
  ASSERT_EQ(HueSat(white, 100, 30, 20, 0), 0);
  ASSERT_EQ(HueSat(black, -100, 30, 20, 0), 0);
  for (int i = 0; i < 300; ++i)
    for (int k = 1; k < 4; ++k) {
      EXPECT_EQ(white.bytes[4 * i + k], 255);
      EXPECT_EQ(black.bytes[4 * i + k], 0);
    }
  // More saturation pushes the channels away from their mean.
  Image vivid(1, 1, UCPF_RGB24);
  vivid.bytes = {100, 120, 140};
  ASSERT_EQ(HueSat(vivid, 0, 0, 100, 0), 0);
  // The mean is 120, so the lowest sample must sink below 100 and the highest rise above 140.
  EXPECT_LT(vivid.bytes[0], 100);
  EXPECT_GT(vivid.bytes[2], 140);
}

TEST(HueSaturation, SixteenBitPixels) {
  Image image(2, 1, UCPF_RGB48);
  const std::uint16_t px[6] = {65535, 0, 0, 1000, 1000, 1000};
  std::memcpy(image.bytes.data(), px, sizeof px);
  Image rotated = image;
  ASSERT_EQ(HueSat(rotated, 0, 120, 0, 0), 0);
  // A turn of 120 degrees moves full red to full green. The gray pixel has no hue to turn and
  // keeps its 1000 exactly.
  const std::uint16_t green[6] = {0, 65535, 0, 1000, 1000, 1000};
  EXPECT_EQ(std::memcmp(rotated.bytes.data(), green, sizeof green), 0);
  ASSERT_EQ(HueSat(image, 100, 0, 0, 0), 0);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Samples16(image)[k], 65535) << k;
}

TEST(HueSaturation, RefusesGrayAndMissingParameters) {
  Image gray(2, 2, UCPF_GRAY8);
  const int p[4] = {0, 0, 0, 0};
  // The parameter block is complete here, so the gray format alone causes the refusal.
  EXPECT_EQ(RunFilter(kHueSat, gray, p, 16, UCM_PROCESS), UCR_UNSUPPORTED);
  Image gray16(2, 2, UCPF_GRAY16);
  EXPECT_EQ(RunFilter(kHueSat, gray16, p, 16, UCM_PROCESS), UCR_UNSUPPORTED);
  Image rgb(2, 2, UCPF_RGB24);
  EXPECT_EQ(RunFilter(kHueSat, rgb, nullptr, 0, UCM_PROCESS), UCR_NO_PARAMETERS);
  // Three ints are not enough: the fourth, colorize, has to be there even when it is 0.
  EXPECT_EQ(RunFilter(kHueSat, rgb, p, 12, UCM_PROCESS), UCR_NO_PARAMETERS);
}

TEST(ToneFilters, InfoBlocks) {
  Image rgb(4, 4, UCPF_RGB24), wide(4, 4, UCPF_RGB48), gray(4, 4, UCPF_GRAY8),
      gray16(4, 4, UCPF_GRAY16);
  UCImageDesc d8 = rgb.Desc(), d48 = wide.Desc(), dg = gray.Desc(), dg16 = gray16.Desc();
  UCFilterInfo info;
  // Built without a host, since GetInfo is called directly with a descriptor and Command is not
  // used.
  UCF_MONO mono(nullptr);
  ASSERT_EQ(mono.GetInfo(&d8, 0, nullptr, &info), 0);
  EXPECT_STREQ(info.name, "Monolize FILTER");
  EXPECT_EQ(info.formatMask, 127);
  EXPECT_EQ(info.memoryEstimate, 0);
  UCF_AUTOLEVEL level(nullptr);
  // In the order of descs. Colour needs three times the memory of gray, 3 * 1024 and 3 * 524,288,
  // one share for each channel.
  const int sizes[4] = {3072, 1572864, 1024, 524288};
  const UCImageDesc* descs[4] = {&d8, &d48, &dg, &dg16};
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(level.GetInfo(descs[i], 0, nullptr, &info), 0);
    EXPECT_EQ(info.memoryEstimate, sizes[i]);
  }
  EXPECT_STREQ(info.name, "Auto White Level FILTER");
  EXPECT_EQ(info.classValue, 3);
  UCF_SCONTRAST contrast(nullptr);
  ASSERT_EQ(contrast.GetInfo(&dg16, 0, nullptr, &info), 0);
  EXPECT_STREQ(info.name, "S-Courve Contrast FILTER");
  // One 16-bit entry for each of the 65,536 sample values, the size of the table that
  // MakeToneTable16 fills.
  EXPECT_EQ(info.memoryEstimate, 131072);
  UCF_HUESAT hue(nullptr);
  ASSERT_EQ(hue.GetInfo(&d48, 0, nullptr, &info), 0);
  EXPECT_STREQ(info.name, "HueSaturation FILTER");
  EXPECT_EQ(info.formatMask, 94);
  EXPECT_EQ(info.memoryEstimate, 917504);
  // Gray is already turned down when the info block is requested, with the same code that a run
  // through the host returns.
  EXPECT_EQ(hue.GetInfo(&dg, 0, nullptr, &info), UCR_UNSUPPORTED);
}

}  // namespace
