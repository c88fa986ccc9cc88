/*
 * Works out where a scaled page lies on its thumbnail canvas and which rotation the picture for an
 * empty frame is drawn with, from the arguments alone.
 */
#include "app/ThumbnailGeometry.h"

#include <algorithm>
#include <cstdint>

BOOL CalcThumbnailGeometry(LONG pageWidth, LONG pageHeight, ThumbnailGeometry* out) {
  if (!out || pageWidth <= 0 || pageHeight <= 0) return FALSE;
  const double sx = static_cast<double>(kThumbnailLongSide) / pageWidth;
  const double sy = static_cast<double>(kThumbnailLongSide) / pageHeight;
  out->scale = std::min(sx, sy);
  LONG w = kThumbnailLongSide;
  LONG h = kThumbnailLongSide;
  if (pageWidth >= pageHeight) {
    // The product is formed in 64 bits, since a large page side times 160 could overflow a 32-bit
    // LONG.
    h = static_cast<LONG>(std::int64_t{pageHeight} * kThumbnailLongSide / pageWidth);
  } else {
    w = static_cast<LONG>(std::int64_t{pageWidth} * kThumbnailLongSide / pageHeight);
  }
  // A 1000 x 200 page gives w = 160 and h = 32; the canvas becomes 160 x 80 and the page starts at
  // y = (80 - 32) / 2 = 24.
  out->canvas = SIZE{std::max<LONG>(w, kThumbnailMinSide), std::max<LONG>(h, kThumbnailMinSide)};
  const LONG x = (out->canvas.cx - w) / 2;
  const LONG y = (out->canvas.cy - h) / 2;
  out->page = RECT{x, y, x + w, y + h};
  return TRUE;
}

int ResolveStandInRotation(int rotation, int orientation, BOOL cameraFrameSet, const RECT& frame) {
  if (rotation != 4) return rotation;
  if (cameraFrameSet) return 0;
  const LONG w = frame.right - frame.left;
  const LONG h = frame.bottom - frame.top;
  if (orientation == 1) return h > w ? 3 : 0;
  return w > h ? 1 : 0;
}
