/*
 * Runs each of the shell's dialogs modally as a local object and returns what DoModal answers. The
 * grid, line and roll paper calls copy the caller's values into the dialog before it runs and back
 * only on IDOK, so cancelling leaves the caller's data as it was. Given a null pointer, those
 * three show nothing and answer IDCANCEL.
 */
#include "app/AppDialogService.h"

#include "dialogs/HeaderInfoDialog.h"
#include "dialogs/NewWizard.h"
#include "dialogs/SelectSaveDialog.h"
#include "dialogs/SetEnvDialog.h"
#include "dialogs/SetGridDialog.h"
#include "dialogs/SetLineDialog.h"
#include "dialogs/SetRollPaperDialog.h"

int AppDialogService::RunNewWizard(QWidget* parent, int mode) {
  CNewWizard wizard("", parent, 0);
  return wizard.DoModal(mode);
}

int AppDialogService::RunSelectSave(QWidget* parent, int mode) {
  CSelectSaveDialog dialog(mode, parent);
  return dialog.DoModal();
}

int AppDialogService::RunHeaderInfo(QWidget* parent) {
  CHeaderInfoDialog dialog(parent);
  return dialog.DoModal();
}

int AppDialogService::RunSetEnv(QWidget* parent) {
  CSetEnvDialog dialog(parent);
  return dialog.DoModal();
}

int AppDialogService::RunSetGrid(QWidget* parent, GridDialogValues* values) {
  if (!values) return IDCANCEL;
  CSetGridDialog dialog(parent);
  // The members must be filled before DoModal, which does not return until the dialog is closed.
  dialog.m_bShowGrid = values->showGrid;
  dialog.m_bSnapGrid = values->snapGrid;
  dialog.m_nGridWidth = values->width;
  dialog.m_nGridHeight = values->height;
  const int result = dialog.DoModal();
  if (result == IDOK) {
    values->showGrid = dialog.m_bShowGrid;
    values->snapGrid = dialog.m_bSnapGrid;
    values->width = dialog.m_nGridWidth;
    values->height = dialog.m_nGridHeight;
  }
  return result;
}

int AppDialogService::RunSetLine(QWidget* parent, int* points) {
  if (!points) return IDCANCEL;
  CSetLineDialog dialog(parent);
  dialog.m_nWidth = *points;
  const int result = dialog.DoModal();
  if (result == IDOK) *points = dialog.m_nWidth;
  return result;
}

int AppDialogService::RunSetRollPaper(QWidget* parent, RollPaperDialogValues* values) {
  if (!values) return IDCANCEL;
  CSetRollPaperDialog dialog(parent);
  // The limits only go in; of the three values the length alone is written back.
  dialog.SetRange(values->minLength, values->maxLength);
  dialog.m_nLength = values->length;
  const int result = dialog.DoModal();
  if (result == IDOK) values->length = static_cast<int>(dialog.GetLength(-1, FALSE));
  return result;
}
