// The zoom steps and fits, the page's place in the view, and the page setups.
#include <gtest/gtest.h>

#include <memory>

#include "layout/ChangeRectUndoInfo.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/StringItem.h"
#include "platform/Geometry.h"
#include "tests/layout/FakeLayoutServices.h"

namespace {

// Puts the item straight into the list without AddItem(), which would hand it the page's thumbnail
// geometry. Whatever the item holds later must then come from the page-wide call under test.
template <typename T>
T* Add(CLayoutManager* page) {
  auto* item = new T;
  page->m_itemList.emplace_back(item);
  return item;
}

// A step equal to the current zoom is passed over, and a zoom between two steps goes to the nearer
// one in the asked direction: 0.3 goes in to 0.45 and out to 0.2666667. Outside the range either
// direction lands on the end step, so zooming in from 1.5 lowers the zoom to 1.0 and zooming out
// from 0.01 raises it to 1/15.
TEST(LayoutZoomTest, ZoomStepsTakeTheNextStoredStep) {
  const struct {
    const char* why;
    float from;
    BOOL in;
    float want;
  } cases[] = {
      {"in from 0.2", 0.2f, TRUE, 0.26666668f},
      {"out from 0.2", 0.2f, FALSE, 0.13333334f},
      {"out from 1.5", 1.5f, FALSE, 1.0f},
      {"in from 1.5", 1.5f, TRUE, 1.0f},
      {"in from 1.0 stays", 1.0f, TRUE, 1.0f},
      {"out from 1.0", 1.0f, FALSE, 0.81666666f},
      {"in from between steps", 0.3f, TRUE, 0.45f},
      {"out from between steps", 0.3f, FALSE, 0.26666668f},
      {"out from 1/15 stays", 0.06666667f, FALSE, 0.06666667f},
      {"out from below 1/15", 0.01f, FALSE, 0.06666667f},
      {"in from below 1/15", 0.01f, TRUE, 0.06666667f},
      {"in from 0.6333333", 0.6333333f, TRUE, 0.81666666f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    CLayoutManager page;
    page.SetZoom(c.from);
    // Compared exactly, since the result is a stored step and not a product. The new zoom is both
    // returned and kept by the page.
    EXPECT_EQ(page.ZoomStep(c.in, FALSE), c.want);
    EXPECT_EQ(page.GetZoom(), c.want);
  }
}

// The tracker starts at 0.5, a value different from the new zoom, so that being left out of the
// change is visible.
TEST(LayoutZoomTest, ZoomReachesItemsAndRubberBandButNotMoveTrackers) {
  CLayoutManager page;
  CLineItem* line = Add<CLineItem>(&page);
  page.m_trackers.push_back(std::make_unique<CEditItem>());
  page.m_trackers.back()->SetZoom(0.5f);
  EXPECT_TRUE(page.SetZoomAll(0.2f, FALSE));
  EXPECT_EQ(page.GetZoom(), 0.2f);
  EXPECT_EQ(line->GetZoom(), 0.2f);
  EXPECT_EQ(page.m_rubberBand.GetZoom(), 0.2f);
  EXPECT_EQ(page.m_trackers.back()->GetZoom(), 0.5f);
}

TEST(LayoutZoomTest, FitsFollowThePageExtentAndWaitForAPaper) {
  CLayoutManager page;
  page.SetZoom(0.45f);
  // An area in view pixels; each fit divides it by the page extent in dots.
  const SIZE area{600, 800};
  // Before the first page setup there is no extent: the zoom stays.
  EXPECT_EQ(page.ZoomToWidth(600, FALSE), 0.45f);
  EXPECT_EQ(page.ZoomToFit(&area, FALSE), 0.45f);
  EXPECT_EQ(page.ZoomToFit(nullptr, FALSE), 0.45f);

  ASSERT_TRUE(page.SetupPaper(3, 0, 2, 0, FALSE));  // A4, borderless: extent beyond the paper
  const SIZE extent = page.GetPageExtent();
  ASSERT_GT(extent.cx, 2976);
  EXPECT_EQ(page.ZoomToWidth(600, FALSE), 600.0f / static_cast<float>(extent.cx));
  const float across = 600.0f / static_cast<float>(extent.cx);
  const float down = 800.0f / static_cast<float>(extent.cy);
  // The smaller ratio wins, so that the page fits in both directions.
  EXPECT_EQ(page.ZoomToFit(&area, FALSE), std::min(across, down));
  const SIZE wide{9000, 30000};  // not limited to the steps
  EXPECT_GT(page.ZoomToFit(&wide, FALSE), 1.0f);
}

// A null origin or view centre is ignored and the earlier value stays.
TEST(LayoutZoomTest, PageRectangleInViewPixels) {
  CLayoutManager page;
  ASSERT_TRUE(page.SetupPaper(3, 0, 0, 0, FALSE));
  page.SetZoom(0.5f);
  const POINT origin{15, 20};
  page.SetOrigin(&origin);
  page.SetOrigin(nullptr);
  EXPECT_EQ(page.GetRect(TRUE), (RECT{15, 20, 15 + 1488, 20 + 2105}));  // 2976 x 4209 halved
  // The unscaled rectangle is worked out back from the view: origin 15 / 0.5 = 30 and 20 / 0.5 =
  // 40. The height is one dot more than the paper's 4209, because 2104.5 was first rounded to 2105
  // pixels and then doubled. Do not use it where the exact paper size is needed.
  EXPECT_EQ(page.GetRect(FALSE), (RECT{30, 40, 30 + 2976, 40 + 4210}));
  const POINT centre{700, 900};
  page.SetViewCenter(&centre);
  page.SetViewCenter(nullptr);
  EXPECT_EQ(page.m_ptViewCenter, centre);
}

TEST(LayoutZoomTest, OrientationReachesEveryItem) {
  CLayoutManager page;
  CStringItem* text = Add<CStringItem>(&page);
  EXPECT_TRUE(page.SetOrientation(1));
  EXPECT_EQ(text->GetOrientation(), 1);
  // A refused direction leaves the earlier one in force.
  EXPECT_FALSE(page.SetOrientation(2));
  EXPECT_EQ(page.GetOrientation(), 1);
}

// The starting page has paper 0, direction 1 and margin 1. In each case all three arguments differ
// from these, the valid ones included, so storing any of them before the checks are finished would
// show up.
TEST(LayoutZoomTest, SetupPaperRefusesBadArgumentsWithoutAnyChange) {
  const struct {
    const char* why;
    int paper, direction, margin;
  } cases[] = {
      {"paper 25", 25, 0, 0},   {"paper -1", -1, 0, 0},   {"paper 11 has no key", 11, 0, 0},
      {"direction 2", 3, 2, 0}, {"direction -1", 3, -1, 0}, {"margin 7", 3, 0, 7},
      {"margin -1", 3, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    FakeLayoutServices services;
    services.mainWindow = TRUE;
    RecordingView view;
    services.view = &view;
    CLayoutManager page;
    ASSERT_TRUE(page.SetupPaper(0, 1, 1, 0, FALSE));
    // A successful setup discards the undo record, so the record's survival shows that the refusal
    // came before that step.
    page.SetUndoInfo(std::make_unique<CChangeRectUndoInfo>());
    const PaperDimensions d = page.m_dimensions;
    EXPECT_FALSE(page.SetupPaper(c.paper, c.direction, c.margin, 0, TRUE));
    EXPECT_EQ(page.m_dimensions, d);
    EXPECT_EQ(page.m_nPaperSize, 0);
    EXPECT_EQ(page.m_nPaperMargin, 1);
    EXPECT_EQ(page.GetOrientation(), 1);
    EXPECT_NE(page.m_pUndoInfo, nullptr);
    EXPECT_TRUE(view.messages.empty());
  }
  CLayoutManager page;
  EXPECT_FALSE(page.SetupDSCPaper(2, FALSE));
  EXPECT_FALSE(page.SetupDSCPaper(-1, FALSE));
}

// Only the roll paper uses the length argument. The page is one dot shorter than the length, 3000
// giving 2999, and a length out of range falls back to 500 and not to the nearest limit. Sheet
// papers store 500 whatever was passed.
TEST(LayoutZoomTest, SetupPaperKeepsIdLengthAndDimensionsTogether) {
  const struct {
    const char* why;
    int paper, direction, margin, roll;
    PaperDimensions dimensions;
    int storedLength;
  } cases[] = {
      {"A4 portrait", 3, 0, 0, 0, {2976, 4209}, 500},
      {"A4 landscape, a length for no roll", 3, 1, 0, 3000, {4209, 2976}, 500},
      {"RA4 roll 3000", 8, 0, 0, 3000, {2976, 2999}, 3000},
      {"RA4 roll too short: the shortest roll", 8, 0, 0, 300, {2976, 499}, 500},
      {"RA4 roll too long: the shortest roll", 8, 0, 0, 20000, {2976, 499}, 500},
      {"RA4 roll beyond 16 bits", 8, 0, 0, 65536 + 3000, {2976, 499}, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    CLayoutManager page;
    // A length that no case expects, so a setup that forgets to store its own is noticed.
    page.m_nRollPaperLength = 1234;
    ASSERT_TRUE(page.SetupPaper(c.paper, c.direction, c.margin, c.roll, FALSE));
    EXPECT_EQ(page.m_nPaperSize, c.paper);
    EXPECT_EQ(page.m_nPaperMargin, c.margin);
    EXPECT_EQ(page.GetOrientation(), c.direction);
    EXPECT_EQ(page.m_dimensions, c.dimensions);
    EXPECT_EQ(page.m_nRollPaperLength, c.storedLength);
    // What the stored values give again is what the page holds.
    EXPECT_EQ(CLayoutManager::LookupPaperDimensions(page.m_nPaperSize, page.GetOrientation(),
                                                    page.m_nRollPaperLength),
              page.m_dimensions);
  }
}

TEST(LayoutZoomTest, SetupDSCPaperIsTheCameraPage) {
  CLayoutManager page;
  // A roll setup with a margin comes first, so that its length 3000 and margin 1 are there to be
  // reset.
  ASSERT_TRUE(page.SetupPaper(8, 0, 1, 3000, FALSE));
  ASSERT_TRUE(page.SetupDSCPaper(1, FALSE));
  EXPECT_EQ(page.m_dimensions, (PaperDimensions{1023, 703}));
  EXPECT_EQ(page.m_margins, (PaperMargins{0, 0, 0, 0}));
  // The stored id is that of A4, but the dimensions are not A4's. Looking them up again from id,
  // direction and length would give 4209 x 2976 here, so the camera page cannot be rebuilt from
  // these three values.
  EXPECT_EQ(page.m_nPaperSize, 3);
  EXPECT_EQ(page.m_nPaperMargin, 0);
  EXPECT_EQ(page.m_nRollPaperLength, 500);
  EXPECT_EQ(page.GetOrientation(), 1);
  ASSERT_TRUE(page.SetupDSCPaper(0, FALSE));
  EXPECT_EQ(page.m_dimensions, (PaperDimensions{703, 1023}));
}

// The item is in the list before the setup and the line is added after it; both must end up with
// the same geometry. The setup also drops the undo record.
TEST(LayoutZoomTest, PageSetupGivesEveryItemTheThumbnailGeometry) {
  CLayoutManager page;
  CStringItem* text = Add<CStringItem>(&page);
  page.SetUndoInfo(std::make_unique<CChangeRectUndoInfo>());
  ASSERT_TRUE(page.SetupDSCPaper(0, FALSE));  // printable 703 x 1023
  // Fitted into (1, 1, 49, 49): 32 x 48, centred.
  EXPECT_EQ(page.m_rcThumbnail, (RECT{9, 1, 41, 49}));
  // The scale uses the width already cut to whole pixels: 703 * 48 / 1023 is 32.98, which becomes
  // 32. The left edge is 1 + (48 - 32) / 2 = 9.
  EXPECT_EQ(page.m_fThumbnailScale, 32.0f / 703.0f);
  EXPECT_EQ(text->GetThumbnailRect(), page.m_rcThumbnail);
  EXPECT_EQ(text->GetThumbnailScale(), page.m_fThumbnailScale);
  EXPECT_EQ(page.m_pUndoInfo, nullptr);
  // Items added later get the same.
  auto* line = new CLineItem;
  ASSERT_TRUE(page.AddItem(0, line));
  EXPECT_EQ(line->GetThumbnailRect(), page.m_rcThumbnail);
}

TEST(LayoutZoomTest, LineWidthBoundedByThePrintableArea) {
  // The shortest RA4 roll with the wide bottom margin: 499 - 42 - 198 dots of paper, a
  // printable rectangle 249 dots high. A wider line becomes ((249 + 1) / 5) * 5 dots.
  const struct {
    int width, want;
  } cases[] = {{300, 250}, {250, 250}, {249, 249}, {5, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    CLayoutManager page;
    // Set before the setup, because the setup is what applies the bound.
    page.m_nLineWidth = c.width;
    ASSERT_TRUE(page.SetupPaper(8, 0, 1, 500, FALSE));
    ASSERT_EQ(RectHeight(page.GetPrintableRect()), 249);
    EXPECT_EQ(page.m_nLineWidth, c.want);
  }
}

// Six calls ask for a message and two do not, and each of the six sends code 2. The view is
// registered in both rounds, so the main window is the only difference between them.
TEST(LayoutZoomTest, PageNotificationsNeedAMainWindowAndAView) {
  for (BOOL mainWindow : {FALSE, TRUE}) {
    SCOPED_TRACE(mainWindow);
    FakeLayoutServices services;
    services.mainWindow = mainWindow;
    RecordingView view;
    services.view = &view;
    CLayoutManager page;
    page.SetupPaper(3, 0, 0, 0, TRUE);
    page.SetupDSCPaper(0, TRUE);
    page.SetZoomAll(0.5f, TRUE);
    page.ZoomStep(TRUE, TRUE);
    page.ZoomToWidth(500, TRUE);
    const SIZE area{500, 500};
    page.ZoomToFit(&area, TRUE);
    page.SetupPaper(3, 0, 0, 0, FALSE);
    page.SetZoomAll(0.5f, FALSE);
    // The parentheses matter: (6, 2) makes six elements of value 2, while braces would make the
    // two elements 6 and 2.
    EXPECT_EQ(view.Codes(), mainWindow ? std::vector<WPARAM>(6, 2) : std::vector<WPARAM>{});
  }
}

}  // namespace
