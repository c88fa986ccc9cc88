#include "app/WindowPlacement.h"

#include "app/ZUFEditorApp.h"

namespace {

bool NeverSaved(LONG left, LONG top) {
  return left == CZUFEditorApp::kNotSaved || top == CZUFEditorApp::kNotSaved;
}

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
  if (!NeverSaved(saved.x, saved.y)) {
    const RECT kept = ShiftInsideKeepSize(At(saved.x, saved.y, present), work);
    if (!Overlap(kept, mainWindow)) return kept;
  }
  const RECT below = PushInsideRightBottom(At(mainWindow.left, mainWindow.bottom, present), work);
  if (!Overlap(below, mainWindow)) return below;
  RECT beside = At(mainWindow.right, mainWindow.bottom - present.cy, present);
  if (Overlap(beside, toolBox)) beside = At(mainWindow.right, toolBox.bottom, present);
  beside = PushInsideRightBottom(beside, work);
  return Overlap(beside, mainWindow) || Overlap(beside, toolBox) ? below : beside;
}
