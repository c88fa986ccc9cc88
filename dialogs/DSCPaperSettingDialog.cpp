/*
 * Carries one orientation index through the page: the saved setting selects the radio button when
 * the page opens, and Finish hands the checked button's index to the document and back to the
 * setting. UpdateData drives both directions through DoDataExchange.
 */
#include "dialogs/DSCPaperSettingDialog.h"

#include "app/ActiveDocument.h"
#include "app/ZUFEditorAppInstance.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/DataExchange.h"
#include "dialogs/NewWizard.h"

namespace {

constexpr int kPortraitIcon = 252;
constexpr int kLandscapeIcon = 253;

}  // namespace

CDSCPaperSettingDialog::CDSCPaperSettingDialog() : CWizardDialog(kTemplateId) {
  m_nPageBitmap = kPageBitmapId;
  m_strTitle = LoadCaption(kTitleTextId);
}

BOOL CDSCPaperSettingDialog::OnInitDialog() {
  CWizardDialog::OnInitDialog();
  m_nOrientation = GetAppSettings().GetDSCZUFDefaultPaperDirection();
  UpdateData(FALSE);
  return TRUE;
}

void CDSCPaperSettingDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Radio(dx, kPortraitId, m_nOrientation);
}

LRESULT CDSCPaperSettingDialog::OnWizardBack() { return CNewWizard::kStartPageId; }

BOOL CDSCPaperSettingDialog::OnWizardFinish() {
  if (!UpdateData(TRUE)) return FALSE;
  CZUFEditorDoc* doc = GetActiveDocument();
  if (!doc) return FALSE;
  doc->NewDSCFrame(m_nOrientation);
  // Runs after the document check, so a Finish without a document leaves the saved default as it
  // was.
  if (CZUFEditorApp* app = GetZUFEditorApp()) app->SetDSCZUFDefaultPaperDirection(m_nOrientation);
  doc->SetDSCFrame(TRUE);
  return TRUE;
}

void CDSCPaperSettingDialog::OnPaint(CDC* dc) {
  DrawPage(dc);
  DrawIconAt(dc, kPortraitIcon, kPortraitIconId);
  DrawIconAt(dc, kLandscapeIcon, kLandscapeIconId);
}
