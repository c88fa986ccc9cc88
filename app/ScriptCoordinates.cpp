/*
 * Turns rectangles between script and layout coordinates and tests their range and placement. A
 * turn and its inverse cancel only with the same direction, h and, for lines, width.
 */
#include "app/ScriptCoordinates.h"

#include "platform/Geometry.h"

BOOL IsScriptValueInRange(LONG value) {
  return value >= -kScriptCoordinateLimit && value <= kScriptCoordinateLimit ? TRUE : FALSE;
}

BOOL IsScriptRectInRange(const RECT& r) {
  return IsScriptValueInRange(r.left) && IsScriptValueInRange(r.top) &&
                 IsScriptValueInRange(r.right) && IsScriptValueInRange(r.bottom)
             ? TRUE
             : FALSE;
}

LONG ScriptTurnHeight(const PaperDimensions& paper, const PaperMargins& margins) {
  return paper.cy - margins.top - margins.bottom;
}

RECT ScriptToItemRect(const RECT& entry, int direction, LONG h) {
  if (direction != kLandscape) return entry;
  // With h 100, {10, 20, 30, 60} becomes {20, 70, 60, 90}; right gives the new top, which keeps
  // top above bottom.
  return RECT{entry.top, h - entry.right, entry.bottom, h - entry.left};
}

RECT ItemToScriptRect(const RECT& item, int direction, LONG h) {
  if (direction != kLandscape) return item;
  return RECT{h - item.bottom, item.left, h - item.top, item.right};
}

RECT ScriptToItemLine(const RECT& entry, int width, int direction, LONG h) {
  if (direction != kLandscape || entry.left != entry.right) {
    return ScriptToItemRect(entry, direction, h);
  }
  // With h 100 and width 5, a line at x 10 covers 10 to 14, turned 86 to 90, so its top is 100 -
  // 10 - 4 = 86.
  const LONG extra = width - 1;
  return RECT{entry.top, h - entry.right - extra, entry.bottom, h - entry.left - extra};
}

RECT ItemToScriptLine(const RECT& item, int width, int direction, LONG h) {
  if (direction != kLandscape || item.top != item.bottom) {
    return ItemToScriptRect(item, direction, h);
  }
  // The same line comes back as 100 - 5 - 86 + 1 = 10.
  return RECT{h - width - item.bottom + 1, item.left, h - width - item.top + 1, item.right};
}

BOOL IsPlacedInPrintable(const RECT& r, const RECT& printable) {
  // PtInRect leaves out the right and bottom edges; the added dot admits a corner exactly on them.
  const RECT grown{printable.left, printable.top, printable.right + 1, printable.bottom + 1};
  return PtInRect(&grown, POINT{r.left, r.top}) && PtInRect(&grown, POINT{r.right, r.bottom})
             ? TRUE
             : FALSE;
}

BOOL IsLinePlacedInPrintable(const RECT& line, int width, const RECT& printable) {
  RECT r = line;
  if (r.left == r.right) {
    r.right += width - 1;
  } else {
    r.bottom += width - 1;
  }
  return IsPlacedInPrintable(r, printable);
}

int ResolveLoadedRotation(int direction, LONG w, LONG h, LONG pw, LONG ph) {
  if (direction == kLandscape) {
    return (w < h && pw < ph) || (w > h && pw > ph) ? 0 : 3;
  }
  // A 300 x 200 item with a 400 x 600 picture gives 1 here, 3 in landscape.
  return (w > h && pw < ph) || (w < h && pw > ph) ? 1 : 0;
}
