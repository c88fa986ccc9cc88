/*
 * Does the range editor's arithmetic as plain functions without state, so results depend on the
 * arguments alone. Ranges are turned between the picture's own and its displayed orientation,
 * lengths are scaled between picture and client pixels, and zoom, scroll bars, squares and window
 * placement are worked out from them. All scaling goes through one floor division, so negative
 * coordinates round the same way as positive ones.
 */
#include "picture/RangeGeometry.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "foundation/Units.h"
#include "platform/Geometry.h"

namespace rangeview {

// With the turned picture 300 x 200, rotation 1 takes {10, 20, 50, 80} to {220, 10, 280, 50};
// OwnRangeFromTurned gives the first back. Change both together.
RECT TurnedRangeFromOwn(int rotation, const RECT& own, int width, int height) {
  const LONG W = width, H = height;
  switch (rotation) {
    case 1:
      return RECT{W - own.bottom, own.left, W - own.top, own.right};
    case 2:
      return RECT{W - own.right, H - own.bottom, W - own.left, H - own.top};
    case 3:
      return RECT{own.top, H - own.right, own.bottom, H - own.left};
    default:
      return own;
  }
}

RECT OwnRangeFromTurned(int rotation, const RECT& turned, int width, int height) {
  const LONG W = width, H = height;
  switch (rotation) {
    case 1:
      return RECT{turned.top, W - turned.right, turned.bottom, W - turned.left};
    case 2:
      return RECT{W - turned.right, H - turned.bottom, W - turned.left, H - turned.top};
    case 3:
      return RECT{H - turned.bottom, turned.left, H - turned.top, turned.right};
    default:
      return turned;
  }
}

// A square frame or range is neither same nor cross shape, so it yields 3 in landscape and 0 in
// portrait.
int AutoRotation(int orientation, int fw, int fh, int rw, int rh) {
  const bool sameShape = (fw > fh && rw > rh) || (fw < fh && rw < rh);
  const bool crossShape = (fw > fh && rw < rh) || (fw < fh && rw > rh);
  if (orientation == 1) return sameShape ? 0 : 3;
  return crossShape ? 1 : 0;
}

int NextZoom(int zoom, bool zoomIn) {
  const int* begin = std::begin(kZoomSteps);
  const int* end = std::end(kZoomSteps);
  const int* at = std::find(begin, end, zoom);
  if (at == end) return zoom;
  if (zoomIn) return at + 1 == end ? zoom : at[1];
  return at == begin ? zoom : at[-1];
}

// A 1000 x 800 picture in 600 x 400 has ratios 0.6 and 0.5, so r is 50 and the zoom is 50.
int FitZoomFor(int width, int height, int clientWidth, int clientHeight) {
  if (width <= 0 || height <= 0) return kMinZoom;
  const double r = 100.0 * std::min(static_cast<double>(clientWidth) / width,
                                    static_cast<double>(clientHeight) / height);
  for (int z : {400, 200, 100, 50, 25})
    if (z <= r) return z;
  return kMinZoom;
}

namespace {
// Floor and ceiling of a / b for b > 0.
LONG FloorDiv(long long a, long long b) {
  // Division truncates towards zero, so -7 / 2 gives -3 and is lowered to -4.
  long long q = a / b;
  if ((a % b != 0) && (a < 0)) --q;
  return static_cast<LONG>(q);
}
LONG CeilDiv(long long a, long long b) { return -FloorDiv(-a, b); }
}  // namespace

// The product is taken in long long, so it can't overflow. At 50 percent a length of 33 gives 16
// here and 17 from ScaleUp.
LONG ScaleDown(LONG picture, int zoom) { return FloorDiv(static_cast<long long>(picture) * zoom, 100); }
LONG ScaleUp(LONG picture, int zoom) { return CeilDiv(static_cast<long long>(picture) * zoom, 100); }
LONG Unscale(LONG client, int zoom) {
  return zoom > 0 ? FloorDiv(static_cast<long long>(client) * 100, zoom) : 0;
}

LONG UnscaleUp(LONG client, int zoom) {
  return zoom > 0 ? CeilDiv(static_cast<long long>(client) * 100, zoom) : 0;
}

ScrollBarState CalcScrollBar(int extent, int clientExtent, int zoom) {
  ScrollBarState s;
  const LONG scaled = ScaleUp(extent, zoom);
  if (clientExtent < scaled) {
    s.shown = true;
    s.page = extent / 8;
    // An extent of 800 in a client of 400 at 100 percent gives page 100 and maximum 500.
    s.maximum = extent + extent / 8 - static_cast<int>(UnscaleUp(clientExtent, zoom));
    s.offset = 0;
  } else {
    s.offset = static_cast<int>(FloorDiv(clientExtent - scaled, 2));
  }
  return s;
}

// {100, 100, 40, 180} has width -60 and height 80, so it becomes {100, 100, 40, 160}.
RECT SquareFromStart(const RECT& r) {
  const LONG w = r.right - r.left;
  const LONG h = r.bottom - r.top;
  const LONG side = std::min(std::labs(w), std::labs(h));
  RECT out = r;
  out.right = r.left + (w < 0 ? -side : side);
  out.bottom = r.top + (h < 0 ? -side : side);
  return out;
}

namespace {
// With a work area of 0 to 1000, 900 to 1300 moves to 600 to 1000, while 0 to 1200 moves to -200
// to 1000 and is cut to 0 to 1000.
void ClampAxis(LONG* nearSide, LONG* farSide, LONG workNear, LONG workFar) {
  if (*farSide > workFar) {
    const LONG over = *farSide - workFar;
    *nearSide -= over;
    *farSide -= over;
    *nearSide = std::max(*nearSide, workNear);
  } else if (*nearSide < workNear) {
    const LONG over = workNear - *nearSide;
    *nearSide += over;
    *farSide += over;
    *farSide = std::min(*farSide, workFar);
  }
}
}  // namespace

RECT ClampWindowRect(const RECT& window, const RECT& workArea) {
  RECT r = window;
  ClampAxis(&r.left, &r.right, workArea.left, workArea.right);
  ClampAxis(&r.top, &r.bottom, workArea.top, workArea.bottom);
  return r;
}

// A 10 x 300 range must grow 16 times to 160 x 4800 and fails; 10 x 200 gives 160 x 3200 and
// passes.
bool RangeSizeAcceptable(const RECT& range) {
  if (IsRectEmpty(&range)) return true;
  const int w = RectWidth(range), h = RectHeight(range);
  if (w >= 160 && h >= 160) return true;
  RECT fit{};
  CalcFitRect(&fit, w, h, 160, 160, FALSE, nullptr);
  return RectWidth(fit) <= 4095 && RectHeight(fit) <= 4095;
}

}  // namespace rangeview
