/*
 * Carries window rectangles, points and sizes over to Qt widgets and back, with child widgets and
 * top-level windows on separate paths. The top-level functions take the frame from the QWindow
 * behind the widget and fall back to the widget's own geometry, or its move(), while there is
 * none. SetWindowOuterRect combines them: it sizes the inside first, then places the frame.
 * Nothing is stored here, so the same call can answer differently once the window has been framed.
 */
#include "dialogs/WidgetWindow.h"

#include <algorithm>

#include <QApplication>
#include <QWindow>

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
    // A RECT's right and bottom lie one past the last pixel, while QRect::right() is the last
    // pixel itself, so the edges are added up: left 10 and width 100 give 110, not 109.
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
  // move() places the frame's corner but resize() sets the inside, so the frame's share comes off
  // the size. With a frame 16 wider than the inside, a width of 400 leaves 384 for the inside.
  const QRect frame = widget->frameGeometry();
  const QRect client = widget->geometry();
  const int extraW = frame.width() - client.width();
  const int extraH = frame.height() - client.height();
  widget->move(x, y);
  widget->resize(std::max(width - extraW, 0), std::max(height - extraH, 0));
}

SIZE WindowFrameExtra(const QWidget* window) {
  if (const QWindow* handle = window->windowHandle()) {
    const QMargins m = handle->frameMargins();
    return SIZE{m.left() + m.right(), m.top() + m.bottom()};
  }
  const QRect outer = window->frameGeometry();
  const QRect inner = window->geometry();
  return SIZE{outer.width() - inner.width(), outer.height() - inner.height()};
}

RECT WindowOuterRect(const QWidget* window) {
  const QWindow* handle = window->windowHandle();
  if (!handle) return WidgetWindowRect(window);
  const QMargins m = handle->frameMargins();
  const QRect r = window->geometry();
  // An inside at left 100, 400 wide, with margins of 8 on both sides gives an outer rectangle from
  // 92 to 508.
  return RECT{r.left() - m.left(), r.top() - m.top(), r.left() + r.width() + m.right(),
              r.top() + r.height() + m.bottom()};
}

void MoveWindowFrameTo(QWidget* window, const RECT& r) {
  QWindow* handle = window->windowHandle();
  if (!handle || !window->isVisible()) {
    window->move(r.left, r.top);
    return;
  }
  if (!handle->isExposed()) {
    handle->setFramePosition(QPoint(r.left, r.top));
    return;
  }
  // Here the inside is placed, so the margins are added: margins of 8 left and 31 top put the
  // inside at 108, 131 for a corner at 100, 100. The size is passed on unchanged.
  const QMargins m = handle->frameMargins();
  window->setGeometry(r.left + m.left(), r.top + m.top(), window->width(), window->height());
}

LONG PlacementSlack(const QWidget* window) {
  const QWindow* handle = window ? window->windowHandle() : nullptr;
  const qreal ratio = handle ? handle->devicePixelRatio() : (window ? window->devicePixelRatioF() : 1.0);
  return ratio > 1.0 ? 1 : 0;
}

bool IsWindowFramed(const QWidget* window) {
  const QWindow* handle = window && window->isVisible() ? window->windowHandle() : nullptr;
  return handle && handle->isExposed() && !handle->frameMargins().isNull();
}

void SetWindowOuterRect(QWidget* window, const RECT& r) {
  // The inside is kept at least one pixel each way, even when r is smaller than the frame. The
  // resize comes before the move because MoveWindowFrameTo hands on the size it finds.
  const SIZE extra = WindowFrameExtra(window);
  window->resize(std::max<int>(1, r.right - r.left - extra.cx),
                 std::max<int>(1, r.bottom - r.top - extra.cy));
  MoveWindowFrameTo(window, r);
}

void SetWidgetFont(QWidget* widget, const LOGFONT* font) {
  if (!widget) return;
  // Without a font the widget loses its own setting and takes the inherited font again.
  widget->setFont(font ? FontFromLogFont(*font) : QFont());
}

QWidget* OwningWindow(QWidget* w) {
  // The whole window type is compared, not tested for a bit, because Qt::Tool shares its bits with
  // other window types.
  if (w && (w->windowFlags() & Qt::WindowType_Mask) == Qt::Tool && w->parentWidget())
    return w->parentWidget()->window();
  return w;
}

QWidget* ActiveOwnerWindow() {
  QWidget* w = QApplication::activeModalWidget();
  if (!w) w = QApplication::activeWindow();
  // A window that was closed may still be the active one until the next activation.
  return w && w->isVisible() ? OwningWindow(w) : nullptr;
}
