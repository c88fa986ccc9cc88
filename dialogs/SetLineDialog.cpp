/*
 * Asks for a line width in whole points and closes only on one that can be applied. Typing updates
 * the member and the OK button at once; OK reads the edit again, checks the fixed range and then
 * asks the active layout.
 */
#include "dialogs/SetLineDialog.h"

#include "app/DigitEdit.h"
#include "dialogs/DataExchange.h"
#include "dialogs/DisplayUnits.h"
#include "foundation/LocalizedMessage.h"
#include "foundation/ModalServices.h"
#include "foundation/FoundationServices.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutServices.h"

CSetLineDialog::CSetLineDialog(QWidget* parent) : CDialog(kTemplateId, parent) {}

QWidget* CSetLineDialog::CreateControlWidget(const ControlTemplate& t) {
  if (t.id != kWidthId) return CDialog::CreateControlWidget(t);
  m_pWidthEdit = new CDigitEdit(this);
  m_pWidthEdit->SetAllowMinus(FALSE);
  return m_pWidthEdit;
}

void CSetLineDialog::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, kWidthId, m_nWidth); }

BOOL CSetLineDialog::OnInitDialog() {
  // Raised before the base call, which loads the edit from this member.
  if (m_nWidth < 1) m_nWidth = 1;
  CDialog::OnInitDialog();
  Localize(GetUIFont());
  if (m_pWidthEdit) {
    // Three characters hold 256 but also 999, so OnOK still has to check the range.
    m_pWidthEdit->setMaxLength(3);
    m_pWidthEdit->Commit();
  }
  if (QWidget* ok = GetDlgItemWidget(IDOK)) ok->setEnabled(m_nWidth > 0);
  return TRUE;
}

BOOL CSetLineDialog::OnCommand(int id, int code) {
  if (id == kWidthId && code == EN_CHANGE) {
    m_nWidth = ReadInt(GetDlgItemText(kWidthId));
    if (QWidget* ok = GetDlgItemWidget(IDOK)) ok->setEnabled(m_nWidth > 0);
    return TRUE;
  }
  return CDialog::OnCommand(id, code);
}

void CSetLineDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (m_nWidth < 1 || m_nWidth > kMaxPoints) {
    // These texts repeat the limits of the test above and must change together with kMaxPoints.
    const std::vector<FormatArg> args{"1", "256"};
    LocalizedMessageBox(164, MB_OK | MB_ICONERROR, &args, this);
    return;
  }
  CLayoutManager* layout = GetActiveLayoutManager();
  // The range check comes first, so the layout is asked about 5 to 1280 dots at most; 10 points
  // are passed as 50.
  if (layout && !layout->CheckLineWidth(m_nWidth * kDotsPerPoint)) {
    LocalizedMessageBox(160, MB_OK | MB_ICONERROR, nullptr, this);
    return;
  }
  EndDialog(IDOK);
}
