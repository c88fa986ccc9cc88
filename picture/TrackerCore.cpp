/*
 * Turns pointer positions into changes of the tracker's own rectangle and decides when the frame
 * is erased and redrawn. The constructor takes the starting state, then OnMouse runs per event
 * until a release or OnCancel ends the drag. Finish comes last, as it clears the erase flags and
 * gives the result.
 */
#include "picture/TrackerCore.h"

#include "platform/Geometry.h"

CTrackerCore::CTrackerCore(CTracker* tracker, int handle, POINT point, Window* window,
                           Window* clipWindow, TrackerCanvas* dc, bool honourForce)
    : m_tracker(tracker),
      m_handle(handle),
      m_window(window),
      m_clipWindow(clipWindow),
      m_dc(dc),
      m_saved(tracker->m_rect),
      m_width(RectWidth(tracker->m_rect)),
      m_height(RectHeight(tracker->m_rect)),
      m_honourForce(honourForce) {
  tracker->GetModifyPointers(handle, &m_px, &m_py);
  // Keeps the side from jumping to the pointer: pressed at 103 on a side at 100, the offset is 3,
  // and a move to 120 gives 117.
  if (m_px) m_offsetX = point.x - *m_px;
  if (m_py) m_offsetY = point.y - *m_py;
}

void CTrackerCore::Draw(const RECT* rect) {
  m_tracker->DrawTrackerRect(rect, m_clipWindow, m_dc, m_window);
}

bool CTrackerCore::OnMouse(POINT point, bool buttonUp) {
  if (m_ended) return false;
  CTracker& t = *m_tracker;
  const bool force = m_honourForce && t.m_bForceRedraw;
  t.m_rectPrevious = t.m_rect;
  if (m_px) *m_px = point.x - m_offsetX;
  if (m_py) *m_py = point.y - m_offsetY;
  if (m_handle == CTracker::hitMiddle) {
    t.m_rect.right = t.m_rect.left + m_width;
    t.m_rect.bottom = t.m_rect.top + m_height;
  }
  t.AdjustRect(m_handle, &t.m_rect);
  t.m_bFinalErase = buttonUp ? TRUE : FALSE;
  if (t.m_rect != t.m_rectPrevious || t.m_bFinalErase || force) {
    if (m_drawn) {
      t.m_bErase = TRUE;
      const RECT previous = t.m_rectPrevious;
      Draw(&previous);
    }
    t.OnChangedRect(t.m_rectPrevious);
    // A release does not count as drawing, so a click without a drawn move lets Finish restore the
    // starting rectangle.
    if (!buttonUp) m_drawn = true;
  }
  if (buttonUp) {
    m_ended = true;
    return false;
  }
  // The owner may have changed either rectangle while it was told of the change.
  if (t.m_rect != t.m_rectPrevious || force) {
    t.m_bErase = FALSE;
    const RECT now = t.m_rect;
    Draw(&now);
  }
  return true;
}

void CTrackerCore::OnCancel() {
  if (m_ended) return;
  CTracker& t = *m_tracker;
  if (m_drawn) {
    t.m_bErase = TRUE;
    t.m_bFinalErase = TRUE;
    // Erase before restoring: the frame on screen stands at the current rectangle.
    const RECT now = t.m_rect;
    Draw(&now);
  }
  t.m_rect = m_saved;
  m_ended = true;
}

BOOL CTrackerCore::Finish() {
  m_ended = true;
  CTracker& t = *m_tracker;
  if (!m_drawn) t.m_rect = m_saved;
  t.m_bErase = FALSE;
  t.m_bFinalErase = FALSE;
  return t.m_rect != m_saved ? TRUE : FALSE;
}
