// Centring, quarter turns, line style and width check, and the two selection commands.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "layout/ChangeLineUndoInfo.h"
#include "layout/ChangeRectUndoInfo.h"
#include "platform/Geometry.h"
#include "tests/layout/FakeLayoutServices.h"
#include "tests/layout/PageTestSupport.h"

using pagetest::Page;
using pagetest::TestShell;

namespace {

// The selection moves by one common shift, so the distance between its items is kept. Across, the
// block is 200 wide and starts at (2000 - 200) / 2 = 900. That is a shift of 800, which takes the
// line from 100 to 900 and the text from 200 to 1000.
TEST(EditCommandsTest, CentringMovesTheSelectionAsOneBlock) {
  TestShell services;
  Page page;  // printable (0, 0, 2000, 3000)
  CLineItem* line = page.Line("L", RECT{100, 100, 100, 300}, 5);
  CStringItem* text = page.Text("S", RECT{200, 100, 300, 200});
  page.Select({"L", "S"});
  // The block is (100, 100, 300, 300) with the line's stroke: centred across it starts at 900.
  ASSERT_TRUE(page.manager.CenterSelection(FALSE));
  EXPECT_EQ(line->GetRect(FALSE), (RECT{900, 100, 900, 300}));
  EXPECT_EQ(text->GetRect(FALSE), (RECT{1000, 100, 1100, 200}));
  EXPECT_EQ(services.LayoutCodes(), "5 1");
  ASSERT_NE(dynamic_cast<CChangeRectUndoInfo*>(page.manager.m_pUndoInfo.get()), nullptr);
  // Down the page the block is 200 high and starts at (3000 - 200) / 2 = 1400, a shift of 1300.
  // The horizontal position stays as the first call left it.
  ASSERT_TRUE(page.manager.CenterSelection(TRUE));
  EXPECT_EQ(text->GetRect(FALSE), (RECT{1000, 1400, 1100, 1500}));
  ASSERT_TRUE(page.manager.Undo());
  EXPECT_EQ(text->GetRect(FALSE), (RECT{1000, 100, 1100, 200}));
  // There is one record, not a stack. The Undo above took back the vertical centring, and this one
  // applies it again; it does not go on to the horizontal centring before it.
  ASSERT_TRUE(page.manager.Undo());
  EXPECT_EQ(text->GetRect(FALSE), (RECT{1000, 1400, 1100, 1500}));
}

TEST(EditCommandsTest, CentringThatMovesNothing) {
  const struct {
    const char* why;
    RECT rect;
    bool select;
    BOOL vertical;
    // The result does not say whether something moved. An item centred in both directions gives
    // FALSE, as an empty selection does, while one centred only in the asked direction gives TRUE
    // although it stays in place.
    BOOL result;
  } cases[] = {
      {"nothing selected", RECT{0, 0, 100, 100}, false, TRUE, FALSE},
      {"centred both ways", RECT{950, 1450, 1050, 1550}, true, TRUE, FALSE},
      {"centred in the asked direction only", RECT{0, 1450, 100, 1550}, true, TRUE, TRUE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TestShell services;
    Page page;
    CStringItem* text = page.Text("S", c.rect);
    // A record of another kind serves as a marker. The manager owns it from the next line on, and
    // the same address at the end proves that no new record took its place.
    CUndoInfo* previous = new CChangeLineUndoInfo;
    page.manager.SetUndoInfo(std::unique_ptr<CUndoInfo>(previous));
    if (c.select) text->SetSelected(TRUE);
    EXPECT_EQ(page.manager.CenterSelection(c.vertical), c.result);
    EXPECT_EQ(text->GetRect(FALSE), c.rect);
    EXPECT_EQ(page.manager.m_pUndoInfo.get(), previous);
    EXPECT_EQ(services.LayoutCodes(), "");
  }
}

// A photo frame whose texts (as an older file may hold them) are wider or taller than the area:
// centring that would carry an item lying inside the area out of it leaves the selection where
// it is; one that keeps those items inside centres as any other.
TEST(EditCommandsTest, CentringASelectionLargerThanTheArea) {
  // In the first case the block runs from -1000 to 1700, 2700 wide, and would start at (2000 -
  // 2700) / 2 = -350. That shift of 650 would push the frame to 2150, past the edge at 2000, so
  // nothing moves. In the third case the block is 2200 wide and starts at -100: a shift of -50
  // leaves the frame at 900 to 1100, inside the area.
  const struct {
    const char* why;
    RECT frame, text;
    BOOL vertical;
    BOOL result;
    // For the downward case that moves, the block is 250 high and starts at (3000 - 250) / 2 =
    // 1375, a shift of 1275. Its overhang to the left plays no part.
    LONG dx, dy;  // the shift of frame and text
  } cases[] = {
      {"wider, centred across: the frame would leave on the right",
       RECT{1500, 100, 1700, 300}, RECT{-1000, 300, 1700, 350}, FALSE, FALSE, 0, 0},
      {"wider, centred across: the frame would leave on the left",
       RECT{300, 100, 500, 300}, RECT{300, 300, 3000, 350}, FALSE, FALSE, 0, 0},
      {"wider, centred across, overhanging both sides: the frame stays inside",
       RECT{950, 100, 1150, 300}, RECT{-50, 300, 2150, 350}, FALSE, TRUE, -50, 0},
      {"wider, centred down: only the height counts", RECT{1500, 100, 1700, 300},
       RECT{-1000, 300, 1700, 350}, TRUE, TRUE, 0, 1275},
      {"taller, centred down: the frame would leave at the bottom",
       RECT{100, 2700, 300, 2900}, RECT{300, -500, 350, 2900}, TRUE, FALSE, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TestShell services;
    Page page;  // printable (0, 0, 2000, 3000)
    CInsertImageFrameItem* frame = page.Frame("F", 1, c.frame);
    CMacroStringItem* text = page.Macro(frame, CMacroStringItem::kFileName, "N", c.text);
    // Makes sure the page took the oversized rectangle as given. Had it been trimmed to the area,
    // the cases would no longer test a selection that is too large.
    ASSERT_EQ(text->GetRect(FALSE), c.text);
    page.Select({"F"});
    // Selecting the frame selects its text as well, which is what makes the block larger than the
    // area.
    ASSERT_TRUE(text->IsSelected());
    CUndoInfo* previous = new CChangeLineUndoInfo;
    page.manager.SetUndoInfo(std::unique_ptr<CUndoInfo>(previous));
    EXPECT_EQ(page.manager.CenterSelection(c.vertical), c.result);
    RECT frameWant = c.frame, textWant = c.text;
    OffsetRect(&frameWant, c.dx, c.dy);
    OffsetRect(&textWant, c.dx, c.dy);
    EXPECT_EQ(pagetest::RectText(frame->GetRect(FALSE)), pagetest::RectText(frameWant));
    EXPECT_EQ(pagetest::RectText(text->GetRect(FALSE)), pagetest::RectText(textWant));
    // A shift of zero in the table stands for a refusal: the marker record has to be still there
    // and no layout code sent.
    if (c.dx == 0 && c.dy == 0) {
      EXPECT_EQ(page.manager.m_pUndoInfo.get(), previous);
      EXPECT_EQ(services.LayoutCodes(), "");
    } else {
      EXPECT_NE(dynamic_cast<CChangeRectUndoInfo*>(page.manager.m_pUndoInfo.get()), nullptr);
      EXPECT_EQ(services.LayoutCodes(), "5 1");
    }
  }
}

// Each item turns about its own centre. The text's is (300, 150); turned, it is 100 wide and 400
// high and would span y from -50 to 350, so it is pushed down by 50. The frame's is (1300, 1200),
// and its 600 by 400 become 400 by 600 without touching an edge.
TEST(EditCommandsTest, QuarterTurns) {
  TestShell services;
  Page page;
  CStringItem* text = page.Text("S", RECT{100, 100, 500, 200});
  CLineItem* line = page.Line("L", RECT{100, 100, 100, 300}, 5);
  CInsertImageFrameItem* frame = page.Frame("F", 1, RECT{1000, 1000, 1600, 1400});
  frame->SetAspectRatio(0);
  page.Select({"S", "L", "F"});
  ASSERT_TRUE(page.manager.RotateSelection(TRUE));
  // Turned about the centre, then pushed back inside the page.
  EXPECT_EQ(text->GetRect(FALSE), (RECT{250, 0, 350, 400}));
  // The direction counts quarter turns: one to the right takes it from 0 to 1, and the turn to the
  // left at the end takes it back to 0.
  EXPECT_EQ(text->GetDirection(), 1);
  // The vertical line's stroke turned, then made a thin horizontal line again.
  EXPECT_EQ(line->GetRect(FALSE), (RECT{2, 198, 202, 198}));
  EXPECT_EQ(frame->GetRect(FALSE), (RECT{1100, 900, 1500, 1500}));
  EXPECT_EQ(frame->GetRotation(), 1);
  EXPECT_EQ(frame->GetAspectRatio(), 1);
  EXPECT_EQ(services.LayoutCodes(), "5 1");
  EXPECT_TRUE(services.messages.empty());

  // One record has to restore everything a turn changes: rectangle, text direction, frame rotation
  // and aspect ratio. Restoring the rectangle alone would leave a frame whose shape and rotation
  // disagree.
  ASSERT_TRUE(page.manager.Undo());
  EXPECT_EQ(text->GetRect(FALSE), (RECT{100, 100, 500, 200}));
  EXPECT_EQ(text->GetDirection(), 0);
  EXPECT_EQ(line->GetRect(FALSE), (RECT{100, 100, 100, 300}));
  EXPECT_EQ(frame->GetRotation(), 0);
  EXPECT_EQ(frame->GetAspectRatio(), 0);
  ASSERT_TRUE(page.manager.Undo());
  EXPECT_EQ(text->GetDirection(), 1);

  ASSERT_TRUE(page.manager.RotateSelection(FALSE));
  EXPECT_EQ(text->GetDirection(), 0);
}

// The turn is all or nothing. The text is small enough to turn by itself, but the line is 400 long
// and would stand 400 high on a page of 300. Every item has to be tested before the first one is
// changed, otherwise the text would stay turned after the refusal.
TEST(EditCommandsTest, ATurnThatWouldLeaveThePageIsRefusedWithMessage155) {
  TestShell services;
  Page page(2000, 300);
  CLineItem* line = page.Line("L", RECT{0, 0, 400, 0}, 5);
  CStringItem* text = page.Text("S", RECT{0, 0, 100, 100});
  page.Select({"S", "L"});
  CUndoInfo* previous = new CChangeLineUndoInfo;
  page.manager.SetUndoInfo(std::unique_ptr<CUndoInfo>(previous));
  EXPECT_FALSE(page.manager.RotateSelection(TRUE));
  EXPECT_EQ(services.Messages(), "155/16");
  EXPECT_EQ(line->GetRect(FALSE), (RECT{0, 0, 400, 0}));
  EXPECT_EQ(text->GetDirection(), 0);
  EXPECT_EQ(page.manager.m_pUndoInfo.get(), previous);
  EXPECT_EQ(services.LayoutCodes(), "");

  // Nothing selected: nothing turns, the record stays.
  page.manager.SelectAll(FALSE);
  // An empty selection is not a refusal, so the result is TRUE here, unlike for the turn that did
  // not fit.
  EXPECT_TRUE(page.manager.RotateSelection(TRUE));
  EXPECT_EQ(page.manager.m_pUndoInfo.get(), previous);
}

// A short line turned at an edge of the area: the turned line's stroke, not only its thin
// rectangle, ends inside the area, as a drawn or resized line's does.
TEST(EditCommandsTest, ALineTurnedAtAnEdgeKeepsItsStrokeInside) {
  const struct {
    const char* why;
    LONG width, height;  // the printable area (0, 0, width, height)
    RECT line;
    // For the line from 1998 to 2000 at y = 100, the turn about its middle near x = 1999 would
    // carry the stroke past 2000. It is therefore pushed left until the line stands at 1996. Its
    // length of 2 is kept, now from y = 101 to 103.
    RECT want;
  } cases[] = {
      {"a horizontal stub at the camera page's right edge", 1023, 703,
       RECT{1022, 697, 1023, 697}, RECT{1019, 699, 1019, 700}},
      {"a horizontal line ending at the right edge", 2000, 3000,
       RECT{1998, 100, 2000, 100}, RECT{1996, 101, 1996, 103}},
      {"a vertical line ending at the bottom edge", 2000, 3000,
       RECT{100, 2998, 100, 3000}, RECT{101, 2996, 103, 2996}},
      {"a horizontal line starting at the left edge", 2000, 3000,
       RECT{0, 100, 2, 100}, RECT{0, 101, 0, 103}},
      {"a vertical line starting at the top edge", 2000, 3000,
       RECT{100, 0, 100, 2}, RECT{101, 0, 103, 0}},
  };
  for (const auto& c : cases) {
    // Both directions share one expected rectangle, because a quarter turn to either side about
    // the same centre covers the same area.
    for (BOOL right : {TRUE, FALSE}) {
      SCOPED_TRACE(std::string(c.why) + (right ? ", to the right" : ", to the left"));
      TestShell services;
      Page page(c.width, c.height);
      CLineItem* line = page.Line("L", c.line, 5);
      line->SetSelected(TRUE);
      ASSERT_TRUE(page.manager.RotateSelection(right));
      EXPECT_EQ(pagetest::RectText(line->GetRect(FALSE)), pagetest::RectText(c.want));
      const RECT stroke = CLayoutManager::GetItemBounds(*line);
      EXPECT_LE(stroke.right, c.width) << pagetest::RectText(stroke);
      EXPECT_LE(stroke.bottom, c.height) << pagetest::RectText(stroke);
      EXPECT_GE(stroke.left, 0) << pagetest::RectText(stroke);
      EXPECT_GE(stroke.top, 0) << pagetest::RectText(stroke);
    }
  }
}

TEST(EditCommandsTest, LineStyleKeepsTheStrokesCentre) {
  for (int width : {25, 10, 1}) {
    SCOPED_TRACE(width);
    TestShell services;
    Page page;
    CLineItem* across = page.Line("H", RECT{100, 100, 500, 100}, 5);
    CLineItem* down = page.Line("V", RECT{700, 100, 700, 600}, 8);
    CLineItem* other = page.Line("O", RECT{0, 900, 300, 900}, 5);
    page.Select({"H", "V"});
    // The stored rectangle holds the stroke's top or left edge, so a new width has to move it for
    // the centre to stay. For H the centre line runs at y = 102 from x = 102 to 498; at width 25,
    // with 12 to each side, the rectangle becomes y = 90 from 90 to 510.
    const RECT acrossCentre = across->GetStrokeLine(FALSE);
    const RECT downCentre = down->GetStrokeLine(FALSE);
    page.manager.m_nLineWidth = width;
    page.manager.m_crLineColor = RGB(255, 0, 0);
    // The first flag applies the width and the second the colour. Red is already set in the
    // manager, yet the lines stay at colour 0 until the second call asks for it.
    page.manager.ApplyLineStyle(TRUE, FALSE);
    EXPECT_EQ(across->GetWidth(FALSE), width);
    EXPECT_EQ(across->GetStrokeLine(FALSE), acrossCentre);
    EXPECT_EQ(down->GetStrokeLine(FALSE), downCentre);
    EXPECT_TRUE(down->IsVertical());
    EXPECT_EQ(across->GetColor(), 0u);
    EXPECT_EQ(other->GetWidth(FALSE), 5);
    EXPECT_EQ(services.LayoutCodes(), "5 1");
    page.manager.ApplyLineStyle(FALSE, TRUE);
    EXPECT_EQ(down->GetColor(), RGB(255, 0, 0));
    EXPECT_EQ(other->GetColor(), 0u);
    // Takes back the colour alone. The width came from the earlier call, whose record was replaced
    // by the second one.
    ASSERT_TRUE(page.manager.Undo());
    EXPECT_EQ(down->GetColor(), 0u);
    EXPECT_EQ(down->GetWidth(FALSE), width);
  }
}

TEST(EditCommandsTest, LineStyleThatChangesNothingKeepsTheRecord) {
  TestShell services;
  Page page;
  CLineItem* line = page.Line("H", RECT{100, 100, 500, 100}, 5);
  // With the text selected, the case without a selected line still has a selection, so it shows
  // that other kinds of item are passed over.
  page.Text("S")->SetSelected(TRUE);
  CUndoInfo* previous = new CChangeLineUndoInfo;
  page.manager.SetUndoInfo(std::unique_ptr<CUndoInfo>(previous));
  const struct {
    const char* why;
    BOOL width, color;
    bool selectLine;
  } cases[] = {
      {"no flag", FALSE, FALSE, true},
      {"no line selected", TRUE, TRUE, false},
      {"the same width and colour", TRUE, TRUE, true},
  };
  // These match the line's own width and colour, which is what makes the last case a change to
  // nothing.
  page.manager.m_nLineWidth = 5;
  page.manager.m_crLineColor = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    line->SetSelected(c.selectLine ? TRUE : FALSE);
    page.manager.ApplyLineStyle(c.width, c.color);
    EXPECT_EQ(line->GetRect(FALSE), (RECT{100, 100, 500, 100}));
    EXPECT_EQ(page.manager.m_pUndoInfo.get(), previous);
    EXPECT_EQ(services.LayoutCodes(), "");
  }
}

TEST(EditCommandsTest, WidthCheck) {
  Page page;  // printable (0, 0, 2000, 3000)
  // No line is on the page yet, so only the upper limit of 1280 decides.
  EXPECT_FALSE(page.manager.CheckLineWidth(1281));
  EXPECT_TRUE(page.manager.CheckLineWidth(1280));
  // Stroke centre at y = 10 from x = 102 to 498.
  CLineItem* line = page.Line("H", RECT{100, 8, 500, 8}, 5);
  EXPECT_TRUE(page.manager.CheckLineWidth(23));  // unselected lines do not count
  line->SetSelected(TRUE);
  const struct {
    int width;
    BOOL fits;
  } cases[] = {{21, TRUE}, {22, TRUE}, {23, FALSE}, {1, TRUE}};
  // The centre lies at y = 10, so the stroke may reach 10 dots upwards. Widths 21 and 22 put 10
  // above the centre and end at 0; width 23 puts 11 there and would begin at -1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(page.manager.CheckLineWidth(c.width), c.fits);
  }
  // At the bottom-right corner the page counts one dot beyond its edge. Centre at y = 2992
  // from x = 1902 to 1988.
  const RECT corner{1900, 2990, 1990, 2990};
  line->SetRect(&corner);
  // With its centre at 2992, a stroke of 17 reaches from 2984 to 3000, the one dot that is allowed
  // beyond the last row. Width 18 would end at 3001.
  EXPECT_TRUE(page.manager.CheckLineWidth(17));
  EXPECT_FALSE(page.manager.CheckLineWidth(18));
}

TEST(EditCommandsTest, SelectAllAndSelectInRect) {
  Page page;
  CStringItem* inside = page.Text("A", RECT{10, 10, 100, 100});
  CStringItem* onEdge = page.Text("B", RECT{10, 10, 200, 100});
  CStringItem* hidden = page.Text("C", RECT{20, 20, 50, 50});
  hidden->SetVisible(FALSE);
  CInsertImageFrameItem* frame = page.Frame("F", 1, RECT{500, 500, 900, 900});
  CMacroStringItem* text = page.Macro(frame, CMacroStringItem::kDateTime, "T", RECT{0, 0, 9, 9});

  const RECT band{0, 0, 200, 200};
  // Only visible items lying wholly inside the band are selected. C fits but is hidden. T is
  // selected although its frame lies outside the band: a text can be selected without its frame.
  EXPECT_TRUE(page.manager.SelectInRect(&band));
  EXPECT_TRUE(inside->IsSelected());
  EXPECT_FALSE(onEdge->IsSelected());  // its right edge lies on the band's excluded edge
  EXPECT_FALSE(hidden->IsSelected());
  EXPECT_TRUE(text->IsSelected());
  EXPECT_FALSE(frame->IsSelected());
  EXPECT_FALSE(page.manager.SelectInRect(nullptr));

  EXPECT_TRUE(page.manager.SelectAll(TRUE));
  // Unlike the selection by rectangle, SelectAll takes in the hidden C too.
  for (const auto& item : page.manager.m_itemList) EXPECT_TRUE(item->IsSelected());
  // The texts stand in front of their frame and stay selected while it is: deselecting all
  // still leaves nothing selected.
  EXPECT_TRUE(page.manager.SelectAll(FALSE));
  // If the list were walked once from the front, T would be met while F was still selected and
  // would keep its selection. The result must not depend on that order.
  for (const auto& item : page.manager.m_itemList) EXPECT_FALSE(item->IsSelected());
}

}  // namespace
