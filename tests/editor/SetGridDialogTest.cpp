/*
 * Drives the grid dialog through its widgets and checks that cell lengths are held in dots
 * whatever unit the edits show. A test sets app_.unit and the dialog's fields, opens the dialog,
 * types or clicks through the fixture's helpers, then reads back the fields, the texts and the
 * message boxes recorded in modal_. The unit has to be set before the dialog opens, since texts,
 * labels and edit limits follow it. Typing updates a length at once, while the range is judged
 * when OK is pressed. Two tables of cases carry the numbers for pixels, millimetres and inches.
 */
#include "dialogs/SetGridDialog.h"

#include <QAbstractButton>
#include <QTimer>

#include "app/DigitEdit.h"
#include "tests/editor/SettingsDialogFixture.h"
#include "tests/editor/InputMethodQuery.h"

namespace {

class SetGridDialogTest : public SettingsDialogTest {};

// What one unit should show and name. The lengths are kept as text because the tests compare what
// the user reads, including the number of decimals.
struct GridUnitCase {
  const char* why;
  int unit;
  const char* low;    // the range message 164 names
  const char* high;
  const char* shown300;  // 300 dots in the unit
  const char* shown64;
  const char* label;
  int limit;
};

// The rows must stay in unit order, because TypedLengthsAreStoredInDotsAndJudgedAtOk indexes this
// table with the unit. The figures follow from 360 dots to the inch: 300 / 360 = 0.833 in, and 300
// * 25.4 / 360 = 21.167 mm. The range ends are the lengths that still round to 1 and 256 dots,
// taken inwards to three decimals: half a dot is 0.0353 mm, named as 0.036, and 256.5 dots are
// 18.0975 mm, named as 18.097.
const GridUnitCase kUnits[] = {
    {"pixels", 0, "1", "256", "300", "64", "dots", 3},
    {"millimetres", 1, "0.036", "18.097", "21.167", "4.516", "mm", 6},
    {"inches", 2, "0.002", "0.712", "0.833", "0.178", "in", 6},
};

TEST_F(SetGridDialogTest, ACellOf300DotsIsRefusedWithTheRangeOfTheUnit) {
  InEachNumberLocale([&] {
    for (const GridUnitCase& c : kUnits) {
      SCOPED_TRACE(c.why);
      app_.unit = c.unit;
      // One side is too long at a time and the other is a valid 20 dots, so the focus and
      // selection checked below must belong to the side that was refused.
      for (const bool wide : {true, false}) {
        CSetGridDialog d;
        EXPECT_EQ(d.GetUnit(), c.unit);
        d.m_nGridWidth = wide ? 300 : 20;
        d.m_nGridHeight = wide ? 20 : 300;
        Open(d);
        const int id = wide ? CSetGridDialog::kWidthId : CSetGridDialog::kHeightId;
        EXPECT_EQ(d.GetDlgItemText(id), c.shown300);
        EXPECT_EQ(d.GetDlgItemText(CSetGridDialog::kWidthUnitId), c.label);
        EXPECT_EQ(d.GetDlgItemText(CSetGridDialog::kHeightUnitId), c.label);
        EXPECT_EQ(d.GetWidthEdit()->maxLength(), c.limit);
        EXPECT_EQ(d.GetWidthEdit()->GetIntegerOnly(), c.unit == 0 ? TRUE : FALSE);
        ClickOk(d);
        EXPECT_TRUE(OneBox(164, RangeText(c.low, c.high)));
        // The user mends the refused value where it stands.
        EXPECT_EQ(d.focusWidget(), d.GetDlgItemWidget(id));
        EXPECT_TRUE(d.GetDlgItemAs<QLineEdit>(id)->hasSelectedText());
        EXPECT_TRUE(d.isVisible());
        // Still 0 because nothing has finished the dialog; together with the visible window this
        // shows that OK did not close it.
        EXPECT_EQ(d.result(), 0);
        // Refusing must not pull the length into the range behind the user's back.
        EXPECT_EQ(wide ? d.m_nGridWidth : d.m_nGridHeight, 300);
      }
    }
  });
}

// What typing into the width leaves in the cell, and whether OK takes it.
struct TypedCase {
  const char* why;
  int unit;
  const char* text;
  int dots;
  bool accepted;
};

// Dots are the typed length times 360, divided by 25.4 for millimetres, rounded to the nearest. So
// 18.09 mm is 256.4 and gives 256, 18.1 mm is 256.5 and gives 257, 0.04 mm is 0.57 and gives 1,
// and 0.002 in is 0.72 and gives 1.
const TypedCase kTyped[] = {
    {"the largest pixel cell", 0, "256", 256, true},
    {"one pixel", 0, "1", 1, true},
    {"one pixel too many", 0, "257", 257, false},
    {"millimetres rounding to 256 dots", 1, "18.09", 256, true},
    {"millimetres rounding to 257 dots", 1, "18.1", 257, false},
    {"millimetres rounding up to one dot", 1, "0.04", 1, true},
    {"millimetres rounding down to no dot", 1, "0.03", 0, false},
    {"inches of 256 dots", 2, "0.711", 256, true},
    {"inches of 257 dots", 2, "0.713", 257, false},
    {"inches rounding to one dot", 2, "0.002", 1, true},
};

// The dots are checked before OK is clicked, so a length out of range is stored too and refused
// later. That includes 0.03 mm: it rounds to 0 dots yet ends in the message box, whereas a plain 0
// switches OK off.
TEST_F(SetGridDialogTest, TypedLengthsAreStoredInDotsAndJudgedAtOk) {
  InEachNumberLocale([&] {
    for (const TypedCase& c : kTyped) {
      SCOPED_TRACE(c.why);
      app_.unit = c.unit;
      CSetGridDialog d;
      d.m_nGridWidth = 100;
      d.m_nGridHeight = 50;
      Open(d);
      Type(d, CSetGridDialog::kWidthId, c.text);
      EXPECT_EQ(d.m_nGridWidth, c.dots);
      EXPECT_EQ(d.m_nGridHeight, 50);
      ClickOk(d);
      if (c.accepted) {
        // An earlier row may have been refused, so this needs the helpers to have cleared that
        // row's box.
        EXPECT_TRUE(modal_.boxes.empty());
        EXPECT_EQ(d.result(), IDOK);
      } else {
        const GridUnitCase& u = kUnits[c.unit];
        EXPECT_TRUE(OneBox(164, RangeText(u.low, u.high)));
        EXPECT_EQ(d.result(), 0);
      }
    }
  });
}

// OK needs a usable text in both fields: a zero height turns it off, mending the height turns it
// on again, and an empty width turns it off once more.
TEST_F(SetGridDialogTest, TypingZeroDisablesOk) {
  for (const GridUnitCase& c : kUnits) {
    SCOPED_TRACE(c.why);
    app_.unit = c.unit;
    CSetGridDialog d;
    d.m_nGridWidth = 100;
    d.m_nGridHeight = 100;
    Open(d);
    EXPECT_TRUE(OkEnabled(d));
    Type(d, CSetGridDialog::kHeightId, "0");
    EXPECT_FALSE(OkEnabled(d));
    EXPECT_EQ(d.m_nGridHeight, 0);
    Type(d, CSetGridDialog::kHeightId, "2");
    EXPECT_TRUE(OkEnabled(d));
    Type(d, CSetGridDialog::kWidthId, "");
    EXPECT_FALSE(OkEnabled(d));
    // Enter goes to the default button, which is off.
    QTest::keyClick(d.GetWidthEdit(), Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(modal_.boxes.empty());
  }
}

// Zero and negative lengths are replaced in the fields themselves, not just in the texts, so
// pressing OK straight away stores a valid 64 by 64 cell.
TEST_F(SetGridDialogTest, ACellBelowOneDotOpensAs64) {
  InEachNumberLocale([&] {
    for (const GridUnitCase& c : kUnits) {
      SCOPED_TRACE(c.why);
      app_.unit = c.unit;
      CSetGridDialog d;
      d.m_nGridWidth = 0;
      d.m_nGridHeight = -5;
      Open(d);
      EXPECT_EQ(d.m_nGridWidth, 64);
      EXPECT_EQ(d.m_nGridHeight, 64);
      EXPECT_EQ(d.GetDlgItemText(CSetGridDialog::kWidthId), c.shown64);
      EXPECT_EQ(d.GetDlgItemText(CSetGridDialog::kHeightId), c.shown64);
      EXPECT_TRUE(OkEnabled(d));
      ClickOk(d);
      EXPECT_EQ(d.result(), IDOK);
    }
  });
}

// The dialog's own writes are not the user's: a pixel cell too long for the three-character
// edit keeps its length (and OK refuses it) rather than becoming the cut text.
TEST_F(SetGridDialogTest, TheDialogsOwnWritesLeaveTheLengthsAlone) {
  app_.unit = 0;
  CSetGridDialog d;
  d.m_nGridWidth = 1000;
  d.m_nGridHeight = 32;
  Open(d);
  // The cut text would pass as 100 dots. If the dialog read its own text back, the 1000 would be
  // lost and OK would accept a cell nobody chose.
  EXPECT_EQ(d.GetDlgItemText(CSetGridDialog::kWidthId), "100");
  EXPECT_EQ(d.m_nGridWidth, 1000);
  ClickOk(d);
  EXPECT_TRUE(OneBox(164, RangeText("1", "256")));
  // The first change after them is the user's again.
  Type(d, CSetGridDialog::kWidthId, "12");
  EXPECT_EQ(d.m_nGridWidth, 12);
  ClickOk(d);
  EXPECT_EQ(d.result(), IDOK);
}

TEST_F(SetGridDialogTest, OtherUnitsShowDotsAndAcceptAnyLength) {
  // A unit outside the table: the length is shown unconverted, and OK applies no upper limit, as
  // the 5000 and the huge number below show.
  app_.unit = 5;
  CSetGridDialog d;
  d.m_nGridWidth = 300;
  d.m_nGridHeight = 5000;
  Open(d);
  EXPECT_EQ(d.GetDlgItemText(CSetGridDialog::kWidthId), "300");
  // Too large for an int, so it is stored as the largest one instead of wrapping round.
  Type(d, CSetGridDialog::kHeightId, "99999999999999");
  EXPECT_EQ(d.m_nGridHeight, 2147483647);
  ClickOk(d);
  EXPECT_TRUE(modal_.boxes.empty());
  EXPECT_EQ(d.result(), IDOK);
}

TEST_F(SetGridDialogTest, ModalRunExchangesTheSwitchesAndLengths) {
  app_.unit = 1;
  CSetGridDialog d;
  d.m_bShowGrid = TRUE;
  d.m_bSnapGrid = FALSE;
  d.m_nGridWidth = 72;
  d.m_nGridHeight = 36;
  // Each flag starts as the opposite of what is expected, so the test fails if the queued steps
  // never run.
  bool shownChecked = false, snapChecked = true;
  // DoModal does not return until the dialog closes, so the steps are queued first and run from
  // its event loop. The final Return is what ends that loop.
  QTimer::singleShot(0, &d, [&] {
    shownChecked = d.IsDlgButtonChecked(CSetGridDialog::kShowGridId) == BST_CHECKED;
    snapChecked = d.IsDlgButtonChecked(CSetGridDialog::kSnapGridId) == BST_CHECKED;
    QTest::mouseClick(d.GetDlgItemAs<QAbstractButton>(CSetGridDialog::kShowGridId),
                      Qt::LeftButton);
    QTest::mouseClick(d.GetDlgItemAs<QAbstractButton>(CSetGridDialog::kSnapGridId),
                      Qt::LeftButton);
    Type(d, CSetGridDialog::kHeightId, "10");
    QTest::keyClick(d.GetHeightEdit(), Qt::Key_Return);
  });
  EXPECT_EQ(d.DoModal(), IDOK);
  EXPECT_TRUE(shownChecked);
  EXPECT_FALSE(snapChecked);
  EXPECT_EQ(d.m_bShowGrid, FALSE);
  EXPECT_EQ(d.m_bSnapGrid, TRUE);
  // The width was shown as millimetres but not edited, so its 72 dots must come back without a
  // rounding trip through the text.
  EXPECT_EQ(d.m_nGridWidth, 72);
  // 10 * 360 / 25.4 = 141.7, rounded to 142.
  EXPECT_EQ(d.m_nGridHeight, 142);  // 10 mm
}

TEST_F(SetGridDialogTest, TheLengthFieldsGetDigitsAsPlainKeys) {
  struct Case {
    const char* why;
    // A pointer to the dialog's getter, so that one loop body covers both edits.
    CDigitEdit* (CSetGridDialog::*field)() const;
  };
  const Case cases[] = {
      {"width", &CSetGridDialog::GetWidthEdit},
      {"height", &CSetGridDialog::GetHeightEdit},
  };
  app_.unit = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CSetGridDialog d;
    Open(d);
    CDigitEdit* edit = (d.*c.field)();
    ASSERT_NE(edit, nullptr);
    // A fatal failure inside a helper returns from the helper alone; this wrapper makes the test
    // stop there too.
    ASSERT_NO_FATAL_FAILURE(zuftest::TypeAsPlainKeys(edit, "20"));
    EXPECT_EQ(edit->text().toStdString(), "20");
  }
}

}  // namespace
