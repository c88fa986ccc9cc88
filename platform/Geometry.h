#pragma once
// Rectangle rules of the drawing platform: right and bottom edges are exclusive.
#include "platform/Types.h"

BOOL SetRect(RECT* r, LONG left, LONG top, LONG right, LONG bottom);
BOOL SetRectEmpty(RECT* r);
BOOL CopyRect(RECT* dst, const RECT* src);
// TRUE when the rectangle has no area (right <= left or bottom <= top).
BOOL IsRectEmpty(const RECT* r);
BOOL EqualRect(const RECT* a, const RECT* b);
// Right and bottom are outside the rectangle.
BOOL PtInRect(const RECT* r, POINT pt);
// Empty result (all zero) and FALSE when the two do not overlap.
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
// An empty input does not count; both empty gives the all-zero rectangle and FALSE.
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
// Widens bounds to take r in, a flat or empty r included (UnionRect passes those over).
void ExtendBounds(RECT* bounds, const RECT& r);
BOOL OffsetRect(RECT* r, int dx, int dy);
BOOL InflateRect(RECT* r, int dx, int dy);
// Swaps left/right and top/bottom where they are reversed.
void NormalizeRect(RECT* r);

inline LONG RectWidth(const RECT& r) { return r.right - r.left; }
inline LONG RectHeight(const RECT& r) { return r.bottom - r.top; }
