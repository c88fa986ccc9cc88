// Where what the user types goes: the one-line field a dialog opens in, and every one-line field
// reached by Tab, Shift+Tab or a label's letter, starts with its whole text selected, so that
// typing replaces the value; the focus coming back with the window leaves the caret as it was.
// Over every dialog's template in the host, and over the dialogs whose fields are the program's
// own edits and lists.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "dialogs/CDialog.h"
#include "dialogs/DialogControl.h"
#include "dialogs/SetGridDialog.h"
#include "dialogs/SetLineDialog.h"
#include "dialogs/SetRollPaperDialog.h"
#include "dialogs/StringItemFontDialog.h"
#include "foundation/Localizers.h"
#include "tests/editor/EveryDialog.h"
#include "tests/editor/PropertyDialogFixture.h"

namespace {

// The one-line text a control holds: an edit's, or an editable list's; null for any other.
QLineEdit* LineOf(QWidget* w) {
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->lineEdit();
  return qobject_cast<QLineEdit*>(w);
}

// The control of the dialog that holds w (an editable list's text is its list's).
QWidget* ControlOf(CDialog& dialog, QWidget* w) {
  for (Window* child : dialog.GetChildren()) {
    auto* control = dynamic_cast<DialogControl*>(child);
    if (control && (control->Widget() == w || control->Widget()->isAncestorOf(w))) return control->Widget();
  }
  return nullptr;
}

std::string IdOf(CDialog& dialog, QWidget* w) {
  for (Window* child : dialog.GetChildren()) {
    auto* control = dynamic_cast<DialogControl*>(child);
    if (control && control->Widget() == w) return std::to_string(control->GetDlgCtrlID());
  }
  return w ? w->metaObject()->className() : "nothing";
}

// "" when the field of w shows its whole (non-empty) text selected, else what it shows.
std::string WholeSelected(QWidget* w) {
  QLineEdit* line = LineOf(w);
  if (!line) return "";
  if (line->text().isEmpty()) return "empty";
  if (line->selectedText() == line->text()) return "";
  return "\"" + line->text().toStdString() + "\" selected \"" + line->selectedText().toStdString() +
         "\", caret at " + std::to_string(line->cursorPosition());
}

bool WaitActive(QWidget* w) {
  return QTest::qWaitFor([w] { return w->isActiveWindow() && QApplication::focusWidget(); }, 5000);
}

// Every problem of the selections in the dialog that is up: its opening field, then each field
// Tab reaches around the dialog once, then each field Shift+Tab reaches, then each field a
// label's letter moves to.
std::vector<std::string> CheckSelections(CDialog& dialog, const std::string& name) {
  std::vector<std::string> problems;
  if (!WaitActive(&dialog)) return {name + ": the dialog did not become active"};
  QWidget* first = ControlOf(dialog, QApplication::focusWidget());
  if (!first) return {name + ": the dialog opens with the focus outside its controls"};
  if (std::string s = WholeSelected(first); !s.empty())
    problems.push_back(name + ": opens in " + IdOf(dialog, first) + " with " + s);
  int stops = 0;
  for (Window* child : dialog.GetChildren()) {
    auto* control = dynamic_cast<DialogControl*>(child);
    if (control && (control->Flags() & kTabStop)) ++stops;
  }
  for (const Qt::KeyboardModifier mod : {Qt::NoModifier, Qt::ShiftModifier}) {
    for (int i = 0; i <= stops; ++i) {
      QWidget* from = QApplication::focusWidget();
      if (!from) break;
      QTest::keyClick(from, Qt::Key_Tab, mod);
      QWidget* to = ControlOf(dialog, QApplication::focusWidget());
      if (std::string s = WholeSelected(to); !s.empty())
        problems.push_back(name + ": " + (mod ? "Shift+Tab" : "Tab") + " into " + IdOf(dialog, to) +
                           " gives " + s);
    }
  }
  for (Window* child : dialog.GetChildren()) {
    auto* control = dynamic_cast<DialogControl*>(child);
    auto* label = control ? qobject_cast<QLabel*>(control->Widget()) : nullptr;
    if (!label || !label->buddy() || !LineOf(label->buddy())) continue;
    const QKeySequence key = QKeySequence::mnemonic(label->text());
    if (key.isEmpty()) continue;
    // From another control, its caret somewhere inside the field's text.
    QLineEdit* line = LineOf(label->buddy());
    line->deselect();
    line->setCursorPosition(0);
    if (QWidget* ok = dialog.GetDlgItemWidget(IDCANCEL)) ok->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key[0].key()), Qt::AltModifier);
    if (ControlOf(dialog, QApplication::focusWidget()) != label->buddy())
      problems.push_back(name + ": the letter of " + label->text().toStdString() + " does not reach its field");
    else if (std::string s = WholeSelected(label->buddy()); !s.empty())
      problems.push_back(name + ": the letter of " + label->text().toStdString() + " gives " + s);
  }
  return problems;
}

// Runs the dialog modally and checks it once it is up; then cancels it.
std::vector<std::string> RunAndCheck(CDialog& dialog, const std::string& name) {
  std::vector<std::string> problems;
  QTimer::singleShot(0, &dialog, [&] {
    problems = CheckSelections(dialog, name);
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
  return problems;
}

bool HasLineField(const DialogTemplate& t) {
  for (const ControlTemplate& c : t.controls)
    if (c.kind == ControlKind::Edit) return true;
  return false;
}

// A template whose first tab stop is an edit (the dialog opens in it).
const DialogTemplate kOpensInAField{
    9001, 160, 60, "field first",
    {
        {2001, ControlKind::Static, RECT{4, 6, 50, 16}, "名前(&N):", 0},
        {1001, ControlKind::Edit, RECT{52, 4, 150, 16}, "", kGroup | kTabStop},
        {2002, ControlKind::Static, RECT{4, 24, 50, 34}, "幅(&W):", 0},
        {1002, ControlKind::Edit, RECT{52, 22, 150, 34}, "", kGroup | kTabStop},
        {IDOK, ControlKind::PushButton, RECT{52, 40, 100, 54}, "OK", kGroup | kTabStop | kDefault},
        {IDCANCEL, ControlKind::PushButton, RECT{104, 40, 150, 54}, "キャンセル", kTabStop},
    }};

class FieldSelectionTest : public PropertyDialogTest {};

TEST_F(FieldSelectionTest, EveryDialogsFieldsStartSelectedWhenReachedByTheKeyboard) {
  std::vector<std::pair<const DialogTemplate*, int>> dialogs{{&kOpensInAField, 0}};
  for (const DialogCase& c : AllDialogs())
    if (HasLineField(*c.dialogTemplate)) dialogs.emplace_back(c.dialogTemplate, c.section);
  ASSERT_GE(dialogs.size(), 8u);
  for (const auto& [t, section] : dialogs) {
    CDialog dialog(t);
    ASSERT_TRUE(dialog.Create());
    if (section) LocalizeDialog(section, &dialog, SourcePath("/res/Localize.ini"), nullptr);
    for (const ControlTemplate& c : t->controls)
      if (c.kind == ControlKind::Edit) dialog.SetDlgItemText(c.id, "127.000");
    for (const std::string& p : RunAndCheck(dialog, "template " + std::to_string(t->id)))
      ADD_FAILURE() << p;
  }
}

TEST_F(FieldSelectionTest, TheNumberAndTextDialogsOpenOnTheirValueSelected) {
  const struct {
    const char* name;
    std::function<std::vector<std::string>()> run;
  } cases[] = {
      {"line width", [] {
         CSetLineDialog d;
         d.m_nWidth = 1;
         return RunAndCheck(d, "line width");
       }},
      {"roll length", [] {
         CSetRollPaperDialog d;
         d.m_nLength = 3600;
         return RunAndCheck(d, "roll length");
       }},
      {"grid", [] {
         CSetGridDialog d;
         return RunAndCheck(d, "grid");
       }},
      {"text settings", [] {
         LOGFONT lf{};
         lf.lfHeight = -16;
         lf.lfWeight = FW_NORMAL;
         std::strncpy(lf.lfFaceName, "IPAGothic", sizeof lf.lfFaceName - 1);
         CStringItemFontDialog d(&lf, 0);
         d.m_strText = "記念写真";
         return RunAndCheck(d, "text settings");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& p : c.run()) ADD_FAILURE() << p;
  }
}

TEST_F(FieldSelectionTest, TheWindowComingBackAndAClickKeepTheCaret) {
  CSetLineDialog d;
  d.m_nWidth = 12;
  std::string problem = "not run";
  QTimer::singleShot(0, &d, [&] {
    problem.clear();
    if (!WaitActive(&d)) {
      problem = "the dialog did not become active";
    } else if (auto* edit = LineOf(QApplication::focusWidget())) {
      edit->deselect();
      edit->setCursorPosition(1);
      QWidget other;
      other.show();
      other.activateWindow();
      if (!QTest::qWaitForWindowActive(&other)) problem = "the other window did not become active";
      d.activateWindow();
      if (!QTest::qWaitForWindowActive(&d)) problem = "the dialog did not come back";
      if (edit->hasSelectedText() || edit->cursorPosition() != 1)
        problem = "coming back selects \"" + edit->selectedText().toStdString() + "\"";
      QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(2, edit->height() / 2));
      if (edit->hasSelectedText()) problem += "; a click selects \"" + edit->selectedText().toStdString() + "\"";
    } else {
      problem = "the dialog opens outside its field";
    }
    d.EndDialog(IDCANCEL);
  });
  d.DoModal();
  EXPECT_EQ(problem, "");
}

}  // namespace
