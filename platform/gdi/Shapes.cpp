// Lines, rectangles, ellipses, polygons, pies, region fills and edges.
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/Raster.h"

namespace {

using gdi::Raster;

// Wide strokes run just above and left of pixel centres, so that an even width covers the
// pixels from w / 2 before the line to w / 2 - 1 after it.
constexpr double kCentre = 0.5 - 1.0 / 64;

// On and off lengths of the thin dash styles.
const std::vector<int>& DashPattern(int style) {
  // Entries alternate on and off, starting with on, so dash is 18 pixels drawn and 6 skipped. The
  // lists are static because callers keep the reference. Styles not listed below, solid among
  // them, get an empty list, which ThinLine takes as unbroken.
  static const std::vector<int> none;
  static const std::vector<int> dash{18, 6};
  static const std::vector<int> dot{3, 3};
  static const std::vector<int> dashDot{9, 6, 3, 6};
  static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
  switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return none;
  }
}

// The device pixels of logical pixel (x, y) in one colour, or in the pen's pattern.
void Cell(Raster& raster, const gdi::DeviceScale& scale, int x, int y, COLORREF colour,
          const Pen* patterned, int rop2) {
  const RECT cell = scale.Rect(RECT{x, y, x + 1, y + 1});
  for (int py = cell.top; py < cell.bottom; ++py) {
    if (!patterned) {
      raster.Span(py, cell.left, cell.right, colour, rop2);
      continue;
    }
    // The pattern is sampled at device pixels, so it is not enlarged along with the cell.
    for (int px = cell.left; px < cell.right; ++px) raster.Pixel(px, py, patterned->ColourAt(px, py), rop2);
  }
}

// The device pixels of a logical rectangle.
void FillLogical(Raster& raster, const gdi::DeviceScale& scale, int left, int top, int right,
                 int bottom, COLORREF colour, int rop2) {
  // Callers may pass rectangles that have shrunk to nothing or turned inside out; they draw
  // nothing.
  if (right <= left || bottom <= top) return;
  raster.Fill(scale.Rect(RECT{left, top, right, bottom}), colour, rop2);
}

// A wide pen's centre line: just above and left of the middle of the pixels it covers, which for
// an odd width is a pixel's centre and for an even one the edge between two pixels.
double Centre(int x, int width, const gdi::DeviceScale& scale) {
  // At x = 10 without scaling, a pen of width 2 runs from 9.484 to 11.484 and covers the centres
  // of pixels 9 and 10; width 3 covers 9 to 11. At ratio 2, width 2 is centred at 19.984 and
  // covers device pixels 18 to 21, the same two logical pixels.
  if (scale.IsIdentity()) return x + kCentre;
  return (x + (width % 2) * 0.5) * scale.Ratio() - 1.0 / 64;
}

// One-pixel line from (x0, y0) towards (x1, y1); the end point is left out.
void ThinLine(Raster& raster, HDC dc, const Pen& pen, int x0, int y0, int x1, int y1) {
  // Steps through logical pixels by Bresenham's method, so the line has the same steps and dash
  // lengths at any scale; a scaled surface gets a cell for each step instead of a pixel.
  const gdi::DeviceScale scale = dc->Scale();
  const std::vector<int>& pattern = DashPattern(pen.Style());
  if (!scale.IsIdentity() && pattern.empty() && !pen.HasPattern() && (x0 == x1 || y0 == y1)) {
    // A solid straight line: the cells of its logical pixels in one fill, its end point left out.
    const int l = std::min(x0, x1 + (x1 < x0)), r = std::max(x0 + 1, x1 + (x1 < x0));
    // Adding 1 when the line runs backwards drops the end point on the correct side: from x = 5 to
    // 2 the fill is [3, 6), pixels 5, 4 and 3, and from 2 to 5 it is [2, 5).
    const int t = std::min(y0, y1 + (y1 < y0)), b = std::max(y0 + 1, y1 + (y1 < y0));
    FillLogical(raster, scale, l, t, r, b, pen.Colour(), dc->rop2);
    return;
  }
  int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // err weighs the x steps against the y steps. From (0, 0) to (4, 2) it starts at 2 and the
  // pixels drawn are (0, 0), (1, 0), (2, 1) and (3, 1).
  int err = dx - dy;
  int x = x0, y = y0;
  size_t part = 0;
  int left = pattern.empty() ? 0 : pattern[0];
  while (x != x1 || y != y1) {
    bool on = pattern.empty() || (part % 2) == 0;
    if (!scale.IsIdentity()) {
      if (on)
        Cell(raster, scale, x, y, pen.Colour(), pen.HasPattern() ? &pen : nullptr, dc->rop2);
      else if (dc->bkMode == OPAQUE)
        Cell(raster, scale, x, y, dc->bkColour, nullptr, dc->rop2);
    } else if (on) {
      raster.Pixel(x, y, pen.ColourAt(x, y), dc->rop2);
    } else if (dc->bkMode == OPAQUE) {
      // Gaps take the background colour in OPAQUE mode, mixed by the same ROP2; otherwise the
      // destination shows through.
      raster.Pixel(x, y, dc->bkColour, dc->rop2);
    }
    // Each step uses up one unit of the current dash or gap. The count is local, so the pattern
    // starts afresh with each line.
    if (!pattern.empty() && --left == 0) {
      part = (part + 1) % pattern.size();
      left = pattern[part];
    }
    // Both tests use the value from before this step, so a diagonal step can change x and y
    // together.
    int e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 < dx) {
      err += dx;
      y += sy;
    }
  }
}

void PenLine(Raster& raster, HDC dc, int x0, int y0, int x1, int y1) {
  const Pen& pen = *dc->pen;
  // A line of no length draws nothing, even its start point; Polygon handles that case itself.
  if (pen.IsNull() || (x0 == x1 && y0 == y1)) return;
  if (pen.Width() <= 1) {
    ThinLine(raster, dc, pen, x0, y0, x1, y1);
    return;
  }
  const gdi::DeviceScale scale = dc->Scale();
  const int w = pen.Width();
  QPainterPath path;
  path.moveTo(Centre(x0, w, scale), Centre(y0, w, scale));
  path.lineTo(Centre(x1, w, scale), Centre(y1, w, scale));
  // Wide lines are stroked as paths in device pixels and include their end point and caps. Dash
  // styles have no effect here, as only ThinLine reads them.
  gdi::PaintCoverage(raster, gdi::StrokeCoverage(path, w * scale.Ratio(), pen.EndCap(), raster.ClipBox()),
                     pen, dc->rop2);
}

void Normalize(int& left, int& top, int& right, int& bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
}

// Pixels of c that have a 4-neighbour outside c: a one-pixel outline inside the shape.
gdi::Coverage Outline(const gdi::Coverage& c) {
  // Works on a copy: clearing inner pixels in c itself would make their neighbours look like
  // edges.
  gdi::Coverage o = c;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      int ax = c.x + x, ay = c.y + y;
      bool in = c.bits[static_cast<size_t>(y) * c.width + x] != 0;
      bool edge = in && (!c.At(ax - 1, ay) || !c.At(ax + 1, ay) || !c.At(ax, ay - 1) ||
                         !c.At(ax, ay + 1));
      o.bits[static_cast<size_t>(y) * c.width + x] = edge ? 255 : 0;
    }
  return o;
}

// a without the pixels of b.
void Subtract(gdi::Coverage& a, const gdi::Coverage& b) {
  // At takes bitmap coordinates, so the two images may differ in position and size.
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (b.At(a.x + x, a.y + y)) a.bits[static_cast<size_t>(y) * a.width + x] = 0;
}

// The pixels of c within count pixels of its edge (count 4-neighbour steps).
gdi::Coverage Rim(const gdi::Coverage& c, int count) {
  // Peels the shape one ring at a time. For a 6 by 6 square and count 2, the first ring has 20
  // pixels, the 4 by 4 rest gives 12 more, and 4 stay outside the rim. The images are all copies
  // of c, so their bits line up by index.
  gdi::Coverage rim = Outline(c);
  gdi::Coverage inner = c;
  for (int i = 1; i < count; ++i) {
    Subtract(inner, rim);
    const gdi::Coverage next = Outline(inner);
    for (std::size_t k = 0; k < rim.bits.size(); ++k) rim.bits[k] = rim.bits[k] | next.bits[k];
  }
  return rim;
}

// Fills a closed shape (logical coordinates) with the brush and outlines it with the pen, the
// outline lying along the shape's edge for thin pens and centred on it for wide ones.
void FilledShape(Raster& raster, HDC dc, QPainterPath path, bool winding) {
  // The path is scaled here, so callers must pass it unscaled.
  const Pen& pen = *dc->pen;
  const Brush& brush = *dc->brush;
  const gdi::DeviceScale scale = dc->Scale();
  if (!scale.IsIdentity()) path = QTransform::fromScale(scale.Ratio(), scale.Ratio()).map(path);
  gdi::Coverage fill = gdi::FillCoverage(path, winding, raster.ClipBox());
  if (pen.IsNull()) {
    if (!brush.IsNull()) gdi::PaintCoverage(raster, fill, brush.Colour(), dc->rop2);
    return;
  }
  // A thin pen's outline is taken from the filled pixels, so it stays inside the shape and is as
  // thick as one logical pixel. A wide pen is stroked and reaches half its width beyond the path.
  gdi::Coverage line = pen.Width() <= 1
                           ? Rim(fill, scale.Width(1))
                           : gdi::StrokeCoverage(path, pen.Width() * scale.Ratio(), PS_ENDCAP_ROUND,
                                                 raster.ClipBox());
  // Taking the outline out of the fill first means a pixel is mixed by either the brush or the
  // pen. With a mode such as R2_XORPEN, painting both would leave a blend of the two under the
  // outline.
  Subtract(fill, line);
  if (!brush.IsNull()) gdi::PaintCoverage(raster, fill, brush.Colour(), dc->rop2);
  gdi::PaintCoverage(raster, line, pen.Colour(), dc->rop2);
}

}  // namespace

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
  if (!dc) return FALSE;
  // The old position is handed out before it is overwritten; previous may be null.
  if (previous) *previous = dc->position;
  dc->position = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  if (!dc) return FALSE;
  Raster raster(dc);
  if (raster.Ok()) PenLine(raster, dc, dc->position.x, dc->position.y, x, y);
  // The position moves even when nothing could be drawn. As a thin line leaves out its end point,
  // the next LineTo draws that pixel as its start, and joints are not mixed twice.
  dc->position = POINT{x, y};
  return TRUE;
}

// Neither uses nor moves the current position. With a thin pen the last point stays undrawn, as
// each segment leaves out its end.
BOOL Polyline(HDC dc, const POINT* points, int count) {
  if (!dc || !points || count < 2) return FALSE;
  Raster raster(dc);
  if (!raster.Ok()) return TRUE;
  for (int i = 1; i < count; ++i)
    PenLine(raster, dc, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
  return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  if (!dc) return FALSE;
  Normalize(left, top, right, bottom);
  Raster raster(dc);
  if (!raster.Ok()) return TRUE;
  const gdi::DeviceScale scale = dc->Scale();
  const Pen& pen = *dc->pen;
  const Brush& brush = *dc->brush;
  if (pen.IsNull()) {
    // Without an outline the filled area is one pixel narrower and lower.
    if (!brush.IsNull()) FillLogical(raster, scale, left, top, right - 1, bottom - 1, brush.Colour(), dc->rop2);
    return TRUE;
  }
  int w = pen.Width();
  // A thin or PS_INSIDEFRAME pen keeps the frame within the rectangle; other wide pens straddle
  // its edge pixels. With width 3, left 10 and right 20, the outer edges are 9 and 21 and the
  // inside runs from 12 to 18, so the frame covers pixels 9 to 11 and 18 to 20.
  bool inside = pen.Style() == PS_INSIDEFRAME || w <= 1;
  int ol = inside ? left : left - (w - 1) / 2;
  int ot = inside ? top : top - (w - 1) / 2;
  int or_ = inside ? right : right - 1 + w / 2 + 1;
  int ob = inside ? bottom : bottom - 1 + w / 2 + 1;
  int il = ol + w, it = ot + w, ir = or_ - w, ib = ob - w;
  // The brush fills just the area inside the frame, so frame pixels of a solid pen are mixed once.
  if (!brush.IsNull()) FillLogical(raster, scale, il, it, ir, ib, brush.Colour(), dc->rop2);
  if (pen.Style() == PS_SOLID || pen.Style() == PS_INSIDEFRAME) {
    const COLORREF c = pen.Colour();
    // The pen is too thick to leave an inside, so the whole outer box takes its colour.
    if (il >= ir || it >= ib) {
      FillLogical(raster, scale, ol, ot, or_, ob, c, dc->rop2);
    } else {
      // The bands above and below the inside, and the sides beside it.
      FillLogical(raster, scale, ol, ot, or_, it, c, dc->rop2);
      // The top and bottom bands span the full width and the sides run between them, so no corner
      // is painted twice, which matters for mixing modes.
      FillLogical(raster, scale, ol, ib, or_, ob, c, dc->rop2);
      FillLogical(raster, scale, ol, it, std::min(il, or_), ib, c, dc->rop2);
      FillLogical(raster, scale, std::max(ir, ol), it, or_, ib, c, dc->rop2);
    }
  } else if (right - left >= 1 && bottom - top >= 1) {
    // Right and bottom are exclusive, hence the - 1. The four lines run round the box head to
    // tail: a thin one leaves out its end corner, which the next draws as its start.
    int r = right - 1, b = bottom - 1;
    PenLine(raster, dc, left, top, r, top);
    PenLine(raster, dc, r, top, r, b);
    PenLine(raster, dc, r, b, left, b);
    PenLine(raster, dc, left, b, left, top);
  }
  return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  if (!dc) return FALSE;
  Normalize(left, top, right, bottom);
  Raster raster(dc);
  if (!raster.Ok() || right <= left || bottom <= top) return TRUE;
  const Pen& pen = *dc->pen;
  QPainterPath path;
  if (pen.IsNull()) {
    // Without an outline the ellipse is one pixel smaller each way, as in Rectangle.
    path.addEllipse(QRectF(left, top, right - 1 - left, bottom - 1 - top));
  } else if (pen.Width() <= 1) {
    path.addEllipse(QRectF(left, top, right - left, bottom - top));
  } else {
    // The centre line of a wide outline runs half a pen inside the box.
    double h = pen.Width() / 2.0;
    // The half pixels push the line slightly outwards: a box from 0 to 20 with a pen of width 4
    // gives a centre line from 1.5 to 18.5.
    path.addEllipse(QRectF(left + h - 0.5, top + h - 0.5, right - left - 2 * h + 1,
                           bottom - top - 2 * h + 1));
  }
  FilledShape(raster, dc, path, false);
  return TRUE;
}

// Builds its own paths instead of using FilledShape, since thin outlines must go through PenLine
// to get dashes and pen patterns.
BOOL Polygon(HDC dc, const POINT* points, int count) {
  if (!dc || !points || count < 2) return FALSE;
  Raster raster(dc);
  if (!raster.Ok()) return TRUE;
  const Pen& pen = *dc->pen;
  const Brush& brush = *dc->brush;
  const gdi::DeviceScale scale = dc->Scale();
  const double ratio = scale.Ratio();
  QPainterPath path;
  // FillCoverage works in device pixels, so the points are scaled here, while PenLine below takes
  // them unscaled.
  path.moveTo(points[0].x * ratio, points[0].y * ratio);
  for (int i = 1; i < count; ++i) path.lineTo(points[i].x * ratio, points[i].y * ratio);
  path.closeSubpath();
  // The mode matters where the outline crosses itself or goes round more than once: WINDING fills
  // such inner parts by direction, the other mode by odd and even crossings.
  bool winding = dc->polyFillMode == WINDING;
  if (!brush.IsNull())
    gdi::PaintCoverage(raster, gdi::FillCoverage(path, winding, raster.ClipBox()), brush.Colour(),
                       dc->rop2);
  if (pen.IsNull()) return TRUE;
  if (pen.Width() <= 1) {
    for (int i = 0; i < count; ++i) {
      const POINT& a = points[i];
      // The modulo adds the closing side: three points give 0-1, 1-2 and 2-0, so each vertex is
      // drawn as the start of one side.
      const POINT& b = points[(i + 1) % count];
      PenLine(raster, dc, a.x, a.y, b.x, b.y);
    }
    // A polygon whose points all coincide still marks its one pixel.
    bool single = true;
    for (int i = 1; i < count; ++i) single = single && points[i] == points[0];
    // Needed because PenLine skips lines of no length, which here is all of them.
    if (single) Cell(raster, scale, points[0].x, points[0].y, pen.Colour(), nullptr, dc->rop2);
  } else {
    const int w = pen.Width();
    // A second path is needed because wide strokes run along Centre's shifted positions, not along
    // the corners used for the fill.
    QPainterPath centre;
    centre.moveTo(Centre(points[0].x, w, scale), Centre(points[0].y, w, scale));
    for (int i = 1; i < count; ++i) centre.lineTo(Centre(points[i].x, w, scale), Centre(points[i].y, w, scale));
    centre.closeSubpath();
    gdi::PaintCoverage(raster, gdi::StrokeCoverage(centre, w * ratio, pen.EndCap(), raster.ClipBox()),
                       pen.Colour(), dc->rop2);
  }
  return TRUE;
}

// Draws the slice running counter-clockwise from the radial through (x1, y1) to the one through
// (x2, y2). The points give directions and need not lie on the ellipse.
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
  if (!dc) return FALSE;
  Normalize(left, top, right, bottom);
  Raster raster(dc);
  if (!raster.Ok() || right <= left || bottom <= top) return TRUE;
  double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
  // Angles of the two radials, counter-clockwise from the positive x axis on the ellipse.
  double a1 = std::atan2((cy - y1) / ry, (x1 - cx) / rx) * 180.0 / M_PI;
  // Dividing by the radii turns the ellipse into a circle, and cy - y flips the downward y axis.
  // In a box of 20 by 10 at the origin, the point (10, 0) gives atan2(1, 0), or 90 degrees.
  double a2 = std::atan2((cy - y2) / ry, (x2 - cx) / rx) * 180.0 / M_PI;
  // The loop below makes the sweep positive: from 90 to 0 degrees is -90, which becomes 270. Two
  // equal angles give 360, the full ellipse.
  double sweep = a2 - a1;
  while (sweep <= 0) sweep += 360.0;
  QPainterPath path;
  QRectF box(left, top, right - left, bottom - top);
  path.moveTo(cx, cy);
  // arcTo first joins the centre to the start of the arc, which makes one radial; closing the path
  // makes the other.
  path.arcTo(box, a1, sweep);
  path.closeSubpath();
  FilledShape(raster, dc, path, false);
  return TRUE;
}

// Paints with R2_COPYPEN whatever the context's ROP2 mode is. Returns 0 for null arguments alone;
// a null brush or a missing bitmap counts as done.
int FillRect(HDC dc, const RECT* r, HBRUSH brush) {
  if (!dc || !r || !brush) return 0;
  Raster raster(dc);
  if (!raster.Ok() || brush->IsNull()) return 1;
  const RECT d = dc->Scale().Rect(*r);
  if (brush->Style() == BS_PATTERN) {
    // The pattern repeats in the surface's own pixels.
    const BrushPattern& pattern = brush->Pattern();
    // The pattern is anchored to the surface and not to the rectangle, so neighbouring fills join
    // without a seam.
    for (int y = d.top; y < d.bottom; ++y)
      for (int x = d.left; x < d.right; ++x) raster.Pixel(x, y, pattern.At(x, y), R2_COPYPEN);
    return 1;
  }
  raster.Fill(d, brush->Colour(), R2_COPYPEN);
  return 1;
}

// Draws a frame one logical pixel thick just inside the rectangle, ignoring the context's pen and
// ROP2 mode.
int FrameRect(HDC dc, const RECT* r, HBRUSH brush) {
  if (!dc || !r || !brush) return 0;
  Raster raster(dc);
  if (!raster.Ok() || brush->IsNull() || r->right <= r->left || r->bottom <= r->top) return 1;
  const gdi::DeviceScale scale = dc->Scale();
  const COLORREF c = brush->Colour();
  FillLogical(raster, scale, r->left, r->top, r->right, r->top + 1, c, R2_COPYPEN);
  // In a rectangle one pixel high the bottom row is the top row, already drawn.
  if (r->bottom - 1 > r->top) FillLogical(raster, scale, r->left, r->bottom - 1, r->right, r->bottom, c, R2_COPYPEN);
  // The sides skip the first and last rows: a frame 10 by 5 has two full rows and sides of 3
  // pixels.
  FillLogical(raster, scale, r->left, r->top + 1, r->left + 1, r->bottom - 1, c, R2_COPYPEN);
  if (r->right - 1 > r->left)
    FillLogical(raster, scale, r->right - 1, r->top + 1, r->right, r->bottom - 1, c, R2_COPYPEN);
  return 1;
}

namespace {

// Fills the region, in the context's coordinates, on its device pixels.
void FillLogicalRegion(Raster& raster, HDC dc, const Region& region, COLORREF colour, int rop2) {
  if (dc->Scale().IsIdentity()) {
    raster.FillRegion(region, colour, rop2);
    return;
  }
  // MapToDevice changes a region in place, so a copy is mapped and the caller's region keeps its
  // logical coordinates.
  Region mapped;
  mapped.CopyFrom(region);
  mapped.MapToDevice(dc->Scale());
  raster.FillRegion(mapped, colour, rop2);
}

}  // namespace

// Uses the given brush and overwrites the destination, unlike PaintRgn, which takes the brush and
// ROP2 mode from the context.
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
  if (!dc || !region || !brush) return FALSE;
  Raster raster(dc);
  if (raster.Ok() && !brush->IsNull()) FillLogicalRegion(raster, dc, *region, brush->Colour(), R2_COPYPEN);
  return TRUE;
}

BOOL PaintRgn(HDC dc, HRGN region) {
  if (!dc || !region) return FALSE;
  Raster raster(dc);
  if (raster.Ok() && !dc->brush->IsNull())
    FillLogicalRegion(raster, dc, *region, dc->brush->Colour(), dc->rop2);
  return TRUE;
}

BOOL InvertRgn(HDC dc, HRGN region) {
  if (!dc || !region) return FALSE;
  Raster raster(dc);
  // R2_NOT depends on the destination alone, so the colour 0 has no effect. On a 32-bit bitmap, a
  // second call with the same region and clip restores the pixels.
  if (raster.Ok()) FillLogicalRegion(raster, dc, *region, 0, R2_NOT);
  return TRUE;
}

BOOL InvertRect(HDC dc, const RECT* r) {
  if (!dc || !r) return FALSE;
  // The region lives on the stack for the length of the call. An empty or reversed rectangle makes
  // it empty, and nothing is inverted.
  Region region(*r);
  return InvertRgn(dc, &region);
}

// Draws up to two rings, each one logical pixel thick, and moves the box inwards after each. The
// box is tracked even without a bitmap, so BF_ADJUST still reports the remaining area.
BOOL DrawEdge(HDC dc, RECT* r, UINT edge, UINT flags) {
  if (!dc || !r) return FALSE;
  Raster raster(dc);
  const gdi::DeviceScale scale = dc->Scale();
  RECT box = *r;
  auto hline = [&](int y, int l, int rt, COLORREF c) { FillLogical(raster, scale, l, y, rt, y + 1, c, R2_COPYPEN); };
  auto vline = [&](int x, int t, int b, COLORREF c) { FillLogical(raster, scale, x, t, x + 1, b, c, R2_COPYPEN); };
  // Outer ring first, then inner; top-left and bottom-right colours per ring.
  struct Ring {
    UINT raised, sunken;
    int raisedTL, raisedBR, sunkenTL, sunkenBR;
  };
  // A raised ring pairs a lighter top-left with a darker bottom-right; a sunken one reverses this,
  // which gives the look of depth.
  const Ring rings[2] = {
      {BDR_RAISEDOUTER, BDR_SUNKENOUTER, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_3DSHADOW,
       COLOR_3DHILIGHT},
      {BDR_RAISEDINNER, BDR_SUNKENINNER, COLOR_3DHILIGHT, COLOR_3DSHADOW, COLOR_3DDKSHADOW,
       COLOR_3DLIGHT}};
  for (const Ring& ring : rings) {
    bool raised = edge & ring.raised, sunken = edge & ring.sunken;
    // A ring not asked for takes no space, so the inner one can sit at the very edge.
    if (!raised && !sunken) continue;
    if (box.right <= box.left || box.bottom <= box.top) break;
    // Raised wins when both bits of a ring are set.
    COLORREF tl = GetSysColor(raised ? ring.raisedTL : ring.sunkenTL);
    COLORREF br = GetSysColor(raised ? ring.raisedBR : ring.sunkenBR);
    if (flags & BF_MONO) tl = br = GetSysColor(COLOR_WINDOWFRAME);
    // Tested after BF_MONO, so BF_FLAT decides the colour when both are given.
    if (flags & BF_FLAT) { tl = br = GetSysColor(COLOR_3DSHADOW); }
    if (raster.Ok()) {
      if (flags & BF_TOP) hline(box.top, box.left, box.right, tl);
      if (flags & BF_LEFT) vline(box.left, box.top, box.bottom, tl);
      // Bottom and right come after top and left, so the top-right and bottom-left corners end in
      // the bottom-right colour.
      if (flags & BF_BOTTOM) hline(box.bottom - 1, box.left, box.right, br);
      if (flags & BF_RIGHT) vline(box.right - 1, box.top, box.bottom, br);
    }
    // Just the sides asked for move in. With both rings and all four sides, a box from 0 to 20
    // shrinks to 2 to 18.
    if (flags & BF_TOP) ++box.top;
    if (flags & BF_LEFT) ++box.left;
    if (flags & BF_BOTTOM) --box.bottom;
    if (flags & BF_RIGHT) --box.right;
  }
  // The face fills what the rings have left, so it comes after them.
  if ((flags & BF_MIDDLE) && raster.Ok())
    for (int y = box.top; y < box.bottom; ++y) hline(y, box.left, box.right, GetSysColor(COLOR_3DFACE));
  // Without BF_ADJUST the caller's rectangle is left as it was.
  if (flags & BF_ADJUST) *r = box;
  return TRUE;
}
