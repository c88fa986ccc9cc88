/*
 * Draws the layout page's mouse cursors in code and hands them out by id. A small pixel grid
 * collects lines and triangles through chained calls, and its last call converts the grid into the
 * two bit planes a cursor is created from. The provider builds its cursors in the constructor, so
 * a later lookup only searches a map. A separate function maps an item's hit code to the cursor id
 * to ask for.
 */
#include "layout/LayoutCursors.h"

#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace {

constexpr int kSize = 32;

// A 32 x 32 picture: black figure pixels, then a white edge around them, the rest transparent.
class Figure {
 public:
  Figure() : m_black(kSize * kSize, false) {}

  // Integer Bresenham line, both end points included. dy is kept negative so that one error term
  // serves both axes, and a single pass may step in x and y together. From (6, 14) to (9, 21) the
  // error starts at 3 - 7 = -4, and the first pixels are (6, 14), (6, 15), (7, 16).
  Figure& Line(int x0, int y0, int x1, int y1) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
      Set(x0, y0);
      if (x0 == x1 && y0 == y1) break;
      const int e2 = 2 * error;
      if (e2 >= dy) {
        error += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        error += dx;
        y0 += sy;
      }
    }
    return *this;
  }

  // Every pixel whose centre lies inside or on the triangle.
  Figure& Triangle(POINT a, POINT b, POINT c) {
    // Cross product whose sign tells on which side of the edge p-q the pixel lies; 0 means on the
    // edge.
    auto side = [](POINT p, POINT q, int x, int y) {
      return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
    };
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const int s1 = side(a, b, x, y), s2 = side(b, c, x, y), s3 = side(c, a, x, y);
        // Both all-positive and all-negative pass, so the corners may be given in either turning
        // direction.
        if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) Set(x, y);
      }
    }
    return *this;
  }

  Figure& Frame(int left, int top, int right, int bottom) {
    return Line(left, top, right, top).Line(right, top, right, bottom).Line(right, bottom, left, bottom)
        .Line(left, bottom, left, top);
  }

  // The two planes, rows top first, 4 bytes a row.
  HCURSOR Make(int xHotSpot, int yHotSpot, int id) const {
    std::vector<BYTE> andPlane(kSize * 4, 0), xorPlane(kSize * 4, 0);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        // The leftmost pixel is the highest bit of its byte: x = 10 falls in byte 1 of the row
        // with bit 0x80 >> 2 = 0x20.
        const BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
        const int at = y * 4 + x / 8;
        // Black must be tested first, because NextToBlack also looks at the pixel itself and would
        // turn the figure white.
        if (Black(x, y)) continue;               // AND 0, XOR 0
        if (NextToBlack(x, y)) xorPlane[at] |= bit;  // AND 0, XOR 1: white
        else andPlane[at] |= bit;                   // AND 1, XOR 0: transparent
      }
    }
    HCURSOR cursor =
        CreateCursor(xHotSpot, yHotSpot, kSize, kSize, andPlane.data(), xorPlane.data());
    if (cursor) cursor->SetResourceId(id);
    return cursor;
  }

 private:
  // Pixels outside the grid are dropped, so a figure may run over the edge.
  void Set(int x, int y) {
    if (x >= 0 && y >= 0 && x < kSize && y < kSize) m_black[y * kSize + x] = true;
  }
  // Outside the grid counts as not black, which lets NextToBlack look past the border without its
  // own range test.
  bool Black(int x, int y) const {
    return x >= 0 && y >= 0 && x < kSize && y < kSize && m_black[y * kSize + x];
  }
  bool NextToBlack(int x, int y) const {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (Black(x + dx, y + dy)) return true;
    return false;
  }

  std::vector<bool> m_black;
};

// Takes the figure by value and returns a copy, so a temporary can be passed in. The tip is at (x,
// y) and the base lies 5 rows below.
Figure UpArrowHead(Figure f, int x, int y) { return f.Triangle({x, y}, {x - 4, y + 5}, {x + 4, y + 5}); }

// A small cross-hair at (8, 8), the hot spot of the creation tools.
Figure CrossHair() { return Figure().Line(8, 2, 8, 14).Line(2, 8, 14, 8); }

// Each chain works on a temporary that lives until its return expression ends, so Make still reads
// a valid grid. The caller owns the cursor returned.
HCURSOR MakeCursor(int id) {
  switch (id) {
    case kCursorLineTool:
      return CrossHair().Line(16, 22, 29, 22).Line(16, 23, 29, 23).Make(8, 8, id);
    case kCursorStringTool:
      return CrossHair().Line(16, 29, 21, 17).Line(21, 17, 26, 29).Line(18, 24, 24, 24).Make(8, 8, id);
    case kCursorFrameTool:
      return CrossHair().Frame(16, 17, 29, 28).Frame(18, 19, 27, 26).Make(8, 8, id);
    case kCursorBackgroundTool:
      return CrossHair().Frame(16, 17, 29, 28).Line(16, 23, 22, 17).Line(16, 28, 27, 17)
          .Line(21, 28, 29, 20).Make(8, 8, id);
    case kCursorSelectTool:
      return Figure().Triangle({1, 1}, {1, 17}, {12, 12}).Line(6, 14, 9, 21).Line(7, 14, 10, 21)
          .Make(1, 1, id);
    case kCursorMove:
      return UpArrowHead(Figure(), 15, 3)
          .Triangle({15, 27}, {11, 22}, {19, 22})
          .Triangle({3, 15}, {8, 11}, {8, 19})
          .Triangle({27, 15}, {22, 11}, {22, 19})
          .Line(15, 5, 15, 25).Line(5, 15, 25, 15).Make(15, 15, id);
    case kCursorSizeNS:
      return UpArrowHead(Figure(), 15, 3).Triangle({15, 27}, {11, 22}, {19, 22}).Line(15, 5, 15, 25)
          .Make(15, 15, id);
    case kCursorSizeWE:
      return Figure().Triangle({3, 15}, {8, 11}, {8, 19}).Triangle({27, 15}, {22, 11}, {22, 19})
          .Line(5, 15, 25, 15).Make(15, 15, id);
    case kCursorSizeNWSE:
      return Figure().Triangle({5, 5}, {12, 5}, {5, 12}).Triangle({25, 25}, {18, 25}, {25, 18})
          .Line(6, 6, 24, 24).Make(15, 15, id);
    case kCursorSizeNESW:
      return Figure().Triangle({25, 5}, {18, 5}, {25, 12}).Triangle({5, 25}, {12, 25}, {5, 18})
          .Line(24, 6, 6, 24).Make(15, 15, id);
    default:
      return nullptr;
  }
}

}  // namespace

// Opposite handles share a cursor, and their codes add up to 11: 2 and 9 are the top-left and
// bottom-right corners, 5 and 6 the two sides.
int CursorIdForHitCode(int hitCode) {
  switch (hitCode) {
    case 1:
      return kCursorMove;
    case 2:
    case 9:
      return kCursorSizeNWSE;
    case 3:
    case 8:
      return kCursorSizeNS;
    case 4:
    case 7:
      return kCursorSizeNESW;
    case 5:
    case 6:
      return kCursorSizeWE;
    default:
      return 0;
  }
}

LayoutCursorProvider::LayoutCursorProvider() {
  // Relies on the ids being consecutive from first to last. A cursor that cannot be created gets
  // no entry, so looking it up gives null.
  for (int id = kCursorLineTool; id <= kCursorSizeNESW; ++id) {
    if (HCURSOR cursor = MakeCursor(id)) m_cursors[id].reset(cursor);
  }
}

LayoutCursorProvider::~LayoutCursorProvider() {
  // An installed provider that goes away must not leave the layer pointing at it.
  if (GetCursorProvider() == this) SetCursorProvider(nullptr);
}

// The map keeps ownership: the pointer is good only while the provider lives, and callers must not
// delete it.
HCURSOR LayoutCursorProvider::LoadCursorResource(int id) {
  const auto found = m_cursors.find(id);
  return found == m_cursors.end() ? nullptr : found->second.get();
}
