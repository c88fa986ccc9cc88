#include "picture/PictureEditorDialog.h"

#include "dialogs/ErrorReporter.h"
#include "layout/ImageFrameItem.h"

CPictureEditorDialog::CPictureEditorDialog(const DialogTemplate* dialogTemplate, int noItemResult,
                                           QWidget* parent)
    : CDialog(dialogTemplate, parent), m_noItemResult(noItemResult) {}

CPictureEditorDialog::~CPictureEditorDialog() = default;

int CPictureEditorDialog::DoModal() { return m_noItemResult; }

int CPictureEditorDialog::DoModal(CLayoutItem* item) {
  auto* picture = dynamic_cast<CImageFrameItem*>(item);
  if (!picture || !AcceptsItem(picture)) return kFailed;
  CImage* preview = picture->GetImage();
  if (!preview || !preview->IsValid()) return kFailed;
  m_pItem = picture;
  int result = CDialog::DoModal();
  OnModalEnded();
  m_pItem = nullptr;
  // A dialog that could not be made is a failure as well.
  if (result != IDOK && result != IDCANCEL) result = kFailed;
  return result;
}

void CPictureEditorDialog::Fail(int code) {
  ReportErrorID(code);
  EndDialog(kFailed);
}
