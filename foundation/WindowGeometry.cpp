/*
 * Reads a window's screen rectangle and, when it has a parent, maps both corners into the parent's
 * client coordinates. Position, width and height all go through that lookup and share its null
 * handling, while centring works on screen rectangles directly.
 */
#include "foundation/WindowGeometry.h"

#include "platform/Geometry.h"

BOOL GetWindowRectInParent(const Window* window, RECT* out) {
  if (!window || !out) return FALSE;
  RECT r = window->GetWindowRect();
  if (const Window* parent = window->GetParent()) {
    POINT topLeft{r.left, r.top};
    POINT bottomRight{r.right, r.bottom};
    ScreenToClient(parent, &topLeft);
    ScreenToClient(parent, &bottomRight);
    r = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  }
  *out = r;
  return TRUE;
}

BOOL GetWindowPosInParent(const Window* window, POINT* out) {
  RECT r;
  if (!out || !GetWindowRectInParent(window, &r)) return FALSE;
  *out = POINT{r.left, r.top};
  return TRUE;
}

int GetWindowWidth(const Window* window) {
  RECT r;
  return GetWindowRectInParent(window, &r) ? RectWidth(r) : 0;
}

int GetWindowHeight(const Window* window) {
  RECT r;
  return GetWindowRectInParent(window, &r) ? RectHeight(r) : 0;
}

POINT* CalcCenterPosition(POINT* out, const Window* w, const Window* over) {
  if (!out || !w || !over) return out;
  const RECT outer = over->GetWindowRect();
  const RECT client = over->GetClientRect();
  const RECT mine = w->GetWindowRect();
  // With over's left at 100 and client width 400, a 200 wide window goes to 200; a 600 wide one
  // goes to 0, left of over.
  out->x = outer.left + (RectWidth(client) - RectWidth(mine)) / 2;
  out->y = outer.top + (RectHeight(client) - RectHeight(mine)) / 2;
  return out;
}
