#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Region.h"
#include "tests/gdi/GdiTestUtil.h"

using zuftest::Surface;

namespace {

COLORREF Code(int x, int y) { return RGB(x * 16 + 1, y * 16 + 2, 77); }

void Paint(Surface& s, int w, int h) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixel(s.dc, x, y, Code(x, y));
}

}  // namespace

TEST(GdiBlit, PixelLayoutIsBottomUpBgrx) {
  Surface s(3, 2);
  SetPixel(s.dc, 1, 0, RGB(10, 20, 30));
  const BYTE* p = s.bitmap->Bits() + (2 - 1 - 0) * s.bitmap->Stride() + 4 * 1;
  EXPECT_EQ(p[0], 30);
  EXPECT_EQ(p[1], 20);
  EXPECT_EQ(p[2], 10);
  EXPECT_EQ(s.bitmap->Stride(), 12);
}

// Surfaces of every size start black, with their spare bytes past the last pixel, also those
// large enough to be laid on huge pages, and a second one made in the memory of a released one.
TEST(GdiBlit, NewSurfacesOfEverySizeStartAtZero) {
  for (const int side : {3, 1000, 2100, 3000}) {
    SCOPED_TRACE(side);
    for (int round = 0; round < 2; ++round) {
      std::unique_ptr<Bitmap> b(Bitmap::Create(side, side, 32, nullptr, 0, true));
      ASSERT_TRUE(b);
      const std::size_t bytes = static_cast<std::size_t>(b->Stride()) * side + 16;
      const BYTE* bits = b->Bits();
      EXPECT_EQ(std::count(bits, bits + bytes, 0), static_cast<std::ptrdiff_t>(bytes));
      std::memset(b->Bits(), 0xA5, bytes);
    }
  }
}

TEST(GdiBlit, BitBltCopiesAndClips) {
  Surface src(6, 6), dst(6, 6);
  Paint(src, 6, 6);
  EXPECT_TRUE(BitBlt(dst.dc, 2, 1, 10, 10, src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(dst.At(2, 1), Code(0, 0));
  EXPECT_EQ(dst.At(5, 5), Code(3, 4));
  EXPECT_EQ(dst.At(1, 1), RGB(255, 255, 255));
  // A source rectangle that starts outside the source leaves those pixels alone.
  Surface d2(6, 6);
  BitBlt(d2.dc, 0, 0, 3, 3, src.dc, -1, 0, SRCCOPY);
  EXPECT_EQ(d2.At(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(d2.At(1, 0), Code(0, 0));
}

TEST(GdiBlit, RasterOperations) {
  Surface src(2, 1, RGB(0xF0, 0x0F, 0x55)), dst(2, 1, RGB(0x33, 0x33, 0x33));
  BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, SRCINVERT);
  EXPECT_EQ(dst.At(0, 0), RGB(0xC3, 0x3C, 0x66));
  BitBlt(dst.dc, 0, 0, 1, 1, nullptr, 0, 0, DSTINVERT);
  EXPECT_EQ(dst.At(0, 0), RGB(0x3C, 0xC3, 0x99));
  BitBlt(dst.dc, 1, 0, 1, 1, src.dc, 0, 0, SRCAND);
  EXPECT_EQ(dst.At(1, 0), RGB(0x30, 0x03, 0x11));
  HGDIOBJ old = SelectObject(dst.dc, CreateSolidBrush(RGB(1, 2, 3)));
  PatBlt(dst.dc, 0, 0, 2, 1, PATCOPY);
  EXPECT_EQ(dst.Count(RGB(1, 2, 3)), 2);
  DeleteObject(SelectObject(dst.dc, old));
}

TEST(GdiBlit, StretchPicksWholePixels) {
  Surface src(4, 2), dst(8, 4);
  Paint(src, 4, 2);
  SetStretchBltMode(dst.dc, COLORONCOLOR);
  StretchBlt(dst.dc, 0, 0, 8, 4, src.dc, 0, 0, 4, 2, SRCCOPY);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(dst.At(x, y), Code(x / 2, y / 2)) << x << "," << y;
  Surface small(2, 1);
  StretchBlt(small.dc, 0, 0, 2, 1, src.dc, 0, 0, 4, 2, SRCCOPY);
  EXPECT_EQ(small.At(0, 0), Code(1, 1));  // centre of each 2 x 2 block
  EXPECT_EQ(small.At(1, 0), Code(3, 1));
}

TEST(GdiBlit, NegativeExtentsMirrorFromTheOriginPixel) {
  Surface s(5, 4);
  Paint(s, 5, 4);
  // In place, as the flips do: origin at the last row with a negative height.
  StretchBlt(s.dc, 0, 3, 5, -4, s.dc, 0, 0, 5, 4, SRCCOPY);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(s.At(x, y), Code(x, 3 - y));
  Surface r(5, 4);
  Paint(r, 5, 4);
  StretchBlt(r.dc, 4, 3, -5, -4, r.dc, 0, 0, 5, 4, SRCCOPY);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(r.At(x, y), Code(4 - x, 3 - y));
  // A negative source width mirrors the same way.
  Surface src(5, 1), dst(5, 1);
  Paint(src, 5, 1);
  StretchBlt(dst.dc, 0, 0, 5, 1, src.dc, 4, 0, -5, 1, SRCCOPY);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(dst.At(x, 0), Code(4 - x, 0));
}

// Flips of a band onto itself, as the picture readers' last step makes them: whole bitmaps of
// even and odd height, bands inside one, bands reaching past its edges and flips under a clip
// region each give the pixels of the copy rule (each visible destination pixel takes the mirrored
// source row's pixel; what lies outside the bitmap or the clip is left as it was).
TEST(GdiBlit, InPlaceVerticalFlipsOfBandsEdgesAndClips) {
  struct FlipCase {
    int width, height;        // the bitmap
    int left, top, cx, cy;    // the band
    RECT clip;                // all zero: none
  };
  const FlipCase cases[] = {
      {5, 4, 0, 0, 5, 4, {}},         {6, 7, 0, 0, 6, 7, {}},       {1, 1, 0, 0, 1, 1, {}},
      {7, 8, 1, 2, 4, 5, {}},         {7, 8, 2, 0, 3, 8, {}},       {7, 8, 0, 3, 7, 1, {}},
      {7, 8, -2, 1, 5, 4, {}},        {7, 8, 3, 5, 6, 6, {}},       {7, 8, 1, -3, 4, 6, {}},
      {7, 8, 0, 0, 7, 8, {1, 2, 5, 6}}, {7, 8, 1, 1, 5, 6, {0, 0, 3, 8}},
  };
  for (const FlipCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " band " << c.left << ","
                                    << c.top << " " << c.cx << "x" << c.cy << " clip "
                                    << c.clip.right);
    Surface s(c.width, c.height);
    Paint(s, c.width, c.height);
    const bool clipped = c.clip.right > 0;
    if (clipped) {
      HRGN region = CreateRectRgn(c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
      SelectClipRgn(s.dc, region);
      DeleteObject(region);
    }
    StretchBlt(s.dc, c.left, c.top + c.cy - 1, c.cx, -c.cy, s.dc, c.left, c.top, c.cx, c.cy,
               SRCCOPY);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        COLORREF expected = Code(x, y);
        const bool inBand = x >= c.left && x < c.left + c.cx && y >= c.top && y < c.top + c.cy;
        const bool visible = !clipped || (x >= c.clip.left && x < c.clip.right &&
                                          y >= c.clip.top && y < c.clip.bottom);
        const int from = c.top + c.cy - 1 - (y - c.top);
        if (inBand && visible && from >= 0 && from < c.height) expected = Code(x, from);
        EXPECT_EQ(s.At(x, y), expected) << x << "," << y;
      }
    }
  }
}

TEST(GdiBlit, DibRowsCountSourceRowsFromTheBottom) {
  // Four bottom-up rows of one 32-bit pixel: memory row i holds value i.
  std::vector<DWORD> rows = {0x000000, 0x010101, 0x020202, 0x030303};
  BITMAPINFO info{};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = 1;
  info.bmiHeader.biHeight = 4;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  Surface s(1, 4);
  EXPECT_EQ(StretchDIBits(s.dc, 0, 0, 1, 2, 0, 1, 1, 2, rows.data(), &info, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(s.At(0, 0), RGB(2, 2, 2));  // top of the source rectangle: memory row 2
  EXPECT_EQ(s.At(0, 1), RGB(1, 1, 1));
  EXPECT_EQ(s.At(0, 2), RGB(255, 255, 255));
  // Rows set by SetDIBits: scan 0 is the bottom row.
  Surface t(1, 4);
  EXPECT_EQ(SetDIBits(t.dc, t.bitmap, 0, 4, rows.data(), &info, DIB_RGB_COLORS), 4);
  EXPECT_EQ(t.At(0, 3), RGB(0, 0, 0));
  EXPECT_EQ(t.At(0, 0), RGB(3, 3, 3));
}

TEST(GdiBlit, DibConversionsAndRunLengthRows) {
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD pal[256];
  } info{};
  info.h.biSize = 40;
  info.h.biWidth = 4;
  info.h.biHeight = 2;
  info.h.biPlanes = 1;
  info.h.biBitCount = 8;
  info.h.biClrUsed = 2;
  info.pal[0] = RGBQUAD{0, 0, 0, 0};
  info.pal[1] = RGBQUAD{30, 20, 10, 0};
  // Bottom row: one pixel of entry 1; a delta then moves one right and one row up.
  const BYTE rle[] = {1, 1, 0, 2, 1, 1, 1, 1, 0, 1};
  info.h.biCompression = BI_RLE8;
  info.h.biSizeImage = sizeof rle;
  Surface s(4, 2);
  EXPECT_EQ(SetDIBits(s.dc, s.bitmap, 0, 2, rle, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 2);
  EXPECT_EQ(s.At(0, 1), RGB(10, 20, 30));
  EXPECT_EQ(s.At(3, 1), RGB(0, 0, 0));
  EXPECT_EQ(s.At(2, 0), RGB(10, 20, 30));
  EXPECT_EQ(s.At(1, 0), RGB(0, 0, 0));
  // Read back as 24-bit rows.
  BITMAPINFO out{};
  out.bmiHeader.biSize = 40;
  EXPECT_NE(GetDIBits(s.dc, s.bitmap, 0, 0, nullptr, &out, DIB_RGB_COLORS), 0);
  EXPECT_EQ(out.bmiHeader.biBitCount, 32);
  out.bmiHeader.biBitCount = 24;
  std::vector<BYTE> rows(12 * 2);
  EXPECT_EQ(GetDIBits(s.dc, s.bitmap, 0, 2, rows.data(), &out, DIB_RGB_COLORS), 2);
  EXPECT_EQ(rows[0], 30);
  EXPECT_EQ(rows[2], 10);
  EXPECT_EQ(rows[12 + 6], 30);  // top row, x = 2
}
