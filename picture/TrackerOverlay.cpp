#include "picture/TrackerOverlay.h"

#include <QPainter>

#include "platform/gdi/DeviceScale.h"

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
  // On a screen of another ratio in its own pixels: the frame as wide as a logical pixel, on the
  // device cells of the rectangle's edge, so that it is as wide on every side at any scale.
  const gdi::DeviceScale scale(devicePixelRatioF());
  // Dark dots over light ones: a frame that shows on every colour, as a halftone frame does.
  if (scale.IsIdentity()) {
    painter.setPen(QPen(QColor(255, 255, 255), 1));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(QColor(0, 0, 0), 1, Qt::DotLine));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    return;
  }
  const RECT d = scale.Rect(*m_shown);
  const int w = scale.Width(1);
  painter.scale(1 / scale.Ratio(), 1 / scale.Ratio());
  const QRectF along(d.left + w / 2.0, d.top + w / 2.0, d.right - d.left - w, d.bottom - d.top - w);
  painter.setPen(QPen(QColor(255, 255, 255), w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter.drawRect(along);
  painter.setPen(QPen(QColor(0, 0, 0), w, Qt::DotLine, Qt::FlatCap, Qt::MiterJoin));
  painter.drawRect(along);
}
