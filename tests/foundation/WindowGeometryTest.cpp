#include "foundation/WindowGeometry.h"

#include <gtest/gtest.h>

#include "tests/foundation/RecordingControlWindow.h"

namespace {

TEST(WindowGeometryTest, RectanglesInTheParentsClientArea) {
  RecordingControlWindow top;
  top.rect = RECT{100, 50, 500, 350};  // on the screen
  top.frame = 4;
  RecordingControlWindow* child = top.AddChild(10, "", RECT{20, 30, 120, 60});

  RECT r;
  ASSERT_TRUE(GetWindowRectInParent(child, &r));
  EXPECT_EQ(r, (RECT{20, 30, 120, 60}));
  POINT p;
  ASSERT_TRUE(GetWindowPosInParent(child, &p));
  EXPECT_EQ(p, (POINT{20, 30}));
  EXPECT_EQ(GetWindowWidth(child), 100);
  EXPECT_EQ(GetWindowHeight(child), 30);

  // Without a parent: the screen rectangle.
  ASSERT_TRUE(GetWindowRectInParent(&top, &r));
  EXPECT_EQ(r, (RECT{100, 50, 500, 350}));
  EXPECT_FALSE(GetWindowRectInParent(nullptr, &r));
  EXPECT_FALSE(GetWindowRectInParent(child, nullptr));
  EXPECT_EQ(GetWindowWidth(nullptr), 0);
}

TEST(WindowGeometryTest, CentreOverTheOtherWindowsClientArea) {
  RecordingControlWindow over;
  over.rect = RECT{100, 50, 508, 358};  // client 400 x 300 inside a 4-pixel frame
  over.frame = 4;
  RecordingControlWindow box;
  box.rect = RECT{0, 0, 101, 51};
  POINT out{-1, -1};
  EXPECT_EQ(CalcCenterPosition(&out, &box, &over), &out);
  // The outer corner plus half the difference of over's client size and box's outer size.
  EXPECT_EQ(out, (POINT{100 + (400 - 101) / 2, 50 + (300 - 51) / 2}));

  box.rect = RECT{0, 0, 601, 401};  // larger than over: a negative offset, truncated
  CalcCenterPosition(&out, &box, &over);
  EXPECT_EQ(out, (POINT{100 + (400 - 601) / 2, 50 + (300 - 401) / 2}));

  POINT untouched{7, 7};
  CalcCenterPosition(&untouched, nullptr, &over);
  EXPECT_EQ(untouched, (POINT{7, 7}));
}

}  // namespace
