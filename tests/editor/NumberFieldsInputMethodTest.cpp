// Every field of the dialogs that holds a number, as a Japanese input method meets it: the
// field is asked what the platform's input method asks (on both of its roads). A field that
// takes no composition says so on both and keeps the attribute off, so the input method
// leaves the keys alone; a field that composes (and a window's field the program does not
// make, should a commit reach it all the same) reads the full-width digits ("１４") the input
// method commits as the number they show. Either way the number typed is taken: nothing
// typed is dropped without a word.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "app/DigitEdit.h"
#include "dialogs/QtModalServices.h"
#include "dialogs/SetGridDialog.h"
#include "dialogs/SetLineDialog.h"
#include "dialogs/SetRollPaperDialog.h"
#include "dialogs/StringItemFontDialog.h"
#include "tests/editor/InputMethodQuery.h"
#include "tests/editor/SettingsDialogFixture.h"

namespace {

struct NumberField {
  std::string why;
  QWidget* focus;     // what the user types into
  bool composes;      // what the input method is told
  bool readsCommit;   // a full-width commit that reaches it all the same is read as digits
  std::string first;  // what the input method commits, where the field composes
  std::string second;  // what the user types as plain keys; neither is the field's own number
  std::function<std::string()> taken;  // the number the dialog took from the field
};
using CheckField = std::function<void(const NumberField&)>;

// The ASCII text in full-width forms, as the input method commits it.
QString FullWidth(const std::string& text) {
  QString wide;
  for (const char c : text) wide += QChar(static_cast<char16_t>(c - 0x21 + 0xFF01));
  return wide;
}

// The field's whole text selected, so that what comes next replaces it.
void SelectWhole(QWidget* field) {
  if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
  if (auto* list = qobject_cast<QComboBox*>(field); list && list->lineEdit()) list->lineEdit()->selectAll();
  if (auto* box = qobject_cast<QAbstractSpinBox*>(field)) box->selectAll();
}

void Check(const NumberField& field) {
  SCOPED_TRACE(field.why);
  ASSERT_NE(field.focus, nullptr);
  const zuftest::InputMethodAnswer answer = zuftest::AskFocusedField(field.focus);
  ASSERT_TRUE(answer.focused);
  EXPECT_EQ(answer.enabled, field.composes);
  // Told no, the input method leaves the keys alone.
  if (!field.composes) {
    EXPECT_FALSE(answer.attribute);
  }
  // A field that composes reads the full-width digits of its result.
  EXPECT_TRUE(field.readsCommit || !field.composes);
  if (field.readsCommit) {
    SelectWhole(field.focus);
    QInputMethodEvent commit;
    commit.setCommitString(FullWidth(field.first));
    QApplication::sendEvent(QGuiApplication::focusObject(), &commit);
    EXPECT_EQ(field.taken(), field.first) << "after the commit of " << FullWidth(field.first).toStdString();
  }

  SelectWhole(field.focus);
  QTest::keyClicks(field.focus, QString::fromStdString(field.second));
  EXPECT_EQ(field.taken(), field.second) << "after the keys " << field.second;
}

// Full-width digits pasted into the field (the clipboard holds what another program shows, a
// Japanese page or document often "１４") are taken as the number they show.
void CheckPaste(const NumberField& field) {
  SCOPED_TRACE(field.why);
  ASSERT_NE(field.focus, nullptr);
  field.focus->setFocus();
  for (const std::string& number : {field.first, field.second}) {
    SelectWhole(field.focus);
    QApplication::clipboard()->setText(FullWidth(number));
    QTest::keyClick(field.focus, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field.taken(), number) << "after pasting " << FullWidth(number).toStdString();
  }
}

struct NumberDialog {
  const char* why;
  std::function<void(const CheckField&)> open;  // opens the dialog and checks its fields
};

class NumberFieldsInputMethodTest : public SettingsDialogTest {
 protected:
  NumberFieldsInputMethodTest() { app_.unit = 0; }
  // Every dialog with a number field, each field with the number it took.
  static std::vector<NumberDialog> NumberDialogs();
};

std::vector<NumberDialog> NumberFieldsInputMethodTest::NumberDialogs() {
  return {
      {"grid",
       [](const CheckField& check) {
         CSetGridDialog d;
         Open(d);
         check(NumberField{"width", d.GetWidthEdit(), false, false, "14", "25", [&] { return std::to_string(d.m_nGridWidth); }});
         check(NumberField{"height", d.GetHeightEdit(), false, false, "14", "25", [&] { return std::to_string(d.m_nGridHeight); }});
       }},
      {"line width",
       [](const CheckField& check) {
         CSetLineDialog d;
         d.m_nWidth = 3;
         Open(d);
         check(NumberField{"width", d.GetWidthEdit(), false, false, "14", "25", [&] { return std::to_string(d.m_nWidth); }});
       }},
      {"roll paper",
       [](const CheckField& check) {
         CSetRollPaperDialog d;
         d.SetRange(500, 15840);
         d.m_nLength = 3600;
         Open(d);
         check(NumberField{"length", d.GetLengthEdit(), false, false, "1400", "2500",
                [&] { return std::to_string(d.m_nLength); }});
       }},
      {"text settings",
       [](const CheckField& check) {
         LOGFONT lf{};
         lf.lfHeight = -16;
         std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "IPAGothic");
         CStringItemFontDialog d(&lf, 0);
         d.m_strText = "abc";
         Open(d);
         QWidget* size = d.GetDlgItemWidget(CStringItemFontDialog::kSizeListId);
         // The dialog reads the size when the user leaves the list: the size it then shows.
         check(NumberField{"size", size, false, false, "14", "25", [&d, size] {
                  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
                  QApplication::sendEvent(size, &out);
                  return d.GetDlgItemText(CStringItemFontDialog::kSizeListId);
                }});
       }},
      {"colour chooser",
       [](const CheckField& check) {
         QTimer::singleShot(0, qApp, [&check] {
           QColorDialog* chooser = nullptr;
           if (!QTest::qWaitFor([&] {
                 for (QWidget* w : QApplication::topLevelWidgets())
                   if (auto* c = qobject_cast<QColorDialog*>(w); c && c->isVisible()) chooser = c;
                 return chooser != nullptr;
               })) {
             ADD_FAILURE() << "the colour chooser did not open";
             if (QWidget* other = QApplication::activeModalWidget()) other->close();
             return;
           }
           int boxes = 0;
           for (QSpinBox* box : chooser->findChildren<QSpinBox*>()) {
             if (!box->isVisibleTo(chooser)) continue;
             ++boxes;
             check(NumberField{"number box " + std::to_string(boxes), box, false, true, "14", "25",
                    [box] { return std::to_string(box->value()); }});
           }
           // Hue, saturation, value, red, green and blue.
           EXPECT_EQ(boxes, 6);
           // The hexadecimal field's line edit answers the input method's own query itself.
           for (QLineEdit* edit : chooser->findChildren<QLineEdit*>()) {
             if (qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) || !edit->isVisibleTo(chooser)) continue;
             check(NumberField{"hexadecimal field", edit, true, true, "#141414", "#252525",
                    [chooser] { return chooser->currentColor().name().toStdString(); }});
           }
           chooser->reject();
         });
         COLORREF chosen = 0;
         QtModalServices().ChooseColor(nullptr, RGB(200, 100, 50), &chosen);
       }},
  };
}

TEST_F(NumberFieldsInputMethodTest, EveryNumberFieldTakesWhatTheInputMethodTypes) {
  for (const NumberDialog& dialog : NumberDialogs()) {
    SCOPED_TRACE(dialog.why);
    dialog.open(Check);
  }
}

TEST_F(NumberFieldsInputMethodTest, EveryNumberFieldTakesPastedFullWidthDigitsAsDigits) {
  int fields = 0;
  const CheckField counted = [&fields](const NumberField& field) {
    ++fields;
    CheckPaste(field);
  };
  for (const NumberDialog& dialog : NumberDialogs()) {
    SCOPED_TRACE(dialog.why);
    dialog.open(counted);
  }
  // Grid width and height, line width, roll length, text size; the chooser's six boxes and
  // its hexadecimal field.
  EXPECT_EQ(fields, 12);
}

}  // namespace
