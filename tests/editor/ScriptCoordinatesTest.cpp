/*
 * Checks the conversion between script coordinates and item coordinates, the placement tests
 * against the printable area and the rotation chosen for a loaded picture. Portrait leaves
 * coordinates as they are, while landscape turns them a quarter using a height H, which the first
 * test derives from paper and margins and the later ones fix at 1000. The conversions are also run
 * backwards, so each pair of functions must stay exact inverses.
 */
#include "app/ScriptCoordinates.h"

#include <gtest/gtest.h>

#include "layout/LayoutManager.h"

namespace {

// Exact on all four edges, so a conversion that is off by a single dot fails.
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(ScriptCoordinates, TurnHeightIsThePortraitPrintableWidth) {
  // A4 with border kind 0 (42 all round) and borderless kind 2: in landscape H is the portrait
  // width less the portrait left and right margins.
  struct Case {
    const char* why;
    int margin;
    int direction;
    LONG h;
  };
  // The bordered rows subtract 42 twice, giving 2976 - 84 = 2892 in landscape. Borderless margins
  // are negative, 36 on each side, so H grows to 3048 instead.
  const Case cases[] = {
      {"portrait, bordered", 0, 0, 4209 - 84},
      {"landscape, bordered", 0, 1, 2976 - 84},
      {"landscape, borderless (bleed widens it)", 2, 1, 2976 + 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const PaperDimensions paper = CLayoutManager::LookupPaperDimensions(3, c.direction, 500);
    const PaperMargins margins = CLayoutManager::LookupMargins(c.margin, c.direction);
    EXPECT_EQ(ScriptTurnHeight(paper, margins), c.h);
  }
}

// In landscape x and y swap and the new y is measured back from H: entry 10, 20, 300, 400 gets top
// 1000 - 300 = 700 and bottom 1000 - 10 = 990, while 20 and 400 become left and right. Left and
// right trade roles in this, which keeps top below bottom in value.
TEST(ScriptCoordinates, RectanglesTurnInLandscapeAndRoundTrip) {
  const LONG h = 1000;
  struct Case {
    const char* why;
    int direction;
    RECT entry;
    RECT item;
  };
  const Case cases[] = {
      {"portrait copies", 0, {10, 20, 300, 400}, {10, 20, 300, 400}},
      {"landscape turns", 1, {10, 20, 300, 400}, {20, 700, 400, 990}},
      {"landscape, touching the far edge", 1, {0, 0, 1000, 50}, {0, 0, 50, 1000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const RECT item = ScriptToItemRect(c.entry, c.direction, h);
    EXPECT_TRUE(Same(item, c.item));
    // Feeds the computed item back rather than the table's value, so this line tests the two
    // functions against each other.
    EXPECT_TRUE(Same(ItemToScriptRect(item, c.direction, h), c.entry));
  }
}

// A line's rectangle holds only one edge of its stroke, so a vertical script line needs width - 1
// taken off as well: 1000 - 100 - 4 = 896 for width 5, and 900 for width 1. A horizontal one needs
// no such shift, because its stroke still grows towards larger values after the turn.
TEST(ScriptCoordinates, LinesTurnWithTheirStroke) {
  const LONG h = 1000;
  struct Case {
    const char* why;
    int direction;
    int width;
    RECT entry;
    RECT item;
  };
  const Case cases[] = {
      // The vertical script line's stroke spans x 100 to 104, to the right; turned it spans
      // y 900 down to 896, and a horizontal item line's stroke grows downwards from its top.
      {"vertical script line, landscape", 1, 5, {100, 20, 100, 300}, {20, 896, 300, 896}},
      {"horizontal script line, landscape", 1, 5, {20, 100, 300, 100}, {100, 700, 100, 980}},
      {"width 1 vertical line, landscape", 1, 1, {100, 20, 100, 300}, {20, 900, 300, 900}},
      {"portrait copies", 0, 5, {100, 20, 100, 300}, {100, 20, 100, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const RECT item = ScriptToItemLine(c.entry, c.width, c.direction, h);
    EXPECT_TRUE(Same(item, c.item)) << item.left << "," << item.top << "," << item.right << ","
                                    << item.bottom;
    EXPECT_TRUE(Same(ItemToScriptLine(item, c.width, c.direction, h), c.entry));
  }
}

// Right and bottom are inclusive here: 2900 and 4100 pass, 2901 and 4101 do not.
TEST(ScriptCoordinates, PlacementTestAcceptsTheOuterEdgeAndNotBeyond) {
  const RECT printable{3, 3, 2900, 4100};
  struct Case {
    const char* why;
    RECT r;
    BOOL placed;
  };
  const Case cases[] = {
      {"inside", {100, 100, 200, 200}, TRUE},
      {"bottom-right on the printable edge", {100, 100, 2900, 4100}, TRUE},
      {"one dot beyond the right", {100, 100, 2901, 200}, FALSE},
      {"one dot beyond the bottom", {100, 100, 200, 4101}, FALSE},
      {"top-left before the printable origin", {2, 100, 200, 200}, FALSE},
      {"top-left above", {100, 2, 200, 200}, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(IsPlacedInPrintable(c.r, printable), c.placed);
  }
}

// The last dot of the stroke is the line's position plus width - 1, so 996 with width 5 ends on
// 1000 and passes, while 997 reaches 1001 and fails. Only the direction across the line is
// widened, which is why a horizontal line ending at x 1000 passes with width 50.
TEST(ScriptCoordinates, LinePlacementCountsTheStroke) {
  const RECT printable{0, 0, 1000, 1000};
  struct Case {
    const char* why;
    RECT line;
    int width;
    BOOL placed;
  };
  const Case cases[] = {
      {"vertical, stroke ends on the edge", {996, 10, 996, 500}, 5, TRUE},
      {"vertical, stroke one dot beyond", {997, 10, 997, 500}, 5, FALSE},
      {"horizontal, stroke ends on the edge", {10, 996, 500, 996}, 5, TRUE},
      {"horizontal, stroke one dot beyond", {10, 997, 500, 997}, 5, FALSE},
      {"horizontal line grows down, not right", {10, 10, 1000, 10}, 50, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(IsLinePlacedInPrintable(c.line, c.width, printable), c.placed);
  }
}

// Portrait turns the picture only if one shape is wide and the other tall; landscape starts from 3
// and drops to 0 only if both are wide or both tall. A square item therefore gives 0 in portrait
// but 3 in landscape.
TEST(ScriptCoordinates, AutomaticRotationFollowsTheShapes) {
  struct Case {
    const char* why;
    int direction;
    LONG w, h, pw, ph;
    int rotation;
  };
  const Case cases[] = {
      {"portrait, wide item, tall picture", 0, 300, 200, 100, 200, 1},
      {"portrait, tall item, wide picture", 0, 200, 300, 200, 100, 1},
      {"portrait, shapes agree", 0, 300, 200, 200, 100, 0},
      {"portrait, square item", 0, 200, 200, 100, 200, 0},
      {"landscape, both tall", 1, 200, 300, 100, 200, 0},
      {"landscape, both wide", 1, 300, 200, 200, 100, 0},
      {"landscape, shapes disagree", 1, 300, 200, 100, 200, 3},
      {"landscape, square item", 1, 200, 200, 100, 200, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ResolveLoadedRotation(c.direction, c.w, c.h, c.pw, c.ph), c.rotation);
  }
}
