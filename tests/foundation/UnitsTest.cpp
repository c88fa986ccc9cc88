/*
 * Checks unit conversion and rectangle arithmetic with worked numbers. The rectangle functions
 * give whole pixels, so several cases use odd sizes, where truncating or rounding up moves an edge
 * by one. Zero sides, null pointers and unknown modes have defined results too.
 */
#include "foundation/Units.h"

#include <gtest/gtest.h>

#include <climits>

TEST(Units, RoundToIntIsHalfAwayFromZero) {
  // Adding 0.5 and rounding down would turn -2.5 into -2; here it must be -3.
  struct Case { double x; int want; } cases[] = {
      {0.5, 1}, {-0.5, -1}, {2.5, 3}, {-2.5, -3}, {-1.5, -2}, {1.4999, 1}, {0.0, 0}, {-0.49, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundToInt(c.x), c.want) << c.x;
}

TEST(Units, Conversions) {
  // Values are converted in place: 25.4 mm is one inch, hence 360 pixels at 360 per inch. The
  // result 1 or 0 tells whether there was a value to convert.
  float v = 25.4f;
  ASSERT_EQ(MillimetersToPixels(360, &v), 1);
  EXPECT_EQ(v, 360.0f);
  v = 360.0f;
  ASSERT_EQ(PixelsToMillimeters(360, &v), 1);
  EXPECT_FLOAT_EQ(v, 25.4f);
  v = 720.0f;
  PixelsToInches(360, &v);
  EXPECT_FLOAT_EQ(v, 2.0f);
  v = 1.25f;
  InchesToPixels(360, &v);
  EXPECT_EQ(v, 450.0f);
  EXPECT_EQ(MillimetersToPixels(360, nullptr), 0);
  EXPECT_EQ(PixelsToInches(360, nullptr), 0);
}

TEST(Units, RotateRect90KeepsTheCentre) {
  EXPECT_EQ(RotateRect90(RECT{0, 0, 100, 50}), (RECT{25, -25, 75, 75}));
  RECT out;
  // Width 3 halves to 1 and height 10 to 5, so the centre is (11, 15). The turned corner is (11 -
  // 5, 15 - 1) = (6, 14), and the swapped sides 10 and 3 are added to it.
  RotateRect90(&out, RECT{10, 10, 13, 20});  // each halving truncates on its own
  EXPECT_EQ(out, (RECT{6, 14, 16, 17}));
}

TEST(Units, FitRectInRect) {
  // In the first case 100x50 shrinks to 50x25, and the spare 25 rows halve to 12, so the top is 10
  // + 12 = 22. Without grow, smaller content keeps its size.
  struct Case { RECT container, content; BOOL centre, grow; RECT want; } cases[] = {
      {{10, 10, 60, 60}, {0, 0, 100, 50}, TRUE, FALSE, {10, 22, 60, 47}},
      {{0, 0, 100, 100}, {0, 0, 10, 20}, TRUE, TRUE, {25, 0, 75, 100}},
      {{0, 0, 100, 100}, {0, 0, 0, 0}, TRUE, TRUE, {0, 0, 0, 0}},
      {{0, 0, 100, 50}, {0, 0, 200, 100}, FALSE, FALSE, {0, 0, 100, 50}},  // equal proportions
      {{0, 0, 100, 100}, {0, 0, 10, 20}, FALSE, FALSE, {0, 0, 10, 20}},
      {{0, 0, 100, 100}, {0, 0, 50, 200}, TRUE, FALSE, {37, 0, 62, 100}},
      // Sides whose products pass 32 bits still fit correctly.
      {{0, 0, 60000, 60000}, {0, 0, 120000, 60000}, FALSE, FALSE, {0, 0, 60000, 30000}},
  };
  for (const auto& c : cases) {
    RECT out;
    FitRectInRect(&out, c.container, c.content, c.centre, c.grow);
    EXPECT_EQ(out, c.want) << c.content.right << "x" << c.content.bottom;
  }
}

TEST(Units, ClampRectToRect) {
  RECT out;
  // Content wholly outside gives the zero rectangle, not a strip on the container's edge.
  ClampRectToRect(&out, RECT{0, 0, 100, 100}, RECT{200, 10, 300, 20});
  EXPECT_EQ(out, (RECT{}));
  ClampRectToRect(&out, RECT{0, 0, 100, 100}, RECT{50, 50, 150, 150});
  EXPECT_EQ(out, (RECT{50, 50, 100, 100}));
  ClampRectToRect(&out, RECT{0, 0, 100, 100}, RECT{20, -50, 30, -10});
  EXPECT_EQ(out, (RECT{}));
  ClampRectToRect(&out, RECT{0, 0, 100, 100}, RECT{40, 40, 40, 60});  // already empty: kept
  EXPECT_EQ(out, (RECT{40, 40, 40, 60}));
}

TEST(Units, CalcFitRect) {
  RECT out;
  double scale = 0;
  // TRUE takes the smaller ratio, 100/400, so all of the content fits; FALSE takes the larger,
  // 100/200, so the box is covered and the width overhangs.
  CalcFitRect(&out, 400, 200, 100, 100, TRUE, &scale);
  EXPECT_EQ(out, (RECT{0, 25, 100, 75}));
  EXPECT_DOUBLE_EQ(scale, 0.25);
  CalcFitRect(&out, 400, 200, 100, 100, FALSE, &scale);
  EXPECT_EQ(out.right - out.left, 200);
  EXPECT_EQ(out.bottom - out.top, 100);
  EXPECT_DOUBLE_EQ(scale, 0.5);
  // 201 * 0.25 = 50.25 becomes 51, and the top is (100 - 51) / 2 = 24.
  CalcFitRect(&out, 400, 201, 100, 100, TRUE, nullptr);  // the scaled side rounds up
  EXPECT_EQ(out, (RECT{0, 24, 100, 75}));
  // A zero side gives an empty result instead of a division by zero.
  CalcFitRect(&out, 0, 200, 100, 100, TRUE, &scale);
  EXPECT_EQ(out, (RECT{}));
  EXPECT_EQ(scale, 0.0);
  CalcFitRect(&out, 400, 200, 0, 100, FALSE, &scale);
  EXPECT_EQ(out, (RECT{}));
}

TEST(Units, FitSizeInRect) {
  const int w = 3, h = 2;
  // Mode 0 shortens the side too long for 3:2, and the anchor picks the edges that stay: 600x200
  // becomes 300 wide, with anchor 1 holding the right edge. Mode 2 keeps the height and sets the
  // width to 300 * 3 / 2 = 450.
  struct Case { RECT in; int mode, anchor; RECT want; } cases[] = {
      {{0, 0, 300, 300}, 0, 3, {0, 100, 300, 300}},
      {{0, 0, 300, 300}, 0, 4, {0, 0, 300, 300}},   // unknown anchor: unchanged
      {{0, 0, 300, 300}, 0, 0, {0, 0, 300, 200}},
      {{0, 0, 600, 200}, 0, 1, {300, 0, 600, 200}},
      {{0, 0, 300, 300}, 1, 2, {0, 100, 300, 300}},
      {{0, 0, 300, 300}, 2, 0, {0, 0, 450, 300}},
      {{0, 0, 300, 300}, 7, 0, {0, 0, 300, 300}},
      {{0, 0, 0, 300}, 0, 0, {0, 0, 1, 300}},       // a zero side: no division, raised to 1
  };
  for (const auto& c : cases) {
    RECT r = c.in;
    FitSizeInRect(&r, &w, &h, &c.mode, &c.anchor);
    EXPECT_EQ(r, c.want) << "mode " << c.mode << " anchor " << c.anchor;
  }
}
