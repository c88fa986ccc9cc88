/*
 * Sends the wizard on to the page of the checked option and keeps the show-at-start setting.
 * OnInitDialog reads the kind of frame that may be edited, which then decides the option hidden,
 * the spacing in OnSetActive and the icons painted. The setting is written when the page is left,
 * so OnCancel has to undo it from the copy taken at initialisation.
 */
#include "dialogs/SelectStartDialog.h"

#include "app/ZUFEditorAppInstance.h"
#include "dialogs/DataExchange.h"
#include "dialogs/NewWizard.h"

CSelectStartDialog::CSelectStartDialog() : CWizardDialog(kTemplateId) {
  m_nPageBitmap = kPageBitmapId;
  m_strTitle = LoadCaption(kTitleTextId);
}

BOOL CSelectStartDialog::OnInitDialog() {
  CWizardDialog::OnInitDialog();
  // The second copy is not touched again, so it still holds the opening value when OnCancel needs
  // it.
  m_bShowAtStart = m_bShowAtStartSaved = GetAppSettings().GetShowNewWizardOnStartUp();
  m_nEditableFrameType = GetAppSettings().GetEditableFrameType();
  QWidget* single = GetDlgItemWidget(kNewFrameId);
  QWidget* camera = GetDlgItemWidget(kNewDSCFrameId);
  switch (m_nEditableFrameType) {
    case 1:  // camera frame sets only
      CheckDlgButton(kNewDSCFrameId, BST_CHECKED);
      // The camera option now leads the group and is reached with Tab.
      if (camera) camera->setFocusPolicy(Qt::StrongFocus);
      if (single) single->hide();
      break;
    case 2:  // single frames only
      CheckDlgButton(kNewFrameId, BST_CHECKED);
      if (camera) camera->hide();
      break;
    default:
      CheckDlgButton(kNewFrameId, BST_CHECKED);
      break;
  }
  // Carries only the show-at-start box; the option buttons were set directly above.
  UpdateData(FALSE);
  return TRUE;
}

void CSelectStartDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Check(dx, kShowAtStartId, m_bShowAtStart);
}

void CSelectStartDialog::Shift(int optionId, int iconId, int dy) {
  // The icon's static moves with its option because OnPaint takes the icon's place from it.
  for (int id : {optionId, iconId}) {
    QWidget* w = GetDlgItemWidget(id);
    if (w) w->move(w->x(), w->y() + dy);
  }
}

BOOL CSelectStartDialog::OnSetActive() {
  if (!CWizardDialog::OnSetActive()) return FALSE;
  // Distances are taken on the layout just localized, so repeated activations do not drift.
  const QWidget* single = GetDlgItemWidget(kNewFrameId);
  const QWidget* camera = GetDlgItemWidget(kNewDSCFrameId);
  const QWidget* open = GetDlgItemWidget(kOpenFrameId);
  if (!single || !camera || !open) return TRUE;
  // Both gaps are measured before anything moves. With options at y 40, 100 and 160 each gap is
  // 60: type 1 puts the camera option at 70 and the open option at 130, type 2 puts the single
  // option at 70 and the open option at 130. Either way the remaining two stand 60 apart, centred
  // on the old middle.
  const int upper = camera->y() - single->y();
  const int lower = open->y() - camera->y();
  if (m_nEditableFrameType == 1) {
    Shift(kNewDSCFrameId, kNewDSCFrameIconId, -(upper / 2));
    Shift(kOpenFrameId, kOpenFrameIconId, -(lower / 2));
  } else if (m_nEditableFrameType == 2) {
    Shift(kNewFrameId, kNewFrameIconId, upper / 2);
    Shift(kOpenFrameId, kOpenFrameIconId, -(lower / 2));
  }
  return TRUE;
}

// The result is the id of the next page; -1 keeps the wizard here, when the exchange fails or no
// option is checked.
LRESULT CSelectStartDialog::OnWizardNext() {
  if (!UpdateData(TRUE)) return -1;
  if (IsDlgButtonChecked(kNewFrameId) == BST_CHECKED) return CNewWizard::kPaperPageId;
  if (IsDlgButtonChecked(kNewDSCFrameId) == BST_CHECKED) return CNewWizard::kDSCPaperPageId;
  if (IsDlgButtonChecked(kOpenFrameId) == BST_CHECKED) return CNewWizard::kExistsLayoutPageId;
  return -1;
}

BOOL CSelectStartDialog::OnKillActive() {
  if (!CWizardDialog::OnKillActive()) return FALSE;
  if (CZUFEditorApp* app = GetZUFEditorApp()) app->SetShowNewWizardOnStartUp(m_bShowAtStart);
  return TRUE;
}

void CSelectStartDialog::OnCancel() {
  const CNewWizard* wizard = GetWizard();
  const bool afterOpen = wizard && wizard->IsClosingAfterOpen();
  // The wizard also closes through here after opening a frame, and then the new setting stands. A
  // page without a wizard counts as cancelled.
  if (!afterOpen)
    if (CZUFEditorApp* app = GetZUFEditorApp()) app->SetShowNewWizardOnStartUp(m_bShowAtStartSaved);
  CWizardDialog::OnCancel();
}

void CSelectStartDialog::OnPaint(CDC* dc) {
  DrawPage(dc);
  // Icons are painted on the page itself, so hiding an option does not hide its icon; these tests
  // leave it out.
  if (m_nEditableFrameType != 1) DrawIconAt(dc, kNewFrameIcon, kNewFrameIconId);
  if (m_nEditableFrameType != 2) DrawIconAt(dc, kNewDSCFrameIcon, kNewDSCFrameIconId);
  DrawIconAt(dc, kOpenFrameIcon, kOpenFrameIconId);
}
