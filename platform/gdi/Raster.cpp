/*
 * Paints into the bitmap a device context targets and reads pixels back from bitmaps. Raster
 * painting ends in Span, which clips through ForVisible and mixes by ROP2. Paths take two steps:
 * FillCoverage or StrokeCoverage renders them to a byte mask, then PaintCoverage turns that mask
 * into spans. Raster borrows the context's bitmap and clip region as raw pointers, so both must
 * stay alive and unchanged while it is in use.
 */
#include "platform/gdi/Raster.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace gdi {

// With a null context or no target bitmap, m_bitmap stays null and Ok() returns false.
Raster::Raster(HDC dc) {
  if (!dc) return;
  m_bitmap = dc->Target();
  if (!m_bitmap) return;
  m_width = m_bitmap->Width();
  m_height = m_bitmap->Height();
  m_box = RECT{0, 0, m_width, m_height};
  if (dc->clip) {
    m_clip = dc->clip.get();
    RECT c = m_clip->Box();
    m_box.left = std::max(m_box.left, c.left);
    m_box.top = std::max(m_box.top, c.top);
    m_box.right = std::min(m_box.right, c.right);
    m_box.bottom = std::min(m_box.bottom, c.bottom);
  }
}

void Raster::Span(int y, int x0, int x1, COLORREF colour, int rop2) {
  if (!m_bitmap || rop2 == R2_NOP) return;
  Bitmap& b = *m_bitmap;
  if (b.BitsPerPixel() == 32) {
    DWORD p = Bitmap::ToPixel32(colour);
    // The row address is taken before clipping, so a y outside the bitmap borrows row 0 to keep
    // the pointer valid. ForVisible then rejects that y, as the clip box lies within the bitmap.
    DWORD* row = reinterpret_cast<DWORD*>(b.Row(y < 0 ? 0 : (y >= m_height ? 0 : y)));
    ForVisible(y, x0, x1, [&](int l, int r) {
      if (rop2 == R2_COPYPEN) {
        std::fill(row + l, row + r, p);
      } else {
        for (int x = l; x < r; ++x) row[x] = Mix2(rop2, p, row[x]);
      }
    });
    return;
  }
  // Palette and 24-bit surfaces mix colours, then take the nearest entry.
  DWORD p = Bitmap::ToPixel32(colour);
  ForVisible(y, x0, x1, [&](int l, int r) {
    for (int x = l; x < r; ++x) {
      DWORD d = Bitmap::ToPixel32(b.GetPixel(x, y));
      // Inverting modes set the top byte as well, so it is masked off before the conversion back.
      b.SetPixel(x, y, Bitmap::FromPixel32(Mix2(rop2, p, d) & 0xFFFFFF));
    }
  });
}

void Raster::Mask(const QImage& mask, int ox, int oy, COLORREF colour, int rop2, int threshold) {
  for (int my = 0; my < mask.height(); ++my) {
    // A row 0, 5, 5, 0 with threshold 1 gives one span from ox + 1 to ox + 3.
    const uchar* line = mask.constScanLine(my);
    int x = 0;
    while (x < mask.width()) {
      while (x < mask.width() && line[x] < threshold) ++x;
      int start = x;
      while (x < mask.width() && line[x] >= threshold) ++x;
      if (x > start) Span(oy + my, ox + start, ox + x, colour, rop2);
    }
  }
}

void Raster::FillRegion(const ::Region& region, COLORREF colour, int rop2) {
  for (const auto& band : region.Bands())
    for (int y = band.top; y < band.bottom; ++y)
      for (const auto& s : band.spans) Span(y, s.left, s.right, colour, rop2);
}

namespace {

Coverage Render(const QPainterPath& path, bool winding, const RECT& bounds) {
  Coverage c;
  QRectF br = path.boundingRect();
  // One spare pixel is kept around the path's box, so x from 2.3 to 7.5 gives columns 1 to 8, cut
  // to bounds.
  int l = std::max<int>(bounds.left, static_cast<int>(std::floor(br.left())) - 1);
  int t = std::max<int>(bounds.top, static_cast<int>(std::floor(br.top())) - 1);
  int r = std::min<int>(bounds.right, static_cast<int>(std::ceil(br.right())) + 1);
  int b = std::min<int>(bounds.bottom, static_cast<int>(std::ceil(br.bottom())) + 1);
  if (l >= r || t >= b) return c;
  QImage img(r - l, b - t, QImage::Format_Grayscale8);
  img.fill(0);
  {
    // The inner scope ends the painter before the image's pixels are read.
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.translate(-l, -t);
    QPainterPath p = path;
    p.setFillRule(winding ? Qt::WindingFill : Qt::OddEvenFill);
    painter.fillPath(p, QColor(255, 255, 255));
  }
  c.x = l;
  c.y = t;
  c.width = r - l;
  c.height = b - t;
  c.bits.resize(static_cast<size_t>(c.width) * c.height);
  // QImage pads its scan lines to 4 bytes while bits is packed, so rows are copied one at a time.
  for (int y = 0; y < c.height; ++y)
    std::memcpy(c.bits.data() + static_cast<size_t>(y) * c.width, img.constScanLine(y), c.width);
  return c;
}

}  // namespace

Coverage FillCoverage(const QPainterPath& path, bool winding, const RECT& bounds) {
  return Render(path, winding, bounds);
}

Coverage StrokeCoverage(const QPainterPath& path, double width, int endCap, const RECT& bounds) {
  QPainterPathStroker stroker;
  stroker.setWidth(width);
  stroker.setJoinStyle(Qt::RoundJoin);
  stroker.setCapStyle(endCap == PS_ENDCAP_FLAT     ? Qt::FlatCap
                      : endCap == PS_ENDCAP_SQUARE ? Qt::SquareCap
                                                   : Qt::RoundCap);
  // A stroke's outline can overlap itself; the winding rule keeps those overlaps filled, where
  // odd-even would leave holes.
  return Render(stroker.createStroke(path), true, bounds);
}

void PaintCoverage(Raster& raster, const Coverage& c, COLORREF colour, int rop2) {
  for (int y = 0; y < c.height; ++y) {
    const BYTE* line = c.bits.data() + static_cast<size_t>(y) * c.width;
    int x = 0;
    while (x < c.width) {
      while (x < c.width && !line[x]) ++x;
      int start = x;
      while (x < c.width && line[x]) ++x;
      if (x > start) raster.Span(c.y + y, c.x + start, c.x + x, colour, rop2);
    }
  }
}

void PaintCoverage(Raster& raster, const Coverage& c, const Pen& pen, int rop2) {
  if (!pen.HasPattern()) {
    PaintCoverage(raster, c, pen.Colour(), rop2);
    return;
  }
  // The pattern is looked up by bitmap position, not by offset in the mask, so it goes pixel by
  // pixel instead of in runs.
  for (int y = 0; y < c.height; ++y) {
    const BYTE* line = c.bits.data() + static_cast<size_t>(y) * c.width;
    for (int x = 0; x < c.width; ++x)
      if (line[x]) raster.Pixel(c.x + x, c.y + y, pen.ColourAt(c.x + x, c.y + y), rop2);
  }
}

// x and y are not checked; they must lie inside the source.
DWORD SourceView::Pixel32(int x, int y) const {
  const BYTE* row = Row(y);
  switch (bpp) {
    case 32: {
      DWORD v;
      std::memcpy(&v, row + 4 * x, 4);
      return v;
    }
    case 24:
      return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    case 16: {
      unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
      unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
      // Each 5-bit channel repeats its top bits below, so 31 becomes 248 + 7 = 255 and 0 stays 0.
      return ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
    }
    // Depths other than 8 and 4 are read as 1 bit, leftmost pixel in the top bit: x = 10 is bit 5
    // of byte 1. An index past the palette gives 0.
    default: {
      unsigned index;
      if (bpp == 8)
        index = row[x];
      else if (bpp == 4)
        index = (x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4);
      else
        index = (row[x >> 3] >> (7 - (x & 7))) & 1;
      if (!palette || static_cast<int>(index) >= paletteCount) return 0;
      const RGBQUAD& q = palette[index];
      return (static_cast<DWORD>(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue;
    }
  }
}

// The view borrows the bitmap's pixels and palette, so it must not outlive them.
SourceView SourceView::Of(const Bitmap& b) {
  SourceView v;
  v.bits = b.Bits();
  v.width = b.Width();
  v.height = b.Height();
  v.bpp = b.BitsPerPixel();
  v.stride = b.Stride();
  v.bottomUp = true;
  v.palette = b.Palette().empty() ? nullptr : b.Palette().data();
  v.paletteCount = static_cast<int>(b.Palette().size());
  return v;
}

}  // namespace gdi
