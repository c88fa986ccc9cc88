/*
 * Checks the integer spline that turns a short list of knots into a tone curve. Knots come as
 * parallel x and y arrays with a count, and the constructor solves a curvature for each.
 * SplineEvaluate gives the raw curve value, which may leave the sample range, while Value8,
 * Value16 and the table calls limit it. The tests also cover positions outside the knots and lists
 * that are too long, too short or not increasing.
 */
#include "filters/UCSpline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// MakeTable8 fills 256 entries, so the buffer must have that size.
std::vector<int> Table8(const UCSpline& s) {
  std::vector<std::uint8_t> t(256);
  s.MakeTable8(t.data());
  return std::vector<int>(t.begin(), t.end());
}

TEST(UCSpline, StraightKnotsGiveIdentityTables) {
  // The last knot lies at 256, one past the last table index, so no entry depends on the line
  // beyond the knots. All slopes are equal, which leaves zero curvature.
  const int xs[] = {0, 64, 128, 160, 256}, ys[] = {0, 64, 128, 160, 256};
  const UCSpline s(xs, ys, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.GetCurvature(i), 0) << i;
  std::vector<std::uint8_t> t8(256);
  s.MakeTable8(t8.data());
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t8[i], i);

  const int xs16[] = {0, 16384, 32768, 40960, 65536};
  const UCSpline s16(xs16, xs16, 5);
  std::vector<std::uint16_t> t16(65536);
  s16.MakeTable16(t16.data());
  for (int i = 0; i < 65536; ++i) ASSERT_EQ(t16[i], i);
}

TEST(UCSpline, SCurveTableValues) {
  const int xs[] = {0, 64, 128, 160, 256}, ys[] = {0, 32, 128, 192, 256};
  const UCSpline s(xs, ys, 5);
  const std::vector<int> t = Table8(s);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[16], 5);
  EXPECT_EQ(t[64], 32);
  EXPECT_EQ(t[128], 128);
  EXPECT_EQ(t[160], 192);
  EXPECT_EQ(t[255], 255);
  // The curve rises through every knot, with no overshoot on this S shape.
  for (int i = 1; i < 256; ++i) EXPECT_GE(t[i], t[i - 1]) << i;
}

TEST(UCSpline, EliminationUsesTheIntegerQuotient) {
  // With the integer quotient (0 for increasing knots) the inner curvatures are solved from
  // their own row only: m[k] = (r[k] - h[k] m[k+1]) div d[k], r[k] the slope change.
  const int xs[] = {0, 64, 128, 160, 256}, ys[] = {0, 32, 128, 192, 256};
  const UCSpline s(xs, ys, 5);
  // Slopes are scaled by 1000000 to keep fractions in integers: a rise of 32 over 64 gives 500000.
  const long long s1 = 32000000 / 64, s2 = 96000000 / 64, s3 = 64000000 / 32, s4 = 64000000 / 96;
  // Solved from the last inner knot backwards, since each row needs the curvature to its right.
  // Divisions cut towards zero: m3 = -1333334 / 256 = -5208, then m2 = 666656 / 192 = 3472 and m1
  // = 777792 / 256 = 3038.
  const long long m3 = (s4 - s3) / (2 * (256 - 128));
  const long long m2 = ((s3 - s2) - 32 * m3) / (2 * (160 - 64));
  const long long m1 = ((s2 - s1) - 64 * m2) / (2 * (128 - 0));
  EXPECT_EQ(s.GetCurvature(3), m3);
  EXPECT_EQ(s.GetCurvature(2), m2);
  EXPECT_EQ(s.GetCurvature(1), m1);
  EXPECT_EQ(s.GetCurvature(0), 0);
  EXPECT_EQ(s.GetCurvature(4), 0);
}

TEST(UCSpline, OutsideTheKnotsFollowsTheEndLines) {
  const int xs[] = {10, 20, 30, 40}, ys[] = {50, 70, 60, 100};
  const UCSpline s(xs, ys, 4);
  EXPECT_EQ(s.SplineEvaluate(0), 30);    // 50 + 20 * (0 - 10) / 10
  EXPECT_EQ(s.SplineEvaluate(-5), 20);
  EXPECT_EQ(s.SplineEvaluate(45), 120);  // 100 + 40 * 5 / 10
  EXPECT_EQ(s.SplineEvaluate(10), 50);
  EXPECT_EQ(s.SplineEvaluate(20), 70);
  EXPECT_EQ(s.SplineEvaluate(40), 100);
}

TEST(UCSpline, CountAboveTenIsTen) {
  int xs[12], ys[12];
  for (int i = 0; i < 12; ++i) {
    xs[i] = i * 10;
    ys[i] = i < 10 ? i * 10 : 0;  // the last two would pull the curve down if they were used
  }
  const UCSpline s(xs, ys, 12);
  // The count is cut to 10, so the last knot kept is (90, 90).
  EXPECT_EQ(s.GetKnotCount(), 10);
  EXPECT_EQ(s.SplineEvaluate(90), 90);
  EXPECT_EQ(s.SplineEvaluate(110), 110);  // the line through the last two knots kept
}

TEST(UCSpline, ValuesAreClampedToTheSampleRange) {
  // Overshoots both ways: steep middle knots.
  const int xs[] = {0, 20000, 30000, 65535}, ys[] = {0, 64000, 65535, 65535};
  const UCSpline s(xs, ys, 4);
  int highest = 0;
  for (int x = 0; x < 65536; ++x) {
    highest = std::max(highest, s.SplineEvaluate(x));
    const int v = s.Value16(x);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 65535);
  }
  // Makes sure the curve really leaves the range; otherwise the checks on the limit would prove
  // nothing.
  EXPECT_GT(highest, 65535);
  for (int x = 0; x < 65536; ++x)
    if (s.SplineEvaluate(x) > 65535) {
      ASSERT_EQ(s.Value16(x), 65535) << x;
    }

  // The peak of 300 at x = 100 exceeds 8 bits, and the rising first line runs below zero to the
  // left of x = 0, so both ends of the limit are reached.
  const int xs8[] = {0, 100, 200}, ys8[] = {0, 300, 0};
  const UCSpline s8(xs8, ys8, 3);
  EXPECT_GT(s8.SplineEvaluate(100), 255);
  EXPECT_EQ(s8.Value8(100), 255);
  EXPECT_LT(s8.SplineEvaluate(-10), 0);
  EXPECT_EQ(s8.Value8(-10), 0);
  EXPECT_EQ(s8.Value16(-10), 0);
}

TEST(UCSpline, ShortOrUnorderedKnotLists) {
  const int xs[] = {0, 100, 100, 200}, ys[] = {0, 100, 50, 0};
  // Two knots at x = 100 would make an interval of width 0, by which a slope cannot be divided.
  // The knots kept are (0, 0) and (100, 100), so 150 lies on their line and gives 150.
  const UCSpline repeated(xs, ys, 4);  // stops before the repeated abscissa: a line
  EXPECT_EQ(repeated.GetKnotCount(), 2);
  EXPECT_EQ(repeated.SplineEvaluate(50), 50);
  EXPECT_EQ(repeated.SplineEvaluate(150), 150);

  // A single knot, here (100, 100), gives its y everywhere.
  const UCSpline one(xs + 1, ys + 1, 1);
  EXPECT_EQ(one.SplineEvaluate(-1000), 100);
  EXPECT_EQ(one.SplineEvaluate(1000), 100);

  // With no knots the curve is 0, and a negative count is treated as none.
  const UCSpline none(xs, ys, 0);
  EXPECT_EQ(none.SplineEvaluate(7), 0);
  const UCSpline negative(xs, ys, -3);
  EXPECT_EQ(negative.GetKnotCount(), 0);
}

}  // namespace
