#pragma once
// Window rectangles as the dialogs and picture editors place them.
#include "platform/Window.h"

// The window's outer rectangle in its parent's client coordinates (in screen coordinates when
// it has no parent). FALSE for a null window or out.
BOOL GetWindowRectInParent(const Window* window, RECT* out);
// The top-left corner of that rectangle.
BOOL GetWindowPosInParent(const Window* window, POINT* out);
// Width and height of that rectangle; 0 for a null window.
int GetWindowWidth(const Window* window);
int GetWindowHeight(const Window* window);
// The screen position that centres w over the other window's client area: over's outer left +
// (over's client width - w's outer width) / 2, likewise for y. Returns out; out unchanged when
// a window is null.
POINT* CalcCenterPosition(POINT* out, const Window* w, const Window* over);
