// Items a smaller paper leaves beyond the printable area. The paper change leaves them where
// they are; the commands then place them by their own rules: a dragged line end stays inside,
// a turn pushes the item inside (or is refused), a centring centres it on the chosen axis. None
// may turn an item inside out or throw it across the page.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "layout/LineItem.h"
#include "tests/layout/PageTestSupport.h"

namespace {

using pagetest::RectText;

bool Inside(RECT r, RECT p) {
  return r.left <= r.right && r.top <= r.bottom && r.left >= p.left && r.top >= p.top &&
         r.right <= p.right && r.bottom <= p.bottom;
}

// An A4 page (borderless, printable 3048 x 4323) with a vertical line low on it, then turned
// into the landscape camera page (printable 1023 x 703), which leaves the line below.
class SmallerPaper : public ::testing::Test {
 public:
  SmallerPaper() {
    EXPECT_TRUE(m().SetupPaper(3, 0, 2, 0, FALSE));
    line = page.Line("L", kBelow, 1);
    line->SetSelected(TRUE);
    m().SetZoomAll(0.2f, FALSE);
    m().m_nTool = CLayoutManager::kToolSelect;
    EXPECT_TRUE(m().SetupDSCPaper(1, FALSE));
  }
  CLayoutManager& m() { return page.manager; }

  static constexpr RECT kBelow{526, 3266, 526, 4323};
  pagetest::TestShell shell;
  pagetest::Page page;
  CLineItem* line;
};

TEST_F(SmallerPaper, ThePaperChangeLeavesTheLineWhereItWas) {
  EXPECT_EQ(RectText(m().GetPrintableRect()), RectText(RECT{0, 0, 1023, 703}));
  EXPECT_EQ(RectText(line->GetRect(FALSE)), RectText(kBelow));
}

TEST_F(SmallerPaper, DraggingTheLinesFarEndFurtherOffBringsTheLineOntoThePage) {
  // The bottom end's handle, pulled down and off the paper; then the turn and the centring.
  const POINT end = line->GetHandlePoint(6, TRUE);
  m().OnLButtonDown(0, end);
  m().OnMouseMove(MK_LBUTTON, POINT{end.x, end.y + 20});
  ASSERT_EQ(m().m_nDragMode, CLayoutManager::kDragResize);
  m().OnLButtonUp(0, POINT{end.x, end.y + 40});
  const RECT p = m().GetPrintableRect();
  EXPECT_TRUE(Inside(CLayoutManager::GetItemBounds(*line), p)) << RectText(line->GetRect(FALSE));
  for (BOOL right : {TRUE, FALSE}) {
    m().RotateSelection(right);
    EXPECT_TRUE(Inside(CLayoutManager::GetItemBounds(*line), p)) << RectText(line->GetRect(FALSE));
  }
  for (BOOL vertical : {TRUE, FALSE}) {
    m().CenterSelection(vertical);
    EXPECT_TRUE(Inside(CLayoutManager::GetItemBounds(*line), p)) << RectText(line->GetRect(FALSE));
  }
}

TEST_F(SmallerPaper, TurnsAndCentringsPlaceALineLeftOutsideByTheirRules) {
  const struct {
    const char* why;
    RECT line;
    std::function<void(CLayoutManager&)> run;
    RECT want;
    const char* messages;
  } cases[] = {
      {"a turn that fits is pushed inside", RECT{526, 3266, 526, 3466},
       [](CLayoutManager& m) { m.RotateSelection(TRUE); }, RECT{426, 703, 626, 703}, ""},
      {"a turn longer than the page is refused", kBelow,
       [](CLayoutManager& m) { m.RotateSelection(TRUE); }, kBelow, "155/16"},
      {"centred vertically it comes inside", RECT{526, 3266, 526, 3466},
       [](CLayoutManager& m) { m.CenterSelection(TRUE); }, RECT{526, 251, 526, 451}, ""},
      {"centred across it stays below", RECT{526, 3266, 526, 3466},
       [](CLayoutManager& m) { m.CenterSelection(FALSE); }, RECT{511, 3266, 511, 3466}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    shell.messages.clear();
    line->SetRect(&c.line);
    c.run(m());
    EXPECT_EQ(RectText(line->GetRect(FALSE)), RectText(c.want));
    EXPECT_EQ(shell.Messages(), c.messages);
  }
}

}  // namespace
