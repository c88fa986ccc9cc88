/*
 * Builds a mouse move from the current cursor, buttons and keys and queues it for a widget. The
 * state comes from the desktop services if there are any and from Qt otherwise; both fill one
 * InputState, so the event is made the same way.
 */
#include "picture/LiveMouseMove.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>

#include "app/DesktopServices.h"

void PostLiveMouseMove(QWidget* client) {
  InputState input;
  if (GetDesktopServices()) {
    input = GetLiveInputState();
  } else {
    const QPoint c = QCursor::pos();
    input.cursor = POINT{c.x(), c.y()};
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
    input.leftButton = buttons & Qt::LeftButton;
    input.rightButton = buttons & Qt::RightButton;
    input.shift = keys & Qt::ShiftModifier;
    input.control = keys & Qt::ControlModifier;
  }
  Qt::MouseButtons buttons;
  if (input.leftButton) buttons |= Qt::LeftButton;
  if (input.rightButton) buttons |= Qt::RightButton;
  Qt::KeyboardModifiers keys;
  if (input.shift) keys |= Qt::ShiftModifier;
  if (input.control) keys |= Qt::ControlModifier;
  const QPointF global(input.cursor.x, input.cursor.y);
  const QPointF local = client->mapFromGlobal(global);
  // The event queue takes ownership and deletes the event after delivery, so it must be on the
  // heap. A move changes no button, hence NoButton beside the held ones.
  QCoreApplication::postEvent(
      client, new QMouseEvent(QEvent::MouseMove, local, global, Qt::NoButton, buttons, keys));
}
