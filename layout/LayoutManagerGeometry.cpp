// The geometry of a drag: the grid and printable-area rule for points, the constraint of a
// moved selection, and the new rectangle of a resized item or line.
#include <algorithm>
#include <cstdlib>

#include "foundation/Units.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutServices.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "platform/Geometry.h"

namespace {

// Half of v rounded down. A side centred on an item whose centre falls between two dots, and
// limited by the centre's distance to the printable edge, then keeps to the printable area on
// both sides; halving toward zero would put it one dot past the right or bottom edge.
LONG FloorHalf(LONG v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

// The nearest grid line to v (a halfway point goes to the next one), not past the last line
// inside the bounds and not before the bounds' start. A spacing of 0 or less does not snap.
LONG SnapAxis(LONG v, LONG origin, LONG g, LONG boundsStart, LONG boundsEnd) {
  if (g <= 0) return v;
  const LONG nearest = origin + g * ((g / 2 + v - origin) / g);
  const LONG last = origin + g * ((boundsEnd - origin) / g);
  return std::max(std::min(nearest, last), boundsStart);
}

bool MovesTop(int handle) { return handle == 4 || handle == 8 || handle == 10; }
bool MovesLeft(int handle) { return handle == 5 || handle == 8 || handle == 11; }
bool MovesBottom(int handle) { return handle == 6 || handle == 9 || handle == 11; }
bool MovesRight(int handle) { return handle == 7 || handle == 9 || handle == 10; }
bool IsCorner(int handle) { return handle >= 8 && handle <= 11; }

// Sets the width of r to w, the edge at fixedX staying.
void SetWidthFrom(RECT* r, LONG fixedX, LONG w) {
  if (r->left == fixedX) r->right = r->left + w;
  else r->left = r->right - w;
}
void SetHeightFrom(RECT* r, LONG fixedY, LONG h) {
  if (r->top == fixedY) r->bottom = r->top + h;
  else r->top = r->bottom - h;
}

}  // namespace

POINT* CLayoutManager::SnapPoint(POINT* out, const POINT* point, const RECT* inset) const {
  if (!out || !point) return out;
  const RECT P = GetPrintableRect();
  RECT bounds = P;
  if (inset) {
    bounds.left += inset->left;
    bounds.top += inset->top;
    bounds.right -= inset->right;
    bounds.bottom -= inset->bottom;
  }
  POINT p = *point;
  p.x = std::max(bounds.left, std::min(p.x, bounds.right));
  p.y = std::max(bounds.top, std::min(p.y, bounds.bottom));
  if (m_bSnapGrid && !IsDSCDocument()) {
    p.x = SnapAxis(p.x, P.left, m_nGridWidth, bounds.left, bounds.right);
    p.y = SnapAxis(p.y, P.top, m_nGridHeight, bounds.top, bounds.bottom);
  }
  *out = p;
  return out;
}

POINT* CLayoutManager::ConstrainMoveOffset(POINT* out, const POINT* offset) const {
  if (!out || !offset) return out;
  const RECT P = GetPrintableRect();
  const RECT B = MoveBlock(P);
  RECT R = B;
  OffsetRect(&R, offset->x, offset->y);
  if (R.right > P.right) OffsetRect(&R, P.right - R.right, 0);
  if (R.bottom > P.bottom) OffsetRect(&R, 0, P.bottom - R.bottom);
  const POINT corner{R.left, R.top};
  POINT T;
  SnapPoint(&T, &corner, nullptr);
  // A selection larger than the printable area still ends at its right or bottom edge when
  // it can; without a grid spacing it is clamped there, never divided by the spacing.
  const LONG width = R.right - R.left, height = R.bottom - R.top;
  const LONG excessX = T.x + width - P.right;
  if (excessX > 0) {
    const LONG g = m_nGridWidth;
    T.x -= g > 0 ? g * ((excessX + g - 1) / g) : excessX;
    T.x = std::max(T.x, P.left);
  }
  const LONG excessY = T.y + height - P.bottom;
  if (excessY > 0) {
    const LONG g = m_nGridHeight;
    T.y -= g > 0 ? g * ((excessY + g - 1) / g) : excessY;
    T.y = std::max(T.y, P.top);
  }
  *out = POINT{T.x - B.left, T.y - B.top};
  return out;
}

RECT CLayoutManager::MoveBlock(const RECT& P) const {
  RECT block = m_rcTrackStart;
  const bool wider = block.right - block.left > P.right - P.left;
  const bool taller = block.bottom - block.top > P.bottom - P.top;
  if (!wider && !taller) return block;
  // A selection wider or taller than the area (a photo frame with long texts from an older
  // file) cannot be brought inside it whole. Along that axis the moved items that lie inside
  // the area now bound the move, so that they stay inside; the others go with them.
  bool any = false;
  RECT inside{0, 0, 0, 0};
  for (const auto& tracker : m_trackers) {
    const CLayoutItem* target = tracker ? tracker->GetTarget() : nullptr;
    if (!target) continue;
    const RECT r = GetItemBounds(*target);
    if (r.left < P.left || r.top < P.top || r.right > P.right || r.bottom > P.bottom) continue;
    if (!any) inside = r;
    else ExtendBounds(&inside, r);
    any = true;
  }
  if (!any) return block;
  if (wider) {
    block.left = inside.left;
    block.right = inside.right;
  }
  if (taller) {
    block.top = inside.top;
    block.bottom = inside.bottom;
  }
  return block;
}

RECT* CLayoutManager::CalcResizeRect(RECT* out, CEditItem* tracker, POINT* point,
                                     BOOL* flipped) {
  if (!out) return out;
  *out = RECT{0, 0, 0, 0};
  if (flipped) *flipped = FALSE;
  if (!tracker || !point) return out;
  CLayoutItem* target = tracker->GetTarget();
  if (!target || dynamic_cast<CLineItem*>(target)) return out;
  const int handle = tracker->GetHandle();
  if (handle < 4 || handle > 11) {
    *out = tracker->GetRect(FALSE);
    return out;
  }
  const RECT P = GetPrintableRect();
  const RECT was = target->GetRect(FALSE);
  POINT p;
  SnapPoint(&p, point, nullptr);

  RECT r = was;
  BOOL flipX = FALSE, flipY = FALSE;
  if (MovesTop(handle)) {
    if (p.y > was.bottom) { r.top = was.bottom; r.bottom = p.y; flipY = TRUE; }
    else r.top = p.y;
  } else if (MovesBottom(handle)) {
    if (p.y < was.top) { r.top = p.y; r.bottom = was.top; flipY = TRUE; }
    else r.bottom = p.y;
  }
  if (MovesLeft(handle)) {
    if (p.x > was.right) { r.left = was.right; r.right = p.x; flipX = TRUE; }
    else r.left = p.x;
  } else if (MovesRight(handle)) {
    if (p.x < was.left) { r.left = p.x; r.right = was.left; flipX = TRUE; }
    else r.right = p.x;
  }
  if (flipped) *flipped = (flipX != flipY) ? TRUE : FALSE;
  const LONG fixedX = MovesLeft(handle) ? was.right : was.left;
  const LONG fixedY = MovesTop(handle) ? was.bottom : was.top;
  const LONG centreX = (was.left + was.right) / 2, centreY = (was.top + was.bottom) / 2;
  const LONG maxWidth = 2 * std::min(centreX - P.left, P.right - centreX);
  const LONG maxHeight = 2 * std::min(centreY - P.top, P.bottom - centreY);
  const LONG w = r.right - r.left, h = r.bottom - r.top;
  const bool vertical = handle == 4 || handle == 6;

  if (auto* background = dynamic_cast<CBackgroundImageFrameItem*>(target);
      background && background->IsAspectFixed()) {
    const SIZE size = background->GetImageSize();
    const int rotation = background->GetRotation();
    const LONG rw = (rotation == 1 || rotation == 3) ? size.cy : size.cx;
    const LONG rh = (rotation == 1 || rotation == 3) ? size.cx : size.cy;
    if (rw > 0 && rh > 0) {
      if (IsCorner(handle)) {
        if (static_cast<long long>(h) * rw < static_cast<long long>(w) * rh)
          SetWidthFrom(&r, fixedX, static_cast<LONG>(static_cast<double>(h) / rh * rw));
        else
          SetHeightFrom(&r, fixedY, static_cast<LONG>(static_cast<double>(w) / rw * rh));
      } else if (vertical) {
        LONG t = h;
        LONG u = static_cast<LONG>(static_cast<long long>(rw) * t / rh);
        if (u > maxWidth) {
          u = std::max<LONG>(maxWidth, 0);
          t = static_cast<LONG>(static_cast<long long>(rh) * u / rw);
        }
        r.left = was.left + FloorHalf(was.right - u - was.left);
        r.right = r.left + u;
        SetHeightFrom(&r, fixedY, t);
      } else {
        LONG u = w;
        LONG t = static_cast<LONG>(static_cast<long long>(rh) * u / rw);
        if (t > maxHeight) {
          t = std::max<LONG>(maxHeight, 0);
          u = static_cast<LONG>(static_cast<long long>(rw) * t / rh);
        }
        r.top = was.top + FloorHalf(was.bottom - t - was.top);
        r.bottom = r.top + t;
        SetWidthFrom(&r, fixedX, u);
      }
    }
    *out = r;
    return out;
  }

  if (auto* frame = dynamic_cast<CInsertImageFrameItem*>(target);
      frame && frame->GetAspectRatio() != -1) {
    FitFrameRectToAspect(out, handle, &flipX, &flipY, frame, r);
    return out;
  }

  if (!dynamic_cast<CMacroStringItem*>(target) && (m_uMouseFlags & MK_SHIFT)) {
    if (IsCorner(handle)) {
      const LONG side = std::min(w, h);
      SetWidthFrom(&r, fixedX, side);
      SetHeightFrom(&r, fixedY, side);
    } else if (vertical) {
      const LONG side = std::min(h, std::max<LONG>(maxWidth, 0));
      r.left = was.left + FloorHalf(was.right - side - was.left);
      r.right = r.left + side;
      SetHeightFrom(&r, fixedY, side);
    } else {
      const LONG side = std::min(w, std::max<LONG>(maxHeight, 0));
      r.top = was.top + FloorHalf(was.bottom - side - was.top);
      r.bottom = r.top + side;
      SetWidthFrom(&r, fixedX, side);
    }
  }
  *out = r;
  return out;
}

RECT* CLayoutManager::FitFrameRectToAspect(RECT* out, int handle, BOOL* flipX, BOOL* flipY,
                                           CInsertImageFrameItem* frame, RECT rect) {
  if (!out) return out;
  *out = rect;
  if (!frame) return out;
  const RECT P = GetPrintableRect();
  if (rect.right == rect.left) {
    if (rect.right >= P.right) rect.left = rect.right - 1;
    else rect.right = rect.left + 1;
  }
  if (rect.bottom == rect.top) {
    if (rect.bottom >= P.bottom) rect.top = rect.bottom - 1;
    else rect.bottom = rect.top + 1;
  }
  RECT C;
  if (!IntersectRect(&C, &rect, &P)) C = rect;
  int rw = 0, rh = 0;
  frame->GetAspectRatioTerms(&rw, &rh);

  if (flipX && *flipX) {
    static const int swapX[12] = {0, 1, 2, 3, 4, 7, 6, 5, 10, 11, 8, 9};
    if (handle >= 0 && handle < 12) handle = swapX[handle];
  }
  if (flipY && *flipY) {
    static const int swapY[12] = {0, 1, 2, 3, 6, 5, 4, 7, 11, 10, 9, 8};
    if (handle >= 0 && handle < 12) handle = swapY[handle];
  }
  // FitSizeInRect modes: 0 inside, 1 keep width, 2 keep height; anchors 0 top-left,
  // 1 top-right, 2 bottom-left, 3 bottom-right.
  int mode = 0, anchor = 0;
  bool centreX = false, centreY = false;
  switch (handle) {
    case 4: mode = 2; anchor = 2; centreX = true; break;
    case 6: mode = 2; anchor = 0; centreX = true; break;
    case 5: mode = 1; anchor = 1; centreY = true; break;
    case 7: mode = 1; anchor = 0; centreY = true; break;
    case 8: mode = 0; anchor = 3; break;
    case 9: mode = 0; anchor = 0; break;
    case 10: mode = 0; anchor = 2; break;
    case 11: mode = 0; anchor = 1; break;
    default: return out;
  }
  auto fit = [&](RECT r, int m) {
    FitSizeInRect(&r, &rw, &rh, &m, &anchor);
    if (centreX) {
      const LONG w = r.right - r.left;
      r.left = (rect.left + rect.right) / 2 - w / 2;
      r.right = r.left + w;
    }
    if (centreY) {
      const LONG h = r.bottom - r.top;
      r.top = (rect.top + rect.bottom) / 2 - h / 2;
      r.bottom = r.top + h;
    }
    return r;
  };
  RECT result = fit(C, mode);
  if (!(result.left >= P.left && result.top >= P.top && result.right <= P.right &&
        result.bottom <= P.bottom))
    result = fit(rect, 0);
  *out = result;
  return out;
}

RECT* CLayoutManager::CalcLineResizeRect(RECT* out, CLineItem* line, int handle, POINT* point,
                                         BOOL* flipped) {
  if (!out) return out;
  *out = RECT{0, 0, 0, 0};
  if (flipped) *flipped = FALSE;
  if (!line || !point) return out;
  const bool vertical = line->IsVertical() != FALSE;
  const bool startEnd = vertical ? handle == 4 : handle == 5;
  const bool finishEnd = vertical ? handle == 6 : handle == 7;
  if (!startEnd && !finishEnd) return out;
  const RECT P = GetPrintableRect();
  const RECT was = line->GetRect(FALSE);
  const LONG w = std::max(line->GetWidth(FALSE) - 1, 0);
  const LONG h = w / 2;
  const bool snap = m_bSnapGrid && !IsDSCDocument();

  // In the line's own terms: a along the line, c across it.
  const LONG along = (vertical ? point->y : point->x) - h;
  const LONG across = (vertical ? point->x : point->y) - h;
  const LONG lineAt = vertical ? was.left : was.top;
  const LONG fixed = startEnd ? (vertical ? was.bottom : was.right)
                              : (vertical ? was.top : was.left);
  LONG moving = along;
  if (snap) {
    POINT p = vertical ? POINT{point->x, along} : POINT{along, point->y};
    SnapPoint(&p, &p, nullptr);
    moving = vertical ? p.y : p.x;
  }
  LONG lo, hi;
  BOOL flip = FALSE;
  if (startEnd) {
    if (moving > fixed) { lo = fixed; hi = moving; flip = TRUE; }
    else { lo = moving; hi = fixed; }
  } else {
    if (moving < fixed) { lo = moving; hi = fixed; flip = TRUE; }
    else { lo = fixed; hi = moving; }
  }
  if (snap && hi - lo < w) {
    if (lo == fixed) hi = lo + w;
    else lo = hi - w;
  }
  const LONG distance = std::abs(across - lineAt);
  RECT r;
  bool nowVertical = vertical;
  if (distance > (hi - lo) - w) {
    // The pointer is further across than along: the line turns about its fixed end.
    nowVertical = !vertical;
    const LONG at = fixed == (vertical ? was.top : was.left) ? fixed : fixed - w;
    LONG from, to;
    if (across >= lineAt) { from = lineAt; to = lineAt + distance + w; }
    else { to = lineAt + w; from = to - distance - w; }
    if (vertical) r = RECT{from, at, to, at};
    else r = RECT{at, from, at, to};
  } else {
    if (vertical) r = RECT{lineAt, lo, lineAt, hi};
    else r = RECT{lo, lineAt, hi, lineAt};
  }
  if (flipped) *flipped = flip;

  // Kept inside the printable area, each end on its own: a line that lies wholly beyond an
  // edge (the paper became smaller) is drawn onto that edge, never turned inside out.
  const auto within = [](LONG v, LONG lo, LONG hi) { return std::max(std::min(v, hi), lo); };
  if (nowVertical) {
    r.top = within(r.top, P.top, P.bottom);
    r.bottom = within(r.bottom, P.top, P.bottom);
    r.left = r.right = within(r.left, P.left, P.right - w);
  } else {
    r.left = within(r.left, P.left, P.right);
    r.right = within(r.right, P.left, P.right);
    r.top = r.bottom = within(r.top, P.top, P.bottom - w);
  }
  *out = r;
  return out;
}
