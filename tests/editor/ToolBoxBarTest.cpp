// The tool box: its control placement, its tools, the position readout and its stored place.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QTest>

#include "Script/LocalizeScript.h"
#include "app/BitmapButton.h"
#include "app/ItemListBox.h"
#include "app/PositionInfoArea.h"
#include "app/RadioButton.h"
#include "app/ToolBoxBar.h"
#include "layout/InsertImageFrameItem.h"
#include "tests/editor/BarTestSupport.h"

namespace {

class ToolBoxBarTest : public BarFixture {
 protected:
  // The order matters: Create comes first, then the docking frame is fetched from the created bar,
  // and only then are the controls set up. bar_ stays a plain pointer because the frame deletes
  // the bar.
  ToolBoxBarTest() {
    bar_ = new CToolBoxBar;
    EXPECT_TRUE(bar_->Create(nullptr));
    frameWnd_.reset(bar_->GetDockingFrame());
    bar_->InitControls();
  }
  CToolBoxBar* bar_;
  std::unique_ptr<CMiniDockFrameWndEx> frameWnd_;  // owns the bar
};

// Both rows leave 2 pixels between buttons: 50 wide at a step of 52, and 34 wide at a step of 36.
// The fifth tool button ends at 10 + 52 * 4 + 50 = 268, which leaves a 10 pixel margin in the
// fixed bar width of 278.
TEST_F(ToolBoxBarTest, ButtonsSitInTheirRowsAndTheFloatingSizeKeepsItsLimits) {
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bar_->GetToolButtons().GetAt(i)->geometry(), QRect(10 + 52 * i, 10, 50, 50));
    EXPECT_EQ(bar_->GetOrderButton(i)->geometry(), QRect(10 + 36 * i, 70, 34, 34));
  }
  struct Case {
    const char* why;
    QSize asked;
    int height;
  } cases[] = {
      {"too wide and too low", {400, 200}, 377},
      {"narrow and tall", {100, 600}, 600},
  };
  frameWnd_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frameWnd_.get()));
  // Width is forced to 278 whether more or less is asked for, while height only has a lower limit:
  // 200 becomes 377, but 600 is kept.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    frameWnd_->resize(c.asked);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar_->width(), 278);
    EXPECT_EQ(bar_->height(), c.height);
    // QRect's bottom is top + height - 1, so this holds only while the list keeps a height of at
    // least one pixel.
    EXPECT_GE(bar_->GetItemList()->geometry().bottom(), bar_->GetItemList()->geometry().top());
    // The information area ends 10 pixels above the bottom, whatever the height.
    EXPECT_EQ(bar_->GetInfoArea().bottom, c.height - 10);
  }
}

TEST_F(ToolBoxBarTest, SetToolChecksTheToolsButtonAndSetsThePagesTool) {
  struct Case {
    int tool;
    int index;
  } cases[] = {{3, 4}, {4, 3}, {5, 2}, {6, 0}, {7, 1}};
  // Button index and tool number run in different orders, so each pair is spelled out. The last
  // pair, tool 7 at index 1, is also the state the check after the loop starts from.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    bar_->SetTool(c.tool);
    EXPECT_EQ(bar_->GetToolButtons().GetSelectedIndex(), c.index);
    EXPECT_TRUE(bar_->GetToolButtons().GetAt(c.index)->GetCheck());
    EXPECT_EQ(lm()->m_nTool, c.tool);
  }
  // An unknown tool number changes nothing: the button and the page's tool both stay as the last
  // case left them.
  bar_->SetTool(9);
  EXPECT_EQ(bar_->GetToolButtons().GetSelectedIndex(), 1);
  EXPECT_EQ(lm()->m_nTool, 7);
}

TEST_F(ToolBoxBarTest, MovingTheFrameStoresItsRectangle) {
  frameWnd_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frameWnd_.get()));
  frameWnd_->move(120, 90);
  QCoreApplication::processEvents();
  // The stored rectangle covers the window with its title bar, hence frameGeometry. Its right and
  // bottom are exclusive, unlike QRect's, so the sizes are compared instead of the edges.
  const QRect g = frameWnd_->frameGeometry();
  const RECT stored = app_.GetToolBoxWindowRect();
  EXPECT_EQ(stored.left, g.left());
  EXPECT_EQ(stored.top, g.top());
  EXPECT_EQ(stored.right - stored.left, g.width());
  EXPECT_EQ(stored.bottom - stored.top, g.height());
  // The frame has a title only, and no close box for the user; but the program's own close
  // (the application's quit closes every window) goes through, or the program could not end.
  EXPECT_TRUE(frameWnd_->close());
  EXPECT_FALSE(frameWnd_->isVisible());
}

TEST_F(ToolBoxBarTest, ListEntriesShowTheirBackgroundColours) {
  auto* selected = Add(std::make_unique<CInsertImageFrameItem>(), RECT{0, 0, 99, 99}, TRUE);
  Add(std::make_unique<CInsertImageFrameItem>(), RECT{0, 0, 99, 99});
  CItemListBox* list = bar_->GetItemList();
  list->SetItemList(&lm()->m_itemList);
  list->Refresh(TRUE);
  ASSERT_EQ(list->GetCount(), 2);
  // The row is looked up so that the test doesn't depend on the list's order. With two entries, 1
  // - first is the other one.
  const int first = list->FindItem(selected);
  const QImage shot = list->viewport()->grab().toImage();
  const auto colourAt = [&shot](int entry) {
    const QColor c = shot.pixelColor(150, entry * CItemListBox::kEntryHeight + 10);
    return RGB(c.red(), c.green(), c.blue());
  };
  // A COLORREF keeps red in its lowest byte, so 0x996633 is red 0x33, green 0x66, blue 0x99.
  EXPECT_EQ(colourAt(first), 0x996633u);
  EXPECT_EQ(colourAt(1 - first), 0xDCC8C8u);
}

// ---- the readout ------------------------------------------------------------------------------

TEST_F(ToolBoxBarTest, ReadoutGivesDistancesFromThePaperEdgesInTheUnit) {
  // The item's right and bottom are inclusive, so its width is 1099 - 100 + 1 = 1000. The paper
  // edge lies 39 dots outside the layout's origin at the left and top, which turns 100 into 139
  // and 200 into 239.
  Add(std::make_unique<CInsertImageFrameItem>(), RECT{100, 200, 1099, 1199}, TRUE);
  const PositionInfoValues dots = ComputePositionInfo(lm(), &doc_, 0);
  ASSERT_TRUE(dots.numbers);
  EXPECT_EQ(dots.left, 139);
  EXPECT_EQ(dots.top, 239);
  EXPECT_EQ(dots.right, 1828);
  EXPECT_EQ(dots.bottom, 2961);
  EXPECT_EQ(dots.width, 1000);
  EXPECT_EQ(dots.height, 1000);
  struct Case {
    const char* why;
    int unit;
    const char* size;
    const char* left;
  } cases[] = {
      {"dots", 0, "1000\r\nx\r\n1000", "139"},
      {"millimetres: one decimal, whole distances", 1, "70.6\r\nx\r\n70.6", "10"},
      {"inches: two decimals, one for distances", 2, "2.78\r\nx\r\n2.78", "0.4"},
      {"an unknown unit shows dots", 5, "1000\r\nx\r\n1000", "139"},
  };
  // There are 360 dots to the inch: 1000 dots are 2.78 inches or 70.6 mm, and the left distance of
  // 139 dots is 9.8 mm, shown as 10, or 0.39 inches, shown as 0.4.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const PositionInfoTexts t = FormatPositionInfo(ComputePositionInfo(lm(), &doc_, c.unit));
    EXPECT_EQ(t.size, c.size);
    EXPECT_EQ(t.left, c.left);
  }
}

// An item that exists but isn't selected gives no numbers, nor do null pointers, and formatting
// values without numbers yields an empty size text.
TEST_F(ToolBoxBarTest, ReadoutShowsNoNumbersWithoutASingleSelection) {
  Add(std::make_unique<CInsertImageFrameItem>(), RECT{100, 200, 1099, 1199});
  EXPECT_FALSE(ComputePositionInfo(lm(), &doc_, 0).numbers);
  EXPECT_FALSE(ComputePositionInfo(nullptr, nullptr, 0).numbers);
  EXPECT_TRUE(FormatPositionInfo(PositionInfoValues{}).size.empty());
}

TEST_F(ToolBoxBarTest, InformationShowsPaperOrientationAndMargin) {
  const LayoutInfoTexts a4 = BuildLayoutInfoTexts(&doc_, 1);
  EXPECT_EQ(a4.labels, "用紙\n向き\n余白\n");
  // Comparing from the first line break leaves the paper's name out of the check.
  EXPECT_EQ(a4.values.substr(a4.values.find('\n')), "\n縦\n最大");
  // A roll length of 3600 dots is 10 inches, so the third line changes from the margin to a length
  // of 254.0 mm.
  ASSERT_TRUE(lm()->SetupPaper(8, 0, 0, 3600, FALSE));
  const LayoutInfoTexts roll = BuildLayoutInfoTexts(&doc_, 1);
  EXPECT_EQ(roll.labels, "用紙\n向き\n長さ\n");
  EXPECT_EQ(roll.values.substr(roll.values.rfind('\n') + 1), "254.0 mm");
  EXPECT_TRUE(BuildLayoutInfoTexts(nullptr, 1).values.empty());
}

// The margin line names each margin kind as the wizard's paper page names the option that makes
// it: standard 1, maximum 0, borderless 2, 5 and 6, roll paper 3 and 4.
TEST_F(ToolBoxBarTest, MarginLineNamesTheKindAsTheWizardDoes) {
  CLocalizeScript script;
  // Cuts the caption before its "(&" access key, which the margin line doesn't show; a caption
  // without one is kept whole.
  const auto option = [&script](int textId) {
    std::string text;
    EXPECT_TRUE(script.GetCaption(textId, &text));
    return text.substr(0, text.find("(&"));
  };
  struct Case {
    int paper;
    int margin;
    int wizardText;
  } cases[] = {
      {3, 1, 1323}, {3, 0, 1324}, {3, 2, 1325}, {4, 5, 1325},
      {22, 6, 1325}, {3, 3, 1326}, {3, 4, 1326}, {1, 1, 1323},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "paper " << c.paper << ", margin kind " << c.margin);
    ASSERT_TRUE(lm()->SetupPaper(c.paper, 0, c.margin, 0, FALSE));
    const LayoutInfoTexts info = BuildLayoutInfoTexts(&doc_, 1);
    // The margin is the last line of the values, so the text after the final line break is
    // compared.
    EXPECT_EQ(info.values.substr(info.values.rfind('\n') + 1), option(c.wizardText));
  }
}

}  // namespace
