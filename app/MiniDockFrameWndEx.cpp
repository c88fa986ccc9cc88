#include "app/MiniDockFrameWndEx.h"

#include <QCloseEvent>
#include <QMouseEvent>

CMiniDockFrameWndEx::CMiniDockFrameWndEx(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {}

CMiniDockFrameWndEx::~CMiniDockFrameWndEx() = default;

void CMiniDockFrameWndEx::SetBar(QWidget* barWidget, Window* bar) {
  m_pBar = bar;
  m_pBarWidget = barWidget;
  if (!barWidget) return;
  barWidget->setParent(this, Qt::Widget);
  barWidget->move(0, 0);
  barWidget->show();
  resize(barWidget->size());
}

void CMiniDockFrameWndEx::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  SendMessageToDescendants(m_pBar, WM_SAVE_FLOAT_POS, 0, 0);
}

void CMiniDockFrameWndEx::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_pBarWidget) m_pBarWidget->setGeometry(0, 0, width(), height());
}

void CMiniDockFrameWndEx::closeEvent(QCloseEvent* event) {
  // The user cannot close a bar (a window manager may still show a close box), but the
  // program's own closes go through: the application's quit closes every window and is
  // cancelled by any window that refuses.
  if (event->spontaneous()) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void CMiniDockFrameWndEx::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) activateWindow();
  QWidget::mousePressEvent(event);
}

void SendMessageToDescendants(Window* window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window) return;
  window->SendMessage(message, wParam, lParam);
  for (Window* child : window->GetChildren()) SendMessageToDescendants(child, message, wParam, lParam);
}
