#include "dialogs/WidgetWindow.h"

#include <algorithm>

#include "platform/gdi/Font.h"

QFont FontFromLogFont(const LOGFONT& lf) {
  QFont font = Font(lf).Qt();
  // Screen text is drawn smoothly; only the page renderer needs the platform's hard edges.
  font.setStyleStrategy(QFont::PreferDefault);
  return font;
}

RECT WidgetWindowRect(const QWidget* widget) {
  if (!widget) return {};
  if (widget->isWindow()) {
    const QRect r = widget->frameGeometry();
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  }
  const QPoint p = widget->mapToGlobal(QPoint(0, 0));
  return RECT{p.x(), p.y(), p.x() + widget->width(), p.y() + widget->height()};
}

RECT WidgetClientRect(const QWidget* widget) {
  return widget ? RECT{0, 0, widget->width(), widget->height()} : RECT{};
}

POINT WidgetClientOrigin(const QWidget* widget) {
  if (!widget) return {};
  const QPoint p = widget->mapToGlobal(QPoint(0, 0));
  return POINT{p.x(), p.y()};
}

void MoveWidgetWindow(QWidget* widget, int x, int y, int width, int height) {
  if (!widget) return;
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (!widget->isWindow()) {
    widget->setGeometry(x, y, width, height);
    return;
  }
  const QRect frame = widget->frameGeometry();
  const QRect client = widget->geometry();
  const int extraW = frame.width() - client.width();
  const int extraH = frame.height() - client.height();
  widget->move(x, y);
  widget->resize(std::max(width - extraW, 0), std::max(height - extraH, 0));
}

void SetWidgetFont(QWidget* widget, const LOGFONT* font) {
  if (!widget) return;
  widget->setFont(font ? FontFromLogFont(*font) : QFont());
}
