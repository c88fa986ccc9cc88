/*
 * Sets the box up in one pass: base set-up, localized texts, then centring.
 */
#include "app/WaitPrintSettingDialog.h"

#include "foundation/FoundationServices.h"

CWaitPrintSettingDialog::CWaitPrintSettingDialog() : CDialog(kTemplateId) {}

BOOL CWaitPrintSettingDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  Localize(GetUIFont());
  CenterWindow();
  return TRUE;
}
