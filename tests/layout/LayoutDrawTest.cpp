// Drawing the whole page, the selection handles and the drag feedback, and where the feedback
// goes: into the view's screen image, the one painted to the window.
#include <gtest/gtest.h>

#include <memory>

#include "ImageProcessing/Image.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/StringItem.h"
#include "platform/Geometry.h"
#include "tests/layout/FakeLayoutServices.h"
#include "tests/layout/LayoutTestSupport.h"

using layouttest::At;
using layouttest::MakeTarget;

namespace {

constexpr COLORREF kFill = RGB(40, 90, 200);
constexpr COLORREF kInverted = RGB(215, 165, 55);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

bool SameImage(CImage& a, CImage& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth(); ++x)
      if (At(a, x, y) != At(b, x, y)) return false;
  return true;
}

CLineItem* AddLine(CLayoutManager* page, RECT r, int width, COLORREF colour) {
  auto* line = new CLineItem;
  line->SetRect(&r);
  line->SetWidth(width);
  line->SetColor(colour);
  line->SetHidden(FALSE);
  EXPECT_TRUE(page->AddItem(0, line));
  return line;
}

// An A4 page with a border at zoom 0.05: the printable origin (42, 42) lies at (2, 2).
class LayoutDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(page.SetupPaper(3, 0, 0, 0, FALSE));
    page.SetZoomAll(0.05f, FALSE);
  }
  CLayoutManager page;
  const POINT origin{5, 5};
};

TEST_F(LayoutDrawTest, ItemsAreDrawnFromTheBackToTheFront) {
  // Back: a horizontal band 20 pixels high; front: a vertical one crossing it.
  AddLine(&page, RECT{0, 0, 1000, 0}, 400, kBlue);
  CLineItem* front = AddLine(&page, RECT{200, 0, 200, 1000}, 400, kRed);
  ASSERT_EQ(page.GetItemIndex(front), 0);
  CImage image;
  MakeTarget(&image, 160, 220, kFill);
  EXPECT_TRUE(page.DrawAtZoom(&image, &origin));
  EXPECT_EQ(At(image, 10, 10), kBlue);   // the band alone: 7..56 x 7..25
  EXPECT_EQ(At(image, 20, 10), kRed);    // the crossing: the front line wins
  EXPECT_EQ(At(image, 20, 40), kRed);    // the vertical line alone: 17..35 x 7..56
  EXPECT_EQ(At(image, 60, 60), kWhite);  // the paper
  EXPECT_EQ(At(image, 2, 2), kFill);     // outside the page
}

TEST_F(LayoutDrawTest, HandlesOfTheSelectionOnlyWhileNotDragging) {
  CLineItem* line = AddLine(&page, RECT{200, 200, 200, 1000}, 40, kRed);
  CImage plain, selected, dragging;
  for (CImage* image : {&plain, &selected, &dragging}) MakeTarget(image, 160, 220, kFill);
  page.DrawAtZoom(&plain, &origin);
  line->SetSelected(TRUE);
  page.DrawAtZoom(&selected, &origin);
  EXPECT_FALSE(SameImage(plain, selected));
  page.m_bDragging = TRUE;
  page.m_nDragMode = CLayoutManager::kDragCreateLine;  // no create tracker: nothing more
  page.DrawAtZoom(&dragging, &origin);
  EXPECT_TRUE(SameImage(plain, dragging));
}

TEST_F(LayoutDrawTest, MoveFeedbackIsTheOutlineAtTheTrackersDisplacement) {
  auto* text = new CStringItem;
  const RECT r{200, 200, 1200, 800};  // (10, 10, 60, 40) at the zoom
  text->SetRect(&r);
  text->SetSelected(TRUE);
  ASSERT_TRUE(page.AddItem(0, text));
  page.m_nPressHit = 1;
  ASSERT_TRUE(page.BeginMoveTracking());
  page.m_bDragging = TRUE;
  page.m_nDragMode = CLayoutManager::kDragMove;
  RECT moved = r;
  OffsetRect(&moved, 200, 100);  // (10, 5) pixels
  page.m_trackers.front()->SetRect(&moved);

  CImage image, untouched;
  MakeTarget(&image, 120, 100, kFill);
  MakeTarget(&untouched, 120, 100, kFill);
  page.DrawSelection(&image, &origin);
  // The edges of (10, 10, 60, 40) moved by the origin (7, 7) and the displacement (10, 5).
  EXPECT_EQ(At(image, 27, 22), kInverted);
  EXPECT_EQ(At(image, 76, 51), kInverted);
  EXPECT_EQ(At(image, 50, 22), kInverted);
  EXPECT_EQ(At(image, 27, 40), kInverted);
  EXPECT_EQ(At(image, 50, 35), kFill);
  EXPECT_EQ(At(image, 26, 22), kFill);
  EXPECT_EQ(At(image, 77, 51), kFill);
  page.DrawSelection(&image, &origin);
  EXPECT_TRUE(SameImage(image, untouched));
}

TEST_F(LayoutDrawTest, ResizeRubberBandAndCreateFeedbackEraseThemselves) {
  auto* text = new CStringItem;
  const RECT r{200, 200, 1200, 800};
  text->SetRect(&r);
  ASSERT_TRUE(page.AddItem(0, text));
  page.m_pPressItem = text;
  page.m_nPressHit = 9;
  ASSERT_TRUE(page.BeginResizeTracking());
  ASSERT_TRUE(page.CreateNewItemTracker(TRUE));
  page.m_pCreateTracker->SetRect(&r);
  page.m_rubberBand.SetRect(&r);
  page.m_bDragging = TRUE;
  const struct {
    const char* why;
    int mode;
    POINT inverted;  // a pixel the figure covers
  } cases[] = {
      {"resize: the string's outline", CLayoutManager::kDragResize, {17, 17}},
      {"rubber band: the bare item's outline", CLayoutManager::kDragRubberBand, {16, 16}},
      {"line creation: the diagonal", CLayoutManager::kDragCreateLine, {17, 17}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    page.m_nDragMode = c.mode;
    CImage image, untouched;
    MakeTarget(&image, 120, 100, kFill);
    MakeTarget(&untouched, 120, 100, kFill);
    page.DrawSelection(&image, &origin);
    EXPECT_EQ(At(image, c.inverted.x, c.inverted.y), kInverted);
    page.DrawSelection(&image, &origin);
    EXPECT_TRUE(SameImage(image, untouched));
  }
}

TEST_F(LayoutDrawTest, DragFeedbackGoesIntoTheViewsScreenImage) {
  CStringItem* text = new CStringItem;
  const RECT r{200, 200, 1200, 800};
  text->SetRect(&r);
  text->SetHidden(FALSE);
  text->SetSelected(TRUE);
  ASSERT_TRUE(page.AddItem(0, text));

  FakeLayoutServices services;
  EXPECT_FALSE(page.DrawDragFeedback());  // no view image
  CImage back, screen;
  MakeTarget(&back, 120, 100, kFill);
  MakeTarget(&screen, 120, 100, kFill);
  services.screenImage = &screen;
  services.scrollPosition = POINT{3, 4};
  const POINT pageOrigin{10, 10};
  page.SetOrigin(&pageOrigin);

  // The view renders the page into its back image and copies it to the screen image.
  const POINT at{pageOrigin.x - 3, pageOrigin.y - 4};
  page.DrawAtZoom(&back, &at);
  ASSERT_TRUE(screen.CopyFrom(&back));
  CImage rendered;
  ASSERT_TRUE(rendered.CopyFrom(&back));

  page.m_nPressHit = 1;
  ASSERT_TRUE(page.BeginMoveTracking());
  page.m_bDragging = TRUE;
  page.m_nDragMode = CLayoutManager::kDragMove;
  ASSERT_TRUE(page.DrawDragFeedback());
  EXPECT_TRUE(SameImage(back, rendered));  // the back image is not touched
  EXPECT_FALSE(SameImage(screen, rendered));
  // At the page's place in the view: (10, 10) at zoom 0.05 from (7 + 2, 6 + 2).
  EXPECT_NE(At(screen, 19, 18), At(rendered, 19, 18));
  ASSERT_TRUE(page.DrawDragFeedback());  // drawn again, it is gone
  EXPECT_TRUE(SameImage(screen, rendered));
}

}  // namespace
