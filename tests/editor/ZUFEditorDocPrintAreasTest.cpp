/*
 * Checks how CZUFEditorDoc takes a print area mode and what it reports about the areas behind the
 * modes. A mode is set on the document, which keeps it and has the main frame refresh the tool
 * box; the entry and rectangle queries then answer either for that mode or for an area number
 * passed in. The stored entries are portrait, and the rectangle query turns them when the layout
 * is landscape. A refused number or a null target yields FALSE.
 */
#include <gtest/gtest.h>

#include "app/ZUFEditorDoc.h"
#include "layout/LayoutManager.h"
#include "tests/editor/DocumentFixture.h"
#include "tests/editor/FakeMainFrameLink.h"

namespace {

class PrintAreasTest : public DocumentFixture {};

TEST_F(PrintAreasTest, ModesOutside0To9AreRefusedAndKeepTheMode) {
  struct Case {
    int mode;
    BOOL taken;
  };
  const Case cases[] = {{0, TRUE}, {9, TRUE}, {10, FALSE}, {-1, FALSE}, {5, TRUE}, {100, FALSE}};
  FakeMainFrameLink frame;
  CZUFEditorDoc doc;
  // Starts from a mode other than the first case's 0, so that taking 0 is a real change.
  ASSERT_TRUE(doc.SetPrintAreaMode(3));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const int before = doc.GetPrintAreaMode();
    // Drops the calls recorded by earlier mode changes, this function's opening one included, so
    // each case sees just its own refresh.
    frame.calls.clear();
    EXPECT_EQ(doc.SetPrintAreaMode(c.mode), c.taken);
    EXPECT_EQ(doc.GetPrintAreaMode(), c.taken ? c.mode : before);
    // The tool box's readout follows every mode taken, and only those.
    const std::vector<std::string> refreshed{"InvalidateToolBoxPositionInfo", "UpdateToolBoxLayoutInfo"};
    EXPECT_EQ(frame.calls, c.taken ? refreshed : std::vector<std::string>());
  }
}

TEST_F(PrintAreasTest, EntriesExistForAreas2To9Only) {
  struct Case {
    int area;
    BOOL found;
    LONG paper, margin, printWidth;
    RECT areaRect;
  };
  const Case cases[] = {
      {1, FALSE, 0, 0, 0, {}},
      {2, TRUE, 17, 2, 1342, {21, 31, 681, 975}},
      {5, TRUE, 0, 0, 1386, {15, 2, 687, 1020}},
      {8, TRUE, 18, 2, 1584, {31, 26, 671, 984}},
      {9, TRUE, 18, 0, 1430, {20, 3, 682, 1019}},
      {10, FALSE, 0, 0, 0, {}},
      {0, FALSE, 0, 0, 0, {}},
  };
  CZUFEditorDoc doc;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    PrintAreaEntry e;
    ASSERT_EQ(doc.GetPrintAreaEntry(c.area, &e), c.found);
    // After a refusal the entry's content is not specified here, so nothing of it is read.
    if (!c.found) continue;
    EXPECT_EQ(e.paperIndex, c.paper);
    EXPECT_EQ(e.marginKind, c.margin);
    EXPECT_EQ(e.printWidth, c.printWidth);
    EXPECT_EQ((RECT{e.areaLeft, e.areaTop, e.areaRight, e.areaBottom}), c.areaRect);
  }
  EXPECT_FALSE(doc.GetPrintAreaEntry(2, nullptr));
}

TEST_F(PrintAreasTest, TheCurrentEntryExistsInModes2To9) {
  CZUFEditorDoc doc;
  PrintAreaEntry e;
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(doc.SetPrintAreaMode(mode));
    EXPECT_FALSE(doc.GetCurrentPrintAreaEntry(&e));
  }
  ASSERT_TRUE(doc.SetPrintAreaMode(7));
  ASSERT_TRUE(doc.GetCurrentPrintAreaEntry(&e));
  EXPECT_EQ(e.paperIndex, 16);
  EXPECT_EQ(e.marginKind, 0);
  EXPECT_EQ(e.printWidth, 1408);
}

TEST_F(PrintAreasTest, RectanglesTurnForALandscapeLayout) {
  struct Case {
    const char* why;
    int direction;
    int area;
    RECT expected;
  };
  // Landscape swaps the axes and mirrors one of them against the page width of 703. Area 2 in
  // portrait is {21, 31, 681, 975}: its top and bottom become left 31 and right 975, while the new
  // top is 703 - 681 = 22 and the new bottom 703 - 21 = 682.
  const Case cases[] = {
      {"portrait area 2", 0, 2, {21, 31, 681, 975}},
      {"landscape area 2", 1, 2, {31, 22, 975, 682}},
      {"portrait common area", 0, 1, {31, 31, 671, 975}},
      {"landscape common area", 1, 1, {31, 32, 975, 672}},
      {"landscape area 9", 1, 9, {3, 21, 1019, 683}},
      {"the whole page, portrait", 0, 0, {0, 0, 703, 1023}},
      {"the whole page, landscape", 1, 0, {0, 0, 1023, 703}},
  };
  CZUFEditorDoc doc;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    doc.NewDSCFrame(c.direction);
    RECT r;
    ASSERT_TRUE(doc.GetPrintAreaRect(c.area, &r));
    EXPECT_EQ(r, c.expected);
  }
  RECT r;
  EXPECT_FALSE(doc.GetPrintAreaRect(10, &r));
  EXPECT_FALSE(doc.GetPrintAreaRect(-1, &r));
  EXPECT_FALSE(doc.GetPrintAreaRect(1, nullptr));
}

TEST_F(PrintAreasTest, TheCommonAreaIsWhatEveryAreaShows) {
  CZUFEditorDoc doc;
  // This is the intersection of the entries: area 8 sets left 31 and right 671, area 2 sets top 31
  // and bottom 975. Changing either entry moves the common area.
  const RECT common = doc.GetCommonArea();
  EXPECT_EQ(common, (RECT{31, 31, 671, 975}));
  for (int area = 2; area <= 9; ++area) {
    SCOPED_TRACE(area);
    PrintAreaEntry e;
    ASSERT_TRUE(doc.GetPrintAreaEntry(area, &e));
    EXPECT_LE(e.areaLeft, common.left);
    EXPECT_LE(e.areaTop, common.top);
    EXPECT_GE(e.areaRight, common.right);
    EXPECT_GE(e.areaBottom, common.bottom);
  }
}

}  // namespace
