#pragma once
// The platform window calls over a Qt widget: geometry, text and font as the localizers and the
// window-geometry helpers use them.
#include <QFont>
#include <QWidget>

#include "platform/Window.h"

// The Qt font of a LOGFONT (face, height in pixels, weight, italic, underline).
QFont FontFromLogFont(const LOGFONT& lf);

// Geometry of a widget in the platform's terms.
RECT WidgetWindowRect(const QWidget* widget);   // outer rectangle, screen coordinates
RECT WidgetClientRect(const QWidget* widget);   // 0, 0, width, height
POINT WidgetClientOrigin(const QWidget* widget);
// Outer rectangle x, y, width, height: in the parent's client coordinates for a child, on the
// screen for a top-level window.
void MoveWidgetWindow(QWidget* widget, int x, int y, int width, int height);
void SetWidgetFont(QWidget* widget, const LOGFONT* font);
