// Pictures stretched into the canvas: plain copies and layering through masks, computed on the
// canvas buffer directly so that no bitmap of the destination's size is ever made.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageBlend.h"
#include "ImageProcessing/LargeImage.h"

namespace {

// 32-bit bottom-up rows, addressed with y from the top.
struct Rows {
  const BYTE* bits = nullptr;
  int width = 0;
  int height = 0;
  std::size_t stride = 0;
  const BYTE* Row(int y) const { return bits + static_cast<std::size_t>(height - 1 - y) * stride; }
};

bool RowsOf(const CImage* image, Rows* out) {
  if (!image || !image->IsValid() || image->GetBitsPerPixel() != 32) return false;
  out->bits = image->GetBits();
  out->width = image->GetWidth();
  out->height = image->GetHeight();
  out->stride = static_cast<std::size_t>(image->GetWidthBytes());
  return out->bits && out->width > 0 && out->height > 0;
}

bool RowsOf(const CLargeImage* image, Rows* out) {
  if (!image || !image->IsValid()) return false;
  out->bits = image->GetBits();
  out->width = image->GetWidth();
  out->height = image->GetHeight();
  out->stride = static_cast<std::size_t>(image->GetWidth()) * 4;
  return true;
}

// The drawing layer's nearest-pixel rule: destination index i of n takes source index
// ((2i + 1) m) / 2n of m, the source pixel under the destination pixel's centre.
int MapIndex(int i, int n, int m) {
  return static_cast<int>(((2LL * i + 1) * m) / (2LL * n));
}

// The part of the destination rectangle that lies on the canvas and inside the clip.
bool VisiblePart(int x, int y, int cx, int cy, int width, int height, const RECT* clip,
                 RECT* out) {
  long long left = std::max<long long>(x, 0), top = std::max<long long>(y, 0);
  long long right = std::min<long long>(static_cast<long long>(x) + cx, width);
  long long bottom = std::min<long long>(static_cast<long long>(y) + cy, height);
  if (clip) {
    left = std::max<long long>(left, clip->left);
    top = std::max<long long>(top, clip->top);
    right = std::min<long long>(right, clip->right);
    bottom = std::min<long long>(bottom, clip->bottom);
  }
  if (right <= left || bottom <= top) return false;
  *out = RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
              static_cast<LONG>(bottom)};
  return true;
}

// Copies source pixels into the canvas rows.
void StretchCopy(const Rows& src, BYTE* canvas, int width, int height, const RECT& part, int x,
                 int y, int cx, int cy, int xSrc, int ySrc, int cxSrc, int cySrc) {
  const int count = part.right - part.left;
  std::vector<int> columns(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) columns[k] = xSrc + MapIndex(part.left + k - x, cx, cxSrc);
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  for (int row = part.top; row < part.bottom; ++row) {
    const int sy = ySrc + MapIndex(row - y, cy, cySrc);
    if (sy < 0 || sy >= src.height) continue;
    const auto* s = reinterpret_cast<const std::uint32_t*>(src.Row(sy));
    auto* d = reinterpret_cast<std::uint32_t*>(canvas + static_cast<std::size_t>(height - 1 - row) *
                                                            stride) + part.left;
    for (int k = 0; k < count; ++k) {
      const int sx = columns[k];
      if (sx >= 0 && sx < src.width) d[k] = s[sx];
    }
  }
}

}  // namespace

int CLargeImage::StretchBltFrom(const CImage* source, int x, int y, int cx, int cy, int xSrc,
                                int ySrc, int cxSrc, int cySrc) {
  Rows src;
  if (!IsValid() || !RowsOf(source, &src)) return 0;
  if (cx < 1 || cy < 1 || cxSrc < 1 || cySrc < 1) return 0;
  RECT part;
  if (VisiblePart(x, y, cx, cy, m_nWidth, m_nHeight, m_bClip ? &m_rcClip : nullptr, &part))
    StretchCopy(src, m_pBits, m_nWidth, m_nHeight, part, x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc);
  return 1;
}

int CLargeImage::StretchBltFrom(const CLargeImage* source, int x, int y, int cx, int cy,
                                int xSrc, int ySrc, int cxSrc, int cySrc) {
  Rows src;
  if (!IsValid() || !RowsOf(source, &src)) return 0;
  if (cx < 1 || cy < 1 || cxSrc < 1 || cySrc < 1) return 0;
  RECT part;
  if (VisiblePart(x, y, cx, cy, m_nWidth, m_nHeight, m_bClip ? &m_rcClip : nullptr, &part))
    StretchCopy(src, m_pBits, m_nWidth, m_nHeight, part, x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc);
  return 1;
}

int CLargeImage::StretchCompositeFrom(const CImage* source, int x, int y, int cx, int cy,
                                      int xSrc, int ySrc, int cxSrc, int cySrc) {
  Rows src, srcMask;
  if (!IsValid() || !RowsOf(source, &src)) return 0;
  if (!m_pMask || !m_pMask->IsValid() || m_pMask->m_nWidth != m_nWidth ||
      m_pMask->m_nHeight != m_nHeight)
    return 0;
  if (cx < 1 || cy < 1 || cxSrc < 1 || cySrc < 1) return 0;
  const bool masked = source->HasMask() && RowsOf(source->GetMask(), &srcMask) &&
                      srcMask.width == src.width && srcMask.height == src.height;
  // The source rectangle is cut to the picture; the destination keeps its size, so the cut
  // part is stretched over all of it.
  if (xSrc < 0) {
    cxSrc += xSrc;
    xSrc = 0;
  }
  if (ySrc < 0) {
    cySrc += ySrc;
    ySrc = 0;
  }
  cxSrc = std::min(cxSrc, src.width - xSrc);
  cySrc = std::min(cySrc, src.height - ySrc);
  if (cxSrc < 1 || cySrc < 1) return 1;
  RECT part;
  if (!VisiblePart(x, y, cx, cy, m_nWidth, m_nHeight, m_bClip ? &m_rcClip : nullptr, &part))
    return 1;

  const int count = part.right - part.left;
  std::vector<int> columns(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) columns[k] = xSrc + MapIndex(part.left + k - x, cx, cxSrc);
  // One stretched row of the picture and of its mask (opaque without one).
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(count));
  std::vector<std::uint32_t> mask(static_cast<std::size_t>(count), 0);
  const imageblend::BlendKernels& kernels = imageblend::BlendKernelsInUse();
  const std::size_t stride = static_cast<std::size_t>(m_nWidth) * 4;
  for (int row = part.top; row < part.bottom; ++row) {
    const int sy = ySrc + MapIndex(row - y, cy, cySrc);
    const auto* s = reinterpret_cast<const std::uint32_t*>(src.Row(sy));
    const auto* m = masked ? reinterpret_cast<const std::uint32_t*>(srcMask.Row(sy)) : nullptr;
    for (int k = 0; k < count; ++k) {
      pixels[k] = s[columns[k]];
      if (m) mask[k] = m[columns[k]];
    }
    const std::size_t offset = static_cast<std::size_t>(m_nHeight - 1 - row) * stride +
                               static_cast<std::size_t>(part.left) * 4;
    kernels.composite(reinterpret_cast<const BYTE*>(pixels.data()),
                      reinterpret_cast<const BYTE*>(mask.data()), m_pBits + offset,
                      m_pMask->m_pBits + offset, count);
  }
  return 1;
}
