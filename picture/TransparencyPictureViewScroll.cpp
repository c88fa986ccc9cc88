/*
 * Handles zoom, scrolling and the place of the picture in the client, with the position held in
 * m_scroll. A scroll saves the old origin, takes the new one from the bar and renders the
 * difference, so the order of these steps matters. SetZoom updates the bars, centres the view and
 * then sends a size message. While m_bTracking is set, the bars and the wheel do not scroll;
 * AutoScroll moves the view by pointer position, and the timers repeat it through posted mouse
 * moves.
 */
#include "picture/TransparencyPictureView.h"

#include <algorithm>

#include <QCoreApplication>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "dialogs/CDialog.h"
#include "picture/LiveMouseMove.h"
#include "picture/PictureViewport.h"
#include "picture/RangeGeometry.h"
#include "picture/TransparencyGeometry.h"
#include "platform/Geometry.h"

using rangeview::ScaleUp;

// ---- coordinates ----------------------------------------------------------------------------

RECT CTransparencyPictureView::GetVisibleRect() const { return m_scroll.GetVisibleRect(); }

RECT CTransparencyPictureView::GetPictureArea() const {
  const QSize client = viewport()->size();
  const RECT visible = GetVisibleRect();
  const int zoom = m_scroll.GetZoom();
  auto axis = [zoom](LONG offset, LONG extent, LONG visibleExtent, LONG clientExtent, LONG* from,
                     LONG* to) {
    // A positive offset means a margin, so the full scaled extent is used. Otherwise the area
    // starts at 0 and is cut at the client edge: 251 visible columns at a zoom of 200 make 502
    // pixels, cut to 501 in a client of that width.
    if (offset > 0) {
      *from = offset;
      *to = offset + ScaleUp(extent, zoom);
    } else {
      *from = 0;
      *to = std::min<LONG>(ScaleUp(visibleExtent, zoom), clientExtent);
    }
  };
  RECT area{};
  const POINT offset = m_scroll.GetOffset();
  axis(offset.x, m_nWidth, RectWidth(visible), client.width(), &area.left, &area.right);
  axis(offset.y, m_nHeight, RectHeight(visible), client.height(), &area.top, &area.bottom);
  return area;
}

// ---- scroll bars, size and zoom -------------------------------------------------------------

int CTransparencyPictureView::GetPageSize(Qt::Orientation bar) const {
  // The step is an eighth of the picture, whatever the zoom: 100 pixels for a width of 800.
  return (bar == Qt::Horizontal ? m_nWidth : m_nHeight) / 8;
}

int CTransparencyPictureView::GetLastPosition(Qt::Orientation bar) const {
  const QScrollBar* b = bar == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
  return b->maximum();
}

void CTransparencyPictureView::UpdateScrollBars(BOOL keepPainting) {
  if (!keepPainting) SendMessage(WM_SETREDRAW, FALSE, 0);
  m_scroll.UpdateScrollBars();
  if (!keepPainting) SendMessage(WM_SETREDRAW, TRUE, 0);
}

void CTransparencyPictureView::OnSize() {
  if (!m_pPixels) return;
  UpdateScrollBars(TRUE);
  if (!m_bRenderOn) return;
  // The size is read after the bars are updated, because a bar that appears or goes changes the
  // viewport.
  const QSize client = viewport()->size();
  if (client.width() > 0 && client.height() > 0) {
    // The screen's own pixels, drawn on in the view's logical coordinates.
    if (!m_image.CreateAtRatio(client.width(), client.height(), viewport()->devicePixelRatioF()))
      throw EID_NO_RESOURCE;
  } else {
    m_image.Release();
  }
  Render(0, RECT{});
  viewport()->repaint();
}

void CTransparencyPictureView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Guarded([this] { OnSize(); });
}

void CTransparencyPictureView::SetZoom(int zoom, int x, int y) {
  // An unknown zoom step throws before any state has changed.
  if (!transparencyview::IsZoomStep(zoom)) throw EID_FAILED;
  m_scroll.SetZoom(zoom);
  UpdateScrollBars(FALSE);
  CenterOn(x, y);
  const QSize client = viewport()->size();
  // The height goes in the high word and the width in the low one: 640 by 480 gives 0x01E00280.
  SendMessage(WM_SIZE, 0,
              static_cast<LPARAM>((client.height() & 0xFFFF) << 16 | (client.width() & 0xFFFF)));
}

void CTransparencyPictureView::CenterOn(LONG x, LONG y) {
  const RECT visible = GetVisibleRect();
  // With 200 columns visible, centring on x 500 asks for an origin of 400. KeepOrigin then makes
  // this the previous origin too, so a later strip is not measured from the place before the jump.
  m_scroll.ScrollTo(x - RectWidth(visible) / 2, y - RectHeight(visible) / 2);
  m_scroll.KeepOrigin();
}

void CTransparencyPictureView::FitZoom() {
  // Going to the smallest zoom first means the client is measured with the bars as they are at
  // that zoom, not as the old zoom left them.
  SetZoom(transparencyview::kMinZoom, 0, 0);
  const QSize client = viewport()->size();
  SetZoom(transparencyview::FitZoomFor(m_nWidth, m_nHeight, client.width(), client.height()), 0, 0);
}

void CTransparencyPictureView::ZoomIn(POINT client) {
  const int zoom = m_scroll.GetZoom();
  if (zoom >= transparencyview::kMaxZoom) return;
  // The picture point must be taken before SetZoom changes the mapping; the new view is then
  // centred on it. ZoomOut does the same.
  const POINT p = m_scroll.ClientToPicture(client);
  SetZoom(transparencyview::NextZoom(zoom, true), p.x, p.y);
}

void CTransparencyPictureView::ZoomOut(POINT client) {
  const int zoom = m_scroll.GetZoom();
  if (zoom <= transparencyview::kMinZoom) return;
  const POINT p = m_scroll.ClientToPicture(client);
  SetZoom(transparencyview::NextZoom(zoom, false), p.x, p.y);
}

// ---- scrolling ------------------------------------------------------------------------------

void CTransparencyPictureView::ScrolledTo(Qt::Orientation bar) {
  // KeepOrigin has to come first: once TakeOrigin has run, the old origin that RenderStrip needs
  // would be lost.
  m_scroll.KeepOrigin();
  m_scroll.TakeOrigin(bar);
  Render(bar == Qt::Vertical ? 1 : 2, RECT{});
  viewport()->repaint();
}

void CTransparencyPictureView::OnScroll(Qt::Orientation bar, int code, int position) {
  if (m_bTracking) return;
  const bool horizontal = bar == Qt::Horizontal;
  if (!m_scroll.IsScrolling(bar)) return;
  const int now = horizontal ? m_scroll.GetOrigin().x : m_scroll.GetOrigin().y;
  const int page = GetPageSize(bar);
  int target = now;
  switch (code) {
    // Line and page commands move by the same step; from 300 in a picture 800 wide, either one
    // goes to 200.
    case SB_LINEUP:
    case SB_PAGEUP:
      target = now - page;
      break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
      target = now + page;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      target = position;
      break;
    default:
      return;
  }
  m_scroll.SetBarPosition(bar, target);
  ScrolledTo(bar);
}

void CTransparencyPictureView::scrollContentsBy(int dx, int dy) {
  // Bars moved by m_scroll itself need no rendering from here, since the code that moved them does
  // its own.
  if (m_scroll.IsSettingBars()) return;
  Guarded([&] {
    if (m_bTracking) {
      // Bars do not scroll while input runs: they go back to the origin.
      m_scroll.SetBarPosition(Qt::Horizontal, m_scroll.GetOrigin().x);
      m_scroll.SetBarPosition(Qt::Vertical, m_scroll.GetOrigin().y);
      return;
    }
    // The distances only tell which bar moved; the new origin is read from the bar by ScrolledTo.
    if (dx != 0) ScrolledTo(Qt::Horizontal);
    if (dy != 0) ScrolledTo(Qt::Vertical);
  });
}

void CTransparencyPictureView::wheelEvent(QWheelEvent* event) {
  // While input runs the wheel is swallowed; otherwise the dialog pages with it (handed on
  // here, as Qt passes only the wheel of the window system on to the parents).
  event->accept();
  if (!m_bTracking && m_pParentDialog) QCoreApplication::sendEvent(m_pParentDialog, event);
}

int CTransparencyPictureView::AutoScroll(int x, int y, int timerId) {
  const QSize client = viewport()->size();
  m_scroll.KeepOrigin();
  // Past the right and bottom edge only beyond them: the edge pixels count as inside.
  auto towards = [](int c, int extent) { return c < 0 ? -1 : c > extent ? 1 : 0; };
  // In a client 100 wide, an x of -5 steps left, 100 does not step and 101 steps right.
  const int moved = m_scroll.StepOrigin(towards(x, client.width()), towards(y, client.height()),
                                        kAutoScrollStep);
  if (moved) {
    Render(0, RECT{});
    viewport()->repaint();
    if (!m_bAutoScroll) {
      m_bAutoScroll = TRUE;
      // The timer is started only when the flag changes, so further moves during the same run do
      // not restart it.
      if (timerId >= 1 && timerId <= 3) m_timers[timerId - 1]->start();
    }
  } else if (x >= 0 && y >= 0 && x <= client.width() && y <= client.height()) {
    // The flag falls only with the pointer back inside. Outside, at the end of the scroll range,
    // it stays set and the timer keeps running.
    m_bAutoScroll = FALSE;
  }
  return moved;
}

void CTransparencyPictureView::OnTimer(int timerId) {
  if (timerId < 1 || timerId > 3) return;
  // AutoScroll only clears the flag; the timer stops itself here on its next tick, and the forced
  // redraw of the rubber band ends with it.
  if (!m_bAutoScroll) {
    m_timers[timerId - 1]->stop();
    if (timerId == kTimerRubberBand) m_tracker.SetForceRedraw(FALSE);
    return;
  }
  if (timerId == kTimerRubberBand) m_tracker.SetForceRedraw(TRUE);
  // The posted move lets the view go on scrolling while the pointer rests outside it and no real
  // moves arrive.
  PostLiveMouseMove(m_client);
}

