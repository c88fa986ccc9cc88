// The new-layout wizard as a keyboard user meets it on a framed desktop: whichever key or click
// brought the user to a page, Return there presses the button the sheet draws as its default
// (Next, or Finish on the last page): a focus on a button that goes is handed to the one taking
// its place, never left on whichever button the tab order gives it to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "app/ZUFEditorDoc.h"
#include "dialogs/NewWizard.h"
#include "dialogs/SelectStartDialog.h"
#include "dialogs/WizardMode.h"
#include "platform/Fs.h"
#include "tests/framed/WizardShell.h"

namespace {

using framedshell::IsFramed;

// One thing the user does, and the page the wizard shows once it is done (0: the wizard ended).
enum class Act { AltKey, Click, Return };
struct Step {
  Act act;
  int what;  // the key with Alt, or the control clicked (a page's or the sheet's)
  int page;
};

constexpr int kStart = CNewWizard::kStartPageId;
constexpr int kExists = CNewWizard::kExistsLayoutPageId;
constexpr int kEnded = wizardshell::kEnded;

class WizardKeysFrames : public WizardShell {};

using wizardshell::ControlOf;
using wizardshell::DrawnDefault;
using wizardshell::PageOf;

TEST_F(WizardKeysFrames, ReturnPressesTheDrawnDefaultWhateverBroughtTheUserToThePage) {
  const int open = CSelectStartDialog::kOpenFrameId;
  const struct {
    const char* why;
    std::vector<Step> steps;
  } cases[] = {
      {"by keys to the last page",
       {{Act::AltKey, Qt::Key_O, kStart}, {Act::AltKey, Qt::Key_N, kExists}, {Act::Return, 0, kEnded}}},
      {"by clicks to the last page",
       {{Act::Click, open, kStart}, {Act::Click, ID_WIZNEXT, kExists}, {Act::Return, 0, kEnded}}},
      {"back by a key, then Return twice",
       {{Act::AltKey, Qt::Key_O, kStart},
        {Act::AltKey, Qt::Key_N, kExists},
        {Act::AltKey, Qt::Key_B, kStart},
        {Act::Return, 0, kExists},
        {Act::Return, 0, kEnded}}},
      {"back by a click, then Return twice",
       {{Act::Click, open, kStart},
        {Act::Click, ID_WIZNEXT, kExists},
        {Act::Click, ID_WIZBACK, kStart},
        {Act::Return, 0, kExists},
        {Act::Return, 0, kEnded}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    MoveDocumentElsewhere();
    CZUFEditorDoc* doc = GetActiveDocument();
    CNewWizard wizard("", nullptr, 0);
    std::vector<std::string> problems;
    bool framed = false;
    const auto walk = [&] {
      framed = QTest::qWaitFor([&] { return IsFramed(&wizard) && wizard.isActiveWindow(); },
                               framedshell::kFramedLimitMs);
      if (!framed) return;
      for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        const std::string where = "step " + std::to_string(i + 1);
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != &wizard) focus = &wizard;
        const std::string drawn = DrawnDefault(wizard);
        switch (step.act) {
          case Act::AltKey:
            QTest::keyClick(focus, static_cast<Qt::Key>(step.what), Qt::AltModifier);
            break;
          case Act::Click: {
            QWidget* control = ControlOf(wizard, step.what);
            if (!control) {
              problems.push_back(where + ": no control " + std::to_string(step.what));
              return;
            }
            QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(6, control->height() / 2));
            break;
          }
          case Act::Return:
            QTest::keyClick(focus, Qt::Key_Return);
            break;
        }
        // A button's key presses it after a short show of the press.
        if (!QTest::qWaitFor([&] { return PageOf(wizard) == step.page; }, framedshell::kFramedLimitMs)) {
          problems.push_back(where + ": the wizard shows page " + std::to_string(PageOf(wizard)) +
                             ", not " + std::to_string(step.page) +
                             (step.act == Act::Return ? " (drawn as the default: " + drawn + ")" : ""));
          return;
        }
      }
    };
    QTimer::singleShot(0, qApp, [&] {
      walk();
      if (wizard.isVisible()) wizard.reject();
    });
    wizard.DoModal(WIZARD_START);
    ASSERT_TRUE(framed) << "the window manager did not frame the wizard";
    for (const std::string& problem : problems) ADD_FAILURE() << problem;
    // It ended by Finish: the chosen frame is open.
    if (problems.empty()) {
      EXPECT_EQ(doc->GetPathName(), recent_);
    }
  }
}

}  // namespace
