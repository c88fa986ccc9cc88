/*
 * Checks the geometry of a line item: the stroke it draws, its two end handles, its hit areas and
 * what a copy takes over. Nearly all of it follows from one number, the width minus one, which is
 * the stroke's extra thickness to the right of or below the item's rectangle. Most tests shape a
 * line with Shape() and then either ask for points or draw into a filled target, which is compared
 * pixel by pixel with an expected picture or by the bounds of its ink. Shaping comes before
 * drawing, because it also clears the hidden flag that makes an unforced Draw() refuse.
 */
#include <gtest/gtest.h>

#include "ImageProcessing/Image.h"
#include "layout/LineItem.h"
#include "tests/layout/LayoutTestSupport.h"

using layouttest::At;
using layouttest::Expected;
using layouttest::InkBounds;
using layouttest::MakeTarget;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// A rectangle whose left and right are equal makes a vertical line; any other is treated as
// horizontal. Red keeps the stroke apart from the default black.
void Shape(CLineItem* line, RECT r, int width) {
  line->SetRect(&r);
  line->SetWidth(width);
  line->SetHidden(FALSE);
  line->SetColor(kRed);
}

TEST(LineItemTest, NewLineIsBlackOneDotWideWithoutNumber) {
  CLineItem line;
  EXPECT_EQ(line.GetColor(), 0u);
  EXPECT_EQ(line.GetWidth(FALSE), 1);
  EXPECT_EQ(line.GetNumber(), 0);
}

TEST(LineItemTest, TheStrokeIsWidthMinusOneThickAndAtLeastOnePixel) {
  struct Case {
    const char* why;
    RECT rect;
    int width;
    float scale;
    RECT filled;
  } cases[] = {
      {"vertical, width 5", {100, 100, 100, 300}, 5, 1.0f, {100, 100, 104, 300}},
      {"vertical, width 1", {100, 100, 100, 300}, 1, 1.0f, {100, 100, 101, 300}},
      {"vertical, width 5 at 0.1", {100, 100, 100, 300}, 5, 0.1f, {10, 10, 11, 30}},
      {"vertical, width 0", {100, 100, 100, 300}, 0, 1.0f, {100, 100, 101, 300}},
      {"horizontal, width 9 at 0.5", {20, 50, 220, 50}, 9, 0.5f, {10, 25, 110, 29}},
      {"any other rectangle is horizontal", {20, 50, 220, 90}, 3, 1.0f, {20, 50, 220, 92}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CLineItem line;
    Shape(&line, c.rect, c.width);
    CImage target;
    MakeTarget(&target, 320, 320, kWhite);
    ASSERT_TRUE(line.Draw(&target, c.scale, nullptr, FALSE));
    Expected want(320, 320, kWhite);
    want.Fill(c.filled, kRed);
    EXPECT_TRUE(want.Matches(target));
  }
}

// Draw() returns whether it drew. The force argument overrides the visible flag, but it cannot
// make a line appear that lies wholly outside the target, as the last step shows.
TEST(LineItemTest, InvisibleOrHiddenLinesDrawOnlyWhenForced) {
  CLineItem line;
  Shape(&line, RECT{5, 5, 5, 15}, 3);
  CImage target;
  MakeTarget(&target, 20, 20, kWhite);
  line.SetHidden(TRUE);
  EXPECT_FALSE(line.Draw(&target, 1.0f, nullptr, FALSE));
  line.SetHidden(FALSE);
  line.SetVisible(FALSE);
  EXPECT_FALSE(line.Draw(&target, 1.0f, nullptr, FALSE));
  EXPECT_EQ(InkBounds(target, kWhite), (RECT{}));
  EXPECT_TRUE(line.Draw(&target, 1.0f, nullptr, TRUE));
  EXPECT_EQ(InkBounds(target, kWhite), (RECT{5, 5, 7, 15}));
  const POINT origin{1, 2};
  // Filled afresh, since the ink of the earlier drawing would widen the bounds.
  MakeTarget(&target, 20, 20, kWhite);
  EXPECT_TRUE(line.Draw(&target, 1.0f, &origin, TRUE));
  // The given origin replaces the line's own position (5, 5); the size of 2 x 10 stays.
  EXPECT_EQ(InkBounds(target, kWhite), (RECT{1, 2, 3, 12}));
  const RECT away{50, 50, 50, 90};
  line.SetRect(&away);
  EXPECT_FALSE(line.Draw(&target, 1.0f, nullptr, TRUE));
}

// With extra thickness d and h = d / 2, the near handle lies at start + h - 4 and the far one at
// end - d + h + 4. For the vertical line that is 100 + 2 - 4 = 98 and 300 - 4 + 2 + 4 = 302.
// Numbers that do not belong to the line's direction give (0, 0).
TEST(LineItemTest, HandlesSitFourPixelsBeyondTheStrokeCentreLine) {
  CLineItem vertical;
  Shape(&vertical, RECT{100, 100, 100, 300}, 5);  // d = 4, h = 2
  EXPECT_EQ(vertical.GetHandlePoint(1, TRUE), (POINT{102, 98}));
  EXPECT_EQ(vertical.GetHandlePoint(6, TRUE), (POINT{102, 302}));
  EXPECT_EQ(vertical.GetStrokeLine(TRUE), (RECT{102, 102, 102, 298}));
  for (int other : {0, 2, 3, 4, 5, 7, 8})
    EXPECT_EQ(vertical.GetHandlePoint(other, TRUE), (POINT{0, 0})) << other;

  CLineItem horizontal;
  Shape(&horizontal, RECT{0, 50, 200, 50}, 21);
  // A zoom chosen for its rounding: 0.45f is slightly below 0.45, so 20 * 0.45f is just under 9 in
  // double and is cut to 8, while a float product would round up to 9.
  horizontal.SetZoom(0.45f);  // scaled (0, 22, 90, 22); d = 8 in double arithmetic, h = 4
  EXPECT_EQ(horizontal.GetHandlePoint(3, TRUE), (POINT{0, 26}));
  EXPECT_EQ(horizontal.GetHandlePoint(4, TRUE), (POINT{90, 26}));
  EXPECT_EQ(horizontal.GetHandlePoint(4, FALSE), (POINT{200 - 20 + 10 + 4, 60}));
  EXPECT_EQ(horizontal.GetHandlePoint(1, TRUE), (POINT{0, 0}));
  // The scale passed in is used and not the item's zoom of 0.45.
  EXPECT_EQ(horizontal.GetScaledStrokeLine(0.5f), (RECT{5, 30, 95, 30}));  // e = 10, h = 5
}

// The minimum of one pixel belongs to drawing only. Callers of the thickness itself have to cope
// with -1, which here pushes the line's end from 50 to 51.
TEST(LineItemTest, ZeroWidthGivesANegativeExtraThickness) {
  CLineItem line;
  Shape(&line, RECT{10, 10, 10, 50}, 0);
  EXPECT_EQ(line.GetExtraThickness(1.0f), -1);
  EXPECT_EQ(line.GetStrokeLine(FALSE), (RECT{10, 10, 10, 51}));  // h = 0, bottom - e
}

// A handle hit returns the handle number plus 2, and 1 means the body. Handles are tried first,
// which matters for the wide line, whose handles lie partly inside its stroke.
TEST(LineItemTest, HitTestTakesTheEndHandlesThenTheBandWidenedToFourPixels) {
  CLineItem line;
  Shape(&line, RECT{0, 100, 300, 100}, 1);  // a hairline: band 100..101 widened to 98..102
  EXPECT_EQ(line.HitTest(POINT{-4, 100}), 5);   // handle 3
  EXPECT_EQ(line.HitTest(POINT{306, 102}), 6);  // handle 4 at (304, 100)
  EXPECT_EQ(line.HitTest(POINT{150, 98}), 1);
  EXPECT_EQ(line.HitTest(POINT{150, 101}), 1);
  EXPECT_EQ(line.HitTest(POINT{150, 97}), 0);
  EXPECT_EQ(line.HitTest(POINT{150, 102}), 0);
  EXPECT_EQ(line.HitTest(POINT{300, 100}), 0);  // not beyond its right end
  EXPECT_EQ(line.HitTest(POINT{150, 96}), 0);   // a box handle of a rectangle would be here

  Shape(&line, RECT{100, 0, 100, 300}, 11);  // wide enough: no widening
  EXPECT_EQ(line.HitTest(POINT{109, 150}), 1);
  EXPECT_EQ(line.HitTest(POINT{110, 150}), 0);
  EXPECT_EQ(line.HitTest(POINT{99, 150}), 0);
  EXPECT_EQ(line.HitTest(POINT{105, 1}), 3);    // handle 1 at (105, 1), before the body
  EXPECT_EQ(line.HitTest(POINT{105, 301}), 8);  // handle 6 at (105, 299)
}

TEST(LineItemTest, OnlyTheTwoEndHandlesAreDrawnWithoutAnOutline) {
  CLineItem line;
  Shape(&line, RECT{20, 10, 20, 40}, 3);  // d = 2, h = 1: handles (21, 7) and (21, 43)
  CImage target;
  MakeTarget(&target, 50, 50, kWhite);
  line.DrawHandles(&target, nullptr, nullptr);
  EXPECT_EQ(InkBounds(target, kWhite), (RECT{}));  // not selected
  line.SetSelected(TRUE);
  const RECT grey{0, 0, 50, 50};
  // Grey instead of white, because the white insides of the handles would not show on a white
  // target.
  target.FillRect(grey.left, grey.top, 50, 50, RGB(9, 9, 9));
  line.DrawHandles(&target, nullptr, nullptr);
  Expected want(50, 50, RGB(9, 9, 9));
  want.Rectangle(RECT{18, 4, 24, 10}, kBlack, kWhite);
  want.Rectangle(RECT{18, 40, 24, 46}, kBlack, kWhite);
  EXPECT_TRUE(want.Matches(target));
}

// At zoom 0.1 the scaled width is far from 25, so a copy that read the scaled value would lose the
// real one.
TEST(LineItemTest, CopyFromTakesTheUnscaledWidthWhateverTheZoom) {
  CLineItem source;
  Shape(&source, RECT{1, 2, 1, 30}, 25);
  source.SetZoom(0.1f);
  source.SetNumber(12);
  source.m_name = "line 12";
  CLineItem copy;
  EXPECT_EQ(copy.CopyFrom(source), &copy);
  EXPECT_EQ(copy.GetWidth(FALSE), 25);
  EXPECT_EQ(copy.GetColor(), kRed);
  EXPECT_EQ(copy.GetNumber(), 12);
  EXPECT_EQ(copy.GetName(), "line 12");
  EXPECT_TRUE(copy.IsVertical());
}

}  // namespace
