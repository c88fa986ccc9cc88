/*
 * Loads the three zoom cursors and shows one over a widget, converting each on first use and
 * keeping the result until the next Load or Clear.
 */
#include "picture/ZoomCursors.h"

#include <QWidget>

#include "picture/IconImage.h"

bool ZoomCursors::Load() {
  Clear();
  m_hZoomIn = LoadCursorById(kZoomIn);
  m_hZoomOut = LoadCursorById(kZoomOut);
  m_hNoZoom = LoadCursorById(kNoZoom);
  return m_hZoomIn && m_hZoomOut && m_hNoZoom;
}

void ZoomCursors::Clear() {
  m_hZoomIn = m_hZoomOut = m_hNoZoom = nullptr;
  m_made.clear();
}

void ZoomCursors::Apply(QWidget* client, int id) {
  if (id == IDC_ARROW) {
    client->setCursor(Qt::ArrowCursor);
    return;
  }
  if (id == IDC_CROSS) {
    client->setCursor(Qt::CrossCursor);
    return;
  }
  auto found = m_made.find(id);
  if (found == m_made.end()) {
    // An id that is neither zoom-in nor zoom-out gets the no-zoom cursor.
    const HCURSOR cursor = id == kZoomIn ? m_hZoomIn : id == kZoomOut ? m_hZoomOut : m_hNoZoom;
    found = m_made.emplace(id, CursorToQCursor(cursor)).first;
  }
  client->setCursor(found->second);
}
