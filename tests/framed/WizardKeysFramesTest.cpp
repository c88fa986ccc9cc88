// The new-layout wizard as a keyboard user meets it on a framed desktop: whichever key or click
// brought the user to a page, Return there presses the button the sheet draws as its default
// (Next, or Finish on the last page): a focus on a button that goes is handed to the one taking
// its place, never left on whichever button the tab order gives it to.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>

#include "app/ActiveDocument.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/NewWizard.h"
#include "dialogs/SelectExistsLayoutDialog.h"
#include "dialogs/SelectStartDialog.h"
#include "dialogs/WizardMode.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"
#include "tests/framed/FramedShell.h"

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
constexpr int kEnded = 0;

class WizardKeysFrames : public FramedShell {
 protected:
  void SetUp() override {
    FramedShell::SetUp();
    if (IsSkipped()) return;
    InstallExistsLayoutPage();
    // A frame the document can open, the one entry of the recent files.
    QDir().mkpath(QString::fromStdString(zuftest::TempFolder() + "/wizard"));
    recent_ = fs::FromNativePath(zuftest::TempFolder() + "/wizard/RECENT.zuk");
    CZUFEditorDoc* doc = GetActiveDocument();
    ASSERT_TRUE(doc->SetPaper(3, 0, 0, 500, FALSE));
    auto line = std::make_unique<CLineItem>();
    RECT r{100, 2500, 2000, 2500};
    line->SetRect(&r);
    line->SetHidden(FALSE);
    ASSERT_TRUE(doc->GetLayoutManager()->AddItem(0, line.release()));
    ASSERT_TRUE(doc->OnSaveDocument(recent_));
    app_->AddRecentFile(recent_);
    ShowMainWindow(40, 40, 900, 700);
  }
  std::string recent_;
  void TearDown() override {
    CNewWizard::SetExistsLayoutPageFactory(nullptr);
    FramedShell::TearDown();
  }
};

int PageOf(const CNewWizard& wizard) {
  if (!wizard.isVisible()) return kEnded;
  const CPropertyPage* page = wizard.GetActivePage();
  return page ? page->GetTemplateId() : -1;
}

// What the sheet draws as its default button, by its text.
std::string DrawnDefault(const CNewWizard& wizard) {
  for (QPushButton* button : wizard.findChildren<QPushButton*>())
    if (button->isDefault() && button->isVisible() && button->window() == &wizard)
      return button->text().toStdString();
  return "(none)";
}

QWidget* ControlOf(CNewWizard& wizard, int id) {
  if (QWidget* own = wizard.GetDlgItemWidget(id)) return own;
  CPropertyPage* page = wizard.GetActivePage();
  return page ? page->GetDlgItemWidget(id) : nullptr;
}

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
    // The document stands elsewhere until the wizard opens the chosen frame.
    CZUFEditorDoc* doc = GetActiveDocument();
    doc->SetPathName(fs::FromNativePath(zuftest::TempFolder() + "/wizard/ELSEWHERE.zuk"), FALSE);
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
