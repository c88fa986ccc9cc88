// Commands that arrive while the page's mouse button is down (the Edit menu's shortcuts, the
// item list, the clipboard): none may remove, replace or reorder the items the drag points to,
// or take the place of the drag's undo record; and whatever removes or replaces an item leaves
// no pointer to it in the manager.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "layout/AddUndoInfo.h"
#include "layout/ChangeImageFrameUndoInfo.h"
#include "layout/ChangeRectUndoInfo.h"
#include "tests/foundation/FakeModalServices.h"
#include "tests/layout/MemoryClipboard.h"
#include "tests/layout/PageInvariants.h"
#include "tests/layout/PageTestSupport.h"

namespace {

using pagetest::PageIsSound;
using pagetest::RectText;

// Every pointer the manager holds into its list points to an item the list still holds.
::testing::AssertionResult HeldPointersInList(const CLayoutManager& m) {
  auto inList = [&](const CLayoutItem* item) {
    for (const auto& owned : m.m_itemList)
      if (owned.get() == item) return true;
    return false;
  };
  if (m.m_pPressItem && !inList(m.m_pPressItem))
    return ::testing::AssertionFailure() << "the pressed item is not in the list";
  if (m.m_pResizeTracker && m.m_pResizeTracker->GetTarget() &&
      !inList(m.m_pResizeTracker->GetTarget()))
    return ::testing::AssertionFailure() << "the resize tracker's target is not in the list";
  for (const auto& tracker : m.m_trackers)
    if (tracker && tracker->GetTarget() && !inList(tracker->GetTarget()))
      return ::testing::AssertionFailure() << "a move tracker's target is not in the list";
  return ::testing::AssertionSuccess();
}

class EditUnderDrag : public ::testing::Test {
 public:
  EditUnderDrag() {
    m().m_nTool = CLayoutManager::kToolSelect;
    frame = page.Frame("F", 1, RECT{100, 100, 500, 400});
    text = page.Text("T", RECT{600, 100, 900, 300});
    line = page.Line("L", RECT{100, 600, 900, 600}, 5);
  }
  CLayoutManager& m() { return page.manager; }

  pagetest::TestShell shell;
  FakeModalServices modal;
  pagetest::MemoryClipboard clipboard;
  pagetest::Page page{2000, 3000};
  CInsertImageFrameItem* frame;
  CStringItem* text;
  CLineItem* line;
};

// The commands of the Edit menu, the context menus and the item list that change items or the
// undo record. Each is run with the frame and the text selected.
struct Command {
  const char* name;
  std::function<void(CLayoutManager&, CLayoutItem* other)> run;
};
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"cut", [](CLayoutManager& m, CLayoutItem*) { m.Cut(); }},
      {"copy", [](CLayoutManager& m, CLayoutItem*) { m.Copy(); }},
      {"paste", [](CLayoutManager& m, CLayoutItem*) { m.Paste(); }},
      {"delete", [](CLayoutManager& m, CLayoutItem*) { m.DeleteSelection(); }},
      {"undo", [](CLayoutManager& m, CLayoutItem*) { m.Undo(); }},
      {"bring to front", [](CLayoutManager& m, CLayoutItem*) { m.BringToFront(); }},
      {"send to back", [](CLayoutManager& m, CLayoutItem*) { m.SendToBack(); }},
      {"bring forward", [](CLayoutManager& m, CLayoutItem*) { m.BringForward(); }},
      {"send backward", [](CLayoutManager& m, CLayoutItem*) { m.SendBackward(); }},
      {"item list drop", [](CLayoutManager& m, CLayoutItem* other) { m.MoveSelectionBefore(other); }},
      {"centre", [](CLayoutManager& m, CLayoutItem*) { m.CenterSelection(FALSE); }},
      {"turn", [](CLayoutManager& m, CLayoutItem*) { m.RotateSelection(TRUE); }},
      {"placement", [](CLayoutManager& m, CLayoutItem*) { m.SetSelectedPlacement(1); }},
      {"automatic rotation", [](CLayoutManager& m, CLayoutItem*) { m.SetSelectedAutoRotation(TRUE); }},
  };
  return commands;
}

TEST_F(EditUnderDrag, NoCommandChangesThePageWhileTheButtonIsDown) {
  // Something to undo and something to paste, so that those two would change the page.
  line->SetSelected(TRUE);
  ASSERT_TRUE(m().Copy());
  line->SetSelected(FALSE);
  struct Drag {
    const char* why;
    std::function<void(EditUnderDrag&)> start;
  } drags[] = {
      {"pressed on the frame's body", [](EditUnderDrag& t) { t.m().OnLButtonDown(0, POINT{300, 250}); }},
      {"moving the selection",
       [](EditUnderDrag& t) {
         t.m().OnLButtonDown(0, POINT{300, 250});
         t.m().OnMouseMove(MK_LBUTTON, POINT{305, 250});
       }},
      {"resizing the frame by its corner",
       [](EditUnderDrag& t) {
         const POINT h = t.frame->GetHandlePoint(7, TRUE);
         t.m().OnLButtonDown(0, h);
         t.m().OnMouseMove(MK_LBUTTON, POINT{h.x + 5, h.y + 5});
       }},
  };
  for (const Drag& drag : drags) {
    for (const Command& command : Commands()) {
      SCOPED_TRACE(std::string(drag.why) + ", " + command.name);
      m().EndTracking();
      m().SelectAll(FALSE);
      frame->SetSelected(TRUE);
      text->SetSelected(TRUE);
      m().SetUndoInfo(std::make_unique<CAddUndoInfo>());
      static_cast<CAddUndoInfo*>(m().m_pUndoInfo.get())->m_items.push_back(line);
      drag.start(*this);
      ASSERT_TRUE(m().IsTracking());
      const std::string order = page.Order();
      const CUndoInfo* record = m().m_pUndoInfo.get();
      const std::string held = clipboard.IsDataAvailable() ? "held" : "";
      command.run(m(), line);
      EXPECT_EQ(page.Order(), order);
      EXPECT_EQ(m().m_pUndoInfo.get(), record) << "the drag's record stays";
      EXPECT_TRUE(HeldPointersInList(m()));
      EXPECT_TRUE(m().IsTracking());
      m().OnLButtonUp(0, POINT{310, 260});
      EXPECT_TRUE(PageIsSound(m()));
    }
  }
  // Once the button is up the same commands work again.
  m().SelectAll(FALSE);
  frame->SetSelected(TRUE);
  EXPECT_TRUE(m().DeleteSelection());
  EXPECT_EQ(page.Order(), "T L");
}

TEST_F(EditUnderDrag, CutDuringAMoveOrAResizeLeavesTheDraggedItemAndItsDrag) {
  for (bool resize : {false, true}) {
    SCOPED_TRACE(resize ? "resize" : "move");
    m().SelectAll(FALSE);
    const RECT was{100, 100, 500, 400};
    frame->SetRect(&was);
    const POINT at = resize ? frame->GetHandlePoint(7, TRUE) : POINT{300, 250};
    m().OnLButtonDown(0, at);
    m().OnMouseMove(MK_LBUTTON, POINT{at.x + 5, at.y + 5});
    EXPECT_FALSE(m().Cut());
    EXPECT_NE(page.Find("F"), nullptr) << "the frame the drag points to is still there";
    m().OnLButtonUp(0, POINT{at.x + 50, at.y + 20});
    EXPECT_TRUE(PageIsSound(m()));
    const RECT now = frame->GetRect(FALSE);
    EXPECT_NE(RectText(now), RectText(was)) << "the drag went on to its end";
    EXPECT_FALSE(frame->IsHidden());
    // The drag's own record undoes it.
    ASSERT_TRUE(m().Undo());
    EXPECT_EQ(RectText(frame->GetRect(FALSE)), RectText(was));
  }
}

TEST_F(EditUnderDrag, APasteDuringAMoveKeepsTheMovesUndoRecord) {
  line->SetSelected(TRUE);
  ASSERT_TRUE(m().Copy());
  m().SelectAll(FALSE);
  m().OnLButtonDown(0, POINT{300, 250});
  m().OnMouseMove(MK_LBUTTON, POINT{320, 250});
  const CUndoInfo* moveRecord = m().m_pUndoInfo.get();
  ASSERT_NE(dynamic_cast<const CChangeRectUndoInfo*>(moveRecord), nullptr);
  EXPECT_FALSE(m().Paste());
  EXPECT_EQ(m().m_pUndoInfo.get(), moveRecord);
  m().OnLButtonUp(0, POINT{400, 250});
  EXPECT_EQ(RectText(frame->GetRect(FALSE)), "(200,100,600,400)");
  ASSERT_TRUE(m().Undo());
  EXPECT_EQ(RectText(frame->GetRect(FALSE)), "(100,100,500,400)");
  // After the drag the paste works.
  m().m_strLineNameFormat = "P%d";
  EXPECT_TRUE(m().Paste());
  EXPECT_EQ(page.Order(), "P1 F T L");
}

// The record of a picture change replaces the frame by a copy of its former self when undone.
std::unique_ptr<CChangeImageFrameUndoInfo> PictureRecord(CInsertImageFrameItem* frame) {
  auto record = std::make_unique<CChangeImageFrameUndoInfo>();
  record->m_pItem = frame;
  record->m_pFormer.reset(
      static_cast<CImageFrameItem*>(CLayoutManager::CloneItem(frame).release()));
  return record;
}

TEST_F(EditUnderDrag, AReplacedOrRemovedItemLeavesNoPointerBehind) {
  struct Case {
    const char* why;
    std::function<void(CLayoutManager&, CInsertImageFrameItem*)> change;
  } cases[] = {
      {"the undo of a picture change replaces the frame",
       [](CLayoutManager& m, CInsertImageFrameItem* f) {
         m.SetUndoInfo(PictureRecord(f));
         ASSERT_TRUE(m.Undo());
       }},
      {"the frame removed from the list",
       [](CLayoutManager& m, CInsertImageFrameItem* f) { ASSERT_TRUE(m.RemoveItem(f)); }},
      {"the frame deleted",
       [](CLayoutManager& m, CInsertImageFrameItem* f) {
         f->SetSelected(TRUE);
         ASSERT_TRUE(m.DeleteSelection());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    pagetest::Page p{2000, 3000};
    CLayoutManager& m = p.manager;
    m.m_nTool = CLayoutManager::kToolSelect;
    CInsertImageFrameItem* f = p.Frame("F", 1, RECT{100, 100, 500, 400});
    // Hovering over the frame's corner makes it the pressed item, as a press would.
    const POINT corner = f->GetHandlePoint(7, TRUE);
    m.OnMouseMove(0, corner);
    ASSERT_EQ(m.m_pPressItem, f);
    c.change(m, f);
    EXPECT_TRUE(HeldPointersInList(m));
    // A press and a drag on what is there now work on the list's items only.
    m.OnLButtonDown(0, corner);
    m.OnMouseMove(MK_LBUTTON, POINT{corner.x + 30, corner.y + 30});
    EXPECT_TRUE(HeldPointersInList(m));
    m.OnLButtonUp(0, POINT{corner.x + 30, corner.y + 30});
    EXPECT_TRUE(PageIsSound(m));
  }
}

TEST_F(EditUnderDrag, TheUndoOfAPictureChangeBetweenPressAndMoveCannotBreakTheResize) {
  m().SetUndoInfo(PictureRecord(frame));
  const POINT corner = frame->GetHandlePoint(7, TRUE);
  m().OnLButtonDown(0, corner);
  m().Undo();
  EXPECT_TRUE(HeldPointersInList(m()));
  m().OnMouseMove(MK_LBUTTON, POINT{corner.x + 40, corner.y + 40});
  EXPECT_TRUE(HeldPointersInList(m()));
  m().OnLButtonUp(0, POINT{corner.x + 40, corner.y + 40});
  EXPECT_TRUE(PageIsSound(m()));
  const CLayoutItem* now = page.Find("F");
  ASSERT_NE(now, nullptr);
  EXPECT_FALSE(now->IsHidden());
}

// The view's changes of the zoom and the page, tried while a line is drawn: a drag's points are
// view pixels of the zoom it began at, relative to the printable origin, so each waits for the
// release (and the drag's record stays); the line runs between the pixels pressed and released,
// on the empty part of the page.
TEST_F(EditUnderDrag, ZoomAndPageChangesWaitForTheRelease) {
  const SIZE fitArea{500, 500};
  // Each gives the call's answer (for the zoom ones: the zoom it leaves).
  const struct {
    const char* name;
    std::function<float(CLayoutManager&)> run;
  } changes[] = {
      {"zoom out", [](CLayoutManager& m) { return m.ZoomStep(FALSE, TRUE); }},
      {"zoom in", [](CLayoutManager& m) { return m.ZoomStep(TRUE, TRUE); }},
      {"zoom", [](CLayoutManager& m) { return m.SetZoomAll(0.2f, TRUE) ? 1.0f : 0.0f; }},
      {"fit width", [](CLayoutManager& m) { return m.ZoomToWidth(300, TRUE); }},
      {"fit page", [&fitArea](CLayoutManager& m) { return m.ZoomToFit(&fitArea, TRUE); }},
      {"paper", [](CLayoutManager& m) { return m.SetupPaper(0, 1, 0, 0, TRUE) ? 1.0f : 0.0f; }},
      {"camera paper", [](CLayoutManager& m) { return m.SetupDSCPaper(1, TRUE) ? 1.0f : 0.0f; }},
  };
  const PaperDimensions paper = m().m_dimensions;
  const PaperMargins margins = m().m_margins;
  for (const auto& change : changes) {
    SCOPED_TRACE(change.name);
    m().SetZoomAll(0.5f, FALSE);
    m().m_nTool = CLayoutManager::kToolLine;
    m().m_nLineWidth = 1;  // the line is its stroke's edge, without caps
    m().SelectAll(FALSE);
    const std::size_t before = m().m_itemList.size();
    m().OnLButtonDown(0, POINT{100, 500});
    m().OnMouseMove(MK_LBUTTON, POINT{150, 500});
    const CUndoInfo* record = m().m_pUndoInfo.get();
    const float answer = change.run(m());
    EXPECT_TRUE(answer == 0.0f || answer == 0.5f) << "the call reported a change";
    EXPECT_EQ(m().GetZoom(), 0.5f);
    EXPECT_EQ(m().m_dimensions.cx, paper.cx);
    EXPECT_EQ(m().m_dimensions.cy, paper.cy);
    EXPECT_EQ(m().m_pUndoInfo.get(), record);
    m().OnMouseMove(MK_LBUTTON, POINT{300, 500});
    m().OnLButtonUp(0, POINT{300, 500});
    ASSERT_EQ(m().m_itemList.size(), before + 1) << "no line was made";
    EXPECT_EQ(RectText(m().m_itemList.front()->GetRect(FALSE)),
              RectText(RECT{200, 1000, 600, 1000}));
    EXPECT_TRUE(PageIsSound(m()));
    // Once the button is up the change is made; the page is then put back.
    change.run(m());
    EXPECT_TRUE(m().GetZoom() != 0.5f || m().m_dimensions.cx != paper.cx) << "still refused";
    m().m_dimensions = paper;
    m().m_margins = margins;
    m().SetOrientation(0);
  }
}

}  // namespace
