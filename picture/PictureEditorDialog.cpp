#include "picture/PictureEditorDialog.h"

#include <algorithm>

#include <QMoveEvent>
#include <QResizeEvent>
#include <QShowEvent>

#include "app/ZUFEditorApp.h"
#include "dialogs/ErrorReporter.h"
#include "dialogs/WidgetWindow.h"
#include "foundation/ModalServices.h"
#include "layout/ImageFrameItem.h"
#include "picture/RangeGeometry.h"
#include "platform/Geometry.h"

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
  m_bInitialized = false;
  int result = CDialog::DoModal();
  OnModalEnded();
  m_bInitialized = false;
  m_bPlacePending = false;
  m_pItem = nullptr;
  // A dialog that could not be made is a failure as well.
  if (result != IDOK && result != IDCANCEL) result = kFailed;
  return result;
}

void CPictureEditorDialog::Fail(int code) {
  ReportErrorID(code);
  EndDialog(kFailed);
}

void CPictureEditorDialog::MeasureControlMargins(int drawAreaId) {
  const QWidget* ok = GetDlgItemWidget(IDOK);
  const QWidget* cancel = GetDlgItemWidget(IDCANCEL);
  const QWidget* area = GetDlgItemWidget(drawAreaId);
  if (!ok || !cancel || !area) throw EID_FAILED;
  m_nCancelRight = width() - cancel->geometry().right() - 1;
  m_nCancelBottom = height() - cancel->geometry().bottom() - 1;
  m_nButtonGap = cancel->x() - (ok->geometry().right() + 1);
  m_drawAreaPos = area->pos();
}

void CPictureEditorDialog::PlaceButtonsAndView(QWidget* view) {
  QWidget* ok = GetDlgItemWidget(IDOK);
  QWidget* cancel = GetDlgItemWidget(IDCANCEL);
  if (!ok || !cancel || !view) return;
  const int w = width(), h = height();
  const int cx = w - m_nCancelRight - cancel->width();
  const int cy = h - m_nCancelBottom - cancel->height();
  cancel->move(cx, cy);
  ok->move(cx - m_nButtonGap - ok->width(), cy);
  cancel->update();
  ok->update();
  const int viewW = std::max(w - 2 * m_drawAreaPos.x(), 1);
  const int viewH = std::max(ok->y() - 8 - m_drawAreaPos.y(), 1);
  view->setGeometry(m_drawAreaPos.x(), m_drawAreaPos.y(), viewW, viewH);
}

void CPictureEditorDialog::PlaceAtStoredRect() {
  const RECT saved = GetStoredWindowRect();
  if (saved.left == CZUFEditorApp::kNotSaved || saved.top == CZUFEditorApp::kNotSaved) return;
  const RECT work = GetWorkArea();
  const RECT r = IsRectEmpty(&work) ? saved : rangeview::ClampWindowRect(saved, work);
  MoveWidgetWindow(this, r.left, r.top, RectWidth(r), RectHeight(r));
  m_rcPlacement = r;
  m_bPlacePending = true;
}

void CPictureEditorDialog::StoreCurrentWindowRect() {
  if (!m_bInitialized || isMinimized() || isMaximized()) return;
  StoreWindowRect(WidgetWindowRect(this));
}

void CPictureEditorDialog::resizeEvent(QResizeEvent* event) {
  CDialog::resizeEvent(event);
  Guarded([this] {
    LayoutControls();
    StoreCurrentWindowRect();
  });
}

void CPictureEditorDialog::moveEvent(QMoveEvent* event) {
  CDialog::moveEvent(event);
  StoreCurrentWindowRect();
}

void CPictureEditorDialog::showEvent(QShowEvent* event) {
  CDialog::showEvent(event);
  if (!m_bPlacePending) return;
  m_bPlacePending = false;
  const RECT& r = m_rcPlacement;
  MoveWidgetWindow(this, r.left, r.top, RectWidth(r), RectHeight(r));
}
