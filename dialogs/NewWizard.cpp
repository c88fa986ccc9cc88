/*
 * Runs a modal sheet whose pages live for one run. DoModal(mode) builds them, lends them to the
 * base sheet as plain pointers, and takes them out again before they are destroyed. The mode is
 * stored before the sheet is created, because OnInitDialog reads it to decide whether Back is
 * shown. The existing-layout page comes from one factory shared by all wizards, which has to be
 * installed before a run that wants that page.
 */
#include "dialogs/NewWizard.h"

#include <vector>

#include "app/ActiveDocument.h"
#include "app/MainFrameLink.h"
#include "dialogs/DSCPaperSettingDialog.h"
#include "dialogs/PaperSettingDialog.h"
#include "dialogs/SelectStartDialog.h"
#include "foundation/FoundationServices.h"

namespace {

// A static inside a function is built on first use, so the factory can be installed even while
// other modules' globals are still being constructed.
CNewWizard::PageFactory& ExistsLayoutPageFactory() {
  static CNewWizard::PageFactory factory;
  return factory;
}

// The pages of one run, in sheet order.
std::vector<std::unique_ptr<CWizardDialog>> MakePages(int mode) {
  std::vector<std::unique_ptr<CWizardDialog>> pages;
  // Adds nothing when no factory is installed or when it returns null. In WIZARD_OPEN_FRAME the
  // list then stays empty and DoModal answers -1.
  auto existsLayout = [&pages] {
    if (const CNewWizard::PageFactory& make = ExistsLayoutPageFactory())
      if (std::unique_ptr<CWizardDialog> page = make()) pages.push_back(std::move(page));
  };
  switch (mode) {
    case WIZARD_START:
      pages.push_back(std::make_unique<CSelectStartDialog>());
      pages.push_back(std::make_unique<CPaperSettingDialog>());
      pages.push_back(std::make_unique<CDSCPaperSettingDialog>());
      existsLayout();
      break;
    case WIZARD_NEW_FRAME:
      pages.push_back(std::make_unique<CPaperSettingDialog>());
      break;
    case WIZARD_NEW_DSC_FRAME:
      pages.push_back(std::make_unique<CDSCPaperSettingDialog>());
      break;
    case WIZARD_OPEN_FRAME:
      existsLayout();
      break;
    default:
      break;
  }
  return pages;
}

}  // namespace

CNewWizard::CNewWizard(const std::string& caption, QWidget* parent, int startPage)
    : CPropertySheet(caption, parent, startPage) {}

CNewWizard::~CNewWizard() = default;

void CNewWizard::SetExistsLayoutPageFactory(PageFactory factory) {
  ExistsLayoutPageFactory() = std::move(factory);
}

int CNewWizard::DoModal() { return 0; }

int CNewWizard::DoModal(int mode) {
  m_nMode = mode;
  m_bClosingAfterOpen = false;
  std::vector<std::unique_ptr<CWizardDialog>> pages = MakePages(mode);
  if (pages.empty()) return -1;
  for (const auto& page : pages) AddPage(page.get());
  const int result = CPropertySheet::DoModal();
  while (GetPageCount() > 0) RemovePage(GetPageCount() - 1);
  pages.clear();
  // -1 is what the base sheet returns when its window could not be created, so there is no new
  // layout to refresh the view for.
  if (result != -1) OnDestroy();
  return result;
}

BOOL CNewWizard::OnInitDialog() {
  CPropertySheet::OnInitDialog();
  Localize(GetUIFont());
  if (QWidget* back = GetDlgItemWidget(ID_WIZBACK)) back->setVisible(m_nMode == WIZARD_START);
  // The sheet closes only through its buttons and Esc.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  CenterWindow();
  return TRUE;
}

void CNewWizard::CloseAfterOpen() {
  // The flag covers just this call: the base OnCancel calls the pages directly, so they can query
  // it while they handle the Cancel.
  m_bClosingAfterOpen = true;
  OnCancel();
  m_bClosingAfterOpen = false;
}

void CNewWizard::OnDestroy() {
  if (!GetActiveDocument()) return;
  MainFrameLink* frame = GetMainFrameLink();
  if (frame && frame->HasActiveView()) frame->InitialUpdateActiveView();
}
