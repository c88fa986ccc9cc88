#pragma once
// The transparency view's client area as a window of its own, so the tracker can grab it and
// work in its coordinates; its messages and Shift go to the view.
#include <QKeyEvent>
#include <QWidget>

#include "dialogs/WidgetWindow.h"
#include "picture/TransparencyPictureView.h"
#include "platform/Window.h"

class TransparencyViewport : public QWidget, public Window {
 public:
  explicit TransparencyViewport(CTransparencyPictureView* view) : QWidget(view), m_view(view) {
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
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() != Qt::Key_Shift) {
      event->ignore();
      return;
    }
    m_view->OnSquareKey(true);
  }
  void keyReleaseEvent(QKeyEvent* event) override {
    if (event->key() != Qt::Key_Shift) {
      event->ignore();
      return;
    }
    m_view->OnSquareKey(false);
  }

 private:
  CTransparencyPictureView* m_view;
};
