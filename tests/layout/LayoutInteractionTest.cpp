// The page's mouse and key handling, its property commands and its context menus, run against
// the recording shell: drag scripts, creation limits, arrow keys, dialogs and menu states.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "layout/AddUndoInfo.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/ChangeRectUndoInfo.h"
#include "layout/ItemMenus.h"
#include "layout/LayoutMessages.h"
#include "foundation/TempTrouble.h"
#include "platform/Archive.h"
#include "platform/Fs.h"
#include "platform/FsSystem.h"
#include "platform/Geometry.h"
#include "tests/foundation/FakeFoundationServices.h"
#include "tests/layout/MacroTextFit.h"
#include "tests/layout/PageInvariants.h"
#include "tests/layout/PageTestSupport.h"

namespace {

std::string Text(RECT r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
         std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

// A background picture whose picture is of a given size and that loads what the test says.
class SizedBackground : public CBackgroundImageFrameItem {
 public:
  explicit SizedBackground(SIZE size = SIZE{0, 0}) { m_imageSize = size; }
  // Replaces the loader, so no file is read. Size and path change together and just for kLoadOk;
  // with another result the item keeps what it had, and the caller has to act on the returned
  // code.
  int LoadImageFile(const std::string& path) override {
    if (result == kLoadOk) {
      m_imageSize = loads;
      m_imagePath = path;
    }
    return result;
  }
  int result = kLoadOk;
  SIZE loads{0, 0};
};

// A photo frame that loads what the test says.
class ScriptedFrame : public CInsertImageFrameItem {
 public:
  // Returns the scripted result without touching a file. The path is set just on success, and the
  // write failure is handed to the item's own field just for kLoadNoWorkCopy, the result whose
  // message names the temporary folder.
  int LoadImageFile(const std::string& path) override {
    if (result == kLoadOk) m_imagePath = path;
    if (result == kLoadNoWorkCopy) m_workCopyFailure = workCopyFailure;
    return result;
  }
  int result = kLoadOk;
  fs::WriteFailure workCopyFailure;
};

// Drives one page through its mouse, key and command methods and reads the outcome from the page's
// fields and the shell's recordings. The shell plays the user and the window: tests set its
// answers, hooks and key states before a call, then look at its codes, messages and calls
// afterwards.
class Interaction : public ::testing::Test {
 protected:
  Interaction() : localize(fs::FromNativePath(ZUF_SOURCE_ROOT "/res/Localize.ini")) {
    shell.mainWindow = TRUE;
  }

  // One step of a drag script: press, move or release at a page point.
  enum Kind { kPress, kMove, kUp };
  struct Step {
    Kind kind;
    LONG x, y;
    UINT flags = 0;
  };
  // Feeds the steps straight to the handlers in order. A move gets MK_LBUTTON added, as a move
  // during a drag arrives with the button down; press and release carry the flags as given.
  void Run(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      const POINT p{s.x, s.y};
      if (s.kind == kPress) m().OnLButtonDown(s.flags, p);
      else if (s.kind == kMove) m().OnMouseMove(s.flags | MK_LBUTTON, p);
      else m().OnLButtonUp(s.flags, p);
    }
  }
  CLayoutManager& m() { return page.manager; }
  // Gives null when there is no record and also when the record is of another type. The pointer
  // belongs to m_pUndoInfo, so it is good until the page replaces or clears its record.
  CChangeRectUndoInfo* RectRecord() {
    return dynamic_cast<CChangeRectUndoInfo*>(m().m_pUndoInfo.get());
  }

  // Declaration order counts here: page is constructed after the two services and destroyed before
  // them, so they are in place for as long as the page lives.
  pagetest::TestShell shell;
  FakeFoundationServices localize;
  pagetest::Page page{2000, 3000};
};

// ---- drags with the select tool -------------------------------------------------------------

TEST_F(Interaction, DragScripts) {
  struct Case {
    const char* why;
    std::function<CLayoutItem*(pagetest::Page&)> setUp;
    std::function<std::vector<Step>(CLayoutItem*)> script;
    RECT want;
    bool record;         // a rectangle record of the target's former rectangle
    RECT recorded;
  };
  const Case cases[] = {
      {"move by the pointer's offset, Shift or not",
       [](pagetest::Page& p) -> CLayoutItem* { return p.Text("T", RECT{100, 100, 300, 200}); },
       [](CLayoutItem*) {
         // The pointer goes from (150, 150) to (250, 170), so the item moves by (100, 20). Shift
         // on the second move does not hold the move to one axis.
         return std::vector<Step>{{kPress, 150, 150}, {kMove, 200, 160}, {kMove, 250, 170, MK_SHIFT},
                                  {kUp, 250, 170}};
       },
       {200, 120, 400, 220}, true, {100, 100, 300, 200}},
      {"a move stops at the printable area",
       [](pagetest::Page& p) -> CLayoutItem* { return p.Text("T", RECT{100, 100, 300, 200}); },
       [](CLayoutItem*) {
         // The pointer asks for 4850 to the right, but the item's right edge is at 300 and the
         // area ends at 2000, so 1700 is allowed; the 10 downwards is kept.
         return std::vector<Step>{{kPress, 150, 150}, {kMove, 5000, 160}, {kUp, 5000, 160}};
       },
       {1800, 110, 2000, 210}, true, {100, 100, 300, 200}},
      {"resize of a fixed-aspect background: the aspect wins over Shift",
       [](pagetest::Page& p) -> CLayoutItem* {
         auto* b = p.Push(std::make_unique<SizedBackground>(SIZE{400, 200}), "B",
                          RECT{100, 100, 500, 300});
         b->SetAspectFixed(TRUE);
         return b;
       },
       [](CLayoutItem* item) {
         // GetHandlePoint index 7 is the bottom-right corner, the one a tracker knows as handle 9:
         // the two numberings differ. The final height of 250 gives 500 wide for the 2:1 picture,
         // although Shift is held.
         const POINT h = item->GetHandlePoint(7, TRUE);
         return std::vector<Step>{{kPress, h.x, h.y}, {kMove, 650, 320},
                                  {kMove, 700, 350, MK_SHIFT}, {kUp, 700, 350, MK_SHIFT}};
       },
       {100, 100, 600, 350}, true, {100, 100, 500, 300}},
      {"free resize with Shift makes a square",
       [](pagetest::Page& p) -> CLayoutItem* { return p.Text("T", RECT{100, 100, 300, 200}); },
       [](CLayoutItem* item) {
         // From (100, 100) the pointer spans 300 by 150, and Shift takes the shorter side, so the
         // square is 150.
         const POINT h = item->GetHandlePoint(7, TRUE);
         return std::vector<Step>{{kPress, h.x, h.y}, {kMove, 400, 250, MK_SHIFT},
                                  {kUp, 400, 250, MK_SHIFT}};
       },
       {100, 100, 250, 250}, true, {100, 100, 300, 200}},
      {"line end pulled across turns the line perpendicular",
       [](pagetest::Page& p) -> CLayoutItem* { return p.Line("L", RECT{500, 100, 500, 600}, 1); },
       [](CLayoutItem* item) {
         const POINT h = item->GetHandlePoint(6, TRUE);
         // The first move is 200 across and 300 along from the fixed end (500, 100), so the line
         // is still vertical; the second is 400 across against 100 along and turns it horizontal.
         return std::vector<Step>{{kPress, h.x, h.y}, {kMove, 700, 400}, {kMove, 900, 200},
                                  {kUp, 900, 200}};
       },
       {500, 100, 900, 100}, true, {500, 100, 500, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    page.manager.m_itemList.clear();
    // A record points to its items, so the former case's record goes with the list; left in place
    // it would also be taken for one made by this case.
    m().ClearUndoInfo();
    m().m_nTool = CLayoutManager::kToolSelect;
    CLayoutItem* target = c.setUp(page);
    Run(c.script(target));
    EXPECT_EQ(Text(target->GetRect(FALSE)), Text(c.want));
    EXPECT_FALSE(target->IsHidden());
    EXPECT_FALSE(m().m_bDragging);
    EXPECT_TRUE(m().m_trackers.empty());
    CChangeRectUndoInfo* record = RectRecord();
    ASSERT_EQ(record != nullptr, c.record);
    if (record) {
      // However many moves a drag has, one entry is stored, with the rectangle from before the
      // press and not one from on the way.
      ASSERT_EQ(record->m_entries.size(), 1u);
      EXPECT_EQ(record->m_entries[0]->item, target);
      EXPECT_EQ(Text(record->m_entries[0]->rectangle), Text(c.recorded));
    }
  }
}

// The band ends at 50..500 in both directions. A and B lie inside it; C begins at 450 but reaches
// 600, and overlapping is not enough to be selected.
TEST_F(Interaction, RubberBandSelectsWhatLiesWhollyInside) {
  CStringItem* a = page.Text("A", RECT{100, 100, 200, 200});
  CStringItem* b = page.Text("B", RECT{300, 300, 400, 400});
  CStringItem* c = page.Text("C", RECT{450, 450, 600, 600});
  m().m_nTool = CLayoutManager::kToolSelect;
  Run({{kPress, 50, 50}, {kMove, 300, 300}, {kMove, 500, 500}, {kUp, 500, 500}});
  // The mode is still readable after the release, which tells the test what kind of drag ran.
  // Selecting leaves no undo record.
  EXPECT_EQ(m().m_nDragMode, CLayoutManager::kDragRubberBand);
  EXPECT_TRUE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  EXPECT_FALSE(c->IsSelected());
  EXPECT_EQ(m().m_pUndoInfo, nullptr);
  // The press told of the deselection; the moves of the feedback; the release 5 then 1.
  EXPECT_EQ(shell.LayoutCodes(), "5 6 6 5 1");
  EXPECT_EQ(shell.editCalls.front(), "capture");
}

// A move to the point of the press does not start a drag: no code 6 for feedback, no record and
// the rectangle as it was. What remains is the press, which selects the item under it and drops
// the former selection.
TEST_F(Interaction, PressAndReleaseAtOnePointOnlySelects) {
  CStringItem* a = page.Text("A", RECT{100, 100, 200, 200});
  CStringItem* b = page.Text("B", RECT{300, 300, 400, 400});
  b->SetSelected(TRUE);
  m().m_nTool = CLayoutManager::kToolSelect;
  Run({{kPress, 150, 150}, {kMove, 150, 150}, {kUp, 150, 150}});
  EXPECT_TRUE(a->IsSelected());
  EXPECT_FALSE(b->IsSelected());
  EXPECT_EQ(m().m_pUndoInfo, nullptr);
  EXPECT_EQ(Text(a->GetRect(FALSE)), Text(RECT{100, 100, 200, 200}));
  EXPECT_FALSE(m().m_bPressed);
  EXPECT_EQ(shell.LayoutCodes(), "5");
}

// The deselection happens at the press, so the drag that follows finds nothing selected to move.
// The later steps carry no Shift, and A must still stay where it is.
TEST_F(Interaction, ShiftClickOnASelectedItemDeselectsItAndTheDragMovesNothing) {
  CStringItem* a = page.Text("A", RECT{100, 100, 200, 200});
  a->SetSelected(TRUE);
  m().m_nTool = CLayoutManager::kToolSelect;
  Run({{kPress, 150, 150, MK_SHIFT}, {kMove, 400, 400}, {kUp, 400, 400}});
  EXPECT_FALSE(a->IsSelected());
  EXPECT_EQ(Text(a->GetRect(FALSE)), Text(RECT{100, 100, 200, 200}));
  EXPECT_EQ(m().m_pUndoInfo, nullptr);
}

// With dscFrame set a press on the photo frame counts as a press on the bare page. The band from
// (200, 200) to (300, 250) lies inside the frame and does not enclose it, so the frame is not
// selected either.
TEST_F(Interaction, CameraDocumentDragOfThePhotoFrameIsARubberBand) {
  shell.dscFrame = TRUE;
  CInsertImageFrameItem* frame = page.Frame("F", 1, RECT{100, 100, 400, 300});
  m().m_nTool = CLayoutManager::kToolSelect;
  Run({{kPress, 200, 200}, {kMove, 300, 250}, {kUp, 300, 250}});
  EXPECT_EQ(m().m_nDragMode, CLayoutManager::kDragRubberBand);
  EXPECT_FALSE(frame->IsSelected());
  EXPECT_EQ(Text(frame->GetRect(FALSE)), Text(RECT{100, 100, 400, 300}));
}

// ---- creation -------------------------------------------------------------------------------

TEST_F(Interaction, CreationLimits) {
  struct Case {
    const char* why;
    int tool;
    int lines, strings, macros;
    bool dsc, frame;
    std::string message;  // "" = allowed
  };
  // Lines and other items are counted apart, up to 20 each. A frame with 18 strings makes 19
  // others, so one more is allowed; with 19 strings it makes 20 and the press is refused. The
  // three macro texts change neither sum.
  const Case cases[] = {
      {"the 21st line", CLayoutManager::kToolLine, 20, 0, 0, false, false, "179/16"},
      {"a line beside 20 other items", CLayoutManager::kToolLine, 19, 20, 0, false, false, ""},
      {"the 21st string", CLayoutManager::kToolString, 5, 20, 0, false, false, "156/16"},
      {"macro texts never count: 18 strings, a frame and 3 texts", CLayoutManager::kToolFrame,
       0, 18, 3, false, false, ""},
      {"the frame itself counts", CLayoutManager::kToolFrame, 0, 19, 3, false, false, "156/16"},
      {"a second frame in a camera document", CLayoutManager::kToolFrame, 0, 0, 0, true, true,
       "241/16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    page.manager.m_itemList.clear();
    shell.messages.clear();
    shell.dscFrame = c.dsc;
    for (int i = 0; i < c.lines; ++i) page.Line("L", RECT{10, 10, 10, 50}, 1);
    for (int i = 0; i < c.strings; ++i) page.Text("S", RECT{10, 10, 20, 20});
    // A frame (one more item) carries the macro texts.
    CInsertImageFrameItem* owner = c.macros || c.frame ? page.Frame("F", 1) : nullptr;
    for (int i = 0; i < c.macros; ++i) page.Macro(owner, i, "M", RECT{0, 0, 10, 10});
    m().m_nTool = c.tool;
    m().OnLButtonDown(0, POINT{500, 500});
    EXPECT_EQ(shell.Messages(), c.message);
    // The creation drag modes have the same numbers as the tools used here, so an accepted press
    // is checked against the tool. A refused one leaves no mode and no tracker.
    EXPECT_EQ(m().m_nDragMode, c.message.empty() ? c.tool : CLayoutManager::kDragNone);
    EXPECT_EQ(m().m_pCreateTracker != nullptr, c.message.empty());
    // No release is sent, so the tracker of an accepted press is dropped by hand before the next
    // case.
    m().EndTracking();
  }
}

// Numbers 1, 2 and 4 are taken, so the gap at 3 is filled instead of going on with 5. The far
// corner comes from the release at (500, 400), not from the last move at (300, 200).
TEST_F(Interaction, ANewFrameTakesTheLowestFreeNumberAndComesToTheFront) {
  page.Frame("F1", 1);
  page.Frame("F2", 2);
  page.Frame("F4", 4);
  m().m_nTool = CLayoutManager::kToolFrame;
  Run({{kPress, 100, 100}, {kMove, 300, 200}, {kUp, 500, 400}});
  ASSERT_EQ(m().m_itemList.size(), 4u);
  auto* frame = dynamic_cast<CInsertImageFrameItem*>(m().m_itemList.front().get());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetFrameNumber(), 3);
  EXPECT_EQ(frame->m_name, "Frame 3");
  EXPECT_EQ(Text(frame->GetRect(FALSE)), Text(RECT{100, 100, 500, 400}));
  EXPECT_TRUE(frame->IsSelected());
  EXPECT_FALSE(frame->IsHidden());
  auto* record = dynamic_cast<CAddUndoInfo*>(m().m_pUndoInfo.get());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->m_items, std::list<CLayoutItem*>{frame});
  EXPECT_EQ(shell.editCalls.back(), "tool 3");
  EXPECT_EQ(shell.LayoutCodes(), "5 6 3 1");
}

// The width stays 0 while the pointer goes down 200, so no item is made and no record either. The
// codes show a 5 where a created frame sends a 3.
TEST_F(Interaction, AZeroWidthDragCreatesNothing) {
  m().m_nTool = CLayoutManager::kToolFrame;
  Run({{kPress, 100, 100}, {kMove, 100, 300}, {kUp, 100, 300}});
  EXPECT_TRUE(m().m_itemList.empty());
  EXPECT_EQ(m().m_pUndoInfo, nullptr);
  EXPECT_EQ(shell.LayoutCodes(), "5 6 5 1");
}

// The release spans 400 by 100, and Shift keeps the shorter side, so the square is 100 wide from
// the press point.
TEST_F(Interaction, ShiftSquaresANewRectangle) {
  m().m_nTool = CLayoutManager::kToolFrame;
  Run({{kPress, 100, 100}, {kMove, 300, 200, MK_SHIFT}, {kUp, 500, 200, MK_SHIFT}});
  ASSERT_EQ(m().m_itemList.size(), 1u);
  EXPECT_EQ(Text(m().m_itemList.front()->GetRect(FALSE)), Text(RECT{100, 100, 200, 200}));
}

// The extents from the press to the release decide: 200 by 200 is a tie and goes horizontal, 20 by
// 300 goes vertical.
TEST_F(Interaction, LinesFollowTheLongerAxisTiesHorizontal) {
  struct Case {
    const char* why;
    POINT end;
    bool vertical;
  };
  const Case cases[] = {
      {"equal extents make a horizontal line", {300, 300}, false},
      {"taller than wide is vertical", {120, 400}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    page.manager.m_itemList.clear();
    m().m_nTool = CLayoutManager::kToolLine;
    m().m_nLineWidth = 5;
    m().m_crLineColor = RGB(255, 0, 0);
    Run({{kPress, 100, 100}, {kMove, c.end.x, c.end.y}, {kUp, c.end.x, c.end.y}});
    ASSERT_EQ(m().m_itemList.size(), 1u);
    auto* line = dynamic_cast<CLineItem*>(m().m_itemList.front().get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->IsVertical() != FALSE, c.vertical) << Text(line->GetRect(FALSE));
    EXPECT_EQ(line->GetWidth(FALSE), 5);
    EXPECT_EQ(line->GetColor(), RGB(255, 0, 0));
    // The list was cleared, so each case gets number 1 again: the number comes from the lines on
    // the page, not from a running counter.
    EXPECT_EQ(line->GetNumber(), 1);
  }
}

// A line drawn next to an edge with the grid on: a grid line on the right (bottom) edge does
// not take the stroke past it; the stroke's edge goes to the last grid line that leaves room.
TEST_F(Interaction, ALineDrawnOnTheGridKeepsItsStrokeInside) {
  struct Case {
    const char* why;
    POINT from, to;
    RECT want;
  };
  // x = 1990 is nearest to the grid line at 2000, where a stroke of 25 would run outside, so the
  // line goes back to 1950. At the left edge 5 snaps to 0, and the stroke extends into the area
  // from there.
  const Case cases[] = {
      {"vertical, at the right edge", {1990, 100}, {1990, 400}, {1950, 100, 1950, 400}},
      {"horizontal, at the bottom edge", {100, 2990}, {400, 2990}, {100, 2950, 400, 2950}},
      {"vertical, at the left edge", {5, 100}, {5, 400}, {0, 100, 0, 400}},
      {"horizontal, at the top edge", {100, 5}, {400, 5}, {100, 0, 400, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    page.manager.m_itemList.clear();
    m().m_nTool = CLayoutManager::kToolLine;
    m().m_nLineWidth = 25;
    m().m_bSnapGrid = TRUE;
    m().m_nGridWidth = 50;
    m().m_nGridHeight = 50;
    Run({{kPress, c.from.x, c.from.y}, {kMove, c.to.x, c.to.y}, {kUp, c.to.x, c.to.y}});
    ASSERT_EQ(m().m_itemList.size(), 1u);
    const CLayoutItem* line = m().m_itemList.front().get();
    EXPECT_EQ(Text(line->GetRect(FALSE)), Text(c.want));
    // GetRect gives a flat rectangle for a line; GetItemBounds takes in the stroke's width, which
    // is what has to fit into the area.
    const RECT stroke = CLayoutManager::GetItemBounds(*line);
    EXPECT_TRUE(stroke.left >= 0 && stroke.top >= 0 && stroke.right <= 2000 &&
                stroke.bottom <= 3000)
        << Text(stroke);
  }
}

TEST_F(Interaction, ACancelledStringIsNotAddedAndKeepsTheRecord) {
  page.Text("Old");
  m().SetUndoInfo(std::make_unique<CChangeRectUndoInfo>());
  CUndoInfo* before = m().m_pUndoInfo.get();
  m().m_nTool = CLayoutManager::kToolString;
  shell.fontAnswer = IDCANCEL;
  Run({{kPress, 100, 100}, {kMove, 300, 200}, {kUp, 300, 200}});
  EXPECT_EQ(m().m_itemList.size(), 1u);
  EXPECT_EQ(m().m_pUndoInfo.get(), before);
  // The codes stop at the feedback's 6: the 5 and 1 that end the rubber band drag are not sent,
  // and the last call to the view is a repaint.
  EXPECT_EQ(shell.LayoutCodes(), "5 6 6");
  EXPECT_EQ(shell.editCalls.back(), "repaint");
}

// ---- keys -----------------------------------------------------------------------------------

TEST_F(Interaction, ArrowKeysMoveOneScreenPixel) {
  struct Case {
    const char* why;
    float zoom;
    UINT key;
    RECT want;
  };
  const Case cases[] = {
      {"zoom 1/15 moves 14 dots", 0.06666667f, VK_RIGHT, {114, 100, 214, 200}},
      {"zoom 1.0 moves 1 dot", 1.0f, VK_UP, {100, 99, 200, 199}},
      {"zoom 0.45 moves 2 dots", 0.45f, VK_LEFT, {98, 100, 198, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    page.manager.m_itemList.clear();
    CStringItem* a = page.Text("A", RECT{100, 100, 200, 200});
    a->SetSelected(TRUE);
    m().SetZoomAll(c.zoom, FALSE);
    // Cleared after SetZoomAll, so the codes compared below are those of the key alone.
    shell.ClearLayoutCodes();
    m().OnKeyDown(c.key, 1, 0);
    EXPECT_EQ(Text(a->GetRect(FALSE)), Text(c.want));
    ASSERT_NE(RectRecord(), nullptr);
    EXPECT_EQ(Text(RectRecord()->m_entries[0]->rectangle), Text(RECT{100, 100, 200, 200}));
    EXPECT_EQ(shell.LayoutCodes(), "5 1");
  }
}

// The item already touches the left edge, so VK_LEFT moves nothing, stores no record and sends no
// code. The record set beforehand shows that the page's Undo step survives such a key.
TEST_F(Interaction, ArrowKeysThatWouldLeaveTheAreaDoNothing) {
  CStringItem* a = page.Text("A", RECT{0, 100, 100, 200});
  a->SetSelected(TRUE);
  m().SetUndoInfo(std::make_unique<CAddUndoInfo>());
  CUndoInfo* before = m().m_pUndoInfo.get();
  m().OnKeyDown(VK_LEFT, 1, 0);
  EXPECT_EQ(Text(a->GetRect(FALSE)), Text(RECT{0, 100, 100, 200}));
  EXPECT_EQ(m().m_pUndoInfo.get(), before);
  // Held modifiers, or nothing selected, stop every key.
  shell.keysDown[VK_CONTROL] = true;
  m().OnKeyDown(VK_RIGHT, 1, 0);
  EXPECT_EQ(Text(a->GetRect(FALSE)), Text(RECT{0, 100, 100, 200}));
  EXPECT_EQ(shell.LayoutCodes(), "");
}

// With the date text alone selected the key does nothing, so both items stay. Once an ordinary
// text is selected as well, the same key deletes that text.
TEST_F(Interaction, DeleteKeyDeletesButNotMacroTextsAlone) {
  CInsertImageFrameItem* frame = page.Frame("F", 1, RECT{0, 0, 400, 300});
  CMacroStringItem* date = page.Macro(frame, CMacroStringItem::kDateTime, "D", RECT{0, 310, 100, 340});
  date->SetSelected(TRUE);
  m().OnKeyDown(VK_DELETE, 1, 0);
  EXPECT_EQ(m().m_itemList.size(), 2u);
  CStringItem* text = page.Text("T");
  text->SetSelected(TRUE);
  m().OnKeyDown(VK_DELETE, 1, 0);
  EXPECT_EQ(page.Find("T"), nullptr);
}

// The pointer stands still when Shift goes down, so the page sends a mouse move for the cursor's
// place; the resize can then take up the square at once and not at the next real move.
TEST_F(Interaction, ShiftDuringAResizeResendsThePointer) {
  CStringItem* a = page.Text("A", RECT{100, 100, 300, 200});
  m().m_nTool = CLayoutManager::kToolSelect;
  const POINT h = a->GetHandlePoint(7, TRUE);
  Run({{kPress, h.x, h.y}, {kMove, 400, 300}});
  ASSERT_TRUE(m().m_bDragging);
  shell.hasCursorPos = true;
  shell.cursorPos = POINT{40, 30};
  // The flags of the new message are built from these key states: button and Shift give MK_LBUTTON
  // | MK_SHIFT. The position has y in the high word and x in the low one, here 30 and 40.
  shell.keysDown[VK_LBUTTON] = true;
  shell.keysDown[VK_SHIFT] = true;
  shell.recorder.messages.clear();
  m().OnKeyDown(VK_SHIFT, 1, 0);
  ASSERT_EQ(shell.recorder.messages.size(), 1u);
  EXPECT_EQ(shell.recorder.messages[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(shell.recorder.messages[0].wParam, MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(shell.recorder.messages[0].lParam, (30 << 16) | 40);
}

// ---- property commands ----------------------------------------------------------------------

TEST_F(Interaction, AspectFixedRefitsToThePicture) {
  struct Case {
    const char* why;
    int rotation;
    RECT want;
  };
  const Case cases[] = {
      {"400 x 200 in 1000 x 1000", 0, {100, 100, 1100, 600}},
      {"turned once", 1, {100, 100, 600, 1100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    page.manager.m_itemList.clear();
    auto* b = page.Push(std::make_unique<SizedBackground>(SIZE{400, 200}), "B",
                        RECT{100, 100, 1100, 1100});
    b->SetRotation(c.rotation);
    b->SetSelected(TRUE);
    shell.ClearLayoutCodes();
    EXPECT_TRUE(m().SetSelectedAspectFixed(TRUE));
    EXPECT_EQ(Text(b->GetRect(FALSE)), Text(c.want));
    EXPECT_TRUE(b->IsAspectFixed());
    ASSERT_NE(RectRecord(), nullptr);
    EXPECT_EQ(Text(RectRecord()->m_entries[0]->rectangle), Text(RECT{100, 100, 1100, 1100}));
    EXPECT_EQ(shell.LayoutCodes(), "5 1");
  }
}

// None of the three commands applies to a text, so each returns FALSE. It must do so without
// replacing the undo record or sending a code, else a command that changed nothing would cost the
// user an Undo step.
TEST_F(Interaction, SelectionCommandsWithNothingToChangeKeepTheRecord) {
  page.Text("T")->SetSelected(TRUE);
  m().SetUndoInfo(std::make_unique<CAddUndoInfo>());
  CUndoInfo* before = m().m_pUndoInfo.get();
  EXPECT_FALSE(m().SetSelectedAspectFixed(TRUE));
  EXPECT_FALSE(m().SetSelectedPlacement(1));
  EXPECT_FALSE(m().SetSelectedAutoRotation(TRUE));
  EXPECT_EQ(m().m_pUndoInfo.get(), before);
  EXPECT_EQ(shell.LayoutCodes(), "");
}

// 4 is the value for automatic rotation and 1 a quarter turn. Switching automatic off ends at 0
// even from the quarter turn; switching it on replaces the value by 4.
TEST_F(Interaction, AutoRotationOffClearsAQuarterTurn) {
  CInsertImageFrameItem* frame = page.Frame("F", 1);
  frame->SetRotation(1);
  frame->SetSelected(TRUE);
  EXPECT_TRUE(m().SetSelectedAutoRotation(FALSE));
  EXPECT_EQ(frame->GetRotation(), 0);
  EXPECT_TRUE(m().SetSelectedAutoRotation(TRUE));
  EXPECT_EQ(frame->GetRotation(), 4);
  EXPECT_TRUE(m().SetSelectedPlacement(0));
  EXPECT_EQ(frame->GetPlacement(), 0);
}

TEST_F(Interaction, ApplyImageReportsEachLoadFailure) {
  struct Case {
    int result;
    std::string message;
    // The arguments of a message that is a format: the chosen file, or the temporary folder.
    std::vector<std::string> args;
  };
  const Case cases[] = {{CImageFrameItem::kLoadTooLarge, "146/16", {}},
                        {CImageFrameItem::kLoadTooSmall, "147/16", {}},
                        {CImageFrameItem::kLoadBadAspect, "298/16", {"C:\\p\\a.jpg"}},
                        {CImageFrameItem::kLoadFailed, "298/16", {"C:\\p\\a.jpg"}},
                        {CImageFrameItem::kLoadNotAvailable, "242/16", {}},
                        {CImageFrameItem::kLoadNoWorkCopy, "296/16", {fs::GetTempBase()}},
                        {CImageFrameItem::kLoadOk, "", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    page.manager.m_itemList.clear();
    m().ClearUndoInfo();
    shell.messages.clear();
    shell.messageArgs.clear();
    auto* frame = page.Push(std::make_unique<ScriptedFrame>(), "F");
    frame->result = c.result;
    // The working copy's failure as the item keeps it: no room.
    frame->workCopyFailure = fs::WriteFailure{ENOSPC, fs::FromNativePath(fs::GetTempBase())};
    frame->SetSelected(TRUE);
    shell.selectAnswer = IDOK;
    shell.selectPath = "C:\\p\\a.jpg";
    // With a null item ApplyImage works on the selection and stores the undo record itself, but
    // just when the load succeeds; a failure shows one message and returns FALSE.
    EXPECT_EQ(m().ApplyImage(nullptr), c.message.empty() ? TRUE : FALSE);
    EXPECT_EQ(shell.Messages(), c.message);
    if (!c.args.empty()) {
      EXPECT_EQ(shell.messageArgs, std::vector<std::vector<std::string>>{c.args});
    }
    EXPECT_EQ(m().m_pUndoInfo != nullptr, c.message.empty());
    EXPECT_EQ(shell.editCalls.back(), "select image 0");
  }
}

TEST_F(Interaction, ANewBackgroundIsNamedAfterItsFileAndRefitted) {
  m().m_nTool = CLayoutManager::kToolBackground;
  shell.selectAnswer = IDOK;
  shell.selectPath = "C:\\Pictures\\sky.jpg";
  // The chooser's answer reaches the item through its own loader: the page makes a plain
  // background, so this checks the refit rule on an item made here.
  auto* b = page.Push(std::make_unique<SizedBackground>(), "B", RECT{100, 100, 1100, 1100});
  b->loads = SIZE{400, 200};
  EXPECT_TRUE(m().ApplyImage(b));
  // The name is what follows the last backslash of the chosen path. The box of 1000 by 1000 is
  // fitted to the 400 x 200 picture, giving 1000 by 500, without the test switching the fixed
  // aspect on.
  EXPECT_EQ(b->m_name, "sky.jpg");
  EXPECT_EQ(Text(b->GetRect(FALSE)), Text(RECT{100, 100, 1100, 600}));
  EXPECT_EQ(shell.editCalls.back(), "select image 1");
  // With an item the caller keeps the record and tells the view.
  EXPECT_EQ(m().m_pUndoInfo, nullptr);
  EXPECT_EQ(shell.LayoutCodes(), "");
}

// An "@" in front of a face name marks the vertical variant of a Windows font. The dialog is shown
// the bare name, and the writing direction travels separately in m_bVertical.
TEST_F(Interaction, EditStringShowsTheFaceWithoutTheAtSignAndTurnsForVerticalWriting) {
  CStringItem* text = page.Text("T");
  LOGFONT font;
  std::strcpy(font.lfFaceName, "@IPAGothic");
  font.lfHeight = -16;
  text->SetLogFont(&font);
  text->SetText("old");
  text->SetSelected(TRUE);
  shell.fontAnswer = IDOK;
  // Plays the user: it edits the dialog's fields before the dialog answers IDOK. The height is
  // left alone, so -16 has to come back.
  shell.fontHook = [](StringFontDialogFields* f) {
    f->m_strText = "new";
    f->m_bVertical = TRUE;
    f->m_crText = RGB(1, 2, 3);
  };
  EXPECT_TRUE(m().EditString(nullptr));
  EXPECT_STREQ(shell.shownFont.m_lfInitial.lfFaceName, "IPAGothic");
  EXPECT_EQ(shell.shownFont.m_strText, "old");
  EXPECT_EQ(text->GetText(), "new");
  EXPECT_EQ(text->m_name, "new");
  EXPECT_TRUE(text->IsVerticalWriting());
  EXPECT_EQ(text->GetDirection(), 1);
  LOGFONT back;
  text->GetLogFont(&back);
  EXPECT_EQ(back.lfHeight, -16);
  EXPECT_EQ(m().m_crDefaultTextColor, RGB(1, 2, 3));
  EXPECT_NE(m().m_pUndoInfo, nullptr);
  EXPECT_EQ(shell.LayoutCodes(), "5 1");
}

TEST_F(Interaction, EditStringTakesATypedTextAsItsFileWillHoldIt) {
  CStringItem* text = page.Text("T");
  text->SetSelected(TRUE);
  shell.fontAnswer = IDOK;
  // A wave dash, a minus and a yen sign as Linux input methods give them: CP932 holds them as
  // ～, － and ￥.
  shell.fontHook = [](StringFontDialogFields* f) { f->m_strText = "10\u301C12 \u22125 \u00A5"; };
  ASSERT_TRUE(m().EditString(nullptr));
  EXPECT_EQ(text->GetText(), "10\uFF5E12 \uFF0D5 \uFFE5");
  // The name is taken from the converted text and not from what was typed, so the two agree.
  EXPECT_EQ(text->m_name, text->GetText());
}

TEST_F(Interaction, EditStringTakesLinesEndedByABareLineFeedAsTheClipboardGivesThemBack) {
  struct Case {
    const char* typed;
    const char* kept;
  };
  // Each line feed ends up with exactly one carriage return before it: a bare one gains it, and of
  // two before it one is dropped. Carriage returns with no line feed after them stay, as the first
  // case shows.
  const Case cases[] = {{"\r\rz\n", "\r\rz\r\n"}, {"a\nb", "a\r\nb"}, {"a\r\nb\r\n", "a\r\nb\r\n"}, {"a\r\r\n", "a\r\n"}};
  for (const Case& c : cases) {
    CStringItem* text = page.Text("T");
    text->SetSelected(TRUE);
    shell.fontAnswer = IDOK;
    const std::string typed = c.typed;
    shell.fontHook = [typed](StringFontDialogFields* f) { f->m_strText = typed; };
    ASSERT_TRUE(m().EditString(text));
    EXPECT_EQ(text->GetText(), c.kept) << c.typed;
    EXPECT_EQ(text->m_name, c.kept) << c.typed;
    // The name goes round the item record as it stands.
    CArchive out;
    ASSERT_TRUE(text->Serialize(out));
    // Serialize works both ways: an archive made empty stores, and one made from bytes loads.
    CArchive in(out.GetBytes());
    CStringItem back;
    ASSERT_TRUE(back.Serialize(in));
    EXPECT_EQ(back.m_name, text->m_name) << c.typed;
    EXPECT_EQ(back.GetText(), text->GetText()) << c.typed;
  }
}

TEST_F(Interaction, DoubleClickOpensTheDialogOfTheItem) {
  struct Case {
    const char* why;
    std::function<CLayoutItem*(pagetest::Page&)> setUp;
    std::string dialog;
  };
  const Case cases[] = {
      {"a frame without a picture: the chooser",
       [](pagetest::Page& p) -> CLayoutItem* { return p.Frame("F", 1); }, "select image 0"},
      {"a frame with a picture: the range editor",
       [](pagetest::Page& p) -> CLayoutItem* {
         CInsertImageFrameItem* f = p.Frame("F", 1);
         f->SetImagePath("C:\\a.jpg");
         return f;
       },
       "range editor"},
      {"a background: the transparency editor",
       [](pagetest::Page& p) -> CLayoutItem* {
         return p.Push(std::make_unique<SizedBackground>(), "B");
       },
       "transparency editor"},
      {"a line: the colour chooser",
       [](pagetest::Page& p) -> CLayoutItem* { return p.Line("L", RECT{50, 0, 50, 100}, 1); },
       "colour dialog"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    page.manager.m_itemList.clear();
    shell.editCalls.clear();
    m().m_nTool = CLayoutManager::kToolSelect;
    CLayoutItem* item = c.setUp(page);
    // The point (50, 50) hits the item in each case, the vertical line too, as it runs along x =
    // 50. The double click must leave the item selected as well as open its dialog.
    m().OnLButtonDblClk(0, POINT{50, 50});
    EXPECT_TRUE(item->IsSelected());
    ASSERT_FALSE(shell.editCalls.empty());
    EXPECT_EQ(shell.editCalls.back(), c.dialog);
  }
}

TEST_F(Interaction, RangeEditorConfirmedStoresTheRecordCancelledDoesNot) {
  CInsertImageFrameItem* frame = page.Frame("F", 1);
  frame->SetImagePath("C:\\a.jpg");
  // 3 is an answer other than IDOK, and no undo record may follow it. The hook is set just for the
  // confirmed run, where it changes the frame as the editor would.
  shell.editorAnswer = 3;
  m().EditItemProperties(frame);
  EXPECT_EQ(m().m_pUndoInfo, nullptr);
  shell.editorAnswer = IDOK;
  shell.editorHook = [](CLayoutItem* item) {
    const RECT range{1, 2, 3, 4};
    static_cast<CInsertImageFrameItem*>(item)->SetUsedRange(&range);
  };
  m().EditItemProperties(frame);
  EXPECT_NE(m().m_pUndoInfo, nullptr);
  EXPECT_EQ(shell.LayoutCodes(), "5 1");
}

// The dialog opens with the date ticked because the frame has a date text. Unticking it removes
// the text from the page and from the frame, and the new file name text starts at the frame's left
// edge, one dot below its bottom: 400 + 1 = 401.
TEST_F(Interaction, ImageInfoRemovesTheDateAndPutsTheFileNameBelowTheFrame) {
  CInsertImageFrameItem* frame = page.Frame("F", 1, RECT{100, 100, 500, 400});
  page.Macro(frame, CMacroStringItem::kDateTime, "D", RECT{100, 410, 300, 440});
  frame->SetSelected(TRUE);
  shell.infoAnswer = IDOK;
  shell.infoHook = [](ImageInfoDialogFields* f) {
    f->m_bDate = FALSE;
    f->m_bFileName = TRUE;
  };
  EXPECT_TRUE(m().EditImageInfo(nullptr));
  EXPECT_TRUE(shell.shownInfo.m_bDate);
  EXPECT_EQ(frame->GetDateItem(), nullptr);
  CMacroStringItem* name = frame->GetFileNameItem();
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(page.Find("D"), nullptr);
  const RECT r = name->GetRect(FALSE);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 401);
  EXPECT_EQ(name->GetLinkedFrame(), frame);
  // Directly in front of its frame.
  EXPECT_EQ(m().GetItemIndex(name) + 1, m().GetItemIndex(frame));
  EXPECT_NE(m().m_pUndoInfo, nullptr);
  EXPECT_EQ(shell.LayoutCodes(), "3 1");
}

// A text the information dialog added goes, after an undo and its redo, back to where the
// dialog put it: the frame's texts stand date, exposure, file name in front of it.
TEST_F(Interaction, ImageInfoTextsKeepTheirOrderThroughUndoAndRedo) {
  CInsertImageFrameItem* frame = page.Frame("F", 1, RECT{100, 100, 500, 400});
  page.Macro(frame, CMacroStringItem::kExposure, "E", RECT{100, 410, 300, 440});
  page.Macro(frame, CMacroStringItem::kFileName, "N", RECT{100, 450, 300, 480});
  frame->SetSelected(TRUE);
  // Walks the list from front to back and writes one character per item: the kind of a macro text,
  // 0 date, 1 exposure, 2 file name, or F for the frame.
  auto kinds = [this]() {
    std::string out;
    for (const auto& item : m().m_itemList) {
      const auto* text = dynamic_cast<const CMacroStringItem*>(item.get());
      out += text ? std::to_string(text->GetKind()) : "F";
    }
    return out;
  };
  shell.infoAnswer = IDOK;
  shell.infoHook = [](ImageInfoDialogFields* f) {
    f->m_bDate = TRUE;
    f->m_bExposure = TRUE;
    f->m_bFileName = TRUE;
  };
  ASSERT_TRUE(m().EditImageInfo(nullptr));
  ASSERT_EQ(kinds(), "012F");
  // The first Undo takes the added date away, and calling Undo again redoes the step. The date
  // must then be back in front of the exposure, the order in which the dialog had left the texts.
  ASSERT_TRUE(m().Undo());
  EXPECT_EQ(kinds(), "12F");
  ASSERT_TRUE(m().Undo());
  EXPECT_EQ(kinds(), "012F");
  EXPECT_TRUE(pagetest::PageIsSound(m()));
}

// Each text the information dialog places, or sizes again after a change of font or fields,
// shows its whole placeholder inside its box: a code shorter than what it stands for ("%C", a
// camera's name) must not size the box. A box the code's measure already fits keeps it.
TEST_F(Interaction, ImageInfoTextsShowTheirWholePlaceholderInTheirBoxes) {
  struct Fields {
    BOOL date, exposure, fnumber, iso, camera, flash, fileName;
  };
  const struct {
    const char* why;
    Fields fields;
    // 1 means 10 points and 0 means 8, so 1 - fontSize below is the other size.
    int fontSize;
  } cases[] = {
      {"date, exposure and camera at 10 points", {TRUE, TRUE, FALSE, FALSE, TRUE, FALSE, FALSE}, 1},
      {"date, exposure and camera at 8 points", {TRUE, TRUE, FALSE, FALSE, TRUE, FALSE, FALSE}, 0},
      {"every exposure field at 10 points", {FALSE, TRUE, TRUE, TRUE, TRUE, TRUE, FALSE}, 1},
      {"the file name at 8 points", {FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, TRUE}, 0},
  };
  for (const auto& c : cases) {
    for (const bool afterAChange : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.why << (afterAChange ? ", sized again" : ", placed"));
      page.manager.m_itemList.clear();
      CInsertImageFrameItem* frame = page.Frame("F", 1, RECT{100, 100, 500, 400});
      frame->SetSelected(TRUE);
      shell.infoAnswer = IDOK;
      // Sized again: the texts are first placed in the other size, then the size changes.
      for (const int size : afterAChange ? std::vector<int>{1 - c.fontSize, c.fontSize}
                                         : std::vector<int>{c.fontSize}) {
        shell.infoHook = [&c, size](ImageInfoDialogFields* f) {
          f->m_bDate = c.fields.date;
          f->m_bExposure = c.fields.exposure;
          f->m_bFNumber = c.fields.fnumber;
          f->m_bIsoSpeed = c.fields.iso;
          f->m_bCameraName = c.fields.camera;
          f->m_bFlash = c.fields.flash;
          f->m_bFileName = c.fields.fileName;
          f->m_nFontSize = size;
        };
        ASSERT_TRUE(m().EditImageInfo(frame));
      }
      ASSERT_EQ(frame->GetFontSize(), c.fontSize);
      int texts = 0;
      for (CMacroStringItem* text : {frame->GetDateItem(), frame->GetExposureItem(), frame->GetFileNameItem()}) {
        if (!text) continue;
        ++texts;
        SCOPED_TRACE(text->GetPlaceholderText());
        EXPECT_EQ(layouttest::PlaceholderOverrun(*text), 0) << "box " << Text(text->GetRect(FALSE));
        if (text->GetKind() == CMacroStringItem::kDateTime) {
          // The date's code measures longer than its placeholder: its box stays the code's.
          const std::string code = text->GetMacroCode();
          const RECT byCode = text->CalcTextRect(&code);
          const RECT box = text->GetRect(FALSE);
          EXPECT_EQ(box.right - box.left, byCode.right - byCode.left);
          EXPECT_EQ(box.bottom - box.top, byCode.bottom - byCode.top);
        }
      }
      // Exposure and camera name share one text, so the two together count once: the first case
      // has a date and this shared text, which makes 2.
      EXPECT_EQ(texts, c.fields.date + (c.fields.exposure || c.fields.camera) + c.fields.fileName);
    }
  }
}

// A double click on a shooting-data text makes it the item list's current item; when the
// information dialog then takes the text away, the item list must not keep it.
TEST_F(Interaction, ATextTheInformationDialogRemovesLeavesTheItemList) {
  m().m_nTool = CLayoutManager::kToolSelect;
  CInsertImageFrameItem* frame = page.Frame("F", 1, RECT{100, 100, 500, 400});
  CMacroStringItem* date = page.Macro(frame, CMacroStringItem::kDateTime, "D", RECT{100, 410, 300, 440});
  shell.infoAnswer = IDOK;
  shell.infoHook = [](ImageInfoDialogFields* f) { f->m_bDate = FALSE; };
  // (200, 425) is inside the date text's box, 100..300 by 410..440, so the double click lands on
  // that text and opens the information dialog, whose hook unticks the date.
  m().OnLButtonDblClk(0, POINT{200, 425});
  ASSERT_EQ(page.Find("D"), nullptr) << "the dialog took the text away";
  // The address is compared and not followed, because the text has left the page.
  EXPECT_NE(shell.currentItem, static_cast<CLayoutItem*>(date));
  EXPECT_TRUE(shell.ToolBoxCurrentItemCleared());
  EXPECT_TRUE(pagetest::PageIsSound(m()));
}

// ---- menus ----------------------------------------------------------------------------------

TEST_F(Interaction, LineMenuChecksTheCommonWidthOnly) {
  struct Case {
    const char* why;
    std::vector<int> widths;
    UINT checked;  // 0: none
  };
  const Case cases[] = {
      {"widths 5 and 10", {5, 10}, 0},
      {"one line of width 5", {5}, kCmdLineWidth1 + 1},
      {"a width of no entry", {7, 7}, kCmdLineWidthOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    page.manager.m_itemList.clear();
    CLineItem* first = nullptr;
    for (int w : c.widths) {
      CLineItem* line = page.Line("L", RECT{100, 100, 100, 500}, w);
      line->SetSelected(TRUE);
      if (!first) first = line;
    }
    m().ShowItemContextMenu(first, 10, 20);
    ASSERT_TRUE(shell.popupShown);
    // The loop ties each checked entry to the expected command, and the count rules out a second
    // check mark or a missing one.
    int checkedCount = 0;
    for (const auto& e : shell.popup)
      if (e.checked) {
        ++checkedCount;
        EXPECT_EQ(e.commandId, c.checked);
      }
    EXPECT_EQ(checkedCount, c.checked ? 1 : 0);
    // The menu of lines, with its texts.
    ASSERT_NE(shell.Shown(kCmdLineColor), nullptr);
    EXPECT_FALSE(shell.Shown(kCmdLineColor)->text.empty());
  }
}

// In a camera document the frame's menu has entries greyed by their position. A submenu has no
// command to look it up by, so the rotation entry is found by position too.
TEST_F(Interaction, FrameMenuGreysByPositionInCameraDocuments) {
  shell.dscFrame = TRUE;
  CInsertImageFrameItem* frame = page.Frame("F", 1);
  frame->SetSelected(TRUE);
  frame->SetRotation(4);
  m().ShowItemContextMenu(frame, 0, 0);
  ASSERT_TRUE(shell.popupShown);
  ASSERT_NE(shell.ShownAt(kFramePosRotate), nullptr);
  EXPECT_TRUE(shell.ShownAt(kFramePosRotate)->popup);
  for (int p : {0, 1, 2, 9, 11, 13, 15, 17, 18, 19}) {
    SCOPED_TRACE(p);
    ASSERT_NE(shell.ShownAt(p), nullptr);
    EXPECT_TRUE(shell.ShownAt(p)->grayed);
    EXPECT_FALSE(shell.ShownAt(p)->text.empty());
  }
  // These tie the position constants to commands; an entry added in front of them without moving
  // the constants fails here.
  EXPECT_EQ(shell.ShownAt(kFramePosCut)->commandId, kCmdCut);
  EXPECT_EQ(shell.ShownAt(kFramePosInside)->commandId, kCmdInside);
  EXPECT_EQ(shell.ShownAt(kFramePosImageInfo)->commandId, kCmdImageInfo);
  // A frame without a picture: no used range; automatic rotation is checked.
  EXPECT_TRUE(shell.Shown(kCmdUsedRange)->grayed);
  EXPECT_FALSE(shell.Shown(kCmdApplyPicture)->grayed);
  EXPECT_TRUE(shell.Shown(kCmdAutoRotation)->checked);
  EXPECT_TRUE(shell.Shown(kCmdAspectFree)->checked);
  EXPECT_FALSE(shell.Shown(kCmdAspect32)->checked);
}

// A text and a line have different menus, so the general one is shown: it has rotation and
// deletion but no text editing entry, although the menu was opened on the text.
TEST_F(Interaction, MixedSelectionGetsTheGeneralMenu) {
  CStringItem* text = page.Text("T");
  CLineItem* line = page.Line("L", RECT{500, 500, 500, 900}, 5);
  text->SetSelected(TRUE);
  line->SetSelected(TRUE);
  m().ShowItemContextMenu(text, 0, 0);
  ASSERT_NE(shell.ShownAt(kMixedPosRotate), nullptr);
  EXPECT_TRUE(shell.ShownAt(kMixedPosRotate)->popup);
  EXPECT_EQ(shell.ShownAt(kMixedPosDelete)->commandId, kCmdDelete);
  EXPECT_EQ(shell.Shown(kCmdEditString), nullptr);
}

TEST_F(Interaction, PageMenuStates) {
  struct Case {
    const char* why;
    bool dsc;
    float zoom;
    bool withItem;
  };
  // The two cases are opposite ends: zoom 1.0 greys zooming in, and 0.067, below 0.1, greys
  // zooming out. The camera page allows the print area choice but greys the grid, as points never
  // snap in such a document.
  const Case cases[] = {
      {"an empty page at zoom 1", false, 1.0f, false},
      {"a camera page at the least zoom", true, 0.06666667f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    page.manager.m_itemList.clear();
    shell.dscFrame = c.dsc;
    shell.printAreaMode = 1;
    m().SetZoomAll(c.zoom, FALSE);
    // Placed far from the click at (5, 5), so the page's own menu opens and not the text's; its
    // presence is what makes select all available.
    if (c.withItem) page.Text("T", RECT{1000, 1000, 1100, 1100});
    shell.fitPage = TRUE;
    shell.popupAnswer = kCmdZoomOut;
    EXPECT_EQ(m().OnContextMenu(nullptr, 5, 5), static_cast<int>(kCmdZoomOut));
    ASSERT_TRUE(shell.popupShown);
    EXPECT_TRUE(shell.Shown(kCmdUndo)->grayed);
    EXPECT_TRUE(shell.Shown(kCmdPaste)->grayed);
    EXPECT_EQ(shell.ShownAt(kPagePosSelectAll)->commandId, kCmdSelectAll);
    EXPECT_EQ(shell.ShownAt(kPagePosSelectAll)->grayed, !c.withItem);
    EXPECT_EQ(shell.Shown(kCmdZoomIn)->grayed, c.zoom >= 1.0f);
    EXPECT_EQ(shell.Shown(kCmdZoomOut)->grayed, c.zoom < 0.1f);
    EXPECT_TRUE(shell.Shown(kCmdFitPage)->checked);
    EXPECT_FALSE(shell.Shown(kCmdFitWidth)->checked);
    EXPECT_EQ(shell.ShownAt(kPagePosPrintArea)->grayed, !c.dsc);
    EXPECT_EQ(shell.Shown(kCmdPrintAreaFirst + 1)->checked, c.dsc);
    EXPECT_EQ(shell.Shown(kCmdGrid)->grayed, c.dsc);
    EXPECT_FALSE(shell.Shown(kCmdGrid)->text.empty());
  }
}

// A context click selects like a press: the item under it becomes the whole selection, and the
// menu shown is the one for that item, with text editing enabled.
TEST_F(Interaction, ContextMenuOnAnUnselectedItemSelectsItAlone) {
  CStringItem* a = page.Text("A", RECT{100, 100, 200, 200});
  CStringItem* b = page.Text("B", RECT{300, 300, 400, 400});
  b->SetSelected(TRUE);
  m().OnContextMenu(nullptr, 150, 150);
  EXPECT_TRUE(a->IsSelected());
  EXPECT_FALSE(b->IsSelected());
  ASSERT_NE(shell.Shown(kCmdEditString), nullptr);
  EXPECT_FALSE(shell.Shown(kCmdEditString)->grayed);
  EXPECT_EQ(shell.LayoutCodes(), "5");
}

// The flag is set by hand, without a press. The handler still returns TRUE, but no popup may open
// in the middle of a drag.
TEST_F(Interaction, NothingHappensWhileDragging) {
  m().m_bDragging = TRUE;
  EXPECT_EQ(m().OnContextMenu(nullptr, 0, 0), TRUE);
  EXPECT_FALSE(shell.popupShown);
}

// A line one dot wide has a flat rectangle; the move and the centring still take its extent.
TEST_F(Interaction, AOneDotLineIsBoundedLikeAnyOtherItem) {
  struct Case {
    const char* why;
    int width;
    POINT drag;
    RECT want;
  } cases[] = {
      {"1 dot, up and right", 1, {100, -100}, {600, 400, 1600, 400}},
      {"1 dot, left", 1, {-300, 0}, {200, 500, 1200, 500}},
      {"1 dot, far right stops at the edge", 1, {1000, 0}, {1000, 500, 2000, 500}},
      {"1 dot, far up stops at the top", 1, {0, -900}, {500, 0, 1500, 0}},
      {"5 dots, far right stops at the edge", 5, {1000, 0}, {1000, 500, 2000, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    page.manager.m_itemList.clear();
    m().m_nTool = CLayoutManager::kToolSelect;
    CLineItem* line = page.Line("L", RECT{500, 500, 1500, 500}, c.width);
    // Two moves, the first to half the distance, then the release at the full one. For the far
    // right cases 1000 is asked, but the line's end at 1500 leaves 500, so it stops at 1000..2000.
    Run({{kPress, 1000, 500}, {kMove, 1000 + c.drag.x / 2, 500 + c.drag.y / 2},
         {kMove, 1000 + c.drag.x, 500 + c.drag.y}, {kUp, 1000 + c.drag.x, 500 + c.drag.y}});
    EXPECT_EQ(Text(line->GetRect(FALSE)), Text(c.want));
  }
  // Centring a one-dot line alone moves it to the middle.
  page.manager.m_itemList.clear();
  CLineItem* line = page.Line("L", RECT{100, 500, 1100, 500}, 1);
  line->SetSelected(TRUE);
  // FALSE centres across the width: 1000 dots in 2000 leave 500 on each side, and y stays at 500.
  EXPECT_TRUE(m().CenterSelection(FALSE));
  EXPECT_EQ(Text(line->GetRect(FALSE)), "(500,500,1500,500)");
}

// A line left beyond an edge of a page made smaller, its end pulled across so that it turns: it
// is drawn onto that edge as a stub, and the stub's stroke stays inside the area as a drawn
// vertical line's does (its x not past the right edge minus the stroke).
TEST_F(Interaction, ALineEndDraggedOntoAnEdgeKeepsItsStrokeInside) {
  struct Case {
    const char* why;
    RECT line;
    int handle;  // GetHandlePoint index of the dragged end
    POINT to;
    RECT want;
  } cases[] = {
      {"beyond the right edge", {2500, 100, 2500, 400}, 6, {2600, 150}, {1996, 100, 1996, 101}},
      {"beyond the bottom edge", {100, 3500, 400, 3500}, 4, {150, 3600}, {100, 2997, 100, 2998}},
      {"beyond the left edge", {-500, 100, -500, 400}, 6, {-400, 150}, {0, 100, 0, 101}},
      {"beyond the top edge", {100, -500, 400, -500}, 4, {150, -400}, {100, 0, 100, 1}},
  };
  // Each pull is 100 across and 50 along, measured from the fixed end, so the line turns. For the
  // first case that is from (2500, 100) to (2600, 150); both ends lie past 2000 and are brought
  // in.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    page.manager.m_itemList.clear();
    m().m_nTool = CLayoutManager::kToolSelect;
    CLineItem* line = page.Line("L", c.line, 5);
    const POINT h = line->GetHandlePoint(c.handle, TRUE);
    Run({{kPress, h.x, h.y}, {kMove, c.to.x, c.to.y}, {kUp, c.to.x, c.to.y}});
    // The stub is one dot long and vertical in all four cases, such as 100..101, so the line keeps
    // a direction and does not shrink to a point.
    EXPECT_EQ(Text(line->GetRect(FALSE)), Text(c.want));
    const RECT stroke = CLayoutManager::GetItemBounds(*line);
    EXPECT_TRUE(stroke.left >= 0 && stroke.top >= 0 && stroke.right <= 2000 &&
                stroke.bottom <= 3000)
        << Text(stroke);
  }
}

// A photo frame whose texts (as an older file may hold them) are wider or taller than the area
// cannot lie wholly inside it: a drag of it keeps what lies inside the area inside, and moves by
// the pointer as far as that allows, not by the jump that would bring the whole group's edge
// to the area's.
TEST_F(Interaction, AMoveOfASelectionLargerThanTheAreaKeepsItsInsideItemsInside) {
  struct Case {
    const char* why;
    RECT frame, text;
    POINT by;
    POINT want;  // the shift of frame and text
  } cases[] = {
      {"wider, a short drag", {1500, 100, 1700, 300}, {-1000, 300, 1700, 350}, {10, 0}, {10, 0}},
      {"wider, far right: the frame stops at the edge", {1500, 100, 1700, 300},
       {-1000, 300, 1700, 350}, {1000, 20}, {300, 20}},
      {"wider, far left: the frame stops at the edge", {1500, 100, 1700, 300},
       {-1000, 300, 1700, 350}, {-3000, 0}, {-1500, 0}},
      {"taller, far down: the frame stops at the bottom", {100, 2700, 300, 2900},
       {300, -500, 350, 2900}, {0, 500}, {0, 100}},
      {"fitting, its text out on the left: the group comes inside", {100, 100, 300, 300},
       {-100, 300, 300, 350}, {10, 0}, {100, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    page.manager.m_itemList.clear();
    m().m_nTool = CLayoutManager::kToolSelect;
    CInsertImageFrameItem* frame = page.Frame("F", 1, c.frame);
    CMacroStringItem* text = page.Macro(frame, CMacroStringItem::kFileName, "N", c.text);
    // The frame alone is selected and pressed at its centre; its text follows because it belongs
    // to the frame.
    page.Select({"F"});
    const POINT at{(c.frame.left + c.frame.right) / 2, (c.frame.top + c.frame.bottom) / 2};
    Run({{kPress, at.x, at.y}, {kMove, at.x + c.by.x / 2, at.y + c.by.y / 2},
         {kMove, at.x + c.by.x, at.y + c.by.y}, {kUp, at.x + c.by.x, at.y + c.by.y}});
    // Frame and text must move by the same shift. Far right, the frame's right edge goes from 1700
    // to 2000, hence 300. In the last case the text starts at -100 and the group fits, so the 10
    // asked becomes 100.
    RECT frameWant = c.frame, textWant = c.text;
    OffsetRect(&frameWant, c.want.x, c.want.y);
    OffsetRect(&textWant, c.want.x, c.want.y);
    EXPECT_EQ(Text(frame->GetRect(FALSE)), Text(frameWant));
    EXPECT_EQ(Text(text->GetRect(FALSE)), Text(textWant));
  }
}

// A side centred on an item whose centre lies between two dots stays inside the printable area
// when it is as wide as the centre's distance to the edge allows.
TEST_F(Interaction, ACentredResizeNextToTheEdgeStaysInside) {
  struct Case {
    const char* why;
    std::function<CLayoutItem*(pagetest::Page&)> setUp;
    int handle;  // GetHandlePoint index: 6 the bottom edge, 4 the right edge
    POINT to;
    UINT flags;
    RECT want;
  } cases[] = {
      {"a square by the bottom edge with Shift",
       [](pagetest::Page& p) -> CLayoutItem* { return p.Text("T", RECT{1301, 100, 1700, 300}); },
       6, {1500, 1500}, MK_SHIFT, {1000, 100, 2000, 1100}},
      {"a square by the right edge with Shift",
       [](pagetest::Page& p) -> CLayoutItem* { return p.Text("T", RECT{100, 2501, 300, 2900}); },
       4, {1500, 2700}, MK_SHIFT, {100, 2400, 700, 3000}},
      {"a fixed-aspect background by its bottom edge",
       [](pagetest::Page& p) -> CLayoutItem* {
         // The picture is 400 x 400, so the fixed aspect gives the same square without Shift.
         auto* b = p.Push(std::make_unique<SizedBackground>(SIZE{400, 400}), "B",
                          RECT{1301, 100, 1700, 499});
         b->SetAspectFixed(TRUE);
         return b;
       },
       6, {1500, 1500}, 0, {1000, 100, 2000, 1100}},
  };
  // The centre of 1301..1700 is 1500.5, so 499.5 dots are left to the right edge. The width grows
  // to 1000..2000 and no further, and the square's height follows, 100..1100, though the pointer
  // is at 1500.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    page.manager.m_itemList.clear();
    m().m_nTool = CLayoutManager::kToolSelect;
    CLayoutItem* item = c.setUp(page);
    const POINT h = item->GetHandlePoint(c.handle, TRUE);
    Run({{kPress, h.x, h.y, c.flags}, {kMove, c.to.x, c.to.y, c.flags},
         {kUp, c.to.x, c.to.y, c.flags}});
    EXPECT_EQ(Text(item->GetRect(FALSE)), Text(c.want));
  }
}

}  // namespace
