/*
 * Checks the geometry, drawing, hit testing, cursor lookup, copying, serialization and run-time
 * class records of the layout items. Most cases give a CItem a rectangle and a zoom, then look at
 * what scaling, drawing or hit testing makes of them; the stored rectangle stays unscaled and the
 * zoom is applied on the way out. Drawing cases paint on a white image and compare the bounds of
 * the changed pixels, whose right and bottom edges are exclusive. The cursor case installs a
 * provider that other code can see, so it takes it out again before it ends.
 */
#include <gtest/gtest.h>

#include "ImageProcessing/Image.h"
#include "layout/Item.h"
#include "layout/LayoutCursors.h"
#include "layout/LayoutItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "platform/Archive.h"
#include "tests/layout/LayoutTestSupport.h"

using layouttest::At;
using layouttest::InkBounds;
using layouttest::MakeTarget;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

TEST(ItemTest, NewItemIsAnEmptyRectangleAtZoomOneThatNothingHits) {
  CItem item;
  // RECT lists left, top, right, bottom, so this is a rectangle of no width and no height at the
  // point (0, 100), not one of 100 x 100.
  EXPECT_EQ(item.GetRect(FALSE), (RECT{0, 100, 0, 100}));
  EXPECT_FLOAT_EQ(item.GetZoom(), 1.0f);
  EXPECT_EQ(item.GetOrientation(), 0);
  // The first probe is the rectangle's own corner: with right and bottom outside, a rectangle
  // without size contains no point at all.
  for (POINT p : {POINT{0, 100}, POINT{0, 0}, POINT{1, 101}, POINT{-1, 99}})
    EXPECT_EQ(item.HitTest(p), 0) << p.x << "," << p.y;
}

TEST(ItemTest, OrientationTakesOnlyPortraitOrLandscape) {
  CItem item;
  EXPECT_TRUE(item.SetOrientation(1));
  EXPECT_FALSE(item.SetOrientation(2));
  EXPECT_FALSE(item.SetOrientation(-1));
  // A refused value leaves the last accepted one in place, here the 1 set before 2 and -1 were
  // tried.
  EXPECT_EQ(item.GetOrientation(), 1);
  EXPECT_TRUE(item.SetOrientation(0));
  EXPECT_EQ(item.GetOrientation(), 0);
}

TEST(ItemTest, SetRectStoresWithoutNormalising) {
  CItem item;
  // Left 50 exceeds right 10 and top 40 exceeds bottom 5; the sides must come back in that same
  // order.
  const RECT reversed{50, 40, 10, 5};
  item.SetRect(&reversed);
  EXPECT_EQ(item.GetRect(FALSE), reversed);
}

TEST(ItemTest, ScalingRoundsHalfAwayFromZeroAndZeroOrNegativeMeansOwnZoom) {
  CItem item;
  item.SetZoom(0.5f);
  // Scales 0 and -1 both fall back to the item's zoom of 0.5, so all three passes agree: 1, 3, 5,
  // 7 become 0.5, 1.5, 2.5, 3.5 and round to 1, 2, 3, 4.
  for (float scale : {0.0f, -1.0f, 0.5f}) {
    SCOPED_TRACE(scale);
    RECT r{1, 3, 5, 7};
    ASSERT_TRUE(item.ScaleRect(&r, scale));
    EXPECT_EQ(r, (RECT{1, 2, 3, 4}));
  }
  // Halves move away from zero on this side too: -0.5 gives -1, where rounding upwards would give
  // 0.
  RECT negative{-1, -3, -5, -7};
  item.ScaleRect(&negative, 0.5f);
  EXPECT_EQ(negative, (RECT{-1, -2, -3, -4}));
  POINT p{7, -7};
  ASSERT_TRUE(item.ScalePoint(&p, 2.0f));
  EXPECT_EQ(p, (POINT{14, -14}));
  ASSERT_TRUE(item.UnscalePoint(&p, 0.0f));  // own zoom 0.5
  EXPECT_EQ(p, (POINT{28, -28}));
  RECT back{1, 2, 3, 4};
  ASSERT_TRUE(item.UnscaleRect(&back, 4.0f));
  EXPECT_EQ(back, (RECT{0, 1, 1, 1}));  // 0.25 -> 0, 0.5 -> 1, 0.75 -> 1, 1
  EXPECT_FALSE(item.ScaleRect(nullptr, 1.0f));
  EXPECT_FALSE(item.ScalePoint(nullptr, 1.0f));
  EXPECT_FALSE(item.UnscaleRect(nullptr, 1.0f));
  EXPECT_FALSE(item.UnscalePoint(nullptr, 1.0f));
}

TEST(ItemTest, ScalingUsesDoublePrecisionOfTheFloatZoom) {
  // 0.45f is 0.449999988...: 20 x 0.45f is 8.99999976 in double (8 truncated) but 9 in float.
  CLineItem line;
  // The extra thickness is worked out from one less than the width, 21 - 1 = 20, and is truncated.
  line.SetWidth(21);
  line.SetZoom(0.45f);
  EXPECT_EQ(line.GetExtraThickness(-1.0f), 8);
  EXPECT_EQ(line.GetWidth(TRUE), 9);  // 21 x 0.45f = 9.4499997
  // 0.8166667f x 600 = 490.0000143 rounds to 490, x 3 = 2.45 rounds to 2.
  CItem item;
  item.SetZoom(0.8166667f);
  const RECT r{600, 3, 600, 3};
  item.SetRect(&r);
  EXPECT_EQ(item.GetRect(TRUE), (RECT{490, 2, 490, 2}));
}

TEST(ItemTest, UnscalingAtAZeroZoomChangesNothing) {
  CItem item;
  // Scales 0 and -1 both select the item's own zoom, which is zero here as well, so there is
  // nothing to divide by: the call reports FALSE and the values stay as they were.
  item.SetZoom(0.0f);
  RECT r{10, 20, 30, 40};
  EXPECT_FALSE(item.UnscaleRect(&r, 0.0f));
  EXPECT_EQ(r, (RECT{10, 20, 30, 40}));
  POINT p{5, 6};
  EXPECT_FALSE(item.UnscalePoint(&p, -1.0f));
  EXPECT_EQ(p, (POINT{5, 6}));
}

TEST(ItemTest, GetRectScaledUsesOwnZoomAndGetScaledRectTheGivenScale) {
  CItem item;
  const RECT r{10, 20, 30, 41};
  item.SetRect(&r);
  item.SetZoom(0.5f);
  // Only the bottom needs rounding: 41 x 0.5 = 20.5 becomes 21.
  EXPECT_EQ(item.GetRect(TRUE), (RECT{5, 10, 15, 21}));
  EXPECT_EQ(item.GetRect(FALSE), r);
  EXPECT_EQ(item.GetScaledRect(2.0f), (RECT{20, 40, 60, 82}));
  EXPECT_EQ(item.GetScaledRect(0.0f), (RECT{5, 10, 15, 21}));
}

TEST(ItemTest, DrawInvertsAOnePixelOutlineAndASecondDrawRestoresTheTarget) {
  CImage target;
  MakeTarget(&target, 40, 40, kWhite);
  CItem item;
  const RECT r{10, 10, 30, 20};
  item.SetRect(&r);
  ASSERT_TRUE(item.Draw(&target, 1.0f, nullptr, FALSE));
  // The outline runs just outside the rectangle: pixels 9 to 30 across and 9 to 20 down, which
  // gives exclusive bounds of 31 and 21.
  EXPECT_EQ(InkBounds(target, kWhite), (RECT{9, 9, 31, 21}));
  // The four corners and a point on each side. Each pixel has to be inverted exactly once, because
  // a corner shared by two sides and inverted twice would be white again.
  for (POINT p : {POINT{9, 9}, POINT{30, 9}, POINT{30, 20}, POINT{9, 20}, POINT{20, 9},
                  POINT{30, 15}, POINT{20, 20}, POINT{9, 15}})
    EXPECT_EQ(At(target, p.x, p.y), kBlack) << p.x << "," << p.y;
  EXPECT_EQ(At(target, 20, 15), kWhite);
  // SetROP2 returns the mode it replaces, so this call reads the mode that Draw left behind.
  EXPECT_EQ(target.SetROP2(R2_COPYPEN), R2_COPYPEN);  // the mode was put back
  ASSERT_TRUE(item.Draw(&target, 1.0f, nullptr, FALSE));
  EXPECT_EQ(InkBounds(target, kWhite), (RECT{}));
}

TEST(ItemTest, DrawAtAnOriginKeepsTheSizeAndOffTargetDrawsNothing) {
  CImage target;
  MakeTarget(&target, 40, 40, kWhite);
  CItem item;
  const RECT r{100, 100, 120, 110};
  item.SetRect(&r);
  item.SetZoom(0.5f);
  EXPECT_FALSE(item.DrawAtZoom(&target, nullptr));  // (50, 50, 60, 55) lies outside
  EXPECT_EQ(InkBounds(target, kWhite), (RECT{}));
  const POINT origin{5, 6};
  // An origin replaces the scaled position but not the scaled size: 10 x 5 pixels now start at (5,
  // 6) and end at (15, 11), with the outline one pixel further out.
  ASSERT_TRUE(item.DrawAtZoom(&target, &origin));
  EXPECT_EQ(InkBounds(target, kWhite), (RECT{4, 5, 16, 12}));
}

TEST(ItemTest, DrawInRectFillsTheDestinationWithTheLargerSide) {
  CImage target;
  MakeTarget(&target, 80, 80, kWhite);
  CItem item;
  const RECT wide{0, 0, 100, 50};
  item.SetRect(&wide);
  const RECT d{10, 10, 60, 60};
  // The width is the larger side, so the scale is 50 / 100 = 0.5 and the item covers 50 x 25
  // pixels from the top left of the destination; it is not centred in the 50 rows.
  ASSERT_TRUE(item.DrawInRect(&target, &d, FALSE));
  EXPECT_EQ(InkBounds(target, kWhite), (RECT{9, 9, 61, 36}));  // scale 0.5 from (10, 10)

  CImage tall;
  MakeTarget(&tall, 80, 80, kWhite);
  const RECT square{0, 0, 40, 40};  // a tie takes the height
  item.SetRect(&square);
  const RECT flat{0, 0, 80, 20};
  // With equal sides the height decides: 20 / 40 = 0.5. The width would have given 80 / 40 = 2.
  // The left and top lines of the outline fall off the image, so the bounds begin at 0.
  ASSERT_TRUE(item.DrawInRect(&tall, &flat, FALSE));
  EXPECT_EQ(InkBounds(tall, kWhite), (RECT{0, 0, 21, 21}));  // scale 0.5, outline from (-1, -1)

  CImage untouched;
  MakeTarget(&untouched, 20, 20, kWhite);
  // An item without size offers no side to divide by, and a destination without height gives a
  // scale of 0; both are refused before a pixel changes.
  const RECT empty{5, 5, 5, 5};
  item.SetRect(&empty);
  EXPECT_FALSE(item.DrawInRect(&untouched, &d, FALSE));
  const RECT noHeight{10, 10, 60, 10};
  item.SetRect(&square);
  EXPECT_FALSE(item.DrawInRect(&untouched, &noHeight, FALSE));
  EXPECT_EQ(InkBounds(untouched, kWhite), (RECT{}));
}

TEST(ItemTest, HitTestIsTheScaledRectangleWithRightAndBottomOutside) {
  CItem item;
  const RECT r{20, 40, 60, 80};
  item.SetRect(&r);
  item.SetZoom(0.5f);
  // At zoom 0.5 the hit area is (10, 20, 30, 40), so (29, 39) is the last point inside, while x =
  // 30 and y = 40 are already out.
  EXPECT_EQ(item.HitTest(POINT{10, 20}), 1);
  EXPECT_EQ(item.HitTest(POINT{29, 39}), 1);
  EXPECT_EQ(item.HitTest(POINT{30, 20}), 0);
  EXPECT_EQ(item.HitTest(POINT{10, 40}), 0);
  EXPECT_EQ(item.HitTest(POINT{9, 20}), 0);
}

TEST(ItemTest, CursorOfEachHitCode) {
  LayoutCursorProvider provider;
  SetCursorProvider(&provider);
  CItem item;
  // Codes 2 to 9 share cursors in pairs that add up to 11, such as 2 with 9 and 5 with 6. Codes
  // outside 1 to 9 have no cursor.
  struct Case {
    int hit;
    int cursor;  // 0: none
  } cases[] = {{0, 0}, {1, 309}, {2, 312}, {3, 310}, {4, 313}, {5, 311}, {6, 311},
               {7, 313}, {8, 310}, {9, 312}, {10, 0}, {-1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hit);
    HCURSOR cursor = item.GetCursor(c.hit);
    if (c.cursor == 0) {
      EXPECT_EQ(cursor, nullptr);
    } else {
      ASSERT_NE(cursor, nullptr);
      EXPECT_EQ(cursor->ResourceId(), c.cursor);
      EXPECT_EQ(cursor, provider.LoadCursorResource(c.cursor));  // shared, not a new copy
    }
  }
  // The provider is still alive here, so the null below shows that the lookup depends on the
  // installed pointer.
  SetCursorProvider(nullptr);
  EXPECT_EQ(item.GetCursor(1), nullptr);
}

TEST(ItemTest, CopyFromTakesRectangleZoomAndOrientation) {
  CItem source;
  // None of these values is the default of a new item, so a field that was not copied would show.
  const RECT r{1, 2, 3, 4};
  source.SetRect(&r);
  source.SetZoom(0.25f);
  source.SetOrientation(1);
  CItem copy;
  EXPECT_EQ(copy.CopyFrom(source), &copy);
  EXPECT_EQ(copy.GetRect(FALSE), r);
  EXPECT_FLOAT_EQ(copy.GetZoom(), 0.25f);
  EXPECT_EQ(copy.GetOrientation(), 1);
}

TEST(ItemTest, SerializeWritesSixWordsAndReadsThemBack) {
  CItem item;
  // 70000 does not fit in 16 bits and two sides are negative, so a narrower or unsigned field
  // would not bring them back.
  const RECT r{-5, 6, 70000, -8};
  item.SetRect(&r);
  item.SetZoom(0.45f);
  item.SetOrientation(1);
  CArchive store;
  ASSERT_TRUE(item.Serialize(store));
  const std::string bytes = store.GetBytes();
  ASSERT_EQ(bytes.size(), 24u);
  // Words are stored with the low byte first, so the left side, -5, opens the record as FB FF FF
  // FF. The zoom follows the four sides at offset 16.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xFB\xFF\xFF\xFF", 4));
  EXPECT_EQ(bytes.substr(16, 4), std::string("\x66\x66\xE6\x3E", 4));  // 0.45f

  CItem back;
  CArchive load(bytes);
  ASSERT_TRUE(back.Serialize(load));
  EXPECT_EQ(back.GetRect(FALSE), r);
  // Compared exactly, because the zoom travels as its float bits and not as rounded text.
  EXPECT_EQ(back.GetZoom(), 0.45f);
  EXPECT_EQ(back.GetOrientation(), 1);
  EXPECT_EQ(load.BytesLeft(), 0u);
}

TEST(ItemTest, RunTimeClassesNameTheTreeAndKindTestsFollowIt) {
  CLineItem line;
  CLayoutItem plain;
  CLayoutManager manager;
  EXPECT_STREQ(line.GetRuntimeClass()->m_lpszClassName, "CLineItem");
  EXPECT_STREQ(plain.GetRuntimeClass()->m_lpszClassName, "CLayoutItem");
  EXPECT_EQ(RUNTIME_CLASS(CLineItem)->m_pBaseClass, RUNTIME_CLASS(CLayoutItem));
  EXPECT_EQ(RUNTIME_CLASS(CLayoutItem)->m_pBaseClass, RUNTIME_CLASS(CItem));
  EXPECT_EQ(RUNTIME_CLASS(CItem)->m_pBaseClass, RUNTIME_CLASS(CObject));
  // 0xFFFF is the schema of a class that has run-time type information but no MFC object
  // serialization through CreateObject.
  EXPECT_EQ(RUNTIME_CLASS(CLineItem)->m_wSchema, 0xFFFFu);
  // The manager has no record of its own.
  EXPECT_EQ(manager.GetRuntimeClass(), RUNTIME_CLASS(CItem));
  EXPECT_TRUE(manager.IsKindOf(RUNTIME_CLASS(CItem)));
  // The manager reports the record of CItem, which is the base of CLayoutItem and not derived from
  // it, so this kind test fails.
  EXPECT_FALSE(manager.IsKindOf(RUNTIME_CLASS(CLayoutItem)));
  EXPECT_TRUE(line.IsKindOf(RUNTIME_CLASS(CLayoutItem)));
  EXPECT_TRUE(line.IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(plain.IsKindOf(RUNTIME_CLASS(CLineItem)));
  EXPECT_FALSE(line.IsKindOf(nullptr));
  EXPECT_TRUE(RUNTIME_CLASS(CLineItem)->IsDerivedFrom(RUNTIME_CLASS(CItem)));
  EXPECT_FALSE(RUNTIME_CLASS(CItem)->IsDerivedFrom(RUNTIME_CLASS(CLineItem)));
}

}  // namespace
