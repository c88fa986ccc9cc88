// The mode bar and its radio buttons: which pairs it offers, where they sit, which button a mode
// checks, and the group's answers.
#include <gtest/gtest.h>

#include <memory>

#include "app/ChangeModeBar.h"
#include "app/RadioButton.h"
#include "app/RadioButtonManager.h"
#include "tests/editor/BarTestSupport.h"

namespace {

// Adds the bar and its docking frame to the document and main frame that BarFixture sets up.
class ChangeModeBarTest : public BarFixture {
 protected:
  // A bar made with the paper flags of the localization file.
  CChangeModeBar* Make(const std::string& flags) {
    // The flags have to be in the file before the bar is made, since they decide which buttons it
    // gets.
    UseLocalizeFile("[DSCPaperFlag]\r\n" + flags + "\r\n", false);
    auto* bar = new CChangeModeBar;
    EXPECT_TRUE(bar->Create(nullptr));
    // The fixture owns the docking frame. A second call of Make destroys the frame of the first,
    // so a test that loops works only with the bar it made last.
    frameWnd_.reset(bar->GetDockingFrame());
    bar->InitControls();
    return bar;
  }
  std::unique_ptr<CMiniDockFrameWndEx> frameWnd_;
};

// Buttons are 34 wide and 38 apart, with 6 more before the first pair: 44 + 38 + 6 = 88. The bar
// ends 6 after its last button, so one pair gives 126 + 34 + 6 = 166. Each further pair adds 2 *
// 38 = 76, and four pairs give 166 + 3 * 76 = 394.
TEST_F(ChangeModeBarTest, PaperFlagsDecideWidthButtonsAndPlaces) {
  struct Case {
    const char* why;
    const char* flags;
    int width;
    int buttons;
    std::vector<int> pairX;
  } cases[] = {
      {"only postcards", "3.5x5=0\r\nHAGAKI=1\r\n100x150=0\r\n4x6NP=0", 166, 4, {88, 126}},
      {"all pairs", "3.5x5=1\r\nHAGAKI=1\r\n100x150=1\r\n4x6NP=1", 394, 10, {88, 126, 164, 202, 240, 278, 316, 354}},
      {"a positive value other than 1 offers the pair, as the menu does", "3.5x5=2\r\nHAGAKI=0\r\n100x150=0\r\n4x6NP=0",
       166, 4, {88, 126}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CChangeModeBar* bar = Make(c.flags);
    EXPECT_EQ(bar->GetBarWidth(), c.width);
    EXPECT_EQ(bar->width(), c.width);
    EXPECT_EQ(bar->GetBarHeight(), 44);
    ASSERT_EQ(bar->GetButtons().GetCount(), c.buttons);
    EXPECT_EQ(bar->GetButtons().GetAt(0)->geometry(), QRect(6, 6, 34, 34));
    EXPECT_EQ(bar->GetButtons().GetAt(1)->geometry(), QRect(44, 6, 34, 34));
    // The first two buttons are there whatever the flags say, so the pairs start at index 2.
    for (std::size_t i = 0; i < c.pairX.size(); ++i)
      EXPECT_EQ(bar->GetButtons().GetAt(static_cast<int>(i) + 2)->x(), c.pairX[i]);
    // The common area is checked at first.
    EXPECT_EQ(bar->GetButtons().GetSelectedIndex(), 1);
  }
}

// A mode keeps its number whichever pairs are shown, while a button's index counts only the shown
// ones: with the first pair hidden, mode 4 is button 2. The cases share one bar and their order
// matters, because the last two expect the 0 left by "whole paper".
TEST_F(ChangeModeBarTest, SelectModeChecksTheButtonOfShownModesOnly) {
  doc_.SetDSCFrame(TRUE);
  CChangeModeBar* bar = Make("3.5x5=0\r\nHAGAKI=1\r\n100x150=0\r\n4x6NP=0");
  struct Case {
    const char* why;
    int mode;
    int checked;
  } cases[] = {
      {"postcard borderless after the hidden L pair", 4, 2},
      {"postcard with border", 5, 3},
      {"whole paper", 0, 0},
      {"a hidden pair's mode changes no button", 2, 0},
      {"a mode of a hidden pair after the shown one", 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    bar->SelectMode(c.mode);
    EXPECT_EQ(bar->GetButtons().GetSelectedIndex(), c.checked);
    EXPECT_EQ(doc_.GetPrintAreaMode(), c.mode);  // the document follows in any case
  }
}

TEST(RadioButtonManagerTest, GroupAnswers) {
  CRadioButtonManager group;
  // Declared after the group, so the buttons it owns are destroyed while the group still exists.
  QWidget parent;
  auto* a = new CRadioButton(1, nullptr, nullptr, nullptr);
  auto* b = new CRadioButton(2, nullptr, nullptr, nullptr);
  a->setParent(&parent);
  b->setParent(&parent);
  EXPECT_FALSE(group.Add(nullptr));
  EXPECT_TRUE(group.Add(a));
  EXPECT_TRUE(group.Add(b));
  EXPECT_TRUE(group.Select(0, TRUE));
  EXPECT_FALSE(group.Select(0, TRUE)) << "the selected index again";
  EXPECT_FALSE(group.Select(2, TRUE)) << "outside the group";
  // Unlike Select, which answers FALSE when nothing changes, SelectButton answers TRUE whenever
  // the button belongs to the group.
  EXPECT_TRUE(group.SelectButton(b, FALSE));
  EXPECT_TRUE(b->GetCheck());
  EXPECT_FALSE(a->GetCheck());
  EXPECT_TRUE(group.SelectButton(b, FALSE)) << "already selected: no change";
  EXPECT_EQ(group.GetSelected(), b);

  // A button moved to another group leaves this one.
  CRadioButtonManager other;
  // The button a stood before b, so b has to stay selected although the group loses an entry ahead
  // of it.
  EXPECT_TRUE(other.Add(a));
  EXPECT_EQ(group.IndexOf(a), -1);
  EXPECT_EQ(group.GetSelected(), b);
  EXPECT_FALSE(group.SelectButton(a, FALSE)) << "of another group";

  // Removing the checked button leaves none checked.
  EXPECT_TRUE(group.Remove(b, FALSE));
  EXPECT_EQ(group.GetSelectedIndex(), -1);
  EXPECT_EQ(group.GetSelected(), nullptr);
  EXPECT_FALSE(group.Remove(b, FALSE));
  EXPECT_EQ(b->GetManager(), nullptr);
}

// The second click must not uncheck the only button, yet its clicked signal still has to be sent.
TEST(RadioButtonManagerTest, ClickingTheCheckedButtonKeepsItChecked) {
  CRadioButtonManager group;
  QWidget parent;
  auto* a = new CRadioButton(1, nullptr, nullptr, nullptr);
  a->setParent(&parent);
  a->resize(20, 20);
  group.Add(a);
  int clicks = 0;
  QObject::connect(a, &QAbstractButton::clicked, [&clicks] { ++clicks; });
  a->click();
  a->click();
  EXPECT_TRUE(a->GetCheck());
  EXPECT_EQ(clicks, 2) << "the click still goes on to the bar";
}

}  // namespace
