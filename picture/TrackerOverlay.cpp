#include "picture/TrackerOverlay.h"

#include <QPainter>

namespace {

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

TrackerOverlay::TrackerOverlay(QWidget* over) : QWidget(over) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  if (over) setGeometry(over->rect());
  raise();
  show();
}

void TrackerOverlay::ShowDragRect(const RECT* rect) {
  if (m_shown) update(ToQRect(*m_shown).adjusted(-1, -1, 1, 1));
  if (rect)
    m_shown = *rect;
  else
    m_shown.reset();
  if (m_shown) update(ToQRect(*m_shown).adjusted(-1, -1, 1, 1));
}

void TrackerOverlay::paintEvent(QPaintEvent*) {
  if (!m_shown) return;
  const QRect r = ToQRect(*m_shown);
  if (r.width() <= 0 || r.height() <= 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, false);
  // Dark dots over light ones: a frame that shows on every colour, as a halftone frame does.
  QPen light(QColor(255, 255, 255), 1);
  painter.setPen(light);
  painter.drawRect(r.adjusted(0, 0, -1, -1));
  QPen dark(QColor(0, 0, 0), 1, Qt::DotLine);
  painter.setPen(dark);
  painter.drawRect(r.adjusted(0, 0, -1, -1));
}
