/*
 * Draws a tool's shape into an 8-bit buffer and merges that buffer into a mask. BuildShape paints
 * the shape white on a 1-bit raster; Transfer reads it back, gives it the requested level, blurs
 * it and turns the rows top-down; mirroring fills in the halves that were not drawn. Combine then
 * needs the matching rectangles from ValidPart and ChangedRect, made from the same normalized
 * rectangle, radius and image size. A shape byte of 0 leaves the mask as it is in either mode.
 */
#include "picture/MaskComposition.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CUtilFilter/GaussianBlur.h"
#include "ImageProcessing/Image.h"
#include "filters/UCImageDesc.h"
#include "foundation/Check.h"
#include "foundation/MemoryBlock.h"
#include "picture/OutlineShape.h"
#include "platform/Geometry.h"
#include "platform/gdi/GdiObject.h"

namespace maskcomposition {

BYTE LevelValue(int percentage) {
  // The double just above 2.55, so that 100 gives 255 and not 254.
  return static_cast<BYTE>(std::floor(percentage * 2.5500000000000003));
}

// Combine with mode 1 uses 255 minus the shape, so the level is turned round beforehand: 30
// becomes 70, LevelValue makes that 178, and the mask is capped at 77, about 30 percent.
int LevelPercentage(bool cameraFrameSet, int level, int mode) {
  if (cameraFrameSet) return 100;
  return mode == 1 ? 100 - level : level;
}

// The table has four entries, so kLastBrush may lie at most 3 above kFirstBrush.
int BrushSize(int tool) {
  static constexpr int kSizes[] = {1, 4, 8, 16};
  return tool >= kFirstBrush && tool <= kLastBrush ? kSizes[tool - kFirstBrush] : 0;
}

void ShapeBuffer::Freer::operator()(BYTE* p) const { FreeVirtualMemory(p); }

ShapeBuffer::ShapeBuffer(int width, int height) : m_width(width), m_height(height) {
  // Widened before multiplying, so the INT32_MAX check sees the true product and not an overflowed
  // int.
  const long long bytes = static_cast<long long>(width) * height;
  if (width <= 0 || height <= 0 || bytes > INT32_MAX) throw EID_NO_RESOURCE;
  m_bits.reset(static_cast<BYTE*>(AllocVirtualMemory(static_cast<int>(bytes))));
  if (!m_bits) throw EID_NO_RESOURCE;
  std::memset(m_bits.get(), 0, static_cast<std::size_t>(bytes));
}

void ShapeBuffer::MirrorHorizontal() {
  // Half the width rounded down: of 5 columns, 0 and 1 are copied to 4 and 3, and the middle one
  // stays.
  const int n = (m_width + 1) / 2 - m_width % 2;
  for (int y = 0; y < m_height; ++y) {
    BYTE* row = Row(y);
    for (int x = 0; x < n; ++x) row[m_width - 1 - x] = row[x];
  }
}

void ShapeBuffer::MirrorVertical() {
  const int n = (m_height + 1) / 2 - m_height % 2;
  for (int y = 0; y < n; ++y)
    std::memcpy(Row(m_height - 1 - y), Row(y), static_cast<std::size_t>(m_width));
}

// Only pure white, the drawn part, is changed, so this has to run before a blur makes values in
// between.
void SetShapeLevel(BYTE* bits24, int width, int height, BYTE v) {
  const std::size_t stride = static_cast<std::size_t>(CImage::WidthBytes(3 * width));
  for (int y = 0; y < height; ++y) {
    BYTE* p = bits24 + stride * y;
    for (int x = 0; x < width; ++x, p += 3)
      if (p[0] == 255) p[0] = p[1] = p[2] = v;
  }
}

// Buffer x is image x + r - n.left. With width 100, n.left 95, a rectangle 10 wide and r 5, the
// buffer has 20 columns and the right end becomes 10, which is image column 100.
RECT ValidPart(const RECT& n, int r, int width, int height) {
  const int sw = RectWidth(n), sh = RectHeight(n);
  RECT valid{0, 0, sw + 2 * r, sh + 2 * r};
  if (n.left - r < 0) valid.left = r - n.left;
  if (n.top - r < 0) valid.top = r - n.top;
  if (n.left + sw + r > width) valid.right = width - n.left + r;
  if (n.top + sh + r > height) valid.bottom = height - n.top + r;
  return valid;
}

// The same area in image coordinates. Its top-left pixel is the one that ValidPart's top-left
// stands for, and Combine relies on that pairing.
RECT ChangedRect(const RECT& n, int r, int width, int height) {
  return RECT{std::clamp<LONG>(n.left - r, 0, width), std::clamp<LONG>(n.top - r, 0, height),
              std::clamp<LONG>(n.right + r, 0, width), std::clamp<LONG>(n.bottom + r, 0, height)};
}

void Combine(BYTE* mask, int stride, int height, const ShapeBuffer& shape, const RECT& valid,
             const RECT& changed, int mode) {
  for (LONG y = valid.top; y < valid.bottom; ++y) {
    const LONG py = changed.top + (y - valid.top);
    if (py < 0 || py >= height) continue;
    // The mask stores its rows bottom-up, the shape top-down.
    BYTE* m = mask + static_cast<std::size_t>(stride) * (height - 1 - py) + changed.left;
    const BYTE* b = shape.Row(static_cast<int>(y)) + valid.left;
    const LONG count = valid.right - valid.left;
    // Mode 0 raises the mask and any other mode lowers it. Maximum and minimum keep overlaps from
    // adding up, so merging the same shape twice changes nothing more.
    if (mode == 0) {
      for (LONG x = 0; x < count; ++x) m[x] = std::max(m[x], b[x]);
    } else {
      for (LONG x = 0; x < count; ++x) m[x] = std::min<BYTE>(m[x], static_cast<BYTE>(255 - b[x]));
    }
  }
}

namespace {

// A 1-bit black and white raster with a white pen and brush selected; the objects go with it.
class ShapeRaster {
 public:
  ShapeRaster(int width, int height, int penWidth) {
    const RGBQUAD palette[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    if (!m_image.CreateDIB(width, height, 1, 2, palette)) throw EID_NO_RESOURCE;
    m_image.FillRect(0, 0, width, height, RGB(0, 0, 0));
    m_pen = CreatePen(PS_SOLID, penWidth, RGB(255, 255, 255));
    m_brush = CreateSolidBrush(RGB(255, 255, 255));
    if (!m_pen || !m_brush) {
      // The destructor does not run when the constructor throws, so the objects are released by
      // hand.
      Release();
      throw EID_NO_RESOURCE;
    }
    m_oldPen = m_image.SelectObject(m_pen);
    m_oldBrush = m_image.SelectObject(m_brush);
  }
  ~ShapeRaster() { Release(); }
  ShapeRaster(const ShapeRaster&) = delete;
  ShapeRaster& operator=(const ShapeRaster&) = delete;
  CImage& Image() { return m_image; }

 private:
  void Release() {
    // The old objects go back first, so that no deleted pen or brush is left selected in the
    // image.
    if (m_oldPen) m_image.SelectObject(m_oldPen);
    if (m_oldBrush) m_image.SelectObject(m_oldBrush);
    m_oldPen = m_oldBrush = nullptr;
    if (m_pen) DeleteObject(m_pen);
    if (m_brush) DeleteObject(m_brush);
    m_pen = nullptr;
    m_brush = nullptr;
  }
  CImage m_image;
  HPEN m_pen = nullptr;
  HBRUSH m_brush = nullptr;
  HGDIOBJ m_oldPen = nullptr;
  HGDIOBJ m_oldBrush = nullptr;
};

// The raster read back, levelled, blurred when the radius asks for it, and copied into the
// top-left corner of the shape buffer.
void Transfer(CImage& raster, const ShapeRequest& request, ShapeBuffer& shape) {
  const int w = raster.GetWidth(), h = raster.GetHeight();
  BYTE* raw = raster.GetBits24();
  if (!raw) throw EID_NO_RESOURCE;
  // Owns the buffer, so it is freed even if the blur throws.
  std::unique_ptr<BYTE, void (*)(BYTE*)> bits(raw, [](BYTE* p) { FreeVirtualMemory(p); });
  SetShapeLevel(bits.get(), w, h, request.level);
  if (request.radius > 1) {
    CGaussianBlur blur;
    blur.SetProgressWindow(request.progressWindow);
    blur.ExecuteBuffersFormat(request.radius, bits.get(), w, h, UCPF_BGR24, nullptr, 0, 0,
                              UCPF_BGR24);
  }
  const std::size_t stride = static_cast<std::size_t>(CImage::WidthBytes(3 * w));
  // The raster may cover only a half or a quarter of the shape buffer; the rest stays 0 until the
  // mirroring.
  const int rows = std::min(h, shape.Height()), columns = std::min(w, shape.Width());
  for (int y = 0; y < rows; ++y) {
    const BYTE* from = bits.get() + stride * static_cast<std::size_t>(h - 1 - y);
    BYTE* to = shape.Row(y);
    for (int x = 0; x < columns; ++x) to[x] = from[3 * x + 2];
  }
}

// The quarter of the ellipse whose centre is the drag's start corner, towards the pointer.
void DrawQuarterEllipse(CImage& raster, const RECT& given, int sw, int sh, int r) {
  // Needs the rectangle as dragged, because normalizing it would lose the direction.
  const bool leftwards = given.left > given.right;
  const bool upwards = given.top > given.bottom;
  const int w = std::max(sw, 2), h = std::max(sh, 2);
  RECT box{};
  POINT first{}, second{};
  if (!leftwards && !upwards) {
    // The start corner lies at r, r, so the box reaches w and h to both sides of it: r 4, w 10 and
    // h 6 give -6, -2, 14, 10. The pie runs counterclockwise from below the centre to its right,
    // which is the lower right quarter.
    box = RECT{r - w, r - h, r + w, r + h};
    first = POINT{r, r + h};
    second = POINT{r + w, r};
  } else if (leftwards && !upwards) {
    box = RECT{r, r - h, r + 2 * w, r + h};
    first = POINT{r, r};
    second = POINT{r + w, r + h};
  } else if (!leftwards && upwards) {
    box = RECT{r - w, r, r + w, r + 2 * h};
    first = POINT{r + w, r + h};
    second = POINT{r, r};
  } else {
    box = RECT{r, r, r + 2 * w, r + 2 * h};
    first = POINT{r + w, r};
    second = POINT{r, r + h};
  }
  // A side of 2 grows by one pixel away from the centre.
  if (w == 2) (leftwards ? box.left : box.right) += leftwards ? -1 : 1;
  if (h == 2) (upwards ? box.top : box.bottom) += upwards ? -1 : 1;
  raster.Pie(box.left, box.top, box.right, box.bottom, first.x, first.y, second.x, second.y);
}

}  // namespace

ShapeBuffer BuildShape(const ShapeRequest& request) {
  // The normalized rectangle lands at r, r in a buffer with a margin of r on each side, which
  // gives the blur room to spread.
  RECT n = request.rect;
  NormalizeRect(&n);
  const int r = request.radius;
  const int sw = RectWidth(n), sh = RectHeight(n);
  const int W = sw + 2 * r, H = sh + 2 * r;
  const int tool = request.tool;
  ShapeBuffer shape(W, H);
  // A tool outside the range gives all zeros, which Combine merges without effect.
  if (tool < kRectangle || tool > kLastBrush) return shape;
  // The polygon and the stroke are drawn in buffer coordinates.
  auto moved = [&](DWORD packed) {
    const POINT p = UnpackPoint(packed);
    return POINT{p.x + r - n.left, p.y + r - n.top};
  };

  if (tool == kRectangle || tool == kEllipse) {
    // One quadrant, mirrored: the blur runs over a quarter of the pixels.
    ShapeRaster raster((W + 1) / 2, (H + 1) / 2, 1);
    // Drawn at full size and cut off by the raster, so no edge appears along the mirror line.
    if (tool == kRectangle)
      raster.Image().DrawRectangle(r, r, r + sw, r + sh, RGB(255, 255, 255), RGB(255, 255, 255));
    else
      raster.Image().Ellipse(r, r, r + std::max(sw, 2), r + std::max(sh, 2));
    Transfer(raster.Image(), request, shape);
    shape.MirrorHorizontal();
    shape.MirrorVertical();
  } else if (tool == kPolygon) {
    ShapeRaster raster(W, H, 1);
    std::vector<POINT> points;
    points.reserve(request.points.size());
    for (DWORD p : request.points) points.push_back(moved(p));
    // Areas that a self-crossing polygon encloses twice stay empty.
    SetPolyFillMode(raster.Image().GetDC()->m_hDC, ALTERNATE);
    if (!points.empty()) raster.Image().Polygon(points.data(), static_cast<int>(points.size()));
    Transfer(raster.Image(), request, shape);
  } else if (tool == kQuarterEllipse) {
    ShapeRaster raster(W, H, 1);
    DrawQuarterEllipse(raster.Image(), request.rect, sw, sh, r);
    Transfer(raster.Image(), request, shape);
  } else if (tool >= kFirstOutline && tool <= kLastOutline) {
    // The left half, mirrored.
    ShapeRaster raster((W + 1) / 2, H, 1);
    // Separate copies, so that widening the heart leaves the buffer size and the margins alone.
    int ow = sw, oh = sh;
    if (tool == kHeart) {
      // The heart's outline needs two pixels to close on.
      if (ow < 2) ++ow;
      if (oh < 2) ++oh;
    }
    DrawOutlinePolygon(tool - kFirstOutline, &raster.Image(), r, r, r + ow, r + oh);
    Transfer(raster.Image(), request, shape);
    shape.MirrorHorizontal();
  } else {
    const int size = BrushSize(tool);
    const bool dot = !request.points.empty() &&
                     std::all_of(request.points.begin(), request.points.end(),
                                 [&](DWORD p) { return p == request.points.front(); });
    if (dot && size > 1) {
      // A click: the round ends of a stroke of no length make one round dot of the brush.
      ShapeRaster raster(W, H, 1);
      const POINT c = moved(request.points.front());
      // Centres the dot: size 8 spans c - 4 to c + 4.
      const int from = size / 2;
      raster.Image().Ellipse(c.x - from, c.y - from, c.x - from + size, c.y - from + size);
      Transfer(raster.Image(), request, shape);
      return shape;
    }
    // The pen is as wide as the brush, so the lines between the points form the stroke.
    ShapeRaster raster(W, H, size);
    if (!request.points.empty()) {
      const POINT start = moved(request.points.front());
      raster.Image().MoveTo(start.x, start.y);
      for (std::size_t i = 1; i < request.points.size(); ++i) {
        const POINT p = moved(request.points[i]);
        raster.Image().LineTo(p.x, p.y);
      }
    }
    Transfer(raster.Image(), request, shape);
  }
  return shape;
}

}  // namespace maskcomposition
