/*
 * Checks when an edit commits its value, when it passes the focus on, and how text gets into it.
 * The commit cases send key and focus events straight to an edit that is never shown. The
 * automatic tab needs a window that is really active, and the order of commit and default button
 * needs a modal dialog. Typed, composed and pasted text is judged by the resulting text, in some
 * cases also by the caret.
 */
#include "app/CustomizedEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "app/DigitEdit.h"
#include "dialogs/CDialog.h"
#include "tests/editor/DialogFixture.h"
#include "tests/editor/FakeDesktopServices.h"

namespace {

// Replaces Commit by a counter, so the cases see only whether and how often it is called.
class RecordingEdit : public CCustomizedEdit {
 public:
  using CCustomizedEdit::CCustomizedEdit;
  void Commit() override { ++commits; }
  int commits = 0;
};

enum class Trigger { Enter, TabAway, ClickAway, ContextMenu };

struct CommitCase {
  const char* why;
  bool flag;
  Trigger trigger;
  int commits;
};

const CommitCase kCommitCases[] = {
    {"Enter with the flag", true, Trigger::Enter, 1},
    {"Enter without the flag", false, Trigger::Enter, 0},
    {"tabbing away with the flag", true, Trigger::TabAway, 1},
    {"clicking away with the flag", true, Trigger::ClickAway, 1},
    {"leaving without the flag", false, Trigger::TabAway, 0},
    {"the edit's own menu does not leave it", true, Trigger::ContextMenu, 0},
};

TEST(CustomizedEditTest, CommitRunsOnEnterAndFocusLossOnlyWithTheFlag) {
  for (const CommitCase& c : kCommitCases) {
    SCOPED_TRACE(c.why);
    RecordingEdit edit;
    edit.SetCommitEnabled(c.flag);
    EXPECT_EQ(edit.GetCommitEnabled(), c.flag ? TRUE : FALSE);
    switch (c.trigger) {
      case Trigger::Enter:
        QTest::keyClick(&edit, Qt::Key_Return);
        break;
      case Trigger::TabAway:
      case Trigger::ClickAway:
      case Trigger::ContextMenu: {
        const Qt::FocusReason reason = c.trigger == Trigger::TabAway     ? Qt::TabFocusReason
                                       : c.trigger == Trigger::ClickAway ? Qt::MouseFocusReason
                                                                         : Qt::PopupFocusReason;
        // No focus really moves here: the reason in the event is all the edit learns, and it alone
        // separates leaving the edit from opening its menu.
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(&edit, &out);
        break;
      }
    }
    EXPECT_EQ(edit.commits, c.commits);
  }
}

// Enter commits before the dialog takes its values with the default button.
const DialogTemplate kEditDialog{
    9301,
    120,
    40,
    "",
    {
        {201, ControlKind::Edit, RECT{5, 5, 105, 17}, "", kTabStop},
        {IDOK, ControlKind::PushButton, RECT{5, 22, 55, 36}, "OK", kTabStop | kDefault},
    },
};

// Keeps the text of the edit as it is when OnOK starts, before the base class goes on, so a test
// can tell whether the commit came first.
class EditDialog : public CDialog {
 public:
  EditDialog() : CDialog(&kEditDialog) {}
  void OnOK() override {
    atOk = GetDlgItemText(201);
    CDialog::OnOK();
  }
  std::string atOk;

 protected:
  // Only control 201 is replaced, by a digit edit for 1 to 256 that commits; the button is still
  // made by the base class.
  QWidget* CreateControlWidget(const ControlTemplate& t) override {
    if (t.id != 201) return CDialog::CreateControlWidget(t);
    auto* edit = new CDigitEdit(this);
    edit->SetRange(1, 256);
    edit->SetCommitEnabled(TRUE);
    return edit;
  }
};

class CustomizedEditDialogTest : public DialogFixture {
 protected:
  void SetUp() override { WriteIni("[Caption]\r\n161=x\r\n"); }
};

// 300 is above the range and the commit brings it down to 256. If the default button ran first,
// atOk would hold "300".
TEST_F(CustomizedEditDialogTest, EnterCommitsBeforeTheDefaultButton) {
  EditDialog dialog;
  QTimer::singleShot(0, &dialog, [&] {
    QWidget* edit = dialog.GetDlgItemWidget(201);
    edit->setFocus();
    QTest::keyClicks(edit, "300");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.atOk, "256");
}

// Three edits in one window, shown and active so that the focus really moves.
class EditWindow : public QWidget {
 public:
  // Creation order gives the tab order, so second follows first. Its text is there to show that it
  // gets selected when the focus arrives.
  EditWindow() {
    first = new CCustomizedEdit(this);
    second = new QLineEdit(this);
    third = new QLineEdit(this);
    first->setGeometry(5, 5, 100, 20);
    second->setGeometry(5, 30, 100, 20);
    third->setGeometry(5, 55, 100, 20);
    second->setText("abc");
    first->setMaxLength(3);
    resize(120, 90);
  }
  // QApplication::focusWidget reports a widget only while its window is active, so the tests wait
  // for that before they look at the focus.
  bool ShowActive() {
    show();
    activateWindow();
    return QTest::qWaitForWindowActive(this);
  }
  CCustomizedEdit* first;
  QLineEdit* second;
  QLineEdit* third;
};

TEST(CustomizedEditTest, AutoTabMovesOnAtTheTextLimit) {
  for (const bool autoTab : {true, false}) {
    SCOPED_TRACE(autoTab ? "auto-tab on" : "auto-tab off");
    EditWindow window;
    window.first->SetAutoTab(autoTab);
    ASSERT_TRUE(window.ShowActive());
    window.first->setFocus();
    // Two characters stay below the limit of 3, so the focus must not move yet; the third key
    // reaches it.
    QTest::keyClicks(window.first, "12");
    EXPECT_EQ(QApplication::focusWidget(), window.first);
    QTest::keyClick(window.first, '3');
    EXPECT_EQ(window.first->text().toStdString(), "123");
    if (autoTab) {
      EXPECT_EQ(QApplication::focusWidget(), window.second);
      EXPECT_EQ(window.second->selectedText().toStdString(), "abc");
    } else {
      EXPECT_EQ(QApplication::focusWidget(), window.first);
      EXPECT_FALSE(window.second->hasSelectedText());
    }
  }
}

// The first event only composes and leaves the text alone; the second delivers the result, which
// must appear a single time between x and y.
TEST(CustomizedEditTest, AnInputMethodResultIsInsertedOnce) {
  CCustomizedEdit edit;
  edit.setText("xy");
  edit.setCursorPosition(1);
  QInputMethodEvent composing(QStringLiteral("あ"), {});
  QApplication::sendEvent(&edit, &composing);
  QInputMethodEvent result;
  result.setCommitString(QStringLiteral("あい"));
  QApplication::sendEvent(&edit, &result);
  EXPECT_EQ(edit.text().toStdString(), "xあいy");
  // The caret stays at the start of what was replaced.
  EXPECT_EQ(edit.cursorPosition(), 1);
}

// The selection starts at 1 and is 3 long, so "bcd" is replaced. The caret stays at 1, in front of
// the new text, where QLineEdit's own insert would leave it behind, at 3.
TEST(CustomizedEditTest, InsertTextReplacesTheSelection) {
  CCustomizedEdit edit;
  edit.setText("abcdef");
  edit.setSelection(1, 3);
  edit.InsertText("XY");
  EXPECT_EQ(edit.text().toStdString(), "aXYef");
  EXPECT_EQ(edit.cursorPosition(), 1);
  EXPECT_FALSE(edit.hasSelectedText());
}

// Pasting "1a2" must drop the letter as the digit edit's own insertion does, leaving "12".
TEST(CustomizedEditTest, TheContextMenusPasteGoesThroughInsertText) {
  FakeDesktopServices desktop;
  QApplication::clipboard()->setText("1a2");
  CDigitEdit edit;
  edit.resize(100, 20);
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  bool triggered = false;
  // Set before the menu is opened, so that it runs while the menu is up. If no popup is found,
  // triggered stays false and the test fails.
  QTimer::singleShot(0, &edit, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* action : menu->actions()) {
      // Only the start is compared, because Qt may append the shortcut to the text of the action.
      if (!action->text().startsWith(QLineEdit::tr("&Paste"))) continue;
      action->trigger();
      triggered = true;
    }
    // Triggering an action from code does not close the menu.
    menu->close();
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit.mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(&edit, &event);
  ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 30000));
  QCoreApplication::processEvents();
  EXPECT_TRUE(triggered);
  EXPECT_EQ(edit.text().toStdString(), "12");
}

}  // namespace
