// Drawing straight into the canvas buffer, for canvases drawn whole at print size: stretched
// copies, pictures layered through their transparency, solid fills and a clear mask.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "ImageProcessing/ImageBlend.h"
#include "ImageProcessing/LargeImage.h"

namespace {

// Bottom-up rows of 4 (or, on a mask canvas, 1) bytes a pixel, addressed with y from the top.
struct Rows {
  const BYTE* bits = nullptr;
  int width = 0;
  int height = 0;
  int pixelBytes = 4;
  std::size_t stride = 0;
  const BYTE* Row(int y) const { return bits + static_cast<std::size_t>(height - 1 - y) * stride; }
};

bool RowsOf(const CLargeImage* image, Rows* out) {
  if (!image || !image->IsValid()) return false;
  out->bits = image->GetBits();
  out->width = image->GetWidth();
  out->height = image->GetHeight();
  out->pixelBytes = image->GetPixelBytes();
  out->stride = static_cast<std::size_t>(image->GetWidth()) * out->pixelBytes;
  return true;
}

// Source pixel sx of a row as the destination holds it: a whole 32-bit pixel, a mask byte, or
// the transparency (byte 2) of a 32-bit pixel stretched onto a mask.
struct Whole {
  static std::uint32_t At(const BYTE* row, int sx) {
    return reinterpret_cast<const std::uint32_t*>(row)[sx];
  }
};
struct MaskByte {
  static BYTE At(const BYTE* row, int sx) { return row[sx]; }
};
struct ByteTwo {
  static BYTE At(const BYTE* row, int sx) { return row[4 * static_cast<std::size_t>(sx) + 2]; }
};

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

// Copies source pixels into the canvas rows, each as Fetch gives it (one Pixel of the canvas).
template <class Pixel, class Fetch>
void StretchCopy(const Rows& src, BYTE* canvas, int width, int height, const RECT& part, int x,
                 int y, int cx, int cy, int xSrc, int ySrc, int cxSrc, int cySrc) {
  const int count = part.right - part.left;
  std::vector<int> columns(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) columns[k] = xSrc + MapIndex(part.left + k - x, cx, cxSrc);
  const std::size_t stride = static_cast<std::size_t>(width) * sizeof(Pixel);
  for (int row = part.top; row < part.bottom; ++row) {
    const int sy = ySrc + MapIndex(row - y, cy, cySrc);
    if (sy < 0 || sy >= src.height) continue;
    const BYTE* s = src.Row(sy);
    auto* d = reinterpret_cast<Pixel*>(canvas + static_cast<std::size_t>(height - 1 - row) *
                                                    stride) + part.left;
    for (int k = 0; k < count; ++k) {
      const int sx = columns[k];
      if (sx >= 0 && sx < src.width) d[k] = Fetch::At(s, sx);
    }
  }
}

}  // namespace

int CLargeImage::StretchBltFrom(const CLargeImage* source, int x, int y, int cx, int cy,
                                int xSrc, int ySrc, int cxSrc, int cySrc) {
  Rows src;
  if (!IsValid() || !RowsOf(source, &src)) return 0;
  // A mask holds no colours to give a 32-bit canvas.
  if (m_nPixelBytes == 4 && src.pixelBytes != 4) return 0;
  if (cx < 1 || cy < 1 || cxSrc < 1 || cySrc < 1) return 0;
  RECT part;
  if (!VisiblePart(x, y, cx, cy, m_nWidth, m_nHeight, m_bClip ? &m_rcClip : nullptr, &part))
    return 1;
  BYTE* bits = m_pBits.get();
  if (m_nPixelBytes == 4)
    StretchCopy<std::uint32_t, Whole>(src, bits, m_nWidth, m_nHeight, part, x, y, cx, cy, xSrc,
                                      ySrc, cxSrc, cySrc);
  else if (src.pixelBytes == 1)
    StretchCopy<BYTE, MaskByte>(src, bits, m_nWidth, m_nHeight, part, x, y, cx, cy, xSrc, ySrc,
                                cxSrc, cySrc);
  else
    StretchCopy<BYTE, ByteTwo>(src, bits, m_nWidth, m_nHeight, part, x, y, cx, cy, xSrc, ySrc,
                               cxSrc, cySrc);
  return 1;
}

int CLargeImage::CreateClearMask() { return MaskCanvas()->Create(m_nWidth, m_nHeight); }

int CLargeImage::FillSolid(int x, int y, int cx, int cy, COLORREF colour) {
  if (!IsValid()) return 0;
  if (cx < 1 || cy < 1) return 1;
  RECT part;
  if (!VisiblePart(x, y, cx, cy, m_nWidth, m_nHeight, m_bClip ? &m_rcClip : nullptr, &part))
    return 1;
  // The drawing layer's solid fill of a 32-bit picture: blue, green, red and a zero byte.
  const std::uint32_t pixel = (static_cast<std::uint32_t>(GetRValue(colour)) << 16) |
                              (static_cast<std::uint32_t>(GetGValue(colour)) << 8) |
                              GetBValue(colour);
  const std::size_t stride = static_cast<std::size_t>(m_nWidth) * m_nPixelBytes;
  for (int row = part.top; row < part.bottom; ++row) {
    BYTE* line = m_pBits.get() + static_cast<std::size_t>(m_nHeight - 1 - row) * stride;
    if (m_nPixelBytes == 1) {
      // The mask keeps byte 2 of that pixel: the red.
      std::fill(line + part.left, line + part.right, GetRValue(colour));
    } else {
      auto* d = reinterpret_cast<std::uint32_t*>(line);
      std::fill(d + part.left, d + part.right, pixel);
    }
  }
  return 1;
}

int CLargeImage::StretchCompositeRawFrom(const BYTE* pixels, int width, int height, int quarters,
                                         int x, int y, int cx, int cy, int xSrc, int ySrc,
                                         int cxSrc, int cySrc) {
  if (!IsValid() || m_nPixelBytes != 4 || !pixels || width < 1 || height < 1) return 0;
  if (!m_pMask || !m_pMask->IsValid() || m_pMask->m_nWidth != m_nWidth ||
      m_pMask->m_nHeight != m_nHeight)
    return 0;
  if (cx < 1 || cy < 1 || cxSrc < 1 || cySrc < 1) return 0;
  if (quarters < 1 || quarters > 3) quarters = 0;
  // The turned picture's size.
  const int tw = quarters % 2 ? height : width, th = quarters % 2 ? width : height;
  if (xSrc < 0) {
    cxSrc += xSrc;
    xSrc = 0;
  }
  if (ySrc < 0) {
    cySrc += ySrc;
    ySrc = 0;
  }
  cxSrc = std::min(cxSrc, tw - xSrc);
  cySrc = std::min(cySrc, th - ySrc);
  if (cxSrc < 1 || cySrc < 1) return 1;
  RECT part;
  if (!VisiblePart(x, y, cx, cy, m_nWidth, m_nHeight, m_bClip ? &m_rcClip : nullptr, &part))
    return 1;

  const auto* raw = reinterpret_cast<const std::uint32_t*>(pixels);
  // Picture pixel (px, py), y from the top, of the unturned rows.
  auto at = [&](int px, int py) {
    return raw[static_cast<std::size_t>(height - 1 - py) * width + px];
  };
  // The unturned pixel under turned pixel (tx, ty): a clockwise quarter turn puts the
  // picture's left column on top.
  auto turned = [&](int tx, int ty) {
    switch (quarters) {
      case 1: return at(ty, height - 1 - tx);
      case 2: return at(width - 1 - tx, height - 1 - ty);
      case 3: return at(width - 1 - ty, tx);
      default: return at(tx, ty);
    }
  };
  const int count = part.right - part.left;
  std::vector<int> columns(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) columns[k] = xSrc + MapIndex(part.left + k - x, cx, cxSrc);
  std::vector<std::uint32_t> colours(static_cast<std::size_t>(count));
  std::vector<std::uint32_t> mask(static_cast<std::size_t>(count));
  // The kernel works on 32-bit mask pixels: the row of the canvas's mask is spread into these
  // and its byte 2 folded back.
  std::vector<std::uint32_t> canvasMask(static_cast<std::size_t>(count));
  const imageblend::BlendKernels& kernels = imageblend::BlendKernelsInUse();
  const std::size_t stride = static_cast<std::size_t>(m_nWidth) * 4;
  for (int row = part.top; row < part.bottom; ++row) {
    const int sy = ySrc + MapIndex(row - y, cy, cySrc);
    for (int k = 0; k < count; ++k) {
      const std::uint32_t p = turned(columns[k], sy);
      colours[k] = p;
      const std::uint32_t m = p >> 24;
      mask[k] = m | (m << 8) | (m << 16);
    }
    const std::size_t offset = static_cast<std::size_t>(m_nHeight - 1 - row) * stride +
                               static_cast<std::size_t>(part.left) * 4;
    BYTE* maskRow = m_pMask->m_pBits.get() + static_cast<std::size_t>(m_nHeight - 1 - row) * m_nWidth +
                    part.left;
    for (int k = 0; k < count; ++k) canvasMask[k] = maskRow[k] * 0x01010101u;
    kernels.composite(reinterpret_cast<const BYTE*>(colours.data()),
                      reinterpret_cast<const BYTE*>(mask.data()), m_pBits.get() + offset,
                      reinterpret_cast<BYTE*>(canvasMask.data()), count);
    for (int k = 0; k < count; ++k) maskRow[k] = static_cast<BYTE>(canvasMask[k] >> 16);
  }
  return 1;
}
