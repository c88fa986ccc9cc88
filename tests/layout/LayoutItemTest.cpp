/*
 * Checks how a layout item holds its state, turns its rectangle into handle points and hit codes,
 * and paints its handles and thumbnail, and how a list of items is destroyed. Each test builds its
 * own items, so no state passes from one test to another. Drawing is checked by comparing pixels
 * with a picture built by hand, by measuring the bounds of the pixels that differ from a
 * background colour, or by sampling single pixels.
 */
#include <gtest/gtest.h>

#include "ImageProcessing/Image.h"
#include "layout/DeleteListObjects.h"
#include "layout/LayoutItem.h"
#include "tests/layout/LayoutTestSupport.h"

using layouttest::At;
using layouttest::Expected;
using layouttest::InkBounds;
using layouttest::MakeTarget;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGrey = RGB(128, 128, 128);

// Returns the item so that a SetZoom call can be chained onto the rectangle.
CLayoutItem* WithRect(CLayoutItem* item, RECT r) {
  item->SetRect(&r);
  return item;
}

// Visible and hidden are separate flags, so a new item reports both as true.
TEST(LayoutItemTest, NewItemIsVisibleHiddenUnselectedWithAWhiteThumbnail) {
  CLayoutItem item;
  EXPECT_EQ(item.GetName(), "");
  EXPECT_FALSE(item.IsSelected());
  EXPECT_TRUE(item.IsVisible());
  EXPECT_TRUE(item.IsHidden());
  EXPECT_EQ(item.GetThumbnailRect(), (RECT{0, 0, 50, 50}));
  EXPECT_FLOAT_EQ(item.GetThumbnailScale(), -1.0f);
  CImage* thumb = item.GetThumbnail();
  ASSERT_TRUE(thumb->IsValid());
  EXPECT_EQ(thumb->GetWidth(), 50);
  EXPECT_EQ(thumb->GetHeight(), 50);
  // An empty rectangle from InkBounds means that no pixel differs from the given colour, so the
  // thumbnail is white throughout.
  EXPECT_EQ(InkBounds(*thumb, kWhite), (RECT{}));
}

TEST(LayoutItemTest, ThumbnailRectangleIsClampedOnlyTowardTheThumbnail) {
  CLayoutItem item;
  const RECT outside{-5, -5, 60, 60};
  item.SetThumbnailRect(&outside);
  EXPECT_EQ(item.GetThumbnailRect(), (RECT{0, 0, 50, 50}));
  // Left and top are only raised to 0, and right and bottom only lowered to 50. Here 70 is already
  // above 0 and -10 already below 50, so nothing moves, and the reversed corners are not swapped
  // either.
  const RECT reversed{70, 70, -10, -10};
  item.SetThumbnailRect(&reversed);
  EXPECT_EQ(item.GetThumbnailRect(), reversed);
}

TEST(LayoutItemTest, HandlePointsLieOnTheRectangleGrownByFour) {
  CLayoutItem item;
  WithRect(&item, RECT{20, 40, 61, 81})->SetZoom(0.5f);  // scaled (10, 20, 31, 41)
  // Handles run row by row from the top left, skipping the centre. The margin of 4 is added after
  // zooming and so is not scaled: (10, 20, 31, 41) grows to (6, 16, 35, 45). Midpoints round down,
  // so (10 + 31) / 2 gives 20.
  const POINT scaled[8] = {{6, 16},  {20, 16}, {35, 16}, {6, 30},
                           {35, 30}, {6, 45},  {20, 45}, {35, 45}};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(item.GetHandlePoint(i, TRUE), scaled[i]) << i;
  EXPECT_EQ(item.GetHandlePoint(0, FALSE), (POINT{16, 36}));
  EXPECT_EQ(item.GetHandlePoint(6, FALSE), (POINT{40, 85}));
  // An index outside 0 to 7 yields the point (0, 0).
  EXPECT_EQ(item.GetHandlePoint(8, TRUE), (POINT{0, 0}));
  EXPECT_EQ(item.GetHandlePoint(-1, TRUE), (POINT{0, 0}));
}

// The result is 0 for a miss, 1 for the body and the handle index plus 2 for a handle. A handle
// box spans its centre minus 3 up to, but not including, its centre plus 3.
TEST(LayoutItemTest, HitTestFindsHandlesFirstWithTheirRightEdgeOutside) {
  CLayoutItem item;
  WithRect(&item, RECT{100, 100, 200, 160});  // handle 3 (left-centre) at (96, 130)
  EXPECT_EQ(item.HitTest(POINT{93, 130}), 5);   // 3 left of the centre
  EXPECT_EQ(item.HitTest(POINT{99, 130}), 0);   // 3 right: outside the box, outside the body
  EXPECT_EQ(item.HitTest(POINT{98, 127}), 5);
  EXPECT_EQ(item.HitTest(POINT{96, 96}), 2);    // top-left
  EXPECT_EQ(item.HitTest(POINT{204, 164}), 9);  // bottom-right
  EXPECT_EQ(item.HitTest(POINT{150, 130}), 1);
  EXPECT_EQ(item.HitTest(POINT{150, 98}), 3);   // top-centre box reaches into the body's edge
  EXPECT_EQ(item.HitTest(POINT{150, 103}), 1);
  item.SetSelected(FALSE);  // handles count whether or not the item is selected
  EXPECT_EQ(item.HitTest(POINT{204, 130}), 6);
}

TEST(LayoutItemTest, ANarrowBodyIsHitAsFourPixelsWide) {
  CLayoutItem item;
  // The tested span is 99 up to but not including 103. The y of 50 keeps clear of the handle
  // boxes, whose centres are at y -4, 150 and 304.
  WithRect(&item, RECT{100, 0, 102, 300});  // 2 wide: one more pixel on each side
  EXPECT_EQ(item.HitTest(POINT{99, 50}), 1);  // away from the handles
  EXPECT_EQ(item.HitTest(POINT{102, 50}), 1);
  EXPECT_EQ(item.HitTest(POINT{98, 50}), 0);
  EXPECT_EQ(item.HitTest(POINT{103, 50}), 0);
  WithRect(&item, RECT{0, 100, 300, 100});  // 0 high: two more pixels on each side
  EXPECT_EQ(item.HitTest(POINT{50, 98}), 1);
  EXPECT_EQ(item.HitTest(POINT{50, 101}), 1);
  EXPECT_EQ(item.HitTest(POINT{50, 97}), 0);
  EXPECT_EQ(item.HitTest(POINT{50, 102}), 0);
}

TEST(LayoutItemTest, HandlesAreDrawnOnlyForAVisibleSelectedShownItem) {
  CLayoutItem item;
  WithRect(&item, RECT{10, 10, 30, 26});
  // The first row is the baseline that draws; each later row changes one flag, so each flag is
  // shown to suppress the handles by itself.
  struct Case {
    const char* why;
    BOOL selected, visible, hidden;
    bool drawn;
  } cases[] = {{"shown and selected", TRUE, TRUE, FALSE, true},
               {"not selected", FALSE, TRUE, FALSE, false},
               {"invisible", TRUE, FALSE, FALSE, false},
               {"hidden", TRUE, TRUE, TRUE, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    item.SetSelected(c.selected);
    item.SetVisible(c.visible);
    item.SetHidden(c.hidden);
    CImage target;
    // A fresh target for each case keeps ink from an earlier case out of the comparison.
    MakeTarget(&target, 50, 50, kGrey);
    item.DrawHandles(&target, nullptr, nullptr);
    if (!c.drawn) {
      EXPECT_EQ(InkBounds(target, kGrey), (RECT{}));
      continue;
    }
    Expected want(50, 50, kGrey);
    // The outline: the rectangle grown one pixel left and up, framed by lines that leave out
    // their end points.
    want.Fill(RECT{9, 9, 31, 10}, kBlack);
    want.Fill(RECT{9, 26, 31, 27}, kBlack);
    want.Fill(RECT{9, 9, 10, 27}, kBlack);
    want.Fill(RECT{30, 9, 31, 27}, kBlack);
    // These are the corners and edge midpoints of (10, 10, 30, 26) grown by 4. The boxes touch the
    // outline without overlapping it: the top left box ends at pixel 8 and the outline starts at
    // 9.
    const POINT centres[8] = {{6, 6}, {20, 6}, {34, 6}, {6, 18}, {34, 18}, {6, 30}, {20, 30}, {34, 30}};
    for (POINT p : centres) want.Rectangle(RECT{p.x - 3, p.y - 3, p.x + 3, p.y + 3}, kBlack, kWhite);
    EXPECT_TRUE(want.Matches(target));
  }
}

TEST(LayoutItemTest, HandlesFollowTheOriginAndOffTargetItemsDrawNone) {
  CLayoutItem item;
  WithRect(&item, RECT{200, 200, 220, 216});
  item.SetSelected(TRUE);
  item.SetHidden(FALSE);
  CImage target;
  MakeTarget(&target, 50, 50, kGrey);
  item.DrawHandles(&target, nullptr, nullptr);
  EXPECT_EQ(InkBounds(target, kGrey), (RECT{}));
  // The origin replaces the item's own top left corner and is not added to it. The 20 by 16 item
  // is drawn from (10, 10), which puts its outer handle centres at 6 and 34 across, 6 and 30 down.
  const POINT origin{10, 10};
  item.DrawHandles(&target, &origin, nullptr);
  EXPECT_EQ(InkBounds(target, kGrey), (RECT{3, 3, 37, 33}));  // boxes around (6..34, 6..30)
}

TEST(LayoutItemTest, DrawAtZoomRepaintsTheThumbnailEvenWhenHidden) {
  CLayoutItem item;
  WithRect(&item, RECT{0, 0, 200, 100});
  const RECT thumbRect{5, 10, 45, 40};
  item.SetThumbnailRect(&thumbRect);
  item.SetThumbnailScale(0.1f);  // the item becomes (5, 10, 25, 20) in the thumbnail
  CImage target;
  MakeTarget(&target, 10, 10, kWhite);
  EXPECT_TRUE(item.DrawAtZoom(&target, nullptr));

  // The item is still hidden here, yet the thumbnail is repainted and the call returns TRUE.
  // Scaling 200 by 100 by 0.1 gives 20 by 10, placed at the thumbnail rectangle's corner (5, 10).
  Expected want(50, 50, 0xDCC8C8);
  want.Rectangle(RECT{4, 9, 46, 41}, kBlack, kWhite);
  // The item's inverted outline (white turned black), from (4, 9) to (25, 20), drawn inside
  // the clip of the printable area only.
  for (int x = 5; x <= 25; ++x) want.Set(x, 20, kBlack);
  // The outline's top row at y 9 and left column at x 4 fall outside the clip, which starts at (5,
  // 10), so only the right and bottom edges appear.
  for (int y = 10; y <= 20; ++y) want.Set(25, y, kBlack);
  // The printable area's frame, grown one pixel left and up.
  want.Fill(RECT{4, 9, 46, 10}, kBlack);
  want.Fill(RECT{4, 40, 46, 41}, kBlack);
  want.Fill(RECT{4, 9, 5, 41}, kBlack);
  want.Fill(RECT{45, 9, 46, 41}, kBlack);
  EXPECT_TRUE(want.Matches(*item.GetThumbnail()));

  item.SetSelected(TRUE);
  item.DrawAtZoom(&target, nullptr);
  // Selection changes the background around the printable area, and both sampled corners lie
  // there. A COLORREF keeps red in its low byte, so 0x996633 equals RGB(51, 102, 153).
  EXPECT_EQ(At(*item.GetThumbnail(), 0, 0), static_cast<COLORREF>(0x996633));
  EXPECT_EQ(At(*item.GetThumbnail(), 49, 49), static_cast<COLORREF>(0x996633));
}

TEST(LayoutItemTest, CopyFromTakesNameFlagsAndThumbnail) {
  CLayoutItem source;
  WithRect(&source, RECT{1, 2, 3, 4})->SetZoom(0.5f);
  // The name, flags, thumbnail rectangle and scale all differ from those of a new item, so a value
  // that CopyFrom left out would show up.
  source.m_name = "first\r\nsecond";
  source.SetSelected(TRUE);
  source.SetVisible(FALSE);
  source.SetHidden(FALSE);
  const RECT thumbRect{2, 3, 40, 45};
  source.SetThumbnailRect(&thumbRect);
  source.SetThumbnailScale(0.02f);
  source.GetThumbnail()->FillRect(0, 0, 10, 10, RGB(1, 2, 3));

  CLayoutItem copy;
  EXPECT_EQ(copy.CopyFrom(source), &copy);
  EXPECT_EQ(copy.GetRect(FALSE), (RECT{1, 2, 3, 4}));
  EXPECT_FLOAT_EQ(copy.GetZoom(), 0.5f);
  EXPECT_EQ(copy.GetName(), "first\r\nsecond");
  EXPECT_TRUE(copy.IsSelected());
  EXPECT_FALSE(copy.IsVisible());
  EXPECT_FALSE(copy.IsHidden());
  EXPECT_EQ(copy.GetThumbnailRect(), thumbRect);
  EXPECT_FLOAT_EQ(copy.GetThumbnailScale(), 0.02f);
  EXPECT_EQ(At(*copy.GetThumbnail(), 9, 9), RGB(1, 2, 3));
  EXPECT_EQ(At(*copy.GetThumbnail(), 10, 10), kWhite);
  // The pixels match but the image objects differ, so later drawing into one item's thumbnail must
  // not be expected in the other's.
  EXPECT_NE(copy.GetThumbnail(), source.GetThumbnail());
}

// Counts destructions made through a base class pointer, which reach this destructor because it is
// virtual.
struct CountedItem : CLayoutItem {
  explicit CountedItem(int* deaths) : deaths_(deaths) {}
  ~CountedItem() override { ++*deaths_; }
  int* deaths_;
};

TEST(LayoutItemTest, DeleteListObjectsDestroysEveryItemAndDropsNullNodes) {
  // Declared before the list so that it outlives the items, which write to it as they are
  // destroyed.
  int deaths = 0;
  std::list<std::unique_ptr<CLayoutItem>> list;
  list.push_back(std::make_unique<CountedItem>(&deaths));
  list.push_back(nullptr);
  list.push_back(std::make_unique<CountedItem>(&deaths));
  list.push_back(nullptr);
  EXPECT_TRUE(DeleteListObjects(&list));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(deaths, 2);
  // An empty list still counts as success; only a null list pointer gives FALSE. That call names
  // the item type because it cannot be deduced from nullptr.
  EXPECT_TRUE(DeleteListObjects(&list));
  EXPECT_FALSE(DeleteListObjects<CLayoutItem>(nullptr));
}

}  // namespace
