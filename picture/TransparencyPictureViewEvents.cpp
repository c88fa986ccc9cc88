/*
 * Turns Qt mouse and key events into calls to the view's own handlers, and picks the pointer
 * shape. Mouse positions are rounded to whole client pixels first and their handlers run inside
 * Guarded, while keys go straight to PassSquareKey with a flag for pressed or released. The cursor
 * depends on the picture area, the current tool and the zoom.
 */
#include "picture/TransparencyPictureView.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "picture/PictureViewport.h"
#include "picture/TransparencyGeometry.h"
#include "platform/Geometry.h"

namespace {

POINT PointOf(const QMouseEvent* event) {
  const QPoint q = event->position().toPoint();
  return POINT{q.x(), q.y()};
}

}  // namespace

void CTransparencyPictureView::mousePressEvent(QMouseEvent* event) {
  const POINT p = PointOf(event);
  if (event->button() == Qt::LeftButton)
    Guarded([&] { OnLeftDown(p, event->modifiers()); });
  else if (event->button() == Qt::RightButton)
    Guarded([&] { OnRightDown(p); });
}

void CTransparencyPictureView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const POINT p = PointOf(event);
  Guarded([&] { OnLeftDoubleClick(p); });
}

void CTransparencyPictureView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const POINT p = PointOf(event);
  Guarded([&] { OnLeftUp(p); });
}

void CTransparencyPictureView::mouseMoveEvent(QMouseEvent* event) {
  const POINT p = PointOf(event);
  Guarded([&] { OnMove(p); });
}

void CTransparencyPictureView::keyPressEvent(QKeyEvent* event) { PassSquareKey(this, event, true); }

void CTransparencyPictureView::keyReleaseEvent(QKeyEvent* event) {
  PassSquareKey(this, event, false);
}

void CTransparencyPictureView::UpdateCursor(POINT point) {
  const int zoom = m_scroll.GetZoom();
  int id = IDC_ARROW;
  const RECT area = GetPictureArea();
  // Outside the picture, or with no pixels loaded, the arrow stays. At the last zoom step the
  // matching zoom tool gets the no-zoom cursor, in line with ZoomIn and ZoomOut, which return
  // there without a change.
  if (m_pPixels && PtInRect(&area, point)) {
    if (m_nTool == kToolZoomIn)
      id = zoom >= transparencyview::kMaxZoom ? kCursorNoZoom : kCursorZoomIn;
    else if (m_nTool == kToolZoomOut)
      id = zoom <= transparencyview::kMinZoom ? kCursorNoZoom : kCursorZoomOut;
    else
      id = IDC_CROSS;
  }
  ApplyCursor(id);
}

void CTransparencyPictureView::ApplyCursor(int id) {
  m_nCursorId = id;
  m_cursors.Apply(m_client, id);
}

