/*
 * Walks a window tree depth first and shifts points between screen and client coordinates, through
 * Window's virtual calls alone.
 */
#include "platform/Window.h"

namespace {

bool Walk(Window* parent, WNDENUMPROC proc, LPARAM data) {
  for (Window* child : parent->GetChildren()) {
    if (!child) continue;
    if (!proc(child, data)) return false;
    // A false answer passes up through every level, so no later sibling or cousin is visited.
    if (!Walk(child, proc, data)) return false;
  }
  return true;
}

}  // namespace

BOOL EnumChildWindows(Window* parent, WNDENUMPROC proc, LPARAM data) {
  if (!parent || !proc) return FALSE;
  return Walk(parent, proc, data) ? TRUE : FALSE;
}

BOOL ScreenToClient(const Window* window, POINT* point) {
  if (!window || !point) return FALSE;
  // With the origin at 100,50 the screen point 130,70 becomes 30,20.
  POINT origin = window->GetClientOrigin();
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

BOOL ClientToScreen(const Window* window, POINT* point) {
  if (!window || !point) return FALSE;
  POINT origin = window->GetClientOrigin();
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}
