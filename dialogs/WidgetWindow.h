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

// Top-level windows by their outer rectangle, frame included. The frame's size is the one the
// window system reports once the window exists, else what the widget has been told so far; a
// window manager frames a shown window a little later, and only from then on is it known.
SIZE WindowFrameExtra(const QWidget* window);
// The inside's rectangle on the screen widened by that frame.
RECT WindowOuterRect(const QWidget* window);
// Moves a top-level window so that its outer top-left corner is at r's. A framed window is
// placed by its inside, from the frame the window system reports; one shown but not framed yet
// asks for its frame's place, which the window manager honours when it frames it; one never
// shown takes the place as its frame's.
void MoveWindowFrameTo(QWidget* window, const RECT& r);
// How far a place the program asks for may come back from the window system, in logical pixels
// on each axis: 0 at a scale of 1; 1 above it, where the frame's native pixels are rounded.
LONG PlacementSlack(const QWidget* window);
// Shown, on the screen and framed: the window system reports a frame around it.
bool IsWindowFramed(const QWidget* window);
// Moves and sizes a top-level window so that its outer rectangle is r, by the frame known now.
void SetWindowOuterRect(QWidget* window, const RECT& r);
void SetWidgetFont(QWidget* widget, const LOGFONT* font);

// The window a dialog or box over w belongs to: w, or for a floating tool window its own
// parent window.
QWidget* OwningWindow(QWidget* w);
// The window a dialog or box without a parent belongs to: the owning window of the active modal
// window, else of the active window; null when no shown window of the program is active.
QWidget* ActiveOwnerWindow();
