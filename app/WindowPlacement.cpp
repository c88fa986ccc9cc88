/*
 * Works out start-up rectangles by arithmetic alone: no state is kept and no window is touched.
 * The Place functions first test whether a saved place exists and otherwise derive a default.
 * Corrections treat the horizontal and the vertical axis separately. Clamping may shrink a
 * rectangle, while shifting and pushing keep its size.
 */
#include "app/WindowPlacement.h"

#include "app/ZUFEditorApp.h"

namespace {

// One marked coordinate is enough: left -32768 with top 200 still counts as never saved.
bool NeverSaved(LONG left, LONG top) {
  return left == CZUFEditorApp::kNotSaved || top == CZUFEditorApp::kNotSaved;
}

// Moves first and cuts only what still sticks out. In a work area of 0 to 1000, 700 to 1200
// becomes 500 to 1000, while 100 to 1300 becomes -200 to 1000 and is cut to 0 to 1000.
void ClampAxis(LONG* low, LONG* high, LONG workLow, LONG workHigh) {
  if (*high > workHigh) {
    const LONG d = *high - workHigh;
    *low -= d;
    *high -= d;
    if (*low < workLow) *low = workLow;
  } else if (*low < workLow) {
    const LONG d = workLow - *low;
    *low += d;
    *high += d;
    if (*high > workHigh) *high = workHigh;
  }
}

// At most one correction applies, the far edge first: 700 to 1200 in 0 to 1000 gives d = -200.
void ShiftAxis(LONG* low, LONG* high, LONG workLow, LONG workHigh) {
  LONG d = 0;
  if (*high > workHigh) d = workHigh - *high;
  else if (*low < workLow) d = workLow - *low;
  *low += d;
  *high += d;
}

RECT At(LONG x, LONG y, SIZE size) { return RECT{x, y, x + size.cx, y + size.cy}; }

// Whether the two rectangles share an area (an empty one shares none).
bool Overlap(const RECT& a, const RECT& b) {
  // Strict comparisons: rectangles that merely touch do not overlap, which lets a bar lie flush
  // against the main window.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom &&
         a.left < a.right && a.top < a.bottom && b.left < b.right && b.top < b.bottom;
}

}  // namespace

RECT ClampRectToWorkArea(RECT rect, const RECT& work) {
  ClampAxis(&rect.left, &rect.right, work.left, work.right);
  ClampAxis(&rect.top, &rect.bottom, work.top, work.bottom);
  return rect;
}

RECT PlaceMainWindow(const RECT& saved, const RECT& present, const RECT& work) {
  if (NeverSaved(saved.left, saved.top)) {
    return RECT{present.left, present.top, present.left + kDefaultMainWindowWidth,
                present.top + kDefaultMainWindowHeight};
  }
  return ClampRectToWorkArea(saved, work);
}

RECT PushInsideRightBottom(RECT rect, const RECT& work) {
  const LONG dx = rect.right > work.right ? rect.right - work.right : 0;
  const LONG dy = rect.bottom > work.bottom ? rect.bottom - work.bottom : 0;
  return RECT{rect.left - dx, rect.top - dy, rect.right - dx, rect.bottom - dy};
}

RECT ShiftInsideKeepSize(RECT rect, const RECT& work) {
  ShiftAxis(&rect.left, &rect.right, work.left, work.right);
  ShiftAxis(&rect.top, &rect.bottom, work.top, work.bottom);
  return rect;
}

RECT PlaceToolBoxFrame(const RECT& saved, SIZE present, const RECT& mainWindow, const RECT& work) {
  if (!NeverSaved(saved.left, saved.top)) return ClampRectToWorkArea(saved, work);
  return PushInsideRightBottom(At(mainWindow.right, mainWindow.top, present), work);
}

RECT PlaceModeBarFrame(POINT saved, SIZE present, const RECT& mainWindow, const RECT& toolBox,
                       const RECT& work) {
  if (!NeverSaved(saved.x, saved.y)) return ShiftInsideKeepSize(At(saved.x, saved.y, present), work);
  // Each side slides along the main window's edge into the work area; a side has room when the
  // bar then lies whole inside it, off the main window and off the shown tool box.
  const auto whole = [&](const RECT& r) {
    return r.left >= work.left && r.top >= work.top && r.right <= work.right &&
           r.bottom <= work.bottom && !Overlap(r, mainWindow) && !Overlap(r, toolBox);
  };
  // Slides sideways only, so the bar stays flush with the main window. Without room vertically,
  // whole() fails and the next side is tried.
  const auto alongX = [&](RECT r) {
    ShiftAxis(&r.left, &r.right, work.left, work.right);
    return r;
  };
  const auto alongY = [&](RECT r) {
    ShiftAxis(&r.top, &r.bottom, work.top, work.bottom);
    return r;
  };
  const RECT below = alongX(At(mainWindow.left, mainWindow.bottom, present));
  if (whole(below)) return below;
  const RECT above = alongX(At(mainWindow.left, mainWindow.top - present.cy, present));
  if (whole(above)) return above;
  RECT right = At(mainWindow.right, mainWindow.bottom - present.cy, present);
  if (Overlap(right, toolBox)) right = At(mainWindow.right, toolBox.bottom, present);
  // Sliding up may bring the bar back onto the tool box; whole() then rejects it.
  right = alongY(right);
  if (whole(right)) return right;
  const RECT left = alongY(At(mainWindow.left - present.cx, mainWindow.bottom - present.cy, present));
  if (whole(left)) return left;
  return ShiftInsideKeepSize(At(mainWindow.left, mainWindow.bottom, present), work);
}
