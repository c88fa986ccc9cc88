#pragma once
// The arithmetic of painting the transparency mask, on plain buffers: the level value of a
// percentage, the shape buffer a tool builds (white on black in a raster of the padded shape
// rectangle, levelled, blurred, read back and mirrored), its valid part on the picture and its
// combination into the mask. Masks are bottom-up rows of one byte a pixel, 0 opaque to 255
// fully transparent; the shape buffer's rows are exactly its width long.
#include <memory>
#include <vector>

#include "platform/Types.h"
#include "platform/Window.h"

namespace maskcomposition {

// The tools that build a shape.
enum Tool : int {
  kRectangle = 0,
  kEllipse = 1,
  kPolygon = 2,
  kQuarterEllipse = 3,
  kFirstOutline = 4,  // tools 4 to 8: outline kinds 0 to 4
  kHeart = 6,
  kLastOutline = 8,
  kFirstBrush = 9,  // tools 9 to 12: brushes of 1, 4, 8 and 16 pixels
  kLastBrush = 12,
};

// floor(percentage x 2.5500000000000003): 100 gives 255.
BYTE LevelValue(int percentage);
// The percentage a shape applies: 100 in a camera frame set, else the level, or 100 - level in
// cancel mode (1).
int LevelPercentage(bool cameraFrameSet, int level, int mode);
// The pen width of a brush tool.
int BrushSize(int tool);

// A point of the input list: x in the high, y in the low 16 bits, both signed.
inline POINT UnpackPoint(DWORD packed) {
  return POINT{static_cast<int16_t>(packed >> 16), static_cast<int16_t>(packed & 0xFFFF)};
}
inline DWORD PackPoint(POINT p) {
  return (static_cast<DWORD>(static_cast<uint16_t>(p.x)) << 16) | static_cast<uint16_t>(p.y);
}

// W x H bytes, bottom-up rows of exactly W bytes, page-allocated.
class ShapeBuffer {
 public:
  ShapeBuffer() = default;
  // Throws EID_NO_RESOURCE when the memory cannot be had.
  ShapeBuffer(int width, int height);
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // Row y counted from the top.
  BYTE* Row(int y) { return m_bits.get() + static_cast<std::size_t>(m_height - 1 - y) * m_width; }
  const BYTE* Row(int y) const {
    return m_bits.get() + static_cast<std::size_t>(m_height - 1 - y) * m_width;
  }
  BYTE At(int x, int y) const { return Row(y)[x]; }
  // Copies column x to W - 1 - x for the leftmost ceil(W / 2) - (W mod 2) columns of each row;
  // an odd width keeps its middle column once.
  void MirrorHorizontal();
  // Copies row y to H - 1 - y for the top ceil(H / 2) - (H mod 2) rows.
  void MirrorVertical();

 private:
  struct Freer {
    void operator()(BYTE* p) const;
  };
  std::unique_ptr<BYTE, Freer> m_bits;
  int m_width = 0;
  int m_height = 0;
};

// What one application of a tool draws. rect is in picture coordinates as the tool gave it
// (not necessarily normalized: it tells a quarter ellipse's drag direction); points are the
// polygon's or the stroke's, packed.
struct ShapeRequest {
  int tool = kRectangle;
  RECT rect{};
  std::vector<DWORD> points;
  int radius = 0;
  BYTE level = 255;
  // Receives the blur's WM_FILTER_PROGRESS; may be null.
  Window* progressWindow = nullptr;
};

// The shape buffer of size (sw + 2r) x (sh + 2r) whose pixel (r, r) lies on the normalized
// rectangle's top-left picture pixel; all zero for a tool that builds no shape. Throws
// EID_NO_RESOURCE (memory, drawing objects) or what the blur throws.
ShapeBuffer BuildShape(const ShapeRequest& request);

// Every pixel of 24-bit rows (padded to 4 bytes) whose first byte is 255 gets v in its three.
void SetShapeLevel(BYTE* bits24, int width, int height, BYTE v);

// The part of a shape buffer that lies on a width x height picture, in buffer coordinates.
RECT ValidPart(const RECT& normalized, int radius, int width, int height);
// The normalized rectangle grown by the radius and clamped to the picture.
RECT ChangedRect(const RECT& normalized, int radius, int width, int height);

// Combines the valid part of the shape into the mask (stride bytes a row, height rows), the
// valid part's top-left on the changed rectangle's: set mode (0) keeps the larger value, cancel
// mode (1) the smaller of the mask and 255 - shape.
void Combine(BYTE* mask, int stride, int height, const ShapeBuffer& shape, const RECT& valid,
             const RECT& changed, int mode);

}  // namespace maskcomposition
