#pragma once
// A picture editor view's client area as a window of its own, so the tracker can grab it and
// work in its coordinates; its messages and Shift go to the view. View is the editor's view
// class: a QWidget and Window with SendMessage and OnSquareKey.
#include <QKeyEvent>
#include <QWidget>

#include "dialogs/WidgetWindow.h"
#include "platform/Window.h"

// The one key both picture editors answer themselves, wherever it arrives (the view, or its
// client area while the tracker holds the keyboard): Shift down or up goes to the view's square
// rule; every other key is left to the dialog.
template <typename View>
void PassSquareKey(View* view, QKeyEvent* event, bool down) {
  if (event->key() != Qt::Key_Shift) {
    event->ignore();
    return;
  }
  view->OnSquareKey(down);
  event->accept();
}

template <typename View>
class PictureViewport : public QWidget, public Window {
 public:
  explicit PictureViewport(View* view) : QWidget(view), m_view(view) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    return m_view->SendMessage(message, wParam, lParam);
  }
  Window* GetParent() const override { return m_view; }
  RECT GetWindowRect() const override { return WidgetWindowRect(this); }
  RECT GetClientRect() const override { return WidgetClientRect(this); }
  POINT GetClientOrigin() const override { return WidgetClientOrigin(this); }

 protected:
  // While the tracker holds the keyboard the keys come here.
  void keyPressEvent(QKeyEvent* event) override { PassSquareKey(m_view, event, true); }
  void keyReleaseEvent(QKeyEvent* event) override { PassSquareKey(m_view, event, false); }

 private:
  View* m_view;
};
