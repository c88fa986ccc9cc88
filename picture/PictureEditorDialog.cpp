#include "picture/PictureEditorDialog.h"

#include <algorithm>

#include <QMoveEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QWindow>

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
  m_bFramePending = false;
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
  m_rcSaved = saved;
  m_bPlacePending = true;
  SetWindowOuterRect(this, PlacementOfSaved());
}

// The stored rectangle at least as large as the window can be (its minimum inside with the
// frame known now), then kept inside the work area: the rectangle the window really takes.
RECT CPictureEditorDialog::PlacementOfSaved() const {
  RECT r = m_rcSaved;
  const SIZE frame = WindowFrameExtra(this);
  r.right = std::max<LONG>(r.right, r.left + minimumWidth() + frame.cx);
  r.bottom = std::max<LONG>(r.bottom, r.top + minimumHeight() + frame.cy);
  const RECT work = GetWorkArea();
  return IsRectEmpty(&work) ? r : rangeview::ClampWindowRect(r, work);
}

void CPictureEditorDialog::StoreCurrentWindowRect() {
  if (!m_bInitialized || isMinimized() || isMaximized()) return;
  StoreWindowRect(WindowOuterRect(this));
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
  // Every show is framed anew; the window tells when (its first exposure).
  if (QWindow* window = windowHandle()) {
    window->installEventFilter(this);
    m_bFramePending = true;
  }
  if (m_bPlacePending) SetWindowOuterRect(this, PlacementOfSaved());
}

bool CPictureEditorDialog::eventFilter(QObject* watched, QEvent* event) {
  if (m_bFramePending && event->type() == QEvent::Expose && watched == windowHandle() &&
      windowHandle()->isExposed())
    OnFramed();
  return CDialog::eventFilter(watched, event);
}

// Until now the frame's size was unknown (none), so the stored outer rectangle went to the
// inside and the frame came on top of it: the window is placed again with its real frame, and
// what it stands at is stored, so that the next open starts from the same outer rectangle.
void CPictureEditorDialog::OnFramed() {
  m_bFramePending = false;
  if (m_bPlacePending) {
    m_bPlacePending = false;
    SetWindowOuterRect(this, PlacementOfSaved());
  }
  StoreCurrentWindowRect();
}
