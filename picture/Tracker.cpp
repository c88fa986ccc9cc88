/*
 * Runs a mouse drag that moves or resizes a rectangle, blocking the caller until it ends. Track
 * and TrackRubberBand choose a handle and lead to RunTrackLoop, which grabs mouse and keyboard and
 * spins a nested event loop. An application-wide filter passes mouse events to a CTrackerCore
 * built on this tracker and stops the loop when the core is done, the drag is cancelled or the
 * grab is lost. Drawing requests and change notices go to the owner window as messages, so the
 * owner must expect them while its own call to Track is still running.
 */
#include "picture/Tracker.h"

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "picture/TrackerCore.h"
#include "picture/TrackerOverlay.h"
#include "platform/Geometry.h"

namespace {

// Feeds the mouse and Esc of the whole application to one drag while it runs.
class TrackerLoopFilter : public QObject {
 public:
  TrackerLoopFilter(CTrackerCore* core, QWidget* widget, QEventLoop* loop)
      : m_core(core), m_widget(widget), m_loop(loop) {}

  bool eventFilter(QObject*, QEvent* event) override {
    // Checked on each event before anything else. The QPointer turns null if the window is
    // destroyed, and the event that reveals the loss still goes on to its receiver.
    if (!m_widget || QWidget::mouseGrabber() != m_widget) {
      // The window lost the grab (or is gone): the drag is over.
      End();
      return false;
    }
    switch (event->type()) {
      case QEvent::MouseMove:
      case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        const bool up = event->type() == QEvent::MouseButtonRelease;
        // Releasing another button is swallowed and does not end the drag.
        if (up && me->button() != Qt::LeftButton) return true;
        // The event may be addressed to any object in the application, so its position is taken
        // from the screen and mapped to the tracked window.
        const QPoint p = m_widget->mapFromGlobal(me->globalPosition().toPoint());
        // The two signed 16-bit halves, as a mouse message carries them.
        const POINT pt{static_cast<SHORT>(p.x()), static_cast<SHORT>(p.y())};
        if (!m_core->OnMouse(pt, up)) End();
        return true;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        // Cancel runs only for the right button, and its true result eats the event; other presses
        // pass through.
        return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && Cancel();
      case QEvent::KeyPress:
      case QEvent::ShortcutOverride:  // Esc must reach the loop, not a dialog's shortcut.
        return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && Cancel();
      default:
        return false;
    }
  }

  void End() {
    if (m_loop && m_loop->isRunning()) m_loop->quit();
    m_ended = true;
  }
  bool Ended() const { return m_ended; }

 private:
  // Esc or the right button: the core restores the rectangle and the drag ends, the event eaten.
  bool Cancel() {
    // The core is told before the loop is asked to quit, so the rectangle is already settled when
    // RunTrackLoop resumes.
    m_core->OnCancel();
    End();
    return true;
  }

  CTrackerCore* m_core;
  QPointer<QWidget> m_widget;
  QEventLoop* m_loop;
  bool m_ended = false;
};

}  // namespace

CTracker::CTracker() = default;
CTracker::~CTracker() = default;

void CTracker::DrawTrackerRect(const RECT* rect, Window* clipWindow, TrackerCanvas* dc,
                               Window* trackWindow) {
  // The record lives on this stack frame, so the owner may use the pointer only during the
  // message. An answer of 0 means the owner has dealt with the drawing; any other answer, or no
  // owner, leads to the default frame.
  TrackerDrawRecord record{rect, clipWindow, dc, trackWindow};
  if (m_pOwner &&
      m_pOwner->SendMessage(WM_TRACKER_DRAW, reinterpret_cast<WPARAM>(&record), 0) == 0)
    return;
  DrawDefaultDragRect(record);
}

void CTracker::DrawDefaultDragRect(const TrackerDrawRecord& record) {
  if (!record.dc || !record.rect) return;
  RECT r = *record.rect;
  NormalizeRect(&r);
  // The rectangle is in the tracked window's coordinates but is drawn in the clip window's. With
  // client origins at (100, 50) and (80, 40), point (5, 5) becomes (25, 15).
  if (record.clipWindow && record.trackWindow && record.clipWindow != record.trackWindow) {
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ClientToScreen(record.trackWindow, &a);
    ClientToScreen(record.trackWindow, &b);
    ScreenToClient(record.clipWindow, &a);
    ScreenToClient(record.clipWindow, &b);
    r = RECT{a.x, a.y, b.x, b.y};
  }
  // An erase that is not the last one is left to the next drawing, which replaces the frame.
  if (m_bFinalErase)
    record.dc->ShowDragRect(nullptr);
  else if (!m_bErase)
    record.dc->ShowDragRect(&r);
}

void CTracker::AdjustRect(int handle, RECT* rect) {
  // With inversion allowed the edges may cross, and a move of the whole rectangle does not change
  // its size, so neither needs the minimum.
  if (!rect || m_bAllowInvert || handle == hitMiddle) return;
  LONG* px = nullptr;
  LONG* py = nullptr;
  // The pointers refer to m_rect and serve only to tell which edges the handle moves; the limits
  // are applied to rect, which may be a different one.
  GetModifyPointers(handle, &px, &py);
  // The dragged edge gives way and the opposite one stays: with right at 100 and a minimum width
  // of 10, a left of 97 becomes 90.
  if (px == &m_rect.left) rect->left = std::min(rect->left, rect->right - m_sizeMin.cx);
  if (px == &m_rect.right) rect->right = std::max(rect->right, rect->left + m_sizeMin.cx);
  if (py == &m_rect.top) rect->top = std::min(rect->top, rect->bottom - m_sizeMin.cy);
  if (py == &m_rect.bottom) rect->bottom = std::max(rect->bottom, rect->top + m_sizeMin.cy);
}

void CTracker::OnChangedRect(const RECT& previous) {
  if (m_pOwner) {
    // The owner gets a pointer to the member, not to the caller's const rectangle, so the previous
    // value is copied there first unless it already is that member.
    RECT* prev = &m_rectPrevious;
    if (prev != &previous) *prev = previous;
    m_pOwner->SendMessage(WM_TRACKER_CHANGED, reinterpret_cast<WPARAM>(prev),
                          reinterpret_cast<LPARAM>(this));
  }
}

UINT CTracker::GetHandleMask() const {
  UINT mask = 0x0F;  // the corners
  RECT r = m_rect;
  NormalizeRect(&r);
  const int size = GetHandleSize();
  // An edge handle appears only where three fit side by side: with size 6, top and bottom need a
  // width of at least 18.
  if (RectWidth(r) >= 3 * size) mask |= (1u << hitTop) | (1u << hitBottom);
  if (RectHeight(r) >= 3 * size) mask |= (1u << hitLeft) | (1u << hitRight);
  return mask;
}

RECT CTracker::GetHandleRect(int handle) const {
  RECT r = m_rect;
  NormalizeRect(&r);
  const int size = GetHandleSize();
  // Handles lie inside the rectangle. From left 10 to right 40 with size 6, the middle one starts
  // at 10 + (30 - 6) / 2 = 22.
  const LONG midX = r.left + (RectWidth(r) - size) / 2;
  const LONG midY = r.top + (RectHeight(r) - size) / 2;
  LONG x = r.left, y = r.top;
  switch (handle) {
    case hitTopLeft: break;
    case hitTopRight: x = r.right - size; break;
    case hitBottomRight: x = r.right - size, y = r.bottom - size; break;
    case hitBottomLeft: y = r.bottom - size; break;
    case hitTop: x = midX; break;
    case hitRight: x = r.right - size, y = midY; break;
    case hitBottom: x = midX, y = r.bottom - size; break;
    case hitLeft: y = midY; break;
    default: return RECT{};
  }
  return RECT{x, y, x + size, y + size};
}

int CTracker::HitTestHandles(POINT point) const {
  const UINT mask = GetHandleMask();
  // The lowest number wins where handles overlap, so corners come before edges. The inside counts
  // as hitMiddle only after no handle matched.
  for (int h = 0; h < 8; ++h) {
    if (!(mask & (1u << h))) continue;
    const RECT hr = GetHandleRect(h);
    if (PtInRect(&hr, point)) return h;
  }
  RECT r = m_rect;
  NormalizeRect(&r);
  return PtInRect(&r, point) ? hitMiddle : hitNothing;
}

// The pointers lead into m_rect, so writing through them changes the tracker itself. An axis the
// handle does not move yields null, and hitMiddle yields left and top only.
void CTracker::GetModifyPointers(int handle, LONG** x, LONG** y) {
  LONG* px = nullptr;
  LONG* py = nullptr;
  switch (handle) {
    case hitTopLeft: px = &m_rect.left, py = &m_rect.top; break;
    case hitTopRight: px = &m_rect.right, py = &m_rect.top; break;
    case hitBottomRight: px = &m_rect.right, py = &m_rect.bottom; break;
    case hitBottomLeft: px = &m_rect.left, py = &m_rect.bottom; break;
    case hitTop: py = &m_rect.top; break;
    case hitRight: px = &m_rect.right; break;
    case hitBottom: py = &m_rect.bottom; break;
    case hitLeft: px = &m_rect.left; break;
    case hitMiddle: px = &m_rect.left, py = &m_rect.top; break;
    default: break;
  }
  if (x) *x = px;
  if (y) *y = py;
}

BOOL CTracker::Track(Window* window, POINT point, BOOL allowInvert, Window* clipWindow) {
  // Without an owner the first tracked window becomes it, and it stays so for later drags.
  if (!m_pOwner) m_pOwner = window;
  const int handle = HitTestHandles(point);
  if (handle < 0) return FALSE;
  m_bAllowInvert = allowInvert;
  return RunTrackLoop(handle, window, point, clipWindow, false);
}

BOOL CTracker::TrackRubberBand(Window* window, POINT point, BOOL allowInvert) {
  if (!m_pOwner) m_pOwner = window;
  m_bAllowInvert = allowInvert;
  // The band starts empty at the point and is dragged by its bottom right corner; with allowInvert
  // it can grow up or left as well. The old rectangle is gone even if the loop then refuses to
  // start.
  m_rect = RECT{point.x, point.y, point.x, point.y};
  return TrackHandle(hitBottomRight, window, point, nullptr);
}

void CTracker::ClearPreviousRect() { m_rectPrevious = RECT{}; }

BOOL CTracker::TrackHandle(int handle, Window* window, POINT point, Window* clipWindow) {
  return RunTrackLoop(handle, window, point, clipWindow, true);
}

BOOL CTracker::RunTrackLoop(int handle, Window* window, POINT point, Window* clipWindow,
                            bool honourForce) {
  // A grab held by any widget refuses the drag, which also keeps a second drag from starting
  // inside a running one.
  if (QWidget::mouseGrabber()) return FALSE;
  auto* widget = dynamic_cast<QWidget*>(window);
  if (!widget || handle < 0 || handle > hitMiddle) return FALSE;
  auto* clipWidget = dynamic_cast<QWidget*>(clipWindow);

  // The nested loop runs other handlers, which may destroy the window; the guard then turns null
  // and the releases below are skipped.
  QPointer<QWidget> guard(widget);
  // The grab must be in place before the loop starts, since the filter takes a missing grab as the
  // end of the drag.
  widget->grabMouse();
  widget->grabKeyboard();
  // Pending painting first, so that the drag is drawn over what the window shows now.
  if (widget->isVisible()) widget->repaint();
  if (clipWidget && clipWidget->isVisible()) clipWidget->repaint();

  auto overlay = std::make_unique<TrackerOverlay>(clipWidget ? clipWidget : widget);
  CTrackerCore core(this, handle, point, window, clipWindow, overlay.get(), honourForce);
  QEventLoop loop;
  TrackerLoopFilter filter(&core, widget, &loop);
  qApp->installEventFilter(&filter);
  loop.exec();
  // Removed as soon as the loop returns, so no later event reaches a drag that has ended.
  qApp->removeEventFilter(&filter);
  overlay.reset();
  if (guard) {
    guard->releaseKeyboard();
    guard->releaseMouse();
  }
  // The result is settled last, with the overlay gone and the grabs released.
  return core.Finish();
}
