/*
 * Shows caller-owned pages one at a time inside a single modal dialog. The sheet keeps guarded
 * pointers to them, and a page's window is created the first time the page is activated. Button
 * clicks arrive in OnCommand and lead to Step or Finish, where the active page's answer decides
 * what happens; steps then go through SetActivePage, where either page can refuse. Cancel is
 * passed to the created pages before the dialog ends.
 */
#include "dialogs/PropertySheet.h"

#include <QApplication>
#include <QPushButton>

CPropertyPage::CPropertyPage(int templateId) : CDialog(templateId, nullptr) {}
CPropertyPage::CPropertyPage(const DialogTemplate* dialogTemplate) : CDialog(dialogTemplate, nullptr) {}

BOOL CPropertyPage::OnSetActive() { return TRUE; }
// A page whose data exchange fails is not left.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
LRESULT CPropertyPage::OnWizardBack() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }
// Cancel and OK do nothing on a page by default; ending the dialog is the sheet's task.
void CPropertyPage::OnCancel() {}
void CPropertyPage::OnOK() {}

CPropertySheet::CPropertySheet(const std::string& caption, QWidget* parent, int startPage)
    : CDialog(kWizardSheetTemplateId, parent), m_sheetCaption(caption), m_startPage(startPage) {}

namespace {

void Detach(CPropertyPage* page) {
  page->hide();
  // Without a parent the page is no longer deleted along with the sheet, so its owner can delete
  // it.
  page->setParent(nullptr);
}

}  // namespace

CPropertySheet::~CPropertySheet() {
  // The pages are the caller's: take them out of the sheet before Qt deletes its children.
  for (const QPointer<CPropertyPage>& page : m_pages) {
    // The guarded pointer is null if the owner has already destroyed the page.
    if (!page) continue;
    Detach(page);
    page->m_sheet = nullptr;
  }
}

void CPropertySheet::RemovePage(int index) {
  if (index < 0 || index >= GetPageCount()) return;
  if (CPropertyPage* page = GetPage(index)) {
    Detach(page);
    page->m_sheet = nullptr;
  }
  // Later pages move down by one, and m_active has to follow. With page 2 active, removing page 0
  // makes it 1, while removing page 2 itself leaves -1, no active page.
  m_pages.erase(m_pages.begin() + index);
  if (m_active == index)
    m_active = -1;
  else if (m_active > index)
    --m_active;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  // A page is listed once; null and repeated additions are ignored.
  if (!page || GetPageIndex(page) >= 0) return;
  page->m_sheet = this;
  m_pages.emplace_back(page);
}

// Also null for a valid index whose page has been destroyed.
CPropertyPage* CPropertySheet::GetPage(int index) const {
  if (index < 0 || index >= GetPageCount()) return nullptr;
  return m_pages[static_cast<std::size_t>(index)].data();
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
  for (int i = 0; i < GetPageCount(); ++i)
    if (m_pages[static_cast<std::size_t>(i)].data() == page) return i;
  return -1;
}

// Called at each activation but does its work once, so a page keeps its controls and input when
// the user returns to it. The parent is set before Create, so that the window is made inside the
// sheet.
bool CPropertySheet::MakePage(CPropertyPage* page) {
  if (page->IsCreated()) return true;
  page->setParent(this, Qt::Widget);
  page->hide();
  if (!page->Create()) return false;
  page->move(0, 0);
  page->OnInitDialog();
  return true;
}

BOOL CPropertySheet::SetActivePage(int index) {
  CPropertyPage* next = GetPage(index);
  if (!next) return FALSE;
  // A user stepping with the sheet's buttons keeps the focus on them; otherwise the new page
  // takes it, as the wizard opens on its first page's control.
  const bool onSheetButton = IsSheetButton(focusWidget());
  CPropertyPage* current = GetActivePage();
  // The current page is asked before the next one is built. If the next page then fails or
  // refuses, the current one stays active although its OnKillActive has run, so that method must
  // not assume the page will really be left.
  if (current && current != next && !current->OnKillActive()) return FALSE;
  if (!MakePage(next)) return FALSE;
  if (!next->OnSetActive()) return FALSE;
  if (current && current != next) current->hide();
  // Set only after all refusals are past; during OnSetActive it still holds the index of the
  // previous page.
  m_active = index;
  next->show();
  next->raise();
  if (!onSheetButton)
    if (QWidget* first = next->GetFirstTabStop()) first->setFocus(Qt::TabFocusReason);
  return TRUE;
}

bool CPropertySheet::IsSheetButton(const QWidget* w) const {
  if (!w) return false;
  for (int id : {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDCANCEL})
    if (GetDlgItemWidget(id) == w) return true;
  return false;
}

// A page that is not in the sheet has index -1, which the other overload answers with FALSE.
BOOL CPropertySheet::SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

void CPropertySheet::SetWizardButtons(DWORD flags) {
  QWidget* back = GetDlgItemWidget(ID_WIZBACK);
  QWidget* next = GetDlgItemWidget(ID_WIZNEXT);
  QWidget* finish = GetDlgItemWidget(ID_WIZFINISH);
  // Noted before the buttons change, because Qt moves the focus away from a widget that is
  // disabled or hidden.
  QWidget* const focused = QApplication::focusWidget();
  const bool onButton = focused && (focused == back || focused == next || focused == finish);
  if (back) back->setEnabled((flags & PSWIZB_BACK) != 0);
  if (next) next->setEnabled((flags & PSWIZB_NEXT) != 0);
  if (finish) finish->setEnabled((flags & PSWIZB_FINISH) != 0);
  // Finish and Next take turns in being visible. PSWIZB_DISABLEDFINISH alone shows Finish but
  // leaves it disabled, as the enabling above tests PSWIZB_FINISH only.
  const bool finishShown = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
  QWidget* shown = finishShown ? finish : next;
  QWidget* gone = finishShown ? next : finish;
  if (shown) shown->setVisible(true);
  if (gone) gone->setVisible(false);
  SetDefID(finishShown ? ID_WIZFINISH : ID_WIZNEXT);
  // A focus on a button that went or was turned off is handed to the default button, not left
  // on whichever control the tab order gave it to.
  if (onButton && (focused->isHidden() || !focused->isEnabled()) && shown && shown->isEnabled())
    shown->setFocus(Qt::OtherFocusReason);
}

QPushButton* CPropertySheet::GetEnterButton() const {
  // The sheet's own choice of button comes first; only without one does Enter go to the focused
  // push button of the page.
  if (QPushButton* own = CDialog::GetEnterButton()) return own;
  const CPropertyPage* page = GetActivePage();
  return page ? page->GetFocusedPushButton() : nullptr;
}

int CPropertySheet::DoModal() {
  // The window must exist before its caption can be set. The -1 lets a caller tell a sheet that
  // was never shown from one that was cancelled.
  if (!Create()) return -1;
  SetWindowText(m_sheetCaption);
  return CDialog::DoModal();
}

BOOL CPropertySheet::OnInitDialog() {
  // A start index beyond the pages, such as 2 in a sheet of one page, or a start page that refuses
  // falls back to the first page.
  if (!SetActivePage(m_startPage)) SetActivePage(0);
  return TRUE;
}

void CPropertySheet::Step(bool forward) {
  CPropertyPage* page = GetActivePage();
  if (!page) return;
  // The page's answer picks the target: -1 stays, 0 goes to the neighbour, and another value is
  // the template id of the page to show.
  const LRESULT answer = forward ? page->OnWizardNext() : page->OnWizardBack();
  if (answer == -1) return;
  if (answer == 0) {
    // Needs no range check: Back on page 0 asks for index -1, and Next on the last page for the
    // page count, both of which SetActivePage refuses.
    SetActivePage(m_active + (forward ? 1 : -1));
    return;
  }
  for (int i = 0; i < GetPageCount(); ++i) {
    if (GetPage(i)->GetTemplateId() == answer) {
      SetActivePage(i);
      return;
    }
  }
}

void CPropertySheet::Finish() {
  CPropertyPage* page = GetActivePage();
  // Without an active page there is nobody to refuse, and the sheet ends.
  if (page && !page->OnWizardFinish()) return;
  EndDialog(ID_WIZFINISH);
}

BOOL CPropertySheet::OnCommand(int id, int code) {
  if (code != BN_CLICKED) return FALSE;
  // A command for a hidden or disabled button is taken as handled but has no effect, so hiding
  // Back, as CNewWizard does, also blocks its command.
  auto enabled = [this](int button) {
    QWidget* w = GetDlgItemWidget(button);
    return w && w->isEnabled() && !w->isHidden();
  };
  switch (id) {
    case ID_WIZBACK:
      if (enabled(ID_WIZBACK)) Step(false);
      return TRUE;
    case ID_WIZNEXT:
      if (enabled(ID_WIZNEXT)) Step(true);
      return TRUE;
    case ID_WIZFINISH:
      if (enabled(ID_WIZFINISH)) Finish();
      return TRUE;
    case IDOK:  // Enter with no default button on the sheet
      return TRUE;
    default:
      return CDialog::OnCommand(id, code);
  }
}

void CPropertySheet::OnCancel() {
  // Pages never created are passed over: their OnInitDialog has not run, so they have nothing to
  // undo.
  for (const QPointer<CPropertyPage>& page : m_pages)
    if (page && page->IsCreated()) page->OnCancel();
  EndDialog(IDCANCEL);
}

std::vector<Window*> CPropertySheet::GetExtraChildren() const {
  std::vector<Window*> pages;
  for (const QPointer<CPropertyPage>& page : m_pages)
    if (page && page->IsCreated()) pages.push_back(page.data());
  return pages;
}
