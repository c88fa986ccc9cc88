/*
 * Reports window-frame measures, the beep and the present mouse and keyboard state through Qt.
 * Both measures share one search for a decorated window and fall back to the style when it finds
 * none, so their values can change once a window is shown.
 */
#include "app/QtDesktopServices.h"

#include <algorithm>
#include <optional>

#include <QApplication>
#include <QCursor>
#include <QMargins>
#include <QStyle>
#include <QWidget>
#include <QWindow>

namespace {

// The frame margins of a shown, decorated top-level window, tool windows first.
std::optional<QMargins> ShownFrameMargins() {
  std::optional<QMargins> any;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // A widget without a window handle has no frame of its own to read.
    if (!w->isVisible() || !w->windowHandle()) continue;
    const QMargins m = w->windowHandle()->frameMargins();
    if (m.isNull()) continue;
    // The flags also carry hint bits, so the type has to be masked out before comparing.
    if ((w->windowFlags() & Qt::WindowType_Mask) == Qt::Tool) return m;
    if (!any) any = m;
  }
  return any;
}

}  // namespace

int QtDesktopServices::GetSmallCaptionHeight() {
  // The top margin holds the caption and the border, the bottom one the border alone: 31 over 8
  // leaves a caption of 23. A thicker bottom gives 0, not a negative height.
  if (const auto m = ShownFrameMargins()) return std::max(m->top() - m->bottom(), 0);
  return QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

int QtDesktopServices::GetSizingFrameHeight() {
  if (const auto m = ShownFrameMargins()) return m->bottom();
  return QApplication::style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
}

void QtDesktopServices::MessageBeep(UINT) { QApplication::beep(); }

InputState QtDesktopServices::GetLiveInputState() {
  InputState state;
  const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
  const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
  state.leftButton = buttons.testFlag(Qt::LeftButton);
  state.rightButton = buttons.testFlag(Qt::RightButton);
  state.shift = keys.testFlag(Qt::ShiftModifier);
  state.control = keys.testFlag(Qt::ControlModifier);
  const QPoint p = QCursor::pos();
  state.cursor = POINT{p.x(), p.y()};
  return state;
}
