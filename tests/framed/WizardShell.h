#pragma once
// The framed shell with the new-layout wizard's real pages and a document that holds a line and
// has been saved as the one entry of the recent files, so that the existing-layout page lists a
// frame to open; and what the tests read of a running wizard.
#include <memory>
#include <string>

#include <QDir>
#include <QPushButton>

#include "app/ActiveDocument.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/NewWizard.h"
#include "dialogs/SelectExistsLayoutDialog.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"
#include "tests/framed/FramedShell.h"

class WizardShell : public FramedShell {
 protected:
  void SetUp() override {
    FramedShell::SetUp();
    if (IsSkipped()) return;
    InstallExistsLayoutPage();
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
  void TearDown() override {
    CNewWizard::SetExistsLayoutPageFactory(nullptr);
    FramedShell::TearDown();
  }
  // Another path for the document, until the wizard opens the chosen frame.
  void MoveDocumentElsewhere() {
    GetActiveDocument()->SetPathName(fs::FromNativePath(zuftest::TempFolder() + "/wizard/ELSEWHERE.zuk"), FALSE);
  }

  std::string recent_;
};

namespace wizardshell {

constexpr int kEnded = 0;

// The template of the page shown, or kEnded once the wizard has gone.
inline int PageOf(const CNewWizard& wizard) {
  if (!wizard.isVisible()) return kEnded;
  const CPropertyPage* page = wizard.GetActivePage();
  return page ? page->GetTemplateId() : -1;
}

// A control of the sheet, else of the page shown.
inline QWidget* ControlOf(CNewWizard& wizard, int id) {
  if (QWidget* own = wizard.GetDlgItemWidget(id)) return own;
  CPropertyPage* page = wizard.GetActivePage();
  return page ? page->GetDlgItemWidget(id) : nullptr;
}

// What a dialog draws as its default button, by its text.
inline std::string DrawnDefault(const QWidget& dialog) {
  std::string drawn;
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    if (button->isDefault() && button->isVisible())
      drawn += (drawn.empty() ? "" : " and ") + button->text().toStdString();
  return drawn.empty() ? "(none)" : drawn;
}

}  // namespace wizardshell
