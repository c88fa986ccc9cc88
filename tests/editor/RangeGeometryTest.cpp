// The range editor's arithmetic: the turned range, the automatic turn, zoom steps and the fit,
// scroll bars, the square rule, the saved window in the work area and the OK size rule.
#include <gtest/gtest.h>

#include "picture/RangeGeometry.h"

using namespace rangeview;

namespace {

// A quarter turn puts own bottom and top at W - bottom and W - top on the turned x axis, and own
// left and right become top and bottom: with W 400, {10, 20, 110, 220} gives 400 - 220 = 180 and
// 400 - 20 = 380. W and H are the turned picture's size, so swapping them breaks both directions.
TEST(RangeGeometryTest, TurnedRangeMatchesTheTableBothWays) {
  const struct {
    const char* why;
    int rotation, w, h;  // the turned picture's size
    RECT own, turned;
  } cases[] = {
      {"no turn", 0, 400, 300, {10, 20, 110, 220}, {10, 20, 110, 220}},
      {"quarter turn, W 400", 1, 400, 300, {10, 20, 110, 220}, {180, 10, 380, 110}},
      {"half turn, 400 x 300", 2, 400, 300, {10, 20, 110, 220}, {290, 80, 390, 280}},
      {"three quarters, H 300", 3, 400, 300, {10, 20, 110, 220}, {20, 190, 220, 290}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(TurnedRangeFromOwn(c.rotation, c.own, c.w, c.h), c.turned);
    EXPECT_EQ(OwnRangeFromTurned(c.rotation, c.turned, c.w, c.h), c.own);
    // Every turn comes back to where it started, also for a range touching the edges.
    const RECT edge{0, 0, 150, 90};
    EXPECT_EQ(OwnRangeFromTurned(c.rotation, TurnedRangeFromOwn(c.rotation, edge, c.w, c.h), c.w, c.h),
              edge);
  }
}

// On a portrait page the picture turns just when one shape is wide and the other tall; a square on
// either side leaves it at 0. A landscape page turns the other way, to 3, and there a square frame
// with a wide range turns too.
TEST(RangeGeometryTest, AutomaticRotationFollowsFrameAndRangeShapes) {
  const struct {
    const char* why;
    int orientation, fw, fh, rw, rh, rotation;
  } cases[] = {
      {"portrait page, wide frame, tall range", 0, 300, 200, 100, 200, 1},
      {"portrait page, tall frame, wide range", 0, 200, 300, 200, 100, 1},
      {"portrait page, same shapes", 0, 300, 200, 200, 100, 0},
      {"portrait page, square frame", 0, 200, 200, 100, 200, 0},
      {"portrait page, square picture", 0, 300, 200, 200, 200, 0},
      {"landscape page, same wide shapes", 1, 300, 200, 200, 100, 0},
      {"landscape page, same tall shapes", 1, 200, 300, 100, 200, 0},
      {"landscape page, crossed shapes", 1, 300, 200, 100, 200, 3},
      {"landscape page, square frame", 1, 200, 200, 300, 100, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(AutoRotation(c.orientation, c.fw, c.fh, c.rw, c.rh), c.rotation);
  }
}

TEST(RangeGeometryTest, ZoomStepsStopAtTheEnds) {
  EXPECT_EQ(NextZoom(100, true), 200);
  EXPECT_EQ(NextZoom(200, true), 400);
  EXPECT_EQ(NextZoom(400, true), 400);
  EXPECT_EQ(NextZoom(25, false), 10);
  EXPECT_EQ(NextZoom(10, false), 10);
  EXPECT_EQ(NextZoom(10, true), 25);
  // A zoom that is not one of the steps comes back unchanged instead of moving to a neighbour.
  EXPECT_EQ(NextZoom(33, true), 33);
}

// The fit takes the smaller of the two side ratios and rounds it down to a step: 1000 x 100 in
// 2000 x 50 gives 200 and 50, so 50. Above the last step it stays at 400.
TEST(RangeGeometryTest, FitZoomTakesTheLargestStepNotAboveTheRatio) {
  const struct {
    const char* why;
    int w, h, cw, ch, zoom;
  } cases[] = {
      {"2000 x 1500 in 800 x 600: r 40", 2000, 1500, 800, 600, 25},
      {"100 x 100 in 500 x 500: r 500", 100, 100, 500, 500, 400},
      {"exact fit", 800, 600, 800, 600, 100},
      {"r 24.9", 1000, 1000, 249, 249, 10},
      {"r 25 exactly", 1000, 1000, 250, 400, 25},
      {"the smaller side decides", 1000, 100, 2000, 50, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(FitZoomFor(c.w, c.h, c.cw, c.ch), c.zoom);
  }
}

TEST(RangeGeometryTest, ScrollBarCountsThePageInItsRange) {
  // W 1000, client 400, zoom 100: range 0 to 725, page 125, last position 601.
  ScrollBarState s = CalcScrollBar(1000, 400, 100);
  EXPECT_TRUE(s.shown);
  EXPECT_EQ(s.maximum, 725);
  EXPECT_EQ(s.page, 125);
  // The last position is maximum - page + 1, here 725 - 125 + 1 = 601, because the range includes
  // the page.
  EXPECT_EQ(s.LastPosition(), 601);
  EXPECT_EQ(s.offset, 0);

  // At zoom 25 the client holds 4 picture pixels per screen pixel (rounded up).
  s = CalcScrollBar(1000, 201, 25);
  EXPECT_TRUE(s.shown);
  // 201 screen pixels at zoom 25 show 201 * 4 = 804 picture pixels, which leaves a maximum of 321.
  EXPECT_EQ(s.maximum, 1000 + 125 - 804);

  // Fitting: hidden, centred (rounded down).
  s = CalcScrollBar(300, 501, 100);
  EXPECT_FALSE(s.shown);
  EXPECT_EQ(s.offset, 100);
  EXPECT_EQ(s.LastPosition(), 0);
  // A picture exactly as wide as the client needs no bar.
  EXPECT_FALSE(CalcScrollBar(400, 400, 100).shown);
  // At zoom 200 the 201 pixels need 402 on the screen, two more than the client has.
  EXPECT_TRUE(CalcScrollBar(201, 400, 200).shown);
}

// Down means towards minus infinity and up towards plus infinity, not towards zero: -7 at 25 is
// -1.75, so -2 and -1. Plain integer division would give -1 for both.
TEST(RangeGeometryTest, ScaledLengthsRoundAsTheirSideNeeds) {
  EXPECT_EQ(ScaleDown(7, 25), 1);
  EXPECT_EQ(ScaleUp(7, 25), 2);
  EXPECT_EQ(ScaleDown(-7, 25), -2);
  EXPECT_EQ(ScaleUp(-7, 25), -1);
  EXPECT_EQ(Unscale(3, 10), 30);  // exact where a binary scale of 0.1 is not
  EXPECT_EQ(Unscale(-1, 200), -1);
  EXPECT_EQ(UnscaleUp(401, 400), 101);
}

// Left and top hold the corner where the drag began, so right and bottom may be smaller. The
// shorter side sets the square and each axis keeps its direction: 100 left and 40 up from (200,
// 150) ends at (160, 110).
TEST(RangeGeometryTest, SquareKeepsTheStartCorner) {
  const struct {
    const char* why;
    RECT drag, square;
  } cases[] = {
      {"down and right", {200, 150, 300, 190}, {200, 150, 240, 190}},
      {"up and left", {200, 150, 100, 110}, {200, 150, 160, 110}},
      {"up and right, taller", {200, 150, 230, 50}, {200, 150, 230, 120}},
      {"empty stays empty", {5, 5, 5, 9}, {5, 5, 5, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(SquareFromStart(c.drag), c.square);
  }
}

// Each axis is handled by itself: a size that fits is kept and moved, a larger one is cut to the
// work area. 1800 to 2000 is 200 wide and so lands at 1720 to 1920.
TEST(RangeGeometryTest, SavedWindowIsPulledIntoTheWorkArea) {
  const RECT work{0, 0, 1920, 1040};
  const struct {
    const char* why;
    RECT saved, placed;
  } cases[] = {
      {"wider than the work area, out on the left", {-50, 10, 1950, 500}, {0, 10, 1920, 500}},
      {"out on the right, size kept", {1800, 10, 2000, 300}, {1720, 10, 1920, 300}},
      {"out at the top, size kept", {100, -40, 400, 260}, {100, 0, 400, 300}},
      {"taller than the work area, out at the bottom", {10, 100, 300, 1200}, {10, 0, 300, 1040}},
      {"inside stays", {10, 10, 300, 300}, {10, 10, 300, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ClampWindowRect(c.saved, work), c.placed);
  }
}

// A range whose shorter side is under 160 is judged by its size after enlarging that side to 160.
// 40 x 1023 grows four times to 4092 and passes, while 1024 reaches 4096 and is refused. 160 x
// 4000 needs no enlarging.
TEST(RangeGeometryTest, OkRuleRefusesOnlyRangesThatCannotBeEnlarged) {
  const struct {
    const char* why;
    RECT range;
    bool accepted;
  } cases[] = {
      {"20 x 600 would be 160 x 4800", {0, 0, 20, 600}, false},
      {"100 x 2000 would be 160 x 3200", {0, 0, 100, 2000}, true},
      {"600 x 20 lying", {10, 10, 610, 30}, false},
      {"empty: the whole picture", {0, 0, 0, 0}, true},
      {"large enough on both sides", {0, 0, 160, 4000}, true},
      {"just at the limit: 40 x 1023 -> 160 x 4092", {0, 0, 40, 1023}, true},
      {"just past it: 40 x 1024 -> 160 x 4096", {0, 0, 40, 1024}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(RangeSizeAcceptable(c.range), c.accepted);
  }
}

}  // namespace
