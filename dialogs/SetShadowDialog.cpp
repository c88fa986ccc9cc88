/*
 * Lets the user drag a sample text's shadow over a preview and pick its colour, keeping both in
 * public members for the caller. OnInitDialog measures the sample picture, centres the preview in
 * its group box and places the tracker by the stored offset. A press inside the tracker runs the
 * drag; tracker messages arrive in SendMessage, where ConstrainTracker snaps the rectangle, and
 * the final position becomes the new offset. Painting works from those members, so a change only
 * needs update().
 */
#include "dialogs/SetShadowDialog.h"

#include <algorithm>

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "ImageProcessing/Image.h"
#include "dialogs/DialogPainting.h"
#include "dialogs/ImagePainting.h"
#include "foundation/FoundationServices.h"
#include "foundation/ModalServices.h"
#include "platform/Geometry.h"
#include "platform/gdi/GdiObject.h"

namespace {

constexpr RECT R(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

const DialogTemplate kTemplate{
    CSetShadowDialog::kTemplateId,
    190,
    150,
    "影の設定",
    {
        {CSetShadowDialog::kInstructionId, ControlKind::Static, R(7, 6, 176, 18),
         "文字をドラッグして影の位置を決めてください。", 0},
        {CSetShadowDialog::kPreviewGroupId, ControlKind::GroupBox, R(7, 26, 176, 90), "", 0},
        {CSetShadowDialog::kSwatchId, ControlKind::Static, R(7, 124, 20, 14), "", 0},
        {CSetShadowDialog::kColourId, ControlKind::PushButton, R(30, 124, 50, 14), "色(&C)...",
         kGroup | kTabStop},
        {IDOK, ControlKind::PushButton, R(86, 124, 46, 14), "OK", kGroup | kTabStop | kDefault},
        {IDCANCEL, ControlKind::PushButton, R(136, 124, 46, 14), "キャンセル", kTabStop},
    },
};

RECT WidgetRect(const QWidget* w) {
  if (!w) return RECT{};
  const QRect g = w->geometry();
  return RECT{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

}  // namespace

const DialogTemplate& CSetShadowDialog::Template() { return kTemplate; }

CSetShadowDialog::CSetShadowDialog(QWidget* parent) : CDialog(&kTemplate, parent) {}

BOOL CSetShadowDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  Localize(GetUIFont());
  CImage sample;
  // Without the picture the size is zero: the preview is then just its margins, and an empty
  // tracker rectangle contains no point, so no drag can start.
  m_sizeSample = sample.LoadBitmapResource(kTextPictureId)
                     ? SIZE{sample.GetLogicalWidth(), sample.GetLogicalHeight()}
                     : SIZE{0, 0};
  const RECT group = WidgetRect(GetDlgItemWidget(kPreviewGroupId));
  const int w = m_sizeSample.cx + 2 * kPreviewMargin;
  const int h = m_sizeSample.cy + 2 * kPreviewMargin;
  const int left = group.left + (RectWidth(group) - w) / 2;
  const int top = group.top + (RectHeight(group) - h) / 2;
  m_rcPreview = RECT{left, top, left + w, top + h};
  m_ptCentre = POINT{(m_rcPreview.left + m_rcPreview.right) / 2,
                     (m_rcPreview.top + m_rcPreview.bottom) / 2};
  // The tracker's midpoint stands for the offset. 25 dots put it 25 / 5 * 2 = 10 pixels from
  // m_ptCentre; 12 dots show as 4 pixels, and the member keeps 12 until a drag.
  const LONG x = m_ptCentre.x + OffsetToPixels(m_nOffsetX) - m_sizeSample.cx / 2;
  const LONG y = m_ptCentre.y + OffsetToPixels(m_nOffsetY) - m_sizeSample.cy / 2;
  m_tracker.m_rect = RECT{x, y, x + m_sizeSample.cx, y + m_sizeSample.cy};
  m_tracker.SetForceRedraw(TRUE);
  return TRUE;
}

void CSetShadowDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int w = RectWidth(m_rcPreview);
  const int h = RectHeight(m_rcPreview);
  if (w > 0 && h > 0) {
    // At the screen's own pixels, the pictures drawn from their vector sources for it.
    const gdi::DeviceScale scale(devicePixelRatioF());
    // The buffer is sized in device pixels, but with the ratio set its painter works in logical
    // ones, so the positions below need no scaling.
    QImage preview(scale.Edge(w), scale.Edge(h), QImage::Format_RGB32);
    preview.setDevicePixelRatio(scale.Ratio());
    preview.fill(ToQColor(GetSysColor(COLOR_3DFACE)));
    QPainter off(&preview);
    CImage shadow;
    CImage text;
    if (shadow.LoadBitmapResource(kShadowPictureId, scale.Ratio())) {
      const QImage picture = ToQImage(&shadow);
      off.drawImage((w - shadow.GetLogicalWidth()) / 2 + OffsetToPixels(m_nOffsetX),
                    (h - shadow.GetLogicalHeight()) / 2 + OffsetToPixels(m_nOffsetY), picture);
    }
    if (text.LoadBitmapResource(kTextPictureId, scale.Ratio())) {
      // The text's white background leaves the shadow as it is; its dark strokes cover it.
      const QImage picture = ToQImage(&text);
      // The AND needs the shadow in the buffer already: white bits keep what is there and black
      // ones clear it, so the text must be drawn second.
      off.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
      off.drawImage((w - text.GetLogicalWidth()) / 2, (h - text.GetLogicalHeight()) / 2, picture);
    }
    off.end();
    painter.drawImage(m_rcPreview.left, m_rcPreview.top, preview);
  }
  // The chosen colour shows only here; the shadow in the preview keeps the colours of its picture.
  DrawSwatch(&painter, WidgetRect(GetDlgItemWidget(kSwatchId)), m_crShadow);
}

void CSetShadowDialog::mousePressEvent(QMouseEvent* event) {
  const POINT point{event->position().toPoint().x(), event->position().toPoint().y()};
  if (event->button() == Qt::LeftButton && PtInRect(&m_tracker.m_rect, point) &&
      m_tracker.Track(this, point, TRUE)) {
    const RECT& r = m_tracker.m_rect;
    // Midpoint back to dots: 6 pixels right of the centre give 6 * 5 / 2 = 15.
    m_nOffsetX = PixelsToOffset((r.left + r.right) / 2 - m_ptCentre.x);
    m_nOffsetY = PixelsToOffset((r.top + r.bottom) / 2 - m_ptCentre.y);
    update();
  }
  CDialog::mousePressEvent(event);
}

void CSetShadowDialog::ConstrainTracker(const RECT& previous, CTracker* tracker) {
  if (!tracker) return;
  RECT& r = tracker->m_rect;
  // Whole steps of 2 pixels, cut toward zero and clamped: 7 pixels give 3 steps, so 6 pixels; 45
  // give 22, clamped to 10, so 20 pixels.
  const auto step = [](LONG centre, LONG home) {
    return std::clamp<LONG>((centre - home) / 2, -kMaxSteps, kMaxSteps);
  };
  const LONG cx = m_ptCentre.x + 2 * step((r.left + r.right) / 2, m_ptCentre.x);
  const LONG cy = m_ptCentre.y + 2 * step((r.top + r.bottom) / 2, m_ptCentre.y);
  const LONG w = RectWidth(previous);
  const LONG h = RectHeight(previous);
  // The size comes from the previous rectangle, so the tracker can move but not change size.
  // Adding w after the halved width is taken off keeps an odd width whole.
  r = RECT{cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h};
}

LRESULT CSetShadowDialog::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TRACKER_CHANGED) {
    const RECT* previous = reinterpret_cast<const RECT*>(wParam);
    ConstrainTracker(previous ? *previous : m_tracker.m_rect, reinterpret_cast<CTracker*>(lParam));
    return 1;
  }
  if (message == WM_TRACKER_DRAW) return 1;
  return CDialog::SendMessage(message, wParam, lParam);
}

BOOL CSetShadowDialog::OnCommand(int id, int code) {
  if (id == kColourId && code == BN_CLICKED) {
    // The chooser writes to a copy, so a cancelled choice leaves m_crShadow as it was.
    COLORREF chosen = m_crShadow;
    if (ModalServices* modal = GetModalServices(); modal && modal->ChooseColor(this, m_crShadow, &chosen)) {
      m_crShadow = chosen;
      update();
    }
    return TRUE;
  }
  return CDialog::OnCommand(id, code);
}
