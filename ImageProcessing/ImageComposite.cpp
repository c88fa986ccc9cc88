// Colour-key masks, the blends through masks and their stretching forms.
#include <algorithm>
#include <vector>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageBlend.h"

namespace {

// 32-bit pixels of an image, addressed with y from the top.
struct Pixels {
  BYTE* bits = nullptr;
  int width = 0;
  int height = 0;
  BYTE* At(int x, int y) const {
    return bits + (static_cast<long long>(height - 1 - y) * width + x) * 4;
  }
};

bool PixelsOf(const CImage* image, Pixels* out) {
  if (!image || !image->IsValid() || image->GetBitsPerPixel() != 32) return false;
  out->bits = image->GetBits();
  out->width = image->GetWidth();
  out->height = image->GetHeight();
  return out->bits != nullptr;
}

// The mask's pixels when it is a real mask of the image's size.
bool MaskOf(const CImage* image, Pixels* out) {
  if (!image->HasMask()) return false;
  const CImage* mask = image->GetMask();
  return PixelsOf(mask, out) && out->width == image->GetWidth() && out->height == image->GetHeight();
}

// Clips a transfer of cx x cy pixels from (xs, ys) in a source of sw x sh to (x, y) in a
// destination of dw x dh at every edge; false when nothing is left.
bool ClipTransfer(int sw, int sh, int dw, int dh, int* x, int* y, int* cx, int* cy, int* xs, int* ys) {
  auto clip = [](int sourceSize, int destSize, int* pos, int* size, int* src) {
    if (*src < 0) {
      *pos -= *src;
      *size += *src;
      *src = 0;
    }
    if (*pos < 0) {
      *src -= *pos;
      *size += *pos;
      *pos = 0;
    }
    *size = std::min(*size, sourceSize - *src);
    *size = std::min(*size, destSize - *pos);
  };
  clip(sw, dw, x, cx, xs);
  clip(sh, dh, y, cy, ys);
  return *cx > 0 && *cy > 0;
}

// Calls row(r) for r in 0 .. count - 1. The rows are bottom-up in memory, so they go from the
// last to the first, in memory order, which the processor's prefetching follows far better;
// when a buffer written is also read (rows that later rows may read) they keep the top-down
// order.
template <typename Row>
void ForEachRow(int count, bool shared, Row&& row) {
  if (shared) {
    for (int r = 0; r < count; ++r) row(r);
  } else {
    for (int r = count - 1; r >= 0; --r) row(r);
  }
}

}  // namespace

int CImage::SetMaskFromColorKey(const CImage* source, COLORREF key) {
  Pixels src, mask;
  if (!PixelsOf(source, &src) || !IsValid()) return 0;
  if (source->GetWidth() != GetWidth() || source->GetHeight() != GetHeight()) return 0;
  if (!MaskOf(this, &mask)) return 0;
  const BYTE b = GetBValue(key), g = GetGValue(key), r = GetRValue(key);
  long long n = static_cast<long long>(src.width) * src.height;
  for (long long i = 0; i < n; ++i) {
    const BYTE* s = src.bits + 4 * i;
    mask.bits[4 * i + 2] = (s[0] == b && s[1] == g && s[2] == r) ? 255 : 0;
  }
  return 1;
}

int CImage::AlphaBlendTo(CImage* destination, int x, int y, int cx, int cy, int xSrc, int ySrc) {
  if (cx < 1 || cy < 1) return 0;
  Pixels src, mask, dst;
  if (!PixelsOf(this, &src) || !MaskOf(this, &mask) || !PixelsOf(destination, &dst)) return 0;
  if (!ClipTransfer(src.width, src.height, dst.width, dst.height, &x, &y, &cx, &cy, &xSrc, &ySrc))
    return 1;
  const imageblend::BlendKernels& kernels = imageblend::BlendKernelsInUse();
  ForEachRow(cy, dst.bits == src.bits || dst.bits == mask.bits, [&](int r) {
    kernels.blend(src.At(xSrc, ySrc + r), mask.At(xSrc, ySrc + r), dst.At(x, y + r), cx);
  });
  return 1;
}

int CImage::CompositeTo(CImage* destination, int x, int y, int cx, int cy, int xSrc, int ySrc) {
  if (cx < 1 || cy < 1) return 0;
  Pixels src, mask, dst, dstMask;
  if (!PixelsOf(this, &src) || !MaskOf(this, &mask) || !PixelsOf(destination, &dst)) return 0;
  // The destination's own transparency is combined, so it must have a real mask.
  if (!MaskOf(destination, &dstMask)) return 0;
  if (!ClipTransfer(src.width, src.height, dst.width, dst.height, &x, &y, &cx, &cy, &xSrc, &ySrc))
    return 1;
  const imageblend::BlendKernels& kernels = imageblend::BlendKernelsInUse();
  const bool shared = dst.bits == src.bits || dst.bits == mask.bits ||
                      dstMask.bits == src.bits || dstMask.bits == mask.bits;
  ForEachRow(cy, shared, [&](int r) {
    kernels.composite(src.At(xSrc, ySrc + r), mask.At(xSrc, ySrc + r), dst.At(x, y + r),
                      dstMask.At(x, y + r), cx);
  });
  return 1;
}

namespace {

enum class Layering { Blend, Composite };

// Source index of destination index i for the platform stretch's nearest-pixel map of n onto
// m pixels.
inline int MapIndex(long long i, int n, int m) {
  return static_cast<int>(((2 * i + 1) * m) / (2LL * n));
}

// The stretch and the blend in one pass over the visible rows of the destination rectangle,
// for a 32-bit picture with a 32-bit mask of its size (or none): the pixels the stretch into a
// temporary picture would give, blended as that picture would be, without making it. False
// when the pictures are not of that form; nothing is drawn then.
bool StretchBlendRows(const CImage* self, CImage* destination, int x, int y, int cx, int cy,
                      int xSrc, int ySrc, int cxSrc, int cySrc, const RECT& visible) {
  Pixels src, mask, dst;
  if (self == destination || !PixelsOf(self, &src) || !PixelsOf(destination, &dst)) return false;
  const bool masked = self->HasMask();
  if (masked && !MaskOf(self, &mask)) return false;
  const int w = visible.right - visible.left;
  const imageblend::BlendKernels& kernels = imageblend::BlendKernelsInUse();
  if (cx == cxSrc && masked) {
    // One source column per column: the rows are blended from the picture as they stand.
    const int first = xSrc + (visible.left - x);
    for (int row = visible.top; row < visible.bottom; ++row) {
      const int sourceRow = ySrc + MapIndex(row - y, cy, cySrc);
      kernels.blend(src.At(first, sourceRow), mask.At(first, sourceRow), dst.At(visible.left, row), w);
    }
    return true;
  }
  std::vector<int> columns(static_cast<size_t>(w));
  for (int i = 0; i < w; ++i) columns[i] = xSrc + MapIndex(visible.left + i - x, cx, cxSrc);
  std::vector<DWORD> colours(static_cast<size_t>(w));
  std::vector<DWORD> alphas(static_cast<size_t>(w), 0);  // no mask: opaque
  int gathered = -1;  // the source row colours and alphas hold
  for (int row = visible.top; row < visible.bottom; ++row) {
    const int sourceRow = ySrc + MapIndex(row - y, cy, cySrc);
    if (sourceRow != gathered) {
      // An enlarged picture repeats each source row; the row gathered last serves again.
      gathered = sourceRow;
      kernels.gather(src.At(0, sourceRow), columns.data(), colours.data(), w);
      if (masked) kernels.gather(mask.At(0, sourceRow), columns.data(), alphas.data(), w);
    }
    kernels.blend(reinterpret_cast<const BYTE*>(colours.data()),
                  reinterpret_cast<const BYTE*>(alphas.data()), dst.At(visible.left, row), w);
  }
  return true;
}

// Stretches the source rectangle and its mask into a temporary image covering the visible part
// of the destination rectangle, then layers that onto the destination.
int StretchLayer(CImage* self, CImage* destination, int x, int y, int cx, int cy, int xSrc,
                 int ySrc, int cxSrc, int cySrc, Layering how) {
  if (cx < 1 || cy < 1 || cxSrc < 1 || cySrc < 1) return 0;
  if (!self->IsValid() || !destination || !destination->IsValid()) return 0;
  // The source rectangle is cut to the picture.
  if (xSrc < 0) { cxSrc += xSrc; xSrc = 0; }
  if (ySrc < 0) { cySrc += ySrc; ySrc = 0; }
  cxSrc = std::min(cxSrc, self->GetWidth() - xSrc);
  cySrc = std::min(cySrc, self->GetHeight() - ySrc);
  if (cxSrc < 1 || cySrc < 1) return 1;
  // Only the part of the destination rectangle inside the destination is made; the scale stays
  // that of the whole rectangle.
  int left = std::max(x, 0), top = std::max(y, 0);
  int right = std::min(x + cx, destination->GetWidth());
  int bottom = std::min(y + cy, destination->GetHeight());
  if (right <= left || bottom <= top) return 1;
  if (how == Layering::Blend &&
      StretchBlendRows(self, destination, x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc,
                       RECT{left, top, right, bottom}))
    return 1;
  CImage temporary;
  if (!temporary.Create(right - left, bottom - top) || !temporary.CreateMask()) return 0;
  self->StretchBltToImage(&temporary, x - left, y - top, cx, cy, xSrc, ySrc, cxSrc, cySrc, SRCCOPY);
  if (self->HasMask())
    self->GetMask()->StretchBltToImage(temporary.GetMask(), x - left, y - top, cx, cy, xSrc, ySrc,
                                       cxSrc, cySrc, SRCCOPY);
  int w = right - left, h = bottom - top;
  return how == Layering::Blend ? temporary.AlphaBlendTo(destination, left, top, w, h, 0, 0)
                                : temporary.CompositeTo(destination, left, top, w, h, 0, 0);
}

}  // namespace

int CImage::StretchAlphaBlendTo(CImage* destination, int x, int y, int cx, int cy, int xSrc,
                                int ySrc, int cxSrc, int cySrc) {
  return StretchLayer(this, destination, x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc, Layering::Blend);
}

int CImage::StretchCompositeTo(CImage* destination, int x, int y, int cx, int cy, int xSrc,
                               int ySrc, int cxSrc, int cySrc) {
  return StretchLayer(this, destination, x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc, Layering::Composite);
}
