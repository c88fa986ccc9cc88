/*
 * Holds the integer colour and table helpers first to hand-worked values and then to sweeps that
 * check a property, such as the floor of a root or a curve that never falls. The test code shares
 * no state, so the cases can run in any order. Reference values come from floating-point log and
 * pow, with tolerances that leave room for integer rounding.
 */
#include "filters/UCLvxMath.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>

TEST(LvxMath, HueOfPrimariesMixturesAndGray) {
  const struct {
    int r, g, b, hue;
  } cases[] = {
      {255, 0, 0, 0},      {0, 255, 0, 120},    {0, 0, 255, 240},   {200, 200, 200, -1},
      {255, 255, 0, 60},   {0, 255, 255, 180},  {255, 0, 255, 300}, {255, 0, 1, 359},
      {30, 100, 220, 217}, {150, 150, 140, 60}, {230, 60, 50, 3},   {0, 0, 0, -1},
  };
  // Gray has no hue and reports -1. Red with blue at 1 lies 60 / 255 of a degree below 360, so it
  // must come out as 359, not 360 or 0.
  for (const auto& c : cases)
    EXPECT_EQ(RgbHue(c.r, c.g, c.b), c.hue) << c.r << "," << c.g << "," << c.b;
  // Every colour lands in 0..359.
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 15)
      for (int b = 0; b < 256; b += 15) {
        const int h = RgbHue(r, g, b);
        if (r == g && g == b) continue;
        EXPECT_GE(h, 0);
        EXPECT_LE(h, 359);
      }
}

// The spread M - m is scaled by 256 / (M + m) below mid lightness and by 256 / (510 - M - m) above
// it, rounded down: 100,50,50 gives 50 * 256 / 150 = 85 and 200,100,100 gives 100 * 256 / 210 =
// 121.
TEST(LvxMath, SaturationBelowAndAboveMidLightness) {
  const struct {
    int r, g, b, saturation;
  } cases[] = {
      {90, 90, 90, 0},     {255, 0, 0, 256},     {100, 50, 50, 85},    {200, 100, 100, 121},
      {30, 100, 220, 194}, {220, 180, 160, 118}, {255, 255, 254, 256},  // 510 - M - m = 1
  };
  for (const auto& c : cases)
    EXPECT_EQ(RgbSaturation(c.r, c.g, c.b), c.saturation) << c.r << "," << c.g << "," << c.b;
}

TEST(LvxMath, IntSqrtIsTheFloorOfTheRoot) {
  EXPECT_EQ(IntSqrt(0), 0u);
  EXPECT_EQ(IntSqrt(1), 1u);
  EXPECT_EQ(IntSqrt(3), 1u);
  EXPECT_EQ(IntSqrt(4), 2u);
  EXPECT_EQ(IntSqrt(63), 7u);
  EXPECT_EQ(IntSqrt(64), 8u);
  EXPECT_EQ(IntSqrt(UINT_MAX), 65535u);
  for (unsigned v = 0; v < 200000; v += 7) {
    const std::uint64_t r = IntSqrt(v);
    EXPECT_LE(r * r, v);
    EXPECT_GT((r + 1) * (r + 1), v);
  }
  EXPECT_EQ(IntAbs(-7), 7);
  EXPECT_EQ(IntAbs(7), 7);
}

TEST(LvxMath, LogTableSumsThePrimeFactors) {
  EXPECT_EQ(LogTable5000(1), 0);
  EXPECT_EQ(LogTable5000(2), 3466);
  EXPECT_EQ(LogTable5000(3), 5493);
  EXPECT_EQ(LogTable5000(5), 8047);
  EXPECT_EQ(LogTable5000(7), 9730);
  EXPECT_EQ(LogTable5000(11), 11989);
  // 510 is 2 * 3 * 5 * 17, so its entry adds four rounded logarithms; 14166 is the share of 17.
  EXPECT_EQ(LogTable5000(510), 31172);
  EXPECT_EQ(LogTable5000(510), 3466 + 5493 + 8047 + 14166);
  EXPECT_EQ(LogTable5000(255), 27706);
  EXPECT_EQ(LogTable5000(4), 2 * 3466);
  EXPECT_EQ(LogTable5000(509), static_cast<int>(std::lround(5000 * std::log(509.0))));
  // Arguments outside 1 to 511 give 0, the same value as the logarithm of 1.
  EXPECT_EQ(LogTable5000(0), 0);
  EXPECT_EQ(LogTable5000(512), 0);
  // Each factor is rounded on its own: at most half a unit off per factor (at most 8 factors).
  for (int n = 1; n <= 511; ++n) EXPECT_NEAR(LogTable5000(n), 5000 * std::log(n), 4.5) << n;
}

TEST(LvxMath, GammaTable) {
  std::uint8_t table[256];
  // The exponent counts in units of 1 / 2048, so 2048 means 1.0 and leaves each level as it is.
  MakeGammaTable(2048, table);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(table[i], i) << i;

  // 70 percent: the first entries and the middle, from the defining loop.
  MakeGammaTable(70 * 2048 / 100, table);
  const int start[8] = {0, 5, 9, 11, 14, 16, 19, 21};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(table[i], start[i]) << i;
  EXPECT_EQ(table[128], 158);

  // The table stays within one level of the power curve and keeps its ends.
  for (int a : {1024, 1433, 3072, 4096}) {
    MakeGammaTable(a, table);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[255], 255);
    for (int i = 1; i < 256; ++i) {
      EXPECT_GE(table[i], table[i - 1]) << a << " " << i;
      EXPECT_NEAR(table[i], 255 * std::pow(i / 255.0, a / 2048.0), 1.0) << a << " " << i;
    }
  }
  // Extreme exponents give flat tables instead of running past the logarithm table.
  MakeGammaTable(0, table);
  EXPECT_EQ(table[1], 255);
  MakeGammaTable(-100000, table);
  EXPECT_EQ(table[100], 255);
  MakeGammaTable(INT_MAX, table);
  EXPECT_EQ(table[254], 0);
}
