/*
 * Builds the about box from its template and localizes its texts when it opens.
 */
#include "app/AboutDlg.h"

#include "foundation/FoundationServices.h"

CAboutDlg::CAboutDlg(QWidget* parent) : CDialog(kTemplateId, parent) {}

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  Localize(GetUIFont());
  return TRUE;
}
