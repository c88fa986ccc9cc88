/*
 * Checks the line-width dialog, which holds the width in points and judges it twice at OK. The
 * fixed range of 1 to 256 comes first and gives message 164; after that the layout is asked
 * whether its selected lines still fit the page, and message 160 is the refusal. A fake of the
 * layout services records its calls, so the tests can tell which of the two checks ran.
 */
#include "dialogs/SetLineDialog.h"

#include <QTimer>

#include "app/DigitEdit.h"
#include "tests/editor/SettingsDialogFixture.h"
#include "tests/layout/FakeLayoutServices.h"
#include "tests/layout/PageTestSupport.h"
#include "tests/editor/InputMethodQuery.h"

namespace {

// Adds a fake layout and a page to the settings fixture. They are not connected by default: a test
// that wants the page judged sets layout_.layoutManager to the page's manager.
class SetLineDialogTest : public SettingsDialogTest {
 protected:
  // The manager's calls of the layout services since the dialog opened.
  int LayoutAsks() const {
    int n = 0;
    // The comparison adds 1 or 0. It counts the whole record, so a test that opens several dialogs
    // has to clear the calls in between.
    for (const std::string& call : layout_.calls) n += call == "GetLayoutManager";
    return n;
  }

  FakeLayoutServices layout_;
  pagetest::Page page_;  // printable (0, 0, 2000, 3000)
};

TEST_F(SetLineDialogTest, OpensWithAtLeastOnePointAndOkFollowsTheText) {
  for (const int width : {0, -3, 1, 20}) {
    SCOPED_TRACE(width);
    CSetLineDialog d;
    d.m_nWidth = width;
    Open(d);
    const int shown = width < 1 ? 1 : width;
    EXPECT_EQ(d.m_nWidth, shown);
    EXPECT_EQ(d.GetDlgItemText(CSetLineDialog::kWidthId), std::to_string(shown));
    EXPECT_EQ(d.GetWidthEdit()->maxLength(), 3);
    EXPECT_EQ(d.GetWidthEdit()->GetAllowMinus(), FALSE);
    EXPECT_TRUE(OkEnabled(d));
  }
  CSetLineDialog d;
  Open(d);
  Type(d, CSetLineDialog::kWidthId, "0");
  EXPECT_EQ(d.m_nWidth, 0);
  EXPECT_FALSE(OkEnabled(d));
  Type(d, CSetLineDialog::kWidthId, "12");
  EXPECT_EQ(d.m_nWidth, 12);
  EXPECT_TRUE(OkEnabled(d));
  Type(d, CSetLineDialog::kWidthId, "");
  EXPECT_FALSE(OkEnabled(d));
}

// With a layout present, a count of 0 shows that the range check ends OK before the page comes
// into it.
TEST_F(SetLineDialogTest, AWidthAbove256PointsIsRefusedBeforeTheLayoutIsAsked) {
  layout_.layoutManager = &page_.manager;
  CSetLineDialog d;
  Open(d);
  Type(d, CSetLineDialog::kWidthId, "257");
  ClickOk(d);
  EXPECT_TRUE(OneBox(164, RangeText("1", "256")));
  EXPECT_EQ(LayoutAsks(), 0);
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(d.result(), 0);
}

// A selected horizontal line of one dot at height y, from x 700 to 1000: a width w grows it by
// (w - 1) / 2 upwards, so y is the room above it.
struct FitCase {
  const char* why;
  const char* typed;
  LONG y;
  bool fits;
};

// A point is 5 dots. 256 points are 1280 dots and need (1280 - 1) / 2 = 639 above the line, in
// whole numbers; 100 points need 499 / 2 = 249, 101 need 504 / 2 = 252, and 1 point needs 4 / 2 =
// 2.
const FitCase kFits[] = {
    {"256 points with 639 dots of room", "256", 639, true},
    {"256 points with 638 dots of room", "256", 638, false},
    {"100 points with 249 dots of room", "100", 249, true},
    {"101 points with 249 dots of room", "101", 249, false},
    {"1 point with 2 dots of room", "1", 2, true},
    {"1 point with 1 dot of room", "1", 1, false},
};

TEST_F(SetLineDialogTest, TheLayoutJudgesTheWidthInDots) {
  CLineItem* line = page_.Line("L", RECT{700, 0, 1000, 0}, 1);
  line->SetSelected(TRUE);
  layout_.layoutManager = &page_.manager;
  for (const FitCase& c : kFits) {
    SCOPED_TRACE(c.why);
    const RECT r{700, c.y, 1000, c.y};
    line->SetRect(&r);
    // Drops the previous case's calls; the count of 1 below then covers both opening the dialog
    // and pressing OK.
    layout_.calls.clear();
    CSetLineDialog d;
    Open(d);
    Type(d, CSetLineDialog::kWidthId, c.typed);
    ClickOk(d);
    EXPECT_EQ(LayoutAsks(), 1);
    if (c.fits) {
      EXPECT_TRUE(modal_.boxes.empty());
      EXPECT_EQ(d.result(), IDOK);
    } else {
      EXPECT_TRUE(OneBox(160, "too wide\nfor the page"));
      EXPECT_TRUE(d.isVisible());
      EXPECT_EQ(d.result(), 0);
    }
    EXPECT_EQ(line->GetWidth(FALSE), 1);  // the dialog changes no line
  }
}

// No manager is set, so the dialog still asks once, finds no layout to object and takes the
// largest width in range.
TEST_F(SetLineDialogTest, WithoutALayoutAWidthInRangeIsTaken) {
  CSetLineDialog d;
  d.m_nWidth = 4;
  QTimer::singleShot(0, &d, [&] {
    Type(d, CSetLineDialog::kWidthId, "256");
    QTest::keyClick(d.GetWidthEdit(), Qt::Key_Return);
  });
  EXPECT_EQ(d.DoModal(), IDOK);
  EXPECT_EQ(d.m_nWidth, 256);
  EXPECT_EQ(LayoutAsks(), 1);
  EXPECT_TRUE(modal_.boxes.empty());
}

TEST_F(SetLineDialogTest, TheWidthFieldGetsDigitsAsPlainKeys) {
  CSetLineDialog d;
  // The field opens with 1, so the expected text 3 also shows that the typed digit replaced it
  // rather than joining it.
  d.m_nWidth = 1;
  Open(d);
  CDigitEdit* edit = d.GetWidthEdit();
  ASSERT_NE(edit, nullptr);
  ASSERT_NO_FATAL_FAILURE(zuftest::TypeAsPlainKeys(edit, "3"));
  EXPECT_EQ(edit->text().toStdString(), "3");
}

}  // namespace
