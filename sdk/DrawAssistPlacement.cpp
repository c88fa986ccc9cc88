// Where a client's photo goes in its frame: the scaled size, the part of the picture shown and
// the part of the frame covered.
#include <algorithm>
#include <climits>
#include <cmath>

#include "package/ResultCodes.h"
#include "sdk/DrawAssist.h"

namespace {

int Clamp(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(std::trunc(v));
}

int Round(double v) { return Clamp(v + 0.5); }

// A coordinate computed in 64 bits, held in the result's 32 bits.
LONG Narrow(long long v) {
  return static_cast<LONG>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

RECT MakeRect(long long left, long long top, long long right, long long bottom) {
  return RECT{Narrow(left), Narrow(top), Narrow(right), Narrow(bottom)};
}

// The offset of a part of extent t inside an extent of n: start, middle or end by the step
// (alignment row or column) 0, 1 or 2.
int Align(int step, long long n, long long t) {
  if (step == 1) return static_cast<int>((n - t) / 2);
  if (step == 2) return static_cast<int>(n - t);
  return 0;
}

}  // namespace

int DrawAssist::CalcPicturePlacement(const ZUFPlacement* in, ZUFPlacementResult* out) {
  if (!in || !out) return 0;
  const int H = in->pictureHeight, W = in->pictureWidth;
  const long long h = static_cast<long long>(in->frame.bottom) - in->frame.top + 1;
  const long long w = static_cast<long long>(in->frame.right) - in->frame.left + 1;
  // A frame wider or higher than a coordinate can count has no placement in 32 bits.
  if (h > INT_MAX || w > INT_MAX) return SDKERR_INVALID_ARGUMENT;
  const bool turned = in->rotation == 1 || in->rotation == 3;
  const double u = turned ? H : W, v = turned ? W : H;
  const double dh = static_cast<double>(h), dw = static_cast<double>(w);
  const int row = in->alignment % 3, column = in->alignment / 3;

  // Scaled size.
  bool widthLimited = false;
  int SH = H, SW = W;
  if (in->scalingMode == ZUFPlacement::kNeverScale) {
    widthLimited = dh / H < dw / W;
  } else {
    int su = 0, sv = 0;
    if (in->fit == ZUFPlacement::kFitCover) {
      widthLimited = dw / u > dh / v;
      if (widthLimited) {
        su = Clamp(dw);
        sv = Round(v * dw / u);
      } else {
        su = Round(u * dh / v);
        sv = Clamp(dh);
      }
    } else if (in->fit == ZUFPlacement::kFitInside) {
      sv = Round(v * dw / u);
      if (sv > h) {
        su = Round(u * dh / v);
        sv = Clamp(dh);
      } else {
        widthLimited = true;
        su = Clamp(dw);
      }
    } else {
      su = Clamp(dw);
      sv = Clamp(dh);
    }
    const int scaledH = turned ? su : sv, scaledW = turned ? sv : su;
    bool keep = false;
    if (in->scalingMode == ZUFPlacement::kOnlyShrink) keep = scaledW > W || scaledH > H;
    else if (in->scalingMode == ZUFPlacement::kOnlyEnlarge) keep = scaledW < W || scaledH < H;
    if (!keep) {
      SH = scaledH;
      SW = scaledW;
    }
  }
  out->height = SH;
  out->width = SW;

  // Shown part, in frame orientation.
  const long long a = turned ? SH : SW, b = turned ? SW : SH;
  RECT src{0, 0, static_cast<LONG>(a - 1), static_cast<LONG>(b - 1)};
  if (in->fit == ZUFPlacement::kFitCover) {
    if (widthLimited) {
      const int t = Clamp(static_cast<double>(a) / dw * dh);
      src.top = Align(row, b, t);
      src.bottom = Narrow(static_cast<long long>(src.top) + t - 1);
    } else {
      const int t = Clamp(static_cast<double>(b) / dh * dw);
      src.left = Align(column, a, t);
      src.right = Narrow(static_cast<long long>(src.left) + t - 1);
    }
  }

  // Covered part of the frame.
  RECT dst = in->frame;
  if (in->fit == ZUFPlacement::kFitInside) {
    if (widthLimited) {
      const int d = Clamp(dw / u * v);
      dst.top = Narrow(in->frame.top + static_cast<long long>(Align(row, h, d)));
      dst.bottom = Narrow(static_cast<long long>(dst.top) + d - 1);
    } else {
      const int d = Clamp(u * dh / v);
      dst.left = Narrow(in->frame.left + static_cast<long long>(Align(column, w, d)));
      dst.right = Narrow(static_cast<long long>(dst.left) + d - 1);
    }
  }

  // The shown part in the picture's stored orientation.
  const long long sh = SH, sw = SW;
  const long long sl = src.left, st = src.top, sr = src.right, sb = src.bottom;
  switch (in->rotation) {
    case 1: out->source = MakeRect(st, sh - sr - 1, sb, sh - sl - 1); break;
    case 2: out->source = MakeRect(sw - sr - 1, sh - sb - 1, sw - sl - 1, sh - st - 1); break;
    case 3: out->source = MakeRect(sw - sb - 1, sl, sw - st - 1, sr); break;
    default: out->source = src; break;
  }
  out->target = dst;
  return 0;
}
