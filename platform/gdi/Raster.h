#pragma once
// Internal to the drawing layer: writes spans of one colour into a context's bitmap, clipped to
// the bitmap and the clip region and mixed by a ROP2 mode, and reads sources for transfers.
#include <vector>

#include "platform/gdi/DeviceContext.h"

class QImage;
class QPainterPath;

namespace gdi {

// Mixes pen value p with destination d by a ROP2 mode (R2_BLACK .. R2_WHITE).
inline DWORD Mix2(int rop2, DWORD p, DWORD d) {
  unsigned t = static_cast<unsigned>(rop2 - 1) & 15u;
  DWORD r = 0;
  if (t & 1) r |= ~p & ~d;
  if (t & 2) r |= ~p & d;
  if (t & 4) r |= p & ~d;
  if (t & 8) r |= p & d;
  return r;
}

// Mixes pattern p, source s and destination d by the operation byte of a block-transfer code.
inline DWORD Mix3(unsigned op, DWORD p, DWORD s, DWORD d) {
  DWORD r = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (!(op & (1u << i))) continue;
    DWORD term = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    r |= term;
  }
  return r;
}

class Raster {
 public:
  explicit Raster(HDC dc);
  bool Ok() const { return m_bitmap != nullptr; }
  Bitmap* Target() const { return m_bitmap; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // The clip box: bitmap bounds, narrowed by the clip region.
  RECT ClipBox() const { return m_box; }
  // True when the context has a clip region (the box alone does not say which pixels it keeps).
  bool Clipped() const { return m_clip != nullptr; }

  // Calls fn(x0, x1) for the visible parts of row y between x0 and x1 (x1 exclusive).
  template <typename Fn>
  void ForVisible(int y, int x0, int x1, Fn&& fn) const {
    if (y < m_box.top || y >= m_box.bottom) return;
    if (x0 < m_box.left) x0 = m_box.left;
    if (x1 > m_box.right) x1 = m_box.right;
    if (x0 >= x1) return;
    if (!m_clip) {
      fn(x0, x1);
      return;
    }
    const Region::Band* band = m_clip->BandAt(y);
    if (!band) return;
    for (const auto& s : band->spans) {
      int l = s.left > x0 ? s.left : x0;
      int r = s.right < x1 ? s.right : x1;
      if (l < r) fn(l, r);
    }
  }

  void Span(int y, int x0, int x1, COLORREF colour, int rop2);
  void Pixel(int x, int y, COLORREF colour, int rop2) { Span(y, x, x + 1, colour, rop2); }
  // Every pixel of the rectangle (right and bottom outside).
  void Fill(const RECT& r, COLORREF colour, int rop2) {
    for (int y = r.top; y < r.bottom; ++y) Span(y, r.left, r.right, colour, rop2);
  }
  // Pixels of the 8-bit mask (offset ox, oy) that are at least threshold.
  void Mask(const QImage& mask, int ox, int oy, COLORREF colour, int rop2, int threshold = 1);
  void FillRegion(const ::Region& region, COLORREF colour, int rop2);

 private:
  Bitmap* m_bitmap = nullptr;
  const ::Region* m_clip = nullptr;
  int m_width = 0;
  int m_height = 0;
  RECT m_box;
};

// An 8-bit coverage image of the path filled without antialiasing (255 inside), with its
// position in bitmap coordinates; bounds limit its size. Empty when nothing lies inside bounds.
struct Coverage {
  int x = 0;
  int y = 0;
  std::vector<BYTE> bits;
  int width = 0;
  int height = 0;
  bool At(int px, int py) const {
    px -= x;
    py -= y;
    return px >= 0 && py >= 0 && px < width && py < height && bits[py * width + px];
  }
};
Coverage FillCoverage(const QPainterPath& path, bool winding, const RECT& bounds);
Coverage StrokeCoverage(const QPainterPath& path, double width, int endCap, const RECT& bounds);
void PaintCoverage(Raster& raster, const Coverage& c, COLORREF colour, int rop2);
// The pen's colour at each pixel (its pattern, if it has one).
void PaintCoverage(Raster& raster, const Coverage& c, const Pen& pen, int rop2);

// Read access to a source of pixels, y counted from the top.
struct SourceView {
  const BYTE* bits = nullptr;
  int width = 0;
  int height = 0;
  int bpp = 0;
  int stride = 0;
  bool bottomUp = true;
  const RGBQUAD* palette = nullptr;
  int paletteCount = 0;

  const BYTE* Row(int y) const {
    return bits + static_cast<long long>(bottomUp ? height - 1 - y : y) * stride;
  }
  // The pixel as a 32-bit value (red in bits 16-23).
  DWORD Pixel32(int x, int y) const;
  static SourceView Of(const Bitmap& b);
};

}  // namespace gdi
