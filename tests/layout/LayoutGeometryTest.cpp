// The grid and printable-area rule for points, the move constraint, and the resize rules of
// rectangles, pictures with a fixed aspect and lines.
#include <gtest/gtest.h>

#include <memory>

#include "layout/BackgroundImageFrameItem.h"
#include "layout/EditItem.h"
#include "layout/LineItem.h"
#include "tests/layout/PageTestSupport.h"

namespace {

bool Same(RECT a, RECT b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Writes the four edges as one string for the failure messages; without it a mismatch found by
// Same would say just that a condition was false.
std::string Text(RECT r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
         std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

// A background picture that says its picture is of a given size.
class SizedBackground : public CBackgroundImageFrameItem {
 public:
  // Writes the inherited size field directly, so the aspect rules have a picture size to work from
  // without an image file being loaded.
  explicit SizedBackground(SIZE size) { m_imageSize = size; }
};

// The printable area is 0..2000 by 0..3000. Snapping goes to the nearest grid line, but a line
// past the edge is given up for the one before it: x 1990 on a grid of 300 is nearest to 2100,
// which is outside, so it becomes 1800.
TEST(LayoutSnapPoint, ClampsIntoThePrintableAreaAndSnapsToTheGrid) {
  pagetest::TestShell shell;
  pagetest::Page page(2000, 3000);
  CLayoutManager& m = page.manager;
  struct Case {
    const char* why;
    BOOL snap;
    int gridW, gridH;
    POINT in;
    bool inset;
    POINT want;
  };
  const Case cases[] = {
      {"no snapping: only clamped", FALSE, 100, 100, {2500, -7}, false, {2000, 0}},
      {"right and bottom edges are inside", FALSE, 0, 0, {2000, 3000}, false, {2000, 3000}},
      {"nearest grid line", TRUE, 100, 100, {149, 251}, false, {100, 300}},
      {"a halfway point goes to the next line", TRUE, 100, 100, {150, 50}, false, {200, 100}},
      {"never past the last line inside", TRUE, 300, 700, {1990, 2990}, false, {1800, 2800}},
      {"a grid of 0 does not snap and divides by nothing", TRUE, 0, 0, {149, 251}, false,
       {149, 251}},
      {"one axis without spacing", TRUE, 100, 0, {149, 251}, false, {100, 251}},
      {"the inset deflates the bounds", FALSE, 0, 0, {0, 3000}, true, {10, 2980}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    m.m_bSnapGrid = c.snap;
    m.m_nGridWidth = c.gridW;
    m.m_nGridHeight = c.gridH;
    // The inset is four margins, not a rectangle: 0..2000 by 0..3000 shrinks to 10..1980 by
    // 10..2980, so the point (0, 3000) comes out as (10, 2980).
    const RECT inset{10, 10, 20, 20};
    POINT out{-1, -1};
    EXPECT_EQ(m.SnapPoint(&out, &c.in, c.inset ? &inset : nullptr), &out);
    EXPECT_EQ(out.x, c.want.x);
    EXPECT_EQ(out.y, c.want.y);
  }
}

// On a grid of 100 the point would go to (100, 300); with dscFrame set it comes back unchanged
// although m_bSnapGrid is on.
TEST(LayoutSnapPoint, CameraDocumentsNeverSnap) {
  pagetest::TestShell shell;
  shell.dscFrame = TRUE;
  pagetest::Page page(703, 1023);
  page.manager.m_bSnapGrid = TRUE;
  page.manager.m_nGridWidth = page.manager.m_nGridHeight = 100;
  const POINT in{149, 251};
  POINT out;
  page.manager.SnapPoint(&out, &in, nullptr);
  EXPECT_EQ(out.x, 149);
  EXPECT_EQ(out.y, 251);
}

// The offset is applied to m_rcTrackStart, and the result is pushed back into 0..1000 by 0..800.
// An offset of 900 would take the right edge from 300 to 1200, so 700 is left; downwards 800 - 200
// leaves 600.
TEST(LayoutConstrainMoveOffset, KeepsTheSelectionInsideAndNeverDividesByZero) {
  pagetest::TestShell shell;
  pagetest::Page page(1000, 800);
  CLayoutManager& m = page.manager;
  struct Case {
    const char* why;
    RECT start;
    BOOL snap;
    int grid;
    POINT offset;
    POINT want;
  };
  // When snapping, the moved top-left corner goes to the grid, not the offset itself: 100 + 27 =
  // 127 becomes 150, an offset of 50, and 100 + 13 = 113 becomes 100, an offset of 0. A rectangle
  // 1500 wide cannot fit, so its left edge is held at 0.
  const Case cases[] = {
      {"a free move", {100, 100, 300, 200}, FALSE, 0, {50, -30}, {50, -30}},
      {"pushed back at the right and bottom", {100, 100, 300, 200}, FALSE, 0, {900, 900},
       {700, 600}},
      {"pushed back at the left and top", {100, 100, 300, 200}, FALSE, 0, {-500, -500},
       {-100, -100}},
      {"top-left on the grid", {100, 100, 300, 200}, TRUE, 50, {27, 13}, {50, 0}},
      {"wider and taller than the area, no grid: clamped to the left and top",
       {0, 0, 1500, 1200}, FALSE, 0, {100, 100}, {0, 0}},
      {"wider than the area while snapping with a grid of 0", {0, 0, 1500, 100}, TRUE, 0,
       {300, 40}, {0, 40}},
      {"wider than the area with a grid", {0, 0, 1500, 100}, TRUE, 100, {300, 40}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    m.m_rcTrackStart = c.start;
    m.m_bSnapGrid = c.snap;
    m.m_nGridWidth = m.m_nGridHeight = c.grid;
    POINT out{-1, -1};
    m.ConstrainMoveOffset(&out, &c.offset);
    EXPECT_EQ(out.x, c.want.x);
    EXPECT_EQ(out.y, c.want.y);
  }
}

// A tracker over target with handle, as a resize starts.
std::unique_ptr<CEditItem> TrackerOn(CLayoutItem* target, int handle) {
  auto tracker = std::make_unique<CEditItem>();
  // The tracker begins as a copy of the target's rectangle, and the resize is worked out from that
  // copy and the handle. Several cases share one target, so each gets a fresh tracker.
  const RECT r = target->GetRect(FALSE);
  tracker->SetRect(&r);
  tracker->SetHandle(handle);
  tracker->SetTarget(target);
  return tracker;
}

// Handles in these cases: 3 moves, 4 is the top edge, 6 the bottom edge, 7 the right edge and 9
// the bottom-right corner. An edge handle ignores the pointer's other coordinate, which is why x =
// 999 changes nothing for handle 4.
TEST(LayoutCalcResizeRect, EdgesFollowThePointerFlipAndKeepAspects) {
  pagetest::TestShell shell;
  pagetest::Page page(2000, 2000);
  CLayoutManager& m = page.manager;
  CStringItem* text = page.Text("T", RECT{100, 100, 300, 200});
  auto* background = page.Push(std::make_unique<SizedBackground>(SIZE{400, 200}), "B",
                               RECT{100, 100, 500, 300});
  background->SetAspectFixed(TRUE);
  struct Case {
    const char* why;
    CLayoutItem* target;
    int handle;
    POINT p;
    UINT flags;
    RECT want;
    BOOL flipped;
  };
  // Shift takes the shorter side: 300 by 150 becomes 150 by 150. The 400 x 200 picture keeps 2:1
  // from the height, so 250 high gives 500 wide. Handle 6 spreads the width about the centre: 300
  // high gives 600 wide around x = 300, so 0..600.
  const Case cases[] = {
      {"bottom-right follows", text, 9, {400, 260}, 0, {100, 100, 400, 260}, FALSE},
      {"top edge only moves the top", text, 4, {999, 50}, 0, {100, 50, 300, 200}, FALSE},
      {"past the fixed edge the rectangle turns over", text, 7, {40, 150}, 0,
       {40, 100, 100, 200}, TRUE},
      {"a corner turned over in one axis is flipped", text, 9, {40, 260}, 0,
       {40, 100, 100, 260}, TRUE},
      {"Shift makes a free corner resize a square", text, 9, {400, 250}, MK_SHIFT,
       {100, 100, 250, 250}, FALSE},
      {"Shift on an edge: a square on the centre line", text, 6, {200, 300}, MK_SHIFT,
       {100, 100, 300, 300}, FALSE},
      {"the move handle keeps the tracker's rectangle", text, 3, {900, 900}, 0,
       {100, 100, 300, 200}, FALSE},
      {"fixed aspect, corner: the width follows the height", background, 9, {700, 350}, 0,
       {100, 100, 600, 350}, FALSE},
      {"fixed aspect wins over Shift", background, 9, {700, 350}, MK_SHIFT,
       {100, 100, 600, 350}, FALSE},
      {"fixed aspect, bottom edge: centred width", background, 6, {0, 400}, 0,
       {0, 100, 600, 400}, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    m.m_uMouseFlags = c.flags;
    auto tracker = TrackerOn(c.target, c.handle);
    POINT p = c.p;
    RECT out{-1, -1, -1, -1};
    // -1 is neither TRUE nor FALSE, so the check fails if the function leaves the flag unwritten.
    BOOL flipped = -1;
    m.CalcResizeRect(&out, tracker.get(), &p, &flipped);
    EXPECT_TRUE(Same(out, c.want)) << Text(out);
    EXPECT_EQ(flipped, c.flipped);
  }
}

TEST(LayoutCalcResizeRect, LinesAndTrackersWithoutTargetGiveEmpty) {
  pagetest::TestShell shell;
  pagetest::Page page;
  CLineItem* line = page.Line("L", RECT{100, 100, 100, 400}, 5);
  // Lines have their own rule, CalcLineResizeRect, and a tracker without a target has nothing to
  // size. Both must clear the output, and a null flag pointer must be accepted.
  auto onLine = TrackerOn(line, 6);
  CEditItem bare;
  bare.SetHandle(9);
  POINT p{300, 300};
  for (CEditItem* tracker : {onLine.get(), &bare}) {
    RECT out{1, 1, 1, 1};
    page.manager.CalcResizeRect(&out, tracker, &p, nullptr);
    EXPECT_TRUE(Same(out, RECT{0, 0, 0, 0})) << Text(out);
  }
}

TEST(LayoutFitFrameRectToAspect, KeepsTheFramesRatioAnchoredAtTheFixedSide) {
  pagetest::TestShell shell;
  pagetest::Page page(2000, 2000);
  CInsertImageFrameItem* frame = page.Frame("F", 1, RECT{100, 100, 400, 300});
  frame->SetAspectRatio(1);  // 3:2
  int rw = 0, rh = 0;
  frame->GetAspectRatioTerms(&rw, &rh);
  ASSERT_GT(rw, rh);
  struct Case {
    const char* why;
    int handle;
    RECT in;
    bool flipX;
  };
  // At 3:2 a right-edge drag to 600 wide keeps that width and needs a height of about 400 instead
  // of 200.
  const Case cases[] = {
      {"bottom-right keeps the top-left", 9, {100, 100, 700, 300}, false},
      {"right edge keeps the width", 7, {100, 100, 700, 300}, false},
      {"flipped in x the handles change sides", 9, {40, 100, 100, 400}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    BOOL fx = c.flipX, fy = FALSE;
    RECT out;
    page.manager.FitFrameRectToAspect(&out, c.handle, &fx, &fy, frame, c.in);
    const LONG w = out.right - out.left, h = out.bottom - out.top;
    // Whole dots cannot give the ratio exactly, hence the tolerance.
    EXPECT_NEAR(static_cast<double>(w) / h, static_cast<double>(rw) / rh, 0.02) << Text(out);
    EXPECT_GE(out.left, 0);
    EXPECT_LE(out.right, 2000);
    if (c.handle == 9 && !c.flipX) {
      EXPECT_EQ(out.left, 100);
      EXPECT_EQ(out.top, 100);
    }
    if (c.handle == 7) {
      EXPECT_EQ(w, 600);
    }
  }
}

TEST(LayoutCalcLineResizeRect, TheDraggedEndFollowsAndTheLineTurnsWhenPulledAcross) {
  pagetest::TestShell shell;
  pagetest::Page page(2000, 2000);
  CLineItem* vertical = page.Line("V", RECT{500, 100, 500, 600}, 1);
  CLineItem* horizontal = page.Line("H", RECT{100, 800, 600, 800}, 1);
  // Left beyond an edge by a smaller paper.
  CLineItem* below = page.Line("B", RECT{500, 2300, 500, 2800}, 1);
  CLineItem* above = page.Line("A", RECT{500, -800, 500, -300}, 1);
  CLineItem* beyond = page.Line("R", RECT{2300, 800, 2800, 800}, 1);
  struct Case {
    const char* why;
    CLineItem* line;
    int handle;
    POINT p;
    RECT want;
    BOOL flipped;
  };
  // The fixed end is the reference: pulling the bottom of the line from (500, 100) to (900, 200)
  // is 400 across against 100 along, so it turns horizontal at y = 100. The flag is TRUE just when
  // the line runs the other way along its own axis; a turn leaves it FALSE.
  const Case cases[] = {
      {"bottom end longer", vertical, 6, {505, 900}, {500, 100, 500, 900}, FALSE},
      {"top end moves, bottom stays", vertical, 4, {498, 300}, {500, 300, 500, 600}, FALSE},
      {"past the fixed end the line runs the other way", vertical, 4, {500, 700},
       {500, 600, 500, 700}, TRUE},
      {"pulled further across than along: turns at the fixed top", vertical, 6, {900, 200},
       {500, 100, 900, 100}, FALSE},
      {"kept inside the area", vertical, 6, {500, 5000}, {500, 100, 500, 2000}, FALSE},
      {"a horizontal line's right end", horizontal, 7, {900, 805}, {100, 800, 900, 800}, FALSE},
      {"a horizontal line turns down", horizontal, 7, {150, 1400}, {100, 800, 100, 1400}, FALSE},
      {"a handle that is no end gives empty", vertical, 5, {900, 200}, {0, 0, 0, 0}, FALSE},
      // A line wholly beyond an edge comes onto it end by end, never inside out.
      {"below the area, pulled further down", below, 6, {500, 3000}, {500, 2000, 500, 2000}, FALSE},
      {"below the area, its top end pulled in", below, 4, {500, 1500}, {500, 1500, 500, 2000}, FALSE},
      {"above the area, pulled further up", above, 4, {500, -900}, {500, 0, 500, 0}, FALSE},
      {"right of the area, pulled further right", beyond, 7, {3000, 800}, {2000, 800, 2000, 800},
       FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    POINT p = c.p;
    RECT out;
    BOOL flipped = -1;
    page.manager.CalcLineResizeRect(&out, c.line, c.handle, &p, &flipped);
    EXPECT_TRUE(Same(out, c.want)) << Text(out);
    EXPECT_EQ(flipped, c.flipped);
  }
}

}  // namespace
