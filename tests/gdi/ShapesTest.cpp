/*
 * Small pictures are drawn with GDI shape calls and checked against pixel counts, ink bounds and
 * single pixels worked out by hand. Most tests put a pen and a brush into a Surface through Tools,
 * draw, and read the bitmap back. The expected numbers rest on GDI's edge rules: right and bottom
 * sides are exclusive, and a line leaves out its end point. Surfaces are kept just large enough to
 * show a pixel that lands outside.
 */
#include <gtest/gtest.h>

#include "platform/gdi/DeviceContext.h"
#include "tests/gdi/GdiTestUtil.h"

using zuftest::Surface;

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

// Takes over a pen and a brush for the length of a scope. Putting the old object back returns the
// one in use, which is then free to be deleted. It must be declared after its Surface, so that it
// is destroyed while the context still exists.
struct Tools {
  Tools(HDC dc, HPEN pen, HBRUSH brush) : dc(dc) {
    oldPen = SelectObject(dc, pen);
    oldBrush = SelectObject(dc, brush);
  }
  ~Tools() {
    DeleteObject(SelectObject(dc, oldPen));
    DeleteObject(SelectObject(dc, oldBrush));
  }
  HDC dc;
  HGDIOBJ oldPen, oldBrush;
};

}  // namespace

TEST(GdiShapes, RectangleCoversLeftTopInclusiveRightBottomExclusive) {
  Surface s(10, 10);
  {
    Tools t(s.dc, CreatePen(PS_SOLID, 1, kBlack), CreateSolidBrush(kBlack));
    Rectangle(s.dc, 2, 3, 5, 6);
  }
  // Columns 2 to 4 and rows 3 to 5 are covered, 3 x 3 = 9 pixels.
  EXPECT_EQ(s.Count(kBlack), 9);
  EXPECT_EQ(s.InkBounds(kWhite), (RECT{2, 3, 5, 6}));
  // Outline in the pen, inside in the brush.
  Surface o(10, 10);
  {
    Tools t(o.dc, CreatePen(PS_SOLID, 1, RGB(255, 0, 0)), CreateSolidBrush(RGB(0, 0, 255)));
    Rectangle(o.dc, 0, 0, 4, 4);
  }
  // Of the 4 x 4 = 16 pixels the outline takes 12 and leaves a 2 x 2 middle for the brush.
  EXPECT_EQ(o.Count(RGB(255, 0, 0)), 12);
  EXPECT_EQ(o.Count(RGB(0, 0, 255)), 4);
  // Without a pen the filled area is one pixel smaller each way.
  Surface n(10, 10);
  {
    Tools t(n.dc, CreatePen(PS_NULL, 1, 0), CreateSolidBrush(kBlack));
    Rectangle(n.dc, 0, 0, 4, 4);
  }
  EXPECT_EQ(n.InkBounds(kWhite), (RECT{0, 0, 3, 3}));
}

TEST(GdiShapes, LineLeavesOutItsEndPoint) {
  struct Case {
    POINT from, to;
    int pixels;
    POINT absent;
  } cases[] = {{{0, 0}, {5, 0}, 5, {5, 0}},
               {{3, 1}, {3, 6}, 5, {3, 6}},
               {{0, 0}, {3, 3}, 3, {3, 3}},
               {{6, 6}, {2, 6}, 4, {2, 6}},
               {{4, 4}, {4, 4}, 0, {4, 4}}};
  // The pixel count is the longer of the two distances: (0,0) to (3,3) gives 3, and a line to its
  // own start gives 0. The fourth case runs backwards, so the point left out is the last one in
  // drawing order and not the one furthest right.
  for (const Case& c : cases) {
    Surface s(8, 8);
    Tools t(s.dc, CreatePen(PS_SOLID, 1, kBlack), CreateSolidBrush(kWhite));
    MoveToEx(s.dc, c.from.x, c.from.y, nullptr);
    LineTo(s.dc, c.to.x, c.to.y);
    EXPECT_EQ(s.Count(kBlack), c.pixels) << c.from.x << "," << c.from.y;
    EXPECT_EQ(s.At(c.absent.x, c.absent.y), kWhite);
  }
  Surface s(8, 8);
  Tools t(s.dc, CreatePen(PS_SOLID, 1, kBlack), CreateSolidBrush(kWhite));
  MoveToEx(s.dc, 0, 0, nullptr);
  LineTo(s.dc, 5, 0);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(s.At(x, 0), kBlack) << x;
}

TEST(GdiShapes, InvertedFrameTwiceRestoresEveryPixel) {
  Surface s(20, 16);
  // Every pixel gets a colour that depends on its place, so a pixel restored from the wrong spot
  // would be noticed. The factors keep red at 19 * 12 = 228 or less and green at 15 * 15 = 225 or
  // less; the product for blue can pass 255 and is masked.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x) SetPixel(s.dc, x, y, RGB(x * 12, y * 15, (x * y) & 255));
  std::vector<COLORREF> before;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x) before.push_back(s.At(x, y));
  Tools t(s.dc, CreatePen(PS_SOLID, 1, kBlack), CreateSolidBrush(kWhite));
  // R2_NOT ignores the pen colour and inverts what is there, so a pixel hit twice within one frame
  // would look untouched.
  SetROP2(s.dc, R2_NOT);
  // Each LineTo starts at the point the one before left out, so the four sides join with no corner
  // drawn twice or missed. The last side ends at the starting corner, which the first side has
  // already drawn.
  auto frame = [&] {
    MoveToEx(s.dc, 2, 3, nullptr);
    LineTo(s.dc, 15, 3);
    LineTo(s.dc, 15, 12);
    LineTo(s.dc, 2, 12);
    LineTo(s.dc, 2, 3);
  };
  frame();
  EXPECT_EQ(s.At(2, 3), RGB(255 - 24, 255 - 45, 255 - 6));  // each corner inverted exactly once
  // The start colour here was 15 * 12 = 180 red, 12 * 15 = 180 green and 180 blue.
  EXPECT_EQ(s.At(15, 12), RGB(255 - 180, 255 - 180, 255 - 180));
  frame();
  size_t i = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(s.At(x, y), before[i++]) << x << "," << y;
}

TEST(GdiShapes, Rop2ModesMixPenAndDestination) {
  // The results follow bit by bit from pen 0F F0 33 and destination 55 CC 0F. For red, XOR gives
  // 0F ^ 55 = 5A, AND gives 05 and OR gives 5F.
  struct Case {
    int mode;
    COLORREF expect;
  } cases[] = {{R2_COPYPEN, RGB(0x0F, 0xF0, 0x33)},
               {R2_NOT, RGB(0xAA, 0x33, 0xF0)},
               {R2_XORPEN, RGB(0x5A, 0x3C, 0x3C)},
               {R2_NOTXORPEN, RGB(0xA5, 0xC3, 0xC3)},
               {R2_MASKPEN, RGB(0x05, 0xC0, 0x03)},
               {R2_MERGEPEN, RGB(0x5F, 0xFC, 0x3F)},
               {R2_NOP, RGB(0x55, 0xCC, 0x0F)},
               {R2_BLACK, RGB(0, 0, 0)},
               {R2_WHITE, RGB(255, 255, 255)}};
  for (const Case& c : cases) {
    Surface s(4, 4, RGB(0x55, 0xCC, 0x0F));
    Tools t(s.dc, CreatePen(PS_SOLID, 1, RGB(0x0F, 0xF0, 0x33)), CreateSolidBrush(kWhite));
    SetROP2(s.dc, c.mode);
    MoveToEx(s.dc, 0, 1, nullptr);
    LineTo(s.dc, 4, 1);
    EXPECT_EQ(s.At(2, 1), c.expect) << c.mode;
    // The row below the line must keep the destination colour in every mode, even R2_BLACK and
    // R2_WHITE.
    EXPECT_EQ(s.At(2, 2), RGB(0x55, 0xCC, 0x0F));
  }
}

TEST(GdiShapes, DashedPensAndOpaqueGaps) {
  Surface s(40, 3);
  Tools t(s.dc, CreatePen(PS_DOT, 1, kBlack), CreateSolidBrush(kWhite));
  SetBkMode(s.dc, TRANSPARENT);
  MoveToEx(s.dc, 0, 0, nullptr);
  LineTo(s.dc, 12, 0);
  // The dots are three pixels on and three off, so x / 3 is even on a dot: 0 to 2 are black, 3 to
  // 5 a gap, 6 to 8 black again.
  for (int x = 0; x < 12; ++x) EXPECT_EQ(s.At(x, 0), (x / 3) % 2 == 0 ? kBlack : kWhite) << x;
  // The same pen now paints its gaps in the background colour, where the transparent row left them
  // as they were.
  SetBkMode(s.dc, OPAQUE);
  SetBkColor(s.dc, RGB(0, 255, 0));
  MoveToEx(s.dc, 0, 1, nullptr);
  LineTo(s.dc, 12, 1);
  for (int x = 0; x < 12; ++x) EXPECT_EQ(s.At(x, 1), (x / 3) % 2 == 0 ? kBlack : RGB(0, 255, 0)) << x;
}

TEST(GdiShapes, WidePenWithRoundCapsCoversBothEnds) {
  Surface s(30, 20);
  Tools t(s.dc, CreatePen(PS_SOLID, 4, kBlack), CreateSolidBrush(kWhite));
  MoveToEx(s.dc, 8, 10, nullptr);
  LineTo(s.dc, 20, 10);
  RECT ink = s.InkBounds(kWhite);
  // A pen of width 4 centred on y = 10 covers rows 8 to 11, so the exclusive bottom is 12. The
  // caps add half the width at each end, about 8 - 2 = 6 and 20 + 2 = 22; the column checks leave
  // room for rounding.
  EXPECT_EQ(ink.top, 8);
  EXPECT_EQ(ink.bottom, 12);
  EXPECT_LE(ink.left, 7);   // the caps reach past both ends
  EXPECT_GE(ink.right, 22);
  EXPECT_LE(ink.right, 23);
  EXPECT_EQ(ink.bottom - ink.top, 4);
  EXPECT_EQ(s.At(14, 9), kBlack);
}

TEST(GdiShapes, EllipseStaysInsideItsBoxAndTouchesEverySide) {
  Surface s(30, 30);
  Tools t(s.dc, CreatePen(PS_SOLID, 1, RGB(255, 0, 0)), CreateSolidBrush(kBlack));
  Ellipse(s.dc, 3, 4, 23, 16);
  EXPECT_EQ(s.InkBounds(kWhite), (RECT{3, 4, 23, 16}));
  EXPECT_EQ(s.At(13, 10), kBlack);   // brush inside
  EXPECT_EQ(s.At(3, 10), RGB(255, 0, 0));
  EXPECT_EQ(s.At(3, 4), kWhite);     // corners stay
  // The box holds columns 3 to 22, so mirrored columns add up to 25: 3 pairs with 22 and 12 with
  // 13.
  for (int y = 4; y < 16; ++y)
    for (int x = 3; x < 23; ++x) EXPECT_EQ(s.At(x, y), s.At(25 - x, y)) << x << "," << y;
}

TEST(GdiShapes, PolygonFillsCentresAndOutlinesThroughItsPoints) {
  POINT square[] = {{1, 1}, {4, 1}, {4, 4}, {1, 4}};
  Surface a(8, 8);
  {
    Tools t(a.dc, CreatePen(PS_NULL, 1, 0), CreateSolidBrush(kBlack));
    Polygon(a.dc, square, 4);
  }
  // Without a pen, the pixels whose centres lie between 1 and 4 are filled, 3 x 3 = 9. The pen
  // also draws through the points at 4, which makes it 4 x 4 = 16 below.
  EXPECT_EQ(a.Count(kBlack), 9);
  EXPECT_EQ(a.InkBounds(kWhite), (RECT{1, 1, 4, 4}));
  Surface b(8, 8);
  {
    Tools t(b.dc, CreatePen(PS_SOLID, 1, kBlack), CreateSolidBrush(kBlack));
    Polygon(b.dc, square, 4);
  }
  EXPECT_EQ(b.Count(kBlack), 16);
  // A star's centre is inside with WINDING and outside with ALTERNATE.
  POINT star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
  // The star's sides go round its centre twice: an even number is outside for ALTERNATE, while any
  // number but zero is inside for WINDING. The point (10, 3) lies in a tip that is circled once,
  // so both modes fill it.
  for (int mode : {ALTERNATE, WINDING}) {
    Surface c(21, 21);
    Tools t(c.dc, CreatePen(PS_NULL, 1, 0), CreateSolidBrush(kBlack));
    SetPolyFillMode(c.dc, mode);
    Polygon(c.dc, star, 5);
    EXPECT_EQ(c.At(10, 10), mode == WINDING ? kBlack : kWhite);
    EXPECT_EQ(c.At(10, 3), kBlack);
  }
}

TEST(GdiShapes, PieTakesTheArcCounterClockwise) {
  Surface s(21, 21);
  Tools t(s.dc, CreatePen(PS_NULL, 1, 0), CreateSolidBrush(kBlack));
  // From the right radial to the top one: the upper right quarter.
  Pie(s.dc, 0, 0, 20, 20, 20, 10, 10, 0);
  // Rows grow downward, so the turn from (20, 10) to (10, 0) stays above and right of the centre
  // (10, 10). Taken clockwise, the same radials would enclose the other three quarters.
  RECT ink = s.InkBounds(kWhite);
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.bottom, 10);
  EXPECT_EQ(s.At(15, 5), kBlack);
  EXPECT_EQ(s.At(5, 15), kWhite);
}

TEST(GdiShapes, ClipRegionAndRegionInversion) {
  Surface s(20, 20);
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(5, 5, 15, 15);
  // CombineRgn writes into a region that already exists, so an empty one is made to receive the
  // result.
  HRGN u = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(u, a, b, RGN_OR), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(u, 12, 12));
  EXPECT_FALSE(PtInRegion(u, 12, 2));
  InvertRgn(s.dc, u);
  EXPECT_EQ(s.Count(kBlack), 175);  // 100 + 100 - 25 overlap, inverted once
  // The white fill has to come before the clip region is selected, or the pixels outside it would
  // not be reset.
  s.Fill(kWhite);
  EXPECT_EQ(SelectClipRgn(s.dc, u), COMPLEXREGION);
  s.Fill(kBlack);
  EXPECT_EQ(s.Count(kBlack), 175);
  EXPECT_EQ(s.At(12, 2), kWhite);
  SelectClipRgn(s.dc, nullptr);
  HRGN x = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(x, a, b, RGN_XOR);
  RECT box;
  EXPECT_EQ(GetRgnBox(x, &box), COMPLEXREGION);
  EXPECT_EQ(box, (RECT{0, 0, 15, 15}));
  // XOR drops the overlap, columns and rows 5 to 9, yet the box still spans both squares.
  EXPECT_FALSE(PtInRegion(x, 7, 7));
  for (HRGN r : {a, b, u, x}) DeleteObject(r);
}

TEST(GdiShapes, EdgesAndPaletteSurfaces) {
  Surface s(10, 10);
  RECT r{0, 0, 10, 10};
  DrawEdge(s.dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
  EXPECT_EQ(s.At(0, 5), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(s.At(9, 5), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(s.At(1, 5), GetSysColor(COLOR_3DHILIGHT));
  // The raised edge is two pixels deep, and BF_ADJUST moves each side of the rectangle in by that
  // much.
  EXPECT_EQ(r, (RECT{2, 2, 8, 8}));
  // A 1-bit surface with a two-entry palette takes the nearest entry.
  HDC dc = CreateCompatibleDC(nullptr);
  // BITMAPINFO has room for one colour only. This layout puts a second entry right behind the
  // first, where a 1-bit bitmap expects it.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD pal[2];
  } info{};
  info.h.biSize = 40;
  info.h.biWidth = 9;
  info.h.biHeight = 3;
  info.h.biPlanes = 1;
  info.h.biBitCount = 1;
  info.pal[1] = RGBQUAD{255, 255, 255, 0};
  HBITMAP mono = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, nullptr, nullptr, 0);
  ASSERT_NE(mono, nullptr);
  HGDIOBJ old = SelectObject(dc, mono);
  SetPixel(dc, 8, 0, RGB(200, 220, 240));
  EXPECT_EQ(GetPixel(dc, 8, 0), RGB(255, 255, 255));
  // Nine pixels of one bit need 2 bytes, padded to 4 a row. Row 0 of 3 is stored last, at byte 2 *
  // 4 = 8, and pixel 8 is the top bit of the second byte in that row.
  EXPECT_EQ(mono->Bits()[2 * 4 + 1], 0x80);  // the top row is the last in memory
  SelectObject(dc, old);
  DeleteObject(mono);
  DeleteDC(dc);
}
