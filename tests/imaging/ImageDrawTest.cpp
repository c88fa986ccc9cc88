/*
 * Exercises the drawing calls of an image: shapes, text, flips, transfers to other images and
 * stretched raw pixel data. Results are checked by reading single pixels through At or by counting
 * exact colours with Count, relying on a new image being white. Several checks pin down which
 * edges are drawn and which are left out. Raw pixel data is stored bottom row first while GetPixel
 * counts from the top, so the stretch tests have to convert between the two.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ImageProcessing/Image.h"

namespace {

COLORREF At(CImage& image, int x, int y) { return ::GetPixel(image.GetDC()->GetSafeHdc(), x, y); }

// Matches the exact colour, so a pixel that is shaded or mixed does not count.
int Count(CImage& image, COLORREF c) {
  int n = 0;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) n += At(image, x, y) == c;
  return n;
}

}  // namespace

TEST(ImageDraw, FillsLinesAndFrames) {
  CImage image;
  ASSERT_EQ(image.Create(10, 10), 1);
  // Here the last two numbers are a width and a height, giving 3 x 3 = 9 pixels; the LTRB form
  // takes the right and bottom edges instead.
  image.FillRect(2, 2, 3, 3, RGB(0, 0, 0));
  EXPECT_EQ(Count(image, RGB(0, 0, 0)), 9);
  image.FillRectLTRB(0, 0, 10, 10, RGB(255, 255, 255));
  // The end point is not drawn, so the line covers x = 0 to 4.
  image.DrawLine(0, 0, 5, 0, 1, RGB(0, 0, 0), PS_SOLID);
  EXPECT_EQ(Count(image, RGB(0, 0, 0)), 5);
  EXPECT_EQ(At(image, 4, 0), RGB(0, 0, 0));
  EXPECT_EQ(At(image, 5, 0), RGB(255, 255, 255));
  // Right and bottom are exclusive, so the rectangle is 3 x 4 = 12 pixels. Its interior is 1 x 2
  // in the fill colour, which leaves 10 for the frame.
  EXPECT_TRUE(image.DrawRectangle(5, 5, 8, 9, RGB(255, 0, 0), RGB(0, 255, 0)));
  EXPECT_EQ(Count(image, RGB(0, 255, 0)), 2);
  EXPECT_EQ(Count(image, RGB(255, 0, 0)), 10);
}

// R2_NOT inverts what is already there and ignores the pen colour, so a second identical frame
// must bring back the first state.
TEST(ImageDraw, InvertedFrameTwiceRestoresTheImage) {
  CImage image;
  ASSERT_EQ(image.Create(12, 9), 1);
  for (int i = 0; i < 12; ++i) image.FillRect(i, 0, 1, 9, RGB(i * 20, 255 - i * 20, 90));
  std::vector<BYTE> before(image.GetBits(), image.GetBits() + 12 * 9 * 4);
  int old = image.SetROP2(R2_NOT);
  EXPECT_EQ(old, R2_COPYPEN);
  RECT r{1, 1, 10, 7};
  image.DrawFrame(&r, 1, RGB(0, 0, 0), PS_SOLID);
  // Column 10 was filled with (200, 55, 90). This is also a corner: if two sides both drew it, it
  // would be inverted twice and show its old colour here.
  EXPECT_EQ(At(image, 10, 7), RGB(255 - 200, 255 - 55, 255 - 90));  // right and bottom are drawn
  image.DrawFrame(&r, 1, RGB(0, 0, 0), PS_SOLID);
  image.SetROP2(old);
  // Compares whole 32-bit pixels, so the fourth bytes have to be restored as well.
  EXPECT_EQ(std::memcmp(before.data(), image.GetBits(), before.size()), 0);
}

// A pixel is coloured when x + y is odd in image coordinates, whatever the corner of the
// rectangle.
TEST(ImageDraw, HalftoneColoursOddPixelsOfTheRectangleOnly) {
  CImage image;
  ASSERT_EQ(image.Create(8, 8), 1);
  CRgn clip;
  clip.CreateRectRgn(0, 0, 2, 2);
  image.SelectClipRgn(&clip);  // replaced by the checkerboard's own rectangle
  image.FillHalftone(1, 1, 4, 4, RGB(0, 0, 0));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool inside = x >= 1 && x < 5 && y >= 1 && y < 5;
      bool odd = (x + y) % 2 == 1;
      EXPECT_EQ(At(image, x, y), inside && odd ? RGB(0, 0, 0) : RGB(255, 255, 255)) << x << "," << y;
    }
  // This rectangle reaches past both sides and covers row 6 alone: 1 + 6 is odd and gets painted,
  // 0 + 6 is even and stays white.
  image.FillHalftoneLTRB(-3, 6, 20, 7, RGB(0, 0, 255));
  EXPECT_EQ(At(image, 1, 6), RGB(0, 0, 255));
  EXPECT_EQ(At(image, 0, 6), RGB(255, 255, 255));
}

TEST(ImageDraw, FlipsTurnThePictureButNotItsMask) {
  CImage image;
  ASSERT_EQ(image.Create(3, 2), 1);
  ASSERT_EQ(image.CreateMask(), 1);
  image.FillRect(0, 0, 1, 1, RGB(1, 2, 3));
  image.GetMask()->FillRect(0, 0, 1, 1, RGB(200, 0, 0));
  EXPECT_TRUE(image.FlipVertical());
  EXPECT_EQ(At(image, 0, 1), RGB(1, 2, 3));
  EXPECT_EQ(At(image, 0, 0), RGB(255, 255, 255));
  // The marked pixel is at (0, 1) after the flip. A half turn of a 3 x 2 image sends it to (3 - 1
  // - 0, 2 - 1 - 1) = (2, 0).
  EXPECT_TRUE(image.Rotate180());
  EXPECT_EQ(At(image, 2, 0), RGB(1, 2, 3));
  EXPECT_EQ(Count(image, RGB(1, 2, 3)), 1);
  EXPECT_EQ(GetRValue(At(*image.GetMask(), 0, 0)), 200);
}

TEST(ImageDraw, TransfersBetweenImages) {
  CImage a, b;
  ASSERT_EQ(a.Create(4, 4), 1);
  ASSERT_EQ(b.Create(8, 8), 1);
  a.FillRect(0, 0, 2, 4, RGB(9, 9, 9));
  EXPECT_TRUE(a.StretchBltToImage(&b, 0, 0, 8, 8, 0, 0, 4, 4, SRCCOPY));
  // The left half of the 4 x 4 source doubles to 4 x 8 = 32 pixels.
  EXPECT_EQ(Count(b, RGB(9, 9, 9)), 32);
  EXPECT_EQ(GetStretchBltMode(b.GetDC()->GetSafeHdc()), BLACKONWHITE);  // restored
  // The copy starts at source (1, 1), which is 9 and inverts to 246. Target (7, 7) comes from
  // source (2, 2), which is white and inverts to 0.
  EXPECT_TRUE(a.BitBltToImage(&b, 6, 6, 2, 2, 1, 1, NOTSRCCOPY));
  EXPECT_EQ(At(b, 6, 6), RGB(246, 246, 246));
  EXPECT_EQ(At(b, 7, 7), RGB(0, 0, 0));
  EXPECT_FALSE(a.BitBltToImage(nullptr, 0, 0, 1, 1, 0, 0, SRCCOPY));
  EXPECT_FALSE(a.BitBltToDC(nullptr, 0, 0, 1, 1, 0, 0, SRCCOPY));
}

TEST(ImageDraw, TextAndShapesThroughTheImage) {
  CImage image;
  ASSERT_EQ(image.Create(200, 60), 1);
  LOGFONT lf;
  lf.lfHeight = -24;
  std::strcpy(lf.lfFaceName, "IPAGothic");
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ old = image.SelectObject(font);
  SIZE ext = image.GetTextExtent("写真");
  // A negative height asks for 24-pixel characters, and two full-width ones take about 48.
  EXPECT_NEAR(ext.cx, 48, 4);
  image.SetBkMode(TRANSPARENT);
  image.SetTextColor(RGB(255, 0, 0));
  RECT r{0, 0, 200, 60};
  EXPECT_GT(image.DrawText("写真", -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_RIGHT | DT_BOTTOM), 0);
  EXPECT_GT(Count(image, RGB(255, 0, 0)), 20);
  EXPECT_EQ(At(image, 10, 10), RGB(255, 255, 255));
  // SelectObject returns the object it replaces, so restoring the old font first hands back ours.
  // GDI objects must be deselected before they are deleted.
  DeleteObject(image.SelectObject(old));
  HGDIOBJ pen = image.SelectObject(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
  HGDIOBJ brush = image.SelectObject(CreateSolidBrush(RGB(0, 0, 0)));
  POINT tri[] = {{10, 10}, {20, 10}, {10, 20}};
  EXPECT_TRUE(image.Polygon(tri, 3));
  RECT e{30, 10, 40, 20};
  EXPECT_TRUE(image.EllipseRect(&e));
  EXPECT_TRUE(image.PieRect(&e, 40, 15, 35, 10));
  DeleteObject(image.SelectObject(pen));
  DeleteObject(image.SelectObject(brush));
  EXPECT_EQ(At(image, 12, 12), RGB(0, 0, 0));
  EXPECT_EQ(At(image, 35, 15), RGB(0, 0, 0));
}

// An image without Create has nothing to draw on. Calls without a result just have to return, the
// others must report their own failure value, such as FALSE, nullptr, RGN_ERROR or 0.
TEST(ImageDraw, EveryWrapperOfAnEmptyImageDoesNothing) {
  CImage empty;
  RECT r{0, 0, 5, 5};
  POINT p[3] = {};
  empty.FillRect(0, 0, 5, 5, 0);
  empty.FillHalftone(0, 0, 5, 5, 0);
  empty.DrawLine(0, 0, 5, 5, 1, 0, PS_SOLID);
  empty.DrawFrame(&r, 1, 0, PS_SOLID);
  EXPECT_FALSE(empty.DrawRectangleRect(r, 0, 0));
  EXPECT_FALSE(empty.Ellipse(0, 0, 5, 5));
  EXPECT_FALSE(empty.Polygon(p, 3));
  EXPECT_FALSE(empty.Pie(0, 0, 5, 5, 0, 0, 5, 5));
  EXPECT_FALSE(empty.MoveTo(1, 1));
  EXPECT_FALSE(empty.LineTo(1, 1));
  EXPECT_EQ(empty.SelectObject(GetStockObject(BLACK_PEN)), nullptr);
  EXPECT_EQ(empty.SelectClipRgn(nullptr), RGN_ERROR);
  EXPECT_EQ(empty.SetROP2(R2_NOT), 0);
  EXPECT_EQ(empty.DrawText("a", 1, &r, 0), 0);
  EXPECT_EQ(empty.GetTextExtent("abc"), (SIZE{0, 0}));
  EXPECT_FALSE(empty.DrawEdgeRect(&r, EDGE_RAISED, BF_RECT));
  EXPECT_FALSE(empty.FlipVertical());
  EXPECT_FALSE(empty.Rotate180());
  EXPECT_EQ(empty.StretchBits(0, 0, 1, 1, 0, 0, 1, 1, 32, 1, 1, p, SRCCOPY), 0);
  // The target is a real image, so these failures come from the empty source.
  CImage target;
  target.Create(2, 2);
  EXPECT_FALSE(empty.StretchBltToImage(&target, 0, 0, 2, 2, 0, 0, 2, 2, SRCCOPY));
  EXPECT_FALSE(empty.DrawIconToImage(&target, 0, 0));
}

namespace {

// A bottom-up 32-bit picture whose pixel holds its column (blue and green) and memory row (red).
std::vector<DWORD> Coded(int w, int h) {
  std::vector<DWORD> px(static_cast<size_t>(w) * h);
  for (int row = 0; row < h; ++row)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(row) * w + x] = (row << 16) | x;
  return px;
}

// Columns above 255 need two bytes: 449 is stored as blue 193 and green 1.
int ColumnOf(COLORREF c) { return GetBValue(c) | (GetGValue(c) << 8); }

}  // namespace

// The columns fit sampling at pixel centres within each tile. Column 111 gives 111.5 * 225 / 112,
// so 223; column 112 opens the second tile at 225 + 0.5 * 225 / 113, so 225.
TEST(ImageDraw, TiledStretchSpreadsTheSpareColumns) {
  const int w = 450, h = 120;
  std::vector<DWORD> px = Coded(w, h);
  CImage image;
  ASSERT_EQ(image.Create(300, 100), 1);
  EXPECT_EQ(image.StretchBits(0, 10, 225, 60, 0, 0, w, h, 32, w, h, px.data(), SRCCOPY), 120);
  // First tile: 225 source columns into 112; the second: the other 225 into 113.
  EXPECT_EQ(ColumnOf(At(image, 0, 30)), 1);
  EXPECT_EQ(ColumnOf(At(image, 111, 30)), 223);
  EXPECT_EQ(ColumnOf(At(image, 112, 30)), 225);
  EXPECT_EQ(ColumnOf(At(image, 224, 30)), 449);
  EXPECT_EQ(At(image, 225, 30), RGB(255, 255, 255));
  EXPECT_EQ(At(image, 10, 9), RGB(255, 255, 255));
  EXPECT_NE(At(image, 10, 10), RGB(255, 255, 255));
  EXPECT_NE(At(image, 10, 69), RGB(255, 255, 255));
  EXPECT_EQ(At(image, 10, 70), RGB(255, 255, 255));
  EXPECT_EQ(GetRValue(At(image, 0, 69)), 0);  // the data's first row is the picture's bottom
}

TEST(ImageDraw, TiledStretchFillsFromTheBottomAndEndsAtTheTop) {
  const int w = 100, h = 450;
  std::vector<DWORD> px = Coded(w, h);
  CImage image;
  ASSERT_EQ(image.Create(60, 260), 1);
  EXPECT_EQ(image.StretchBits(0, 10, 50, 225, 0, 0, w, h, 32, w, h, px.data(), SRCCOPY), 450);
  EXPECT_EQ(At(image, 5, 9), RGB(255, 255, 255));
  EXPECT_NE(At(image, 5, 10), RGB(255, 255, 255));
  EXPECT_NE(At(image, 5, 234), RGB(255, 255, 255));
  EXPECT_EQ(At(image, 5, 235), RGB(255, 255, 255));
  // The bottom tile row takes source rows 0-224 into destination rows 123-234.
  auto row = [&](int x, int y) {
    DWORD v;
    std::memcpy(&v, image.GetBits() + 4 * ((259 - y) * 60 + x), 4);
    return static_cast<int>(v >> 16);
  };
  EXPECT_EQ(row(5, 234), 1);  // nearest of the two bottom rows
  EXPECT_LT(row(5, 123), 225);
  EXPECT_GE(row(5, 122), 225);
  // The upper tile has 113 rows for 225 source rows. Its first row samples 0.5 * 225 / 113, which
  // is below 1, so it shows the picture's top row, the last one in memory.
  EXPECT_EQ(row(5, 10), 449);
  // Rows beyond the data are refused.
  EXPECT_EQ(image.StretchBits(0, 0, 10, 10, 0, 400, 10, 100, 32, w, h, px.data(), SRCCOPY), 0);
}

TEST(ImageDraw, GreyPlanesFillAllThreeColourBytes) {
  std::vector<BYTE> plane = {0, 100, 200, 255, 7, 8, 9, 10};  // 4 x 2, rows of 4 bytes
  CImage mask;
  ASSERT_EQ(mask.Create(4, 2), 1);
  EXPECT_EQ(mask.StretchGrayBits(0, 0, 4, 2, 0, 0, 4, 2, 4, 2, plane.data(), SRCCOPY), 2);
  EXPECT_EQ(At(mask, 1, 1), RGB(100, 100, 100));  // memory row 0 is the bottom
  EXPECT_EQ(At(mask, 3, 0), RGB(10, 10, 10));
}
