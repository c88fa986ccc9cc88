/*
 * Checks the roll-length dialog, where an edit in the user's unit and a track bar in dots describe
 * the same length. Typing sets the length and moves the track bar; track-bar actions write the
 * edit, and that change in turn updates the length. SetRange and the unit have to be in place
 * before the dialog opens, because the track bar's ends and the texts come from them. The tests
 * follow both directions, the stepping in each unit, and the range check at OK.
 */
#include "dialogs/SetRollPaperDialog.h"

#include <QSlider>
#include <QTimer>

#include "app/DigitEdit.h"
#include "tests/editor/SettingsDialogFixture.h"
#include "tests/editor/InputMethodQuery.h"

namespace {

// Shortcuts to the two controls that have to stay in step, the track bar and the length edit.
class SetRollPaperDialogTest : public SettingsDialogTest {
 protected:
  QSlider* Slider(CSetRollPaperDialog& d) {
    return d.GetDlgItemAs<QSlider>(CSetRollPaperDialog::kTrackBarId);
  }
  std::string Text(CSetRollPaperDialog& d) {
    return d.GetDlgItemText(CSetRollPaperDialog::kLengthId);
  }
  // Puts a text into the edit as the user would have left it.
  void SetText(CSetRollPaperDialog& d, const char* text) {
    d.GetLengthEdit()->setText(QString::fromUtf8(text));
  }
};

// Whatever is asked for, the range stays within 500 to 15840 dots, the latter being 44 inches at
// 360 dots to the inch. Values inside pass unchanged.
TEST_F(SetRollPaperDialogTest, SetRangeKeepsTheRangeInsideTheRollLengths) {
  CSetRollPaperDialog d;
  d.SetRange(100, 20000);
  EXPECT_EQ(d.m_nMinLength, 500);
  EXPECT_EQ(d.m_nMaxLength, 15840);
  d.SetRange(1000, 9000);
  EXPECT_EQ(d.m_nMinLength, 1000);
  EXPECT_EQ(d.m_nMaxLength, 9000);
}

// The first argument is the unit wanted, where 5 and -1 both give plain dots; the second says
// whether to take the track bar's position first. 3600 dots are 10 in, or 254 mm.
TEST_F(SetRollPaperDialogTest, GetLengthConvertsTheDots) {
  CSetRollPaperDialog d;
  d.m_nLength = 3600;
  EXPECT_NEAR(d.GetLength(1, FALSE), 254.0f, 1e-4f);
  EXPECT_NEAR(d.GetLength(2, FALSE), 10.0f, 1e-6f);
  EXPECT_EQ(d.GetLength(5, FALSE), 3600.0f);
  EXPECT_EQ(d.GetLength(-1, FALSE), 3600.0f);
  EXPECT_EQ(d.GetLength(0, TRUE), 3600.0f);  // no window yet: nothing to take
  // With a window, update takes the track bar's position first.
  app_.unit = 0;
  Open(d);
  Slider(d)->setValue(4000);
  // Moving the track bar from code leaves the stored length alone until a call with update takes
  // it over, and that call also stores it, as m_nLength shows.
  EXPECT_EQ(d.GetLength(-1, FALSE), 3600.0f);
  EXPECT_EQ(d.GetLength(-1, TRUE), 4000.0f);
  EXPECT_EQ(d.m_nLength, 4000);
}

struct ShownCase {
  const char* why;
  int unit;
  int length;
  const char* text;
  const char* label;
  int limit;
};

// The character limits leave room for the longest roll in each unit: 15840 has 5 characters,
// 1117.600 has 8 and 44.000 has 6.
const ShownCase kShown[] = {
    {"pixels", 0, 3600, "3600", "dots", 5},
    {"millimetres", 1, 3600, "254.000", "mm", 8},
    {"inches", 2, 3600, "10.000", "in", 6},
    {"millimetres of the longest roll", 1, 15840, "1117.600", "mm", 8},
    {"inches of the longest roll", 2, 15840, "44.000", "in", 6},
};

TEST_F(SetRollPaperDialogTest, OpensWithTheLengthInTheUnitAndTheTrackBarInDots) {
  InEachNumberLocale([&] {
    for (const ShownCase& c : kShown) {
      SCOPED_TRACE(c.why);
      app_.unit = c.unit;
      CSetRollPaperDialog d;
      d.SetRange(1000, 15840);
      d.m_nLength = c.length;
      Open(d);
      EXPECT_EQ(Text(d), c.text);
      EXPECT_EQ(d.GetDlgItemText(CSetRollPaperDialog::kUnitLabelId), c.label);
      EXPECT_EQ(d.GetLengthEdit()->maxLength(), c.limit);
      EXPECT_EQ(d.GetLengthEdit()->GetAllowMinus(), FALSE);
      EXPECT_EQ(Slider(d)->minimum(), 1000);
      EXPECT_EQ(Slider(d)->maximum(), 15840);
      EXPECT_EQ(Slider(d)->value(), c.length);
      EXPECT_EQ(Slider(d)->tickPosition(), QSlider::NoTicks);
      EXPECT_EQ(d.m_nLength, c.length);  // the dialog's own writes change nothing
    }
  });
}

// One track-bar action from a text the edit holds.
struct StepCase {
  const char* why;
  int unit;
  const char* before;
  QAbstractSlider::SliderAction action;
  const char* after;
};

// A line step is 1 mm, 10 dots or 0.1 in, and a page step ten times that. Steps start from the
// text, so 100.123 becomes 101.123 and keeps its decimals. They stop at the roll lengths of 500
// and 15840 dots, not at the dialog's range: 20.123 - 1 gives 35.278 mm, which is 500 dots. Going
// to the start or end uses the range instead, 1000 dots being 70.556 mm and 9000 being 635 mm.
const StepCase kSteps[] = {
    {"mm line down keeps the decimals", 1, "100.123", QAbstractSlider::SliderSingleStepAdd,
     "101.123"},
    {"mm line down from a short text", 1, "100.5", QAbstractSlider::SliderSingleStepAdd,
     "101.500"},
    {"mm line up", 1, "100.123", QAbstractSlider::SliderSingleStepSub, "99.123"},
    {"mm page down", 1, "100.123", QAbstractSlider::SliderPageStepAdd, "110.123"},
    {"mm page up", 1, "100.123", QAbstractSlider::SliderPageStepSub, "90.123"},
    {"mm page down stops at the longest roll", 1, "1117.123",
     QAbstractSlider::SliderPageStepAdd, "1117.600"},
    {"mm line up stops at the shortest roll", 1, "20.123", QAbstractSlider::SliderSingleStepSub,
     "35.278"},
    {"mm to the track bar's start", 1, "100.123", QAbstractSlider::SliderToMinimum, "70.556"},
    {"mm to the track bar's end", 1, "100.123", QAbstractSlider::SliderToMaximum, "635.000"},
    {"pixels line down", 0, "3600", QAbstractSlider::SliderSingleStepAdd, "3610"},
    {"pixels page up", 0, "3600", QAbstractSlider::SliderPageStepSub, "3500"},
    {"pixels stop at the longest roll", 0, "15835", QAbstractSlider::SliderSingleStepAdd,
     "15840"},
    {"pixels stop at the shortest roll", 0, "100", QAbstractSlider::SliderSingleStepSub, "500"},
    {"pixels to the end", 0, "3600", QAbstractSlider::SliderToMaximum, "9000"},
    {"inches line down", 2, "10.123", QAbstractSlider::SliderSingleStepAdd, "10.223"},
    {"inches page up", 2, "10.123", QAbstractSlider::SliderPageStepSub, "9.123"},
    {"inches stop at the longest roll", 2, "43.950", QAbstractSlider::SliderPageStepAdd,
     "44.000"},
    {"inches from a text without decimals", 2, "10", QAbstractSlider::SliderSingleStepAdd,
     "10.100"},
};

TEST_F(SetRollPaperDialogTest, TrackBarActionsStepTheEditInTheUnit) {
  InEachNumberLocale([&] {
    for (const StepCase& c : kSteps) {
      SCOPED_TRACE(c.why);
      app_.unit = c.unit;
      CSetRollPaperDialog d;
      d.SetRange(1000, 9000);
      d.m_nLength = 3600;
      Open(d);
      // Set after opening, since the dialog writes the text for 3600 dots when it opens. The step
      // has to start from this text.
      SetText(d, c.before);
      Slider(d)->triggerAction(c.action);
      EXPECT_EQ(Text(d), c.after);
      // The edit's change moved the track bar to the new length (kept inside its range).
      const int dots = d.m_nLength;
      // A step may go past the track bar's ends. At 1117.600 mm the length is 15840 dots while the
      // bar rests at 9000.
      EXPECT_EQ(Slider(d)->value(), std::clamp(dots, 1000, 9000));
      EXPECT_TRUE(modal_.boxes.empty());
    }
  });
}

TEST_F(SetRollPaperDialogTest, TheKeyboardStepsAsTheActionsDo) {
  app_.unit = 1;
  CSetRollPaperDialog d;
  d.SetRange(1000, 9000);
  d.m_nLength = 3600;
  Open(d);
  SetText(d, "100.123");
  Slider(d)->setFocus();
  QTest::keyClick(Slider(d), Qt::Key_Right);
  EXPECT_EQ(Text(d), "101.123");
  // 101.123 * 360 / 25.4 = 1433.2, rounded to 1433.
  EXPECT_EQ(d.m_nLength, 1433);
  QTest::keyClick(Slider(d), Qt::Key_PageDown);  // the toolkit's page down lowers the value
  EXPECT_EQ(Text(d), "91.123");
  QTest::keyClick(Slider(d), Qt::Key_End);
  EXPECT_EQ(Text(d), "635.000");
  EXPECT_EQ(d.m_nLength, 9000);
}

// Unlike a step, a drag takes its text from the thumb's position and drops the decimals typed
// before: 3601 dots are 254.071 mm, with nothing left of the .123.
TEST_F(SetRollPaperDialogTest, AThumbDragWritesTheFullText) {
  InEachNumberLocale([&] {
    app_.unit = 1;
    CSetRollPaperDialog d;
    d.SetRange(1000, 9000);
    d.m_nLength = 3600;
    Open(d);
    SetText(d, "100.123");
    QSlider* s = Slider(d);
    s->setSliderDown(true);
    s->setSliderPosition(3601);
    EXPECT_EQ(Text(d), "254.071");
    EXPECT_EQ(d.m_nLength, 3601);
    s->setSliderPosition(5000);
    EXPECT_EQ(Text(d), "352.778");
    // Letting go must not count as another step or convert the text again, so text, length and
    // position stay as the last move left them.
    s->setSliderDown(false);  // thumb position and end of tracking
    EXPECT_EQ(Text(d), "352.778");
    EXPECT_EQ(d.m_nLength, 5000);
    EXPECT_EQ(s->value(), 5000);
  });
}

// One typed length and the answer expected at OK. A null low also means that no message box may
// appear.
struct OkCase {
  const char* why;
  int unit;
  int minimum;
  const char* typed;
  const char* low;  // the range of message 164; null when OK takes the length
  const char* high;
};

// The typed number is compared in the unit, with the limits as shown to three decimals, and not in
// dots. 70.555 mm would round to 1000 dots, the minimum, and is still refused because it is below
// 70.556; likewise 1117.601 mm would round to 15840. That way the message and the judgement agree
// to the last digit.
const OkCase kOk[] = {
    {"mm below the minimum", 1, 1000, "50", "70.556", "1117.600"},
    {"mm at the minimum as shown", 1, 1000, "70.556", nullptr, nullptr},
    {"mm just below it", 1, 1000, "70.555", "70.556", "1117.600"},
    {"mm at the longest roll", 1, 1000, "1117.6", nullptr, nullptr},
    {"mm beyond it", 1, 1000, "1117.601", "70.556", "1117.600"},
    {"mm minimum raised to 500 dots", 1, 100, "35.277", "35.278", "1117.600"},
    {"pixels below the minimum", 0, 1000, "999", "1000", "15840"},
    {"pixels at the longest roll", 0, 1000, "15840", nullptr, nullptr},
    {"pixels beyond it", 0, 1000, "15841", "1000", "15840"},
    {"inches below the minimum", 2, 500, "1.388", "1.389", "44.000"},
    {"inches at the longest roll", 2, 500, "44", nullptr, nullptr},
    {"another unit takes anything", 5, 1000, "3", nullptr, nullptr},
};

TEST_F(SetRollPaperDialogTest, OkRefusesALengthOutsideTheRangeOfTheUnit) {
  InEachNumberLocale([&] {
    for (const OkCase& c : kOk) {
      SCOPED_TRACE(c.why);
      app_.unit = c.unit;
      CSetRollPaperDialog d;
      d.SetRange(c.minimum, 15840);
      d.m_nLength = 3600;
      Open(d);
      Type(d, CSetRollPaperDialog::kLengthId, c.typed);
      ClickOk(d);
      if (c.low) {
        EXPECT_TRUE(OneBox(164, RangeText(c.low, c.high)));
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.result(), 0);
      } else {
        EXPECT_TRUE(modal_.boxes.empty());
        EXPECT_EQ(d.result(), IDOK);
        // The length is the track bar's, inside the dialog's range.
        EXPECT_EQ(d.GetLength(-1, FALSE), static_cast<float>(Slider(d)->value()));
      }
    }
  });
}

// While typing, the length follows the text even outside the range, and the track bar goes as far
// as it can. 200 mm are 2834.6 dots, stored as 2835; 1000 mm are 14173 dots, with the bar held at
// 9000.
TEST_F(SetRollPaperDialogTest, TypingMovesTheTrackBarAndZeroDisablesOk) {
  app_.unit = 1;
  CSetRollPaperDialog d;
  d.SetRange(1000, 9000);
  d.m_nLength = 3600;
  Open(d);
  Type(d, CSetRollPaperDialog::kLengthId, "200");
  EXPECT_EQ(d.m_nLength, 2835);
  EXPECT_EQ(Slider(d)->value(), 2835);
  EXPECT_TRUE(OkEnabled(d));
  Type(d, CSetRollPaperDialog::kLengthId, "1000");  // beyond the track bar's range
  EXPECT_EQ(d.m_nLength, 14173);
  EXPECT_EQ(Slider(d)->value(), 9000);
  Type(d, CSetRollPaperDialog::kLengthId, "0");
  EXPECT_EQ(d.m_nLength, 0);
  EXPECT_FALSE(OkEnabled(d));
}

TEST_F(SetRollPaperDialogTest, ModalRunGivesTheLengthInDots) {
  app_.unit = 2;
  CSetRollPaperDialog d;
  d.SetRange(720, 7200);
  d.m_nLength = 3600;
  // Queued before DoModal, which blocks until the Return at the end of these steps closes the
  // dialog. 12.5 in are 4500 dots, inside the range of 720 to 7200.
  QTimer::singleShot(0, &d, [&] {
    Type(d, CSetRollPaperDialog::kLengthId, "12.5");
    QTest::keyClick(d.GetLengthEdit(), Qt::Key_Return);
  });
  EXPECT_EQ(d.DoModal(), IDOK);
  EXPECT_EQ(d.GetLength(-1, FALSE), 4500.0f);
  EXPECT_NEAR(d.GetLength(2, FALSE), 12.5f, 1e-5f);
}

TEST_F(SetRollPaperDialogTest, TheLengthFieldGetsDigitsAsPlainKeys) {
  app_.unit = 1;
  CSetRollPaperDialog d;
  d.SetRange(1000, 15840);
  d.m_nLength = 3600;
  Open(d);
  CDigitEdit* edit = d.GetLengthEdit();
  ASSERT_NE(edit, nullptr);
  ASSERT_NO_FATAL_FAILURE(zuftest::TypeAsPlainKeys(edit, "200"));
  // The edit opened with 254.000, so the bare 200 shows that typing replaced that text.
  EXPECT_EQ(Text(d), "200");
}

}  // namespace
