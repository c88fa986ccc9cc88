// The letters the dialogs show with Alt, labelled from the shipped Localize.ini: every letter is
// a key of its own on its page (the wizard's pages together with the sheet's buttons shown with
// them), a label's letter moves the focus to the control after the label, a button's presses
// it, and Alt with a letter is never typed into a field.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "dialogs/CDialog.h"
#include "dialogs/DialogControl.h"
#include "dialogs/NewWizard.h"
#include "dialogs/SelectExistsLayoutDialog.h"
#include "dialogs/WizardMode.h"
#include "foundation/Localizers.h"
#include "tests/editor/EveryDialog.h"
#include "tests/editor/WizardFixture.h"

namespace {

// The Alt key a text marks with '&' ("&&" is a plain '&'), upper case; 0 for none.
QChar LetterOf(const QString& text) {
  const QKeySequence key = QKeySequence::mnemonic(text);
  if (key.isEmpty()) return QChar();
  return QChar(key[0].key()).toUpper();
}

// One page's controls that show a letter: the letter of each, and what is wrong with them.
class LetterCheck {
 public:
  explicit LetterCheck(std::string page) : page_(std::move(page)) {}

  void Add(const CDialog& dialog, const QWidget* shownIn) {
    for (Window* child : dialog.GetChildren()) {
      auto* control = dynamic_cast<DialogControl*>(child);
      if (!control) continue;
      QWidget* w = control->Widget();
      if (shownIn && !w->isVisibleTo(shownIn)) continue;
      QString text;
      if (auto* button = qobject_cast<QAbstractButton*>(w)) text = button->text();
      else if (control->Kind() == ControlKind::Static)
        text = QString::fromStdString(control->GetWindowText());
      const QChar letter = LetterOf(text);
      if (letter.isNull()) continue;
      const std::string name = std::to_string(control->GetDlgCtrlID()) + " \"" + text.toStdString() + "\"";
      if (auto* label = qobject_cast<QLabel*>(w)) {
        if (!label->buddy())
          problems_.push_back(page_ + ": label " + name + " shows a letter but hands the focus to no control");
        else if (LetterOf(label->text()) != letter)
          problems_.push_back(page_ + ": label " + name + " does not show its letter as its key");
      }
      auto [at, added] = owners_.emplace(letter, name);
      if (!added)
        problems_.push_back(page_ + ": " + at->second + " and " + name + " share the letter " +
                            QString(letter).toStdString());
    }
  }
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  std::string page_;
  std::map<QChar, std::string> owners_;
  std::vector<std::string> problems_;
};

bool IsWizardSection(int section) {
  return section == kWizardSheetTemplateId || section == 131 || section == 132 || section == 505 ||
         section == 133;
}

void ShowActive(QWidget* window) {
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// The wizard with the shipped texts and the real existing-frame page, every control shown.
class DialogKeysTest : public WizardTest {
 protected:
  DialogKeysTest() { InstallExistsLayoutPage(); }
  void SetUp() override {
    shell_ = std::make_unique<FakeFoundationServices>(ShippedLocalizeIni());
    app_.showAutoCutter = 1;
  }
};

TEST_F(DialogKeysTest, EveryLetterOfADialogIsAKeyOfItsOwn) {
  int dialogs = 0;
  for (const DialogCase& c : AllDialogs()) {
    if (IsWizardSection(c.section)) continue;
    CDialog dialog(c.dialogTemplate);
    ASSERT_TRUE(dialog.Create());
    LocalizeDialog(c.section, &dialog, ShippedLocalizeIni(), nullptr);
    LetterCheck check("dialog " + std::to_string(c.section));
    check.Add(dialog, nullptr);
    for (const std::string& problem : check.Problems()) ADD_FAILURE() << problem;
    ++dialogs;
  }
  EXPECT_GE(dialogs, 20);
}

TEST_F(DialogKeysTest, EveryLetterOfAWizardPageAndItsSheetIsAKeyOfItsOwn) {
  int pages = 0;
  Run(WIZARD_START, [&] {
    for (int page = 0; page < wizard_.GetPageCount(); ++page) {
      ASSERT_TRUE(wizard_.SetActivePage(page));
      CDialog* shown = wizard_.GetActivePage();
      ASSERT_NE(shown, nullptr);
      QApplication::processEvents();
      LetterCheck check("wizard page " + std::to_string(shown->GetTemplateId()));
      check.Add(wizard_, &wizard_);
      check.Add(*shown, &wizard_);
      for (const std::string& problem : check.Problems()) ADD_FAILURE() << problem;
      ++pages;
    }
  });
  EXPECT_EQ(pages, 4);
}

TEST_F(DialogKeysTest, AltWithALabelsLetterMovesTheFocusAndTypesNothing) {
  struct Case {
    const char* why;
    const DialogTemplate* dialogTemplate;
    int section;
    int field;      // holds the focus and a text
    Qt::Key key;    // pressed with Alt
    int focusTo;    // where the focus goes (field: it stays)
  };
  const Case cases[] = {
      {"layout information, title", FindDialogTemplate(134), 134, 1450, Qt::Key_T, 1451},
      {"layout information, comment", FindDialogTemplate(134), 134, 1450, Qt::Key_C, 1452},
      {"string settings, size", &CStringItemFontDialog::Template(), 1543,
       CStringItemFontDialog::kTextId, Qt::Key_S, CStringItemFontDialog::kSizeListId},
      {"string settings, face", &CStringItemFontDialog::Template(), 1543,
       CStringItemFontDialog::kTextId, Qt::Key_F, CStringItemFontDialog::kFaceListId},
      {"string settings, a letter no control has", &CStringItemFontDialog::Template(), 1543,
       CStringItemFontDialog::kTextId, Qt::Key_Q, CStringItemFontDialog::kTextId},
      {"save, way of saving", FindDialogTemplate(509), 509, 1527, Qt::Key_S, 1528},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_NE(c.dialogTemplate, nullptr);
    CDialog dialog(c.dialogTemplate);
    ASSERT_TRUE(dialog.Create());
    LocalizeDialog(c.section, &dialog, ShippedLocalizeIni(), nullptr);
    ShowActive(&dialog);
    auto* field = dialog.GetDlgItemAs<QLineEdit>(c.field);
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->setText(QStringLiteral("Kinen 記念写真 2026"));
    QTest::keyClick(field, c.key, Qt::AltModifier);
    EXPECT_EQ(field->text().toStdString(), "Kinen 記念写真 2026");
    EXPECT_EQ(QApplication::focusWidget(), dialog.GetDlgItemWidget(c.focusTo));
    dialog.hide();
  }
}

TEST_F(DialogKeysTest, OnThePaperPageAltBGoesBackAndTheBorderlessLetterChoosesBorderless) {
  Run(WIZARD_START, [&] {
    ASSERT_TRUE(wizard_.SetActivePage(1));
    ASSERT_EQ(wizard_.GetActivePage()->GetTemplateId(), 132);
    ShowActive(&wizard_);
    auto* borderless = wizard_.GetActivePage()->GetDlgItemAs<QAbstractButton>(1032);
    ASSERT_NE(borderless, nullptr);
    const QChar letter = LetterOf(borderless->text());
    ASSERT_FALSE(letter.isNull());
    // A button's key clicks it as a click of the mouse does, a moment later.
    QTest::keyClick(&wizard_, static_cast<Qt::Key>(letter.unicode()), Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return borderless->isChecked(); }, 5000));
    QTest::keyClick(&wizard_, Qt::Key_B, Qt::AltModifier);
    const auto onStartPage = [&] {
      return wizard_.GetActivePage() && wizard_.GetActivePage()->GetTemplateId() == 131;
    };
    EXPECT_TRUE(QTest::qWaitFor(onStartPage, 5000)) << "Alt+B did not go back";
  });
}

}  // namespace
