// The start and end of drags: trackers, the moved items' bounds and outline, the undo record
// stored when a move or resize begins, the position readout, and the order in which the view
// hears of it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "layout/ChangeRectUndoInfo.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutMessages.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"
#include "platform/Geometry.h"
#include "tests/layout/FakeLayoutServices.h"

namespace {

// The item count serves as the insert position, so items stand in the list in the order of the
// calls, and the checks on trackers and record entries rely on that. A failed insert is reported
// with EXPECT_TRUE because a fatal ASSERT may only be used in a function that returns void.
template <typename T>
T* Add(CLayoutManager* page, RECT r, BOOL selected) {
  auto* item = new T;
  item->SetRect(&r);
  EXPECT_TRUE(page->AddItem(page->CountItems(-1, -1, nullptr), item));
  item->SetSelected(selected);
  // Shown explicitly, so that a later IsHidden() tells what the start of a drag did to the item.
  item->SetHidden(FALSE);
  return item;
}

// A view that notes, as each message arrives, what the page holds at that moment.
class SnapshotView : public Window {
 public:
  struct Seen {
    WPARAM code;
    bool hasRecord;
    bool targetsHidden;
  };
  explicit SnapshotView(const CLayoutManager* page) : m_page(page) {}
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM) override {
    EXPECT_EQ(message, WM_LAYOUT_CHANGED);
    // Falls to false only for a selected item that still shows, so a page with no selection counts
    // as hidden too.
    bool hidden = true;
    for (const auto& item : m_page->m_itemList)
      if (item->IsSelected() && !item->IsHidden()) hidden = false;
    // The page is read while the message is being delivered. Looking at it after the call returned
    // could not tell whether the record was stored before or after the view was told.
    seen.push_back({wParam, m_page->m_pUndoInfo != nullptr, hidden});
    return 0;
  }
  std::vector<Seen> seen;

 private:
  const CLayoutManager* m_page;
};

// The page is declared last and so destroyed first, while the services and the view still exist.
// SetUp gives the page a paper and a zoom of 0.5 with the notify argument FALSE, so the view's
// message list is still empty when a test body starts.
class LayoutTrackingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services.mainWindow = TRUE;
    services.view = &view;
    ASSERT_TRUE(page.SetupPaper(3, 0, 0, 0, FALSE));
    page.SetZoomAll(0.5f, FALSE);
  }

  FakeLayoutServices services;
  RecordingView view;
  CLayoutManager page;
};

// Two selected items and one unselected one go through a move start. The unselected item must get
// no tracker, stay visible and not widen the start bounds, which would otherwise begin at (0, 0).
TEST_F(LayoutTrackingTest, MoveStartHidesTheSelectionBehindTrackersAndStoresItsRecord) {
  CStringItem* text = Add<CStringItem>(&page, RECT{100, 100, 300, 200}, TRUE);
  CStringItem* other = Add<CStringItem>(&page, RECT{0, 0, 50, 50}, FALSE);
  CLineItem* line = Add<CLineItem>(&page, RECT{400, 40, 400, 140}, TRUE);
  line->SetWidth(11);
  // 1 is the hit code of an item's body; handles give 2 and more.
  page.m_nPressHit = 1;
  ASSERT_TRUE(page.BeginMoveTracking());

  ASSERT_EQ(page.m_trackers.size(), 2u);
  // Made from the front; each new one goes to the head.
  EXPECT_EQ(page.m_trackers.front()->GetTarget(), line);
  // The trackers stand in the reverse of the list order, while the record's entries further down
  // keep the list order. Code that pairs the two by index would mix up the items.
  EXPECT_EQ(page.m_trackers.back()->GetTarget(), text);
  for (const auto& tracker : page.m_trackers) {
    EXPECT_EQ(tracker->GetHandle(), 3);
    EXPECT_EQ(tracker->GetRect(FALSE), tracker->GetTarget()->GetRect(FALSE));
    EXPECT_EQ(tracker->GetZoom(), 0.5f);
  }
  EXPECT_TRUE(text->IsHidden());
  EXPECT_TRUE(line->IsHidden());
  EXPECT_FALSE(other->IsHidden());
  // The bounds take the line's stroke: 10 dots to the right of it.
  EXPECT_EQ(page.m_rcTrackStart, (RECT{100, 40, 410, 200}));

  // The outline at scale: the string's four edges, the line's centre band.
  const HRGN region = page.m_rgnFeedback.GetSafeHandle();
  ASSERT_NE(region, nullptr);
  EXPECT_TRUE(PtInRegion(region, 50, 50));    // top-left corner of the string (100 / 2)
  EXPECT_TRUE(PtInRegion(region, 149, 99));   // bottom-right corner pixel
  EXPECT_FALSE(PtInRegion(region, 100, 75));  // inside the string
  // The string's scaled rectangle is (50, 50, 150, 100) with right and bottom outside, so the last
  // pixel that belongs to the outline is (149, 99).
  EXPECT_FALSE(PtInRegion(region, 150, 100));
  // The line at 0.5: width 5 pixels, w = 4, half = 2: (202, 22) .. (203, 68).
  EXPECT_TRUE(PtInRegion(region, 202, 22));
  EXPECT_TRUE(PtInRegion(region, 202, 67));
  EXPECT_FALSE(PtInRegion(region, 202, 68));
  EXPECT_FALSE(PtInRegion(region, 203, 40));

  auto* record = dynamic_cast<CChangeRectUndoInfo*>(page.m_pUndoInfo.get());
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->m_entries.size(), 2u);
  EXPECT_EQ(record->m_entries[0]->item, text);
  EXPECT_EQ(record->m_entries[1]->item, line);
  EXPECT_EQ(view.Codes(), std::vector<WPARAM>{5});

  // A second start replaces the trackers rather than adding to them.
  ASSERT_TRUE(page.BeginMoveTracking());
  EXPECT_EQ(page.m_trackers.size(), 2u);
}

// Each condition is broken in turn: first a handle hit with a selection, then a body hit without
// one. A refused start still clears old trackers, but it leaves the stored undo record alone and
// sends the view nothing.
TEST_F(LayoutTrackingTest, MoveStartNeedsABodyHitAndASelection) {
  Add<CStringItem>(&page, RECT{100, 100, 300, 200}, TRUE);
  page.SetUndoInfo(std::make_unique<CChangeRectUndoInfo>());
  CUndoInfo* kept = page.m_pUndoInfo.get();
  // A leftover tracker, put in by hand to show that the list is emptied even when the start is
  // refused.
  page.m_trackers.push_back(std::make_unique<CEditItem>());
  page.m_nPressHit = 2;  // a handle
  EXPECT_FALSE(page.BeginMoveTracking());
  EXPECT_TRUE(page.m_trackers.empty());
  EXPECT_EQ(page.m_pUndoInfo.get(), kept);
  page.m_nPressHit = 1;
  page.m_itemList.front()->SetSelected(FALSE);
  EXPECT_FALSE(page.BeginMoveTracking());
  EXPECT_EQ(page.m_pUndoInfo.get(), kept);
  EXPECT_TRUE(view.messages.empty());
}

// Unlike a move, a resize works on m_pPressItem and not on the selection. The item is added
// unselected, and the start itself selects and hides it. With no pressed item the start is
// refused.
TEST_F(LayoutTrackingTest, ResizeStartTracksThePressedItem) {
  EXPECT_FALSE(page.BeginResizeTracking());
  CStringItem* text = Add<CStringItem>(&page, RECT{100, 100, 300, 200}, FALSE);
  page.m_pPressItem = text;
  page.m_nPressHit = 9;  // bottom-right handle
  ASSERT_TRUE(page.BeginResizeTracking());
  ASSERT_NE(page.m_pResizeTracker, nullptr);
  // The tracker keeps the pressed hit code as it is, whereas the trackers of a move hold 3
  // whatever was hit.
  EXPECT_EQ(page.m_pResizeTracker->GetHandle(), 9);
  EXPECT_EQ(page.m_pResizeTracker->GetTarget(), text);
  EXPECT_EQ(page.m_pResizeTracker->GetRect(FALSE), text->GetRect(FALSE));
  EXPECT_TRUE(text->IsHidden());
  EXPECT_TRUE(text->IsSelected());
  auto* record = dynamic_cast<CChangeRectUndoInfo*>(page.m_pUndoInfo.get());
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->m_entries.size(), 1u);
  // The record holds the rectangle from before the drag, which an undo needs once the tracker has
  // moved on.
  EXPECT_EQ(record->m_entries[0]->rectangle, (RECT{100, 100, 300, 200}));
  EXPECT_EQ(view.Codes(), std::vector<WPARAM>{5});
}

TEST_F(LayoutTrackingTest, TheViewHearsOfAStartOnlyOnceTheRecordIsStored) {
  SnapshotView snapshots(&page);
  services.view = &snapshots;
  CStringItem* text = Add<CStringItem>(&page, RECT{100, 100, 300, 200}, TRUE);
  page.m_nPressHit = 1;
  ASSERT_TRUE(page.BeginMoveTracking());
  // Ending the drag sends no message of its own: three messages are expected in all, two starts
  // and one page setup.
  page.EndTracking();
  page.m_pPressItem = text;
  page.m_nPressHit = 4;
  ASSERT_TRUE(page.BeginResizeTracking());
  page.SetupPaper(3, 1, 0, 0, TRUE);  // discards the record, then tells the view
  ASSERT_EQ(snapshots.seen.size(), 3u);
  for (int i : {0, 1}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(snapshots.seen[i].code, 5u);
    EXPECT_TRUE(snapshots.seen[i].hasRecord);
    EXPECT_TRUE(snapshots.seen[i].targetsHidden);
  }
  EXPECT_EQ(snapshots.seen[2].code, 2u);
  EXPECT_FALSE(snapshots.seen[2].hasRecord);
}

// The tracker for a new item has no target, since the item does not exist yet, and takes its zoom
// from the page. A second call replaces the first tracker, so the handle changes from 2 to 1.
TEST_F(LayoutTrackingTest, CreateTrackerAndEndTracking) {
  ASSERT_TRUE(page.CreateNewItemTracker(TRUE));
  EXPECT_EQ(page.m_pCreateTracker->GetHandle(), 2);
  EXPECT_EQ(page.m_pCreateTracker->GetTarget(), nullptr);
  EXPECT_EQ(page.m_pCreateTracker->GetZoom(), 0.5f);
  ASSERT_TRUE(page.CreateNewItemTracker(FALSE));
  EXPECT_EQ(page.m_pCreateTracker->GetHandle(), 1);

  Add<CStringItem>(&page, RECT{100, 100, 300, 200}, TRUE);
  page.m_nPressHit = 1;
  ASSERT_TRUE(page.BeginMoveTracking());
  page.m_pPressItem = page.GetItemAt(0);
  ASSERT_TRUE(page.BeginResizeTracking());
  // Flags and rubber band are set by hand, so that one EndTracking() has something to reset in
  // each piece of drag state checked below.
  page.m_bPressed = TRUE;
  page.m_bDragging = TRUE;
  const RECT band{1, 2, 3, 4};
  page.m_rubberBand.SetRect(&band);
  page.EndTracking();
  EXPECT_FALSE(page.m_bPressed);
  EXPECT_FALSE(page.m_bDragging);
  EXPECT_EQ(page.m_pCreateTracker, nullptr);
  EXPECT_EQ(page.m_pResizeTracker, nullptr);
  EXPECT_TRUE(page.m_trackers.empty());
  EXPECT_EQ(page.m_rcTrackStart, (RECT{0, 0, 0, 0}));
  EXPECT_EQ(page.m_rgnFeedback.GetSafeHandle(), nullptr);
  EXPECT_EQ(page.m_rubberBand.GetRect(FALSE), (RECT{0, 0, 0, 0}));
}

// Only the tracker is moved, by (40, -20); the item keeps its place. Without the offset argument
// the bounds must therefore stay where the drag began.
TEST_F(LayoutTrackingTest, TrackerBoundsScaledInflatedAndMoved) {
  CStringItem* text = Add<CStringItem>(&page, RECT{101, 100, 300, 201}, TRUE);
  page.m_nPressHit = 1;
  ASSERT_TRUE(page.BeginMoveTracking());
  RECT moved = text->GetRect(FALSE);
  OffsetRect(&moved, 40, -20);
  page.m_trackers.front()->SetRect(&moved);
  const struct {
    const char* why;
    BOOL scaled, inflate, offset;
    RECT want;
  } cases[] = {
      {"as it began", FALSE, FALSE, FALSE, {101, 100, 300, 201}},
      {"at the offset", FALSE, FALSE, TRUE, {141, 80, 340, 181}},
      {"scaled, rounded half away from zero", TRUE, FALSE, FALSE, {51, 50, 150, 101}},
      {"grown by 9", FALSE, TRUE, FALSE, {92, 91, 309, 210}},
      {"scaled, grown and moved", TRUE, TRUE, TRUE, {62, 31, 179, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    RECT out;
    // The caller's own pointer comes back, and a null pointer gives null.
    EXPECT_EQ(page.GetTrackerBounds(&out, c.scaled, c.inflate, c.offset), &out);
    EXPECT_EQ(out, c.want);
  }
  EXPECT_EQ(page.GetTrackerBounds(nullptr, FALSE, FALSE, FALSE), nullptr);
}

TEST_F(LayoutTrackingTest, SelectionInfoRectFollowsTheDrag) {
  RECT out;
  EXPECT_FALSE(page.GetSelectionInfoRect(&out));  // nothing selected
  CLineItem* line = Add<CLineItem>(&page, RECT{10, 20, 10, 220}, TRUE);
  line->SetWidth(6);
  EXPECT_TRUE(page.GetSelectionInfoRect(&out));
  // A line reports its stroke and not its bare rectangle: width 6 adds 5 dots to the right of x =
  // 10.
  EXPECT_EQ(out, (RECT{10, 20, 15, 220}));
  auto* frame = Add<CInsertImageFrameItem>(&page, RECT{300, 300, 600, 500}, TRUE);
  EXPECT_FALSE(page.GetSelectionInfoRect(&out));  // two unrelated items
  line->SetSelected(FALSE);
  auto* date = Add<CMacroStringItem>(&page, RECT{300, 510, 500, 540}, TRUE);
  date->SetLinkedFrame(frame);
  EXPECT_TRUE(page.GetSelectionInfoRect(&out));  // one frame and its text: the frame
  // The text reaches down to 540, but only the frame's rectangle is reported, not the union of
  // both.
  EXPECT_EQ(out, (RECT{300, 300, 600, 500}));
  frame->SetSelected(FALSE);
  date->SetSelected(TRUE);
  Add<CMacroStringItem>(&page, RECT{0, 0, 5, 5}, TRUE)->SetLinkedFrame(frame);
  EXPECT_FALSE(page.GetSelectionInfoRect(&out));  // only texts: no frame selected
  EXPECT_FALSE(page.GetSelectionInfoRect(nullptr));

  page.m_bDragging = TRUE;
  // From here on the drag mode decides and the selection is not consulted: two texts are selected,
  // which gave FALSE a moment ago, and the band is still reported.
  page.m_nDragMode = CLayoutManager::kDragRubberBand;
  const RECT band{5, 6, 70, 80};
  page.m_rubberBand.SetRect(&band);
  EXPECT_TRUE(page.GetSelectionInfoRect(&out));
  EXPECT_EQ(out, band);

  page.m_nDragMode = CLayoutManager::kDragCreateLine;
  EXPECT_FALSE(page.GetSelectionInfoRect(&out));  // no tracker yet
  ASSERT_TRUE(page.CreateNewItemTracker(TRUE));
  const RECT made{100, 100, 400, 100};
  page.m_pCreateTracker->SetRect(&made);
  page.m_nLineWidth = 10;  // w = 9: 4 before, 5 after
  EXPECT_TRUE(page.GetSelectionInfoRect(&out));
  // A line being created has its stroke centred on the dragged rectangle, with the odd dot going
  // after it: 100 - 4 = 96 and 100 + 5 = 105, 400 + 5 = 405. A string in the same tracker, checked
  // next, gets no such margin.
  EXPECT_EQ(out, (RECT{96, 96, 405, 105}));
  page.m_nDragMode = CLayoutManager::kDragCreateString;
  EXPECT_TRUE(page.GetSelectionInfoRect(&out));
  EXPECT_EQ(out, made);

  page.m_nDragMode = CLayoutManager::kDragResize;
  EXPECT_FALSE(page.GetSelectionInfoRect(&out));
  page.m_pPressItem = line;
  page.m_nPressHit = 8;
  ASSERT_TRUE(page.BeginResizeTracking());
  page.m_bDragging = TRUE;
  page.m_nDragMode = CLayoutManager::kDragResize;
  const RECT longer{10, 20, 10, 400};
  page.m_pResizeTracker->SetRect(&longer);
  EXPECT_TRUE(page.GetSelectionInfoRect(&out));
  // The length comes from the tracker and the thickness from the pressed line's own width of 6,
  // hence 10 + 5 = 15. The page's width for new lines, still 10, plays no part.
  EXPECT_EQ(out, (RECT{10, 20, 15, 400}));

  // A move of more than one unrelated item shows nothing; of one item, where it is now.
  page.EndTracking();
  for (const auto& item : page.m_itemList) item->SetSelected(FALSE);
  line->SetSelected(TRUE);
  page.m_nPressHit = 1;
  ASSERT_TRUE(page.BeginMoveTracking());
  page.m_bDragging = TRUE;
  page.m_nDragMode = CLayoutManager::kDragMove;
  RECT there = line->GetRect(FALSE);
  OffsetRect(&there, 7, 8);
  page.m_trackers.front()->SetRect(&there);
  EXPECT_TRUE(page.GetSelectionInfoRect(&out));
  // (10, 20, 10, 220) moved by (7, 8) is (17, 28, 17, 228), and the stroke adds 5 on the right.
  EXPECT_EQ(out, (RECT{17, 28, 22, 228}));
  frame->SetSelected(TRUE);
  date->SetSelected(FALSE);
  EXPECT_FALSE(page.GetSelectionInfoRect(&out));
}

}  // namespace
