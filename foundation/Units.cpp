/*
 * Converts lengths between pixels and physical units, and turns, clamps and fits rectangles.
 * Conversions to pixels round to whole numbers, while those from pixels keep the fraction. The
 * fitting functions first find which side limits the size, derive the other side from the aspect
 * ratio, and then place the result. A null output pointer makes a function return without writing.
 */
#include "foundation/Units.h"

#include <cmath>
#include <cstdint>

// The two signs need mirrored formulas: floor(x + 0.5) alone would turn -2.5 into -2.
int RoundToInt(double x) {
  return x >= 0.0 ? static_cast<int>(std::floor(x + 0.5)) : static_cast<int>(std::ceil(x - 0.5));
}

int PixelsToMillimeters(int dpi, float* value) {
  if (!value) return 0;
  *value = static_cast<float>(*value * 25.4 / dpi);
  return 1;
}

// The factor is 1 / 25.4, so 25.4 mm at 300 dpi gives 300 pixels.
int MillimetersToPixels(int dpi, float* value) {
  if (!value) return 0;
  *value = static_cast<float>(RoundToInt(dpi * static_cast<double>(*value) * 0.03937007874015748));
  return 1;
}

int PixelsToInches(int dpi, float* value) {
  if (!value) return 0;
  *value = static_cast<float>(static_cast<double>(*value) / dpi);
  return 1;
}

int InchesToPixels(int dpi, float* value) {
  if (!value) return 0;
  *value = static_cast<float>(RoundToInt(dpi * static_cast<double>(*value)));
  return 1;
}

// {0, 0, 100, 50} has its centre at (50, 25) and becomes {25, -25, 75, 75}. The exchanged sizes
// are exact, but integer halving can shift the centre slightly when sides are odd.
RECT RotateRect90(RECT r) {
  const LONG w = r.right - r.left;
  const LONG h = r.bottom - r.top;
  RECT out;
  out.left = (r.right + r.left) / 2 - h / 2;
  out.top = (r.bottom + r.top) / 2 - w / 2;
  out.right = out.left + h;
  out.bottom = out.top + w;
  return out;
}

// The argument is passed on by value, so out may point at r itself.
void RotateRect90(RECT* out, const RECT& r) {
  if (out) *out = RotateRect90(r);
}

namespace {

// a * b / c with the product in 64 bits, truncated toward zero; 0 when c is 0.
LONG MulDivTrunc(std::int64_t a, std::int64_t b, std::int64_t c) {
  if (c == 0) return 0;
  return static_cast<LONG>(a * b / c);
}

}  // namespace

void FitRectInRect(RECT* out, RECT container, RECT content, BOOL centre, BOOL grow) {
  if (!out) return;
  const std::int64_t W = container.right - container.left;
  const std::int64_t H = container.bottom - container.top;
  const std::int64_t cw = content.right - content.left;
  const std::int64_t ch = content.bottom - content.top;
  // One side alone may be zero: a line still has a direction to fit along.
  if (cw <= 0 && ch <= 0) {
    *out = RECT{};
    return;
  }
  // Compares cw / ch with W / H by cross-multiplying, which avoids division by zero. A 50 x 50
  // content in 200 x 100 gives 5000 < 10000, so the height is the limit; grown, it becomes 100 x
  // 100.
  const bool taller = H * cw < ch * W;
  LONG width = 0, height = 0;
  // Content that is too wide but also taller in shape must be too high as well, so the next branch
  // takes it. 400 x 100 in 200 x 100 lands here and becomes 200 x 50.
  if (cw > W && !taller) {
    width = static_cast<LONG>(W);
    height = MulDivTrunc(ch, W, cw);
  } else if (ch > H && taller) {
    height = static_cast<LONG>(H);
    width = MulDivTrunc(H, cw, ch);
  } else if (grow) {
    if (taller) {
      height = static_cast<LONG>(H);
      width = MulDivTrunc(H, cw, ch);
    } else {
      width = static_cast<LONG>(W);
      height = MulDivTrunc(ch, W, cw);
    }
  } else {
    width = static_cast<LONG>(cw);
    height = static_cast<LONG>(ch);
  }
  LONG left = container.left, top = container.top;
  if (centre) {
    left += static_cast<LONG>((W - width) / 2);
    top += static_cast<LONG>((H - height) / 2);
  }
  *out = RECT{left, top, left + width, top + height};
}

namespace {

LONG Clamp(LONG v, LONG lo, LONG hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

void ClampRectToRect(RECT* out, RECT bounds, RECT r) {
  if (!out) return;
  RECT c{Clamp(r.left, bounds.left, bounds.right), Clamp(r.top, bounds.top, bounds.bottom),
         Clamp(r.right, bounds.left, bounds.right), Clamp(r.bottom, bounds.top, bounds.bottom)};
  // With bounds 0 to 100, edges 120 and 150 both clamp to 100: a real width collapsed onto a
  // bound, so r lay outside. An r that had no width to begin with is kept as clamped.
  const bool widthGone = c.right - c.left <= 0 && r.right - r.left > 0 &&
                         (c.left == bounds.left || c.left == bounds.right);
  const bool heightGone = c.bottom - c.top <= 0 && r.bottom - r.top > 0 &&
                          (c.top == bounds.top || c.top == bounds.bottom);
  *out = (widthGone || heightGone) ? RECT{} : c;
}

void CalcFitRect(RECT* out, int srcW, int srcH, int dstW, int dstH, BOOL fitInside,
                 double* scaleOut) {
  if (!out) return;
  if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0) {
    *out = RECT{};
    if (scaleOut) *scaleOut = 0.0;
    return;
  }
  const double rx = static_cast<double>(srcW) / dstW;
  const double ry = static_cast<double>(srcH) / dstH;
  // The larger ratio is the tighter side, which contain must obey and cover must not. 400 x 200
  // into 100 x 100 has ratios 4 and 2: contain takes 4, giving scale 0.25, height 50 and top 25.
  const bool byRx = fitInside ? (rx >= ry) : (rx < ry);
  if (byRx) {
    if (scaleOut) *scaleOut = 1.0 / rx;
    LONG height = static_cast<LONG>(std::ceil(srcH / rx));
    LONG top;
    if (fitInside) {
      // Floating-point error just above a whole number would make ceil add a pixel beyond the
      // target.
      if (height > dstH) height = dstH;
      top = (dstH - height) / 2;
    } else {
      top = (height - dstH) / 2;
    }
    *out = RECT{0, top, dstW, top + height};
  } else {
    if (scaleOut) *scaleOut = 1.0 / ry;
    LONG width = static_cast<LONG>(std::ceil(srcW / ry));
    LONG left;
    if (fitInside) {
      if (width > dstW) width = dstW;
      left = (dstW - width) / 2;
    } else {
      left = (width - dstW) / 2;
    }
    *out = RECT{left, 0, left + width, dstH};
  }
}

void FitSizeInRect(RECT* r, const int* ratioW, const int* ratioH, const int* mode,
                   const int* anchor) {
  if (!r || !ratioW || !ratioH || !mode || !anchor) return;
  if (*anchor < 0 || *anchor > 3) return;
  std::int64_t w = r->right - r->left;
  std::int64_t h = r->bottom - r->top;
  const std::int64_t rw = *ratioW, rh = *ratioH;
  switch (*mode) {
    case 0: {
      const std::int64_t A = rh * w;
      const std::int64_t B = rw * h;
      if (A != 0 && B != 0) {
        // For positive sides this means A >= B, a rectangle too wide for the ratio, so the width
        // shrinks. 200 x 100 at 1 : 1 gives A = 200, B = 100 and a width of 100.
        if (static_cast<double>(A) / B >= static_cast<double>(B) / A) {
          w = static_cast<std::int64_t>(std::floor(static_cast<double>(w) * B / A));
        } else {
          h = static_cast<std::int64_t>(std::floor(static_cast<double>(h) * A / B));
        }
      }
      break;
    }
    case 1:
      if (rw != 0) h = static_cast<std::int64_t>(std::floor(static_cast<double>(rh * w) / rw));
      break;
    case 2:
      if (rh != 0) w = static_cast<std::int64_t>(std::floor(static_cast<double>(rw * h) / rh));
      break;
    default:
      break;
  }
  // Rounding down can reach 0, so each side is held to at least one pixel before the edges are
  // placed.
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  const LONG W = static_cast<LONG>(w), H = static_cast<LONG>(h);
  // The anchored corner's two edges stay and the opposite two move.
  switch (*anchor) {
    case 0: r->right = r->left + W; r->bottom = r->top + H; break;
    case 1: r->left = r->right - W; r->bottom = r->top + H; break;
    case 2: r->right = r->left + W; r->top = r->bottom - H; break;
    case 3: r->left = r->right - W; r->top = r->bottom - H; break;
  }
}
