/*
 * Pins the rectangle helpers to half-open bounds: left and top belong to a rectangle, right and
 * bottom do not, and emptiness, overlap and union follow from that.
 */
#include "platform/Geometry.h"

#include <gtest/gtest.h>

TEST(Geometry, PtInRectExcludesRightAndBottom) {
  const RECT r{0, 0, 10, 5};
  EXPECT_TRUE(PtInRect(&r, POINT{0, 0}));
  EXPECT_TRUE(PtInRect(&r, POINT{9, 4}));
  EXPECT_FALSE(PtInRect(&r, POINT{10, 4}));
  EXPECT_FALSE(PtInRect(&r, POINT{9, 5}));
  EXPECT_FALSE(PtInRect(&r, POINT{-1, 0}));
}

TEST(Geometry, IntersectUnionAndEmpty) {
  RECT a{0, 0, 10, 10}, b{5, 5, 20, 20}, c{10, 0, 20, 10}, out;
  EXPECT_TRUE(IntersectRect(&out, &a, &b));
  EXPECT_EQ(out, (RECT{5, 5, 10, 10}));
  EXPECT_FALSE(IntersectRect(&out, &a, &c));  // touching edges do not overlap
  // out still held the overlap from the call before, so a failed intersection must clear it.
  EXPECT_EQ(out, (RECT{}));
  EXPECT_TRUE(UnionRect(&out, &a, &b));
  EXPECT_EQ(out, (RECT{0, 0, 20, 20}));
  // Zero width is enough to be empty, whatever the height.
  RECT empty{3, 3, 3, 8};
  EXPECT_TRUE(IsRectEmpty(&empty));
  EXPECT_TRUE(UnionRect(&out, &empty, &a));  // an empty side does not count
  EXPECT_EQ(out, a);
  EXPECT_FALSE(UnionRect(&out, &empty, &empty));
  RECT reversed{10, 10, 0, 0};
  EXPECT_TRUE(IsRectEmpty(&reversed));
  NormalizeRect(&reversed);
  EXPECT_EQ(reversed, (RECT{0, 0, 10, 10}));
  OffsetRect(&reversed, 2, -3);
  EXPECT_EQ(reversed, (RECT{2, -3, 12, 7}));
  // Each side moves outwards: 2 - 1 = 1, -3 - 2 = -5, 12 + 1 = 13, 7 + 2 = 9.
  InflateRect(&reversed, 1, 2);
  EXPECT_EQ(reversed, (RECT{1, -5, 13, 9}));
}
