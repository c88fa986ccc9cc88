/*
 * Runs the waiting events once under a temporary application-wide filter that swallows keyboard
 * and mouse-button input and mouse moves.
 */
#include "dialogs/HeldInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace {

bool IsHeldInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return true;
    default:
      return false;
  }
}

class InputDropper : public QObject {
 protected:
  // Returning true ends the event here, before its receiver sees it.
  bool eventFilter(QObject*, QEvent* event) override { return IsHeldInput(event->type()); }
};

}  // namespace

void DeliverWaitingEventsDroppingInput() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  InputDropper dropper;
  // The filter covers just this pass, so input that arrives during it is dropped too.
  app->installEventFilter(&dropper);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  app->removeEventFilter(&dropper);
}
