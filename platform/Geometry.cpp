/*
 * Does plain arithmetic on RECT values and keeps no state between calls. A null pointer gives
 * FALSE, except that IsRectEmpty counts null as empty and ExtendBounds needs a real one.
 * IntersectRect and UnionRect rest on IsRectEmpty to decide what counts.
 */
#include "platform/Geometry.h"

#include <algorithm>
#include <utility>

BOOL SetRect(RECT* r, LONG left, LONG top, LONG right, LONG bottom) {
  if (!r) return FALSE;
  *r = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(RECT* r) { return SetRect(r, 0, 0, 0, 0); }

BOOL CopyRect(RECT* dst, const RECT* src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}

BOOL IsRectEmpty(const RECT* r) {
  return !r || r->right <= r->left || r->bottom <= r->top;
}

BOOL EqualRect(const RECT* a, const RECT* b) { return a && b && *a == *b; }

BOOL PtInRect(const RECT* r, POINT pt) {
  return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}

BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // Spans 0..10 and 5..20 give 5..10; spans that only touch, 0..10 and 10..20, give 10..10, which
  // is empty.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *dst = RECT{};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  const bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
  if (ea && eb) {
    *dst = RECT{};
    return FALSE;
  }
  // An empty rectangle still has coordinates, and min and max would stretch the union out to them.
  if (ea) {
    *dst = *b;
  } else if (eb) {
    *dst = *a;
  } else {
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
  }
  return TRUE;
}

BOOL OffsetRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}

BOOL InflateRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  // Both sides move, so the width grows by 2 * dx; a negative dx can leave right below left.
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
  return TRUE;
}

void NormalizeRect(RECT* r) {
  if (!r) return;
  if (r->left > r->right) std::swap(r->left, r->right);
  if (r->top > r->bottom) std::swap(r->top, r->bottom);
}

void ExtendBounds(RECT* bounds, const RECT& r) {
  // There is no empty test, so an all-zero start keeps the origin inside the bounds.
  bounds->left = std::min(bounds->left, r.left);
  bounds->top = std::min(bounds->top, r.top);
  bounds->right = std::max(bounds->right, r.right);
  bounds->bottom = std::max(bounds->bottom, r.bottom);
}
