// Drawing on surfaces made for a screen with a device pixel ratio: logical coordinates in,
// the device's pixels out.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "tests/common/LogFonts.h"

namespace {

const COLORREF kBlack = RGB(0, 0, 0);
const double kFractional[] = {1.25, 1.5, 1.75};

// A memory context on a 32-bit surface of a logical size at a ratio, filled white.
class ScaledSurface {
 public:
  ScaledSurface(int w, int h, double ratio) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = Bitmap::CreateAtRatio(w, h, ratio, true);
    previous = SelectObject(dc, bitmap);
    DevicePixels pixels(dc);
    const RECT all{0, 0, bitmap->Width(), bitmap->Height()};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~ScaledSurface() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  ScaledSurface(const ScaledSurface&) = delete;
  ScaledSurface& operator=(const ScaledSurface&) = delete;

  COLORREF At(int x, int y) const { return bitmap->GetPixel(x, y); }
  bool SamePixels(const ScaledSurface& other) const {
    if (bitmap->Width() != other.bitmap->Width() || bitmap->Height() != other.bitmap->Height()) return false;
    for (int y = 0; y < bitmap->Height(); ++y)
      if (std::memcmp(bitmap->Row(y), other.bitmap->Row(y), 4 * static_cast<size_t>(bitmap->Width())) != 0)
        return false;
    return true;
  }
  int Count(COLORREF c) const {
    int n = 0;
    for (int y = 0; y < bitmap->Height(); ++y)
      for (int x = 0; x < bitmap->Width(); ++x) n += At(x, y) == c;
    return n;
  }

  HDC dc = nullptr;
  Bitmap* bitmap = nullptr;
  HGDIOBJ previous = nullptr;
};

HFONT MakeFont(int height) {
  const LOGFONT lf = zuftest::JapaneseLogFont("IPAGothic", height);
  return CreateFontIndirect(&lf);
}

// Every device pixel of a ratio-r surface painted as the cell of the logical pixel it lies in,
// from a drawing at ratio 1: what the drawing at ratio r must give for shapes made of cells.
void ExpectCellsOf(const ScaledSurface& scaled, const ScaledSurface& logical, const char* what) {
  const gdi::DeviceScale& scale = scaled.bitmap->Scale();
  for (int y = 0; y < logical.bitmap->Height(); ++y)
    for (int x = 0; x < logical.bitmap->Width(); ++x)
      for (int py = scale.Edge(y); py < scale.Edge(y + 1); ++py)
        for (int px = scale.Edge(x); px < scale.Edge(x + 1); ++px)
          ASSERT_EQ(scaled.At(px, py), logical.At(x, y))
              << what << " at ratio " << scale.Ratio() << ", logical " << x << "," << y;
}

}  // namespace

TEST(GdiDeviceScale, SurfaceForAScreenHasTheDevicePixelsOfItsLogicalSize) {
  const struct {
    int logical;
    double ratio;
    int pixels;
  } cases[] = {{101, 1.0, 101}, {101, 2.0, 202}, {101, 1.5, 152}, {3, 1.25, 4}, {1, 1.75, 2}, {40, 0.5, 40}};
  for (const auto& c : cases) {
    std::unique_ptr<Bitmap> b(Bitmap::CreateAtRatio(c.logical, 7, c.ratio, true));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Width(), c.pixels) << c.ratio;
    EXPECT_EQ(b->LogicalWidth(), c.logical);
    EXPECT_EQ(b->LogicalHeight(), 7);
  }
}

// Pieces drawn side by side in logical pixels (tiles of uneven sizes, bands of a region, rows of
// a transfer) meet on the device without a seam or an overlap at fractional ratios: inverting
// each piece once inverts every pixel exactly once.
TEST(GdiDeviceScale, PiecesSideBySideLeaveNoSeamAtFractionalRatios) {
  const int cuts[] = {0, 3, 4, 9, 16, 17, 25, 31};
  for (double ratio : kFractional) {
    ScaledSurface s(31, 31, ratio);
    for (int i = 0; i + 1 < static_cast<int>(std::size(cuts)); ++i)
      for (int j = 0; j + 1 < static_cast<int>(std::size(cuts)); ++j) {
        if ((i + j) % 2)
          PatBlt(s.dc, cuts[i], cuts[j], cuts[i + 1] - cuts[i], cuts[j + 1] - cuts[j], DSTINVERT);
        else {
          const RECT r{cuts[i], cuts[j], cuts[i + 1], cuts[j + 1]};
          InvertRect(s.dc, &r);
        }
      }
    EXPECT_EQ(s.Count(kBlack), s.bitmap->Width() * s.bitmap->Height()) << ratio;

    // A picture copied by tiles into a surface of the same ratio gives its pixels back.
    ScaledSurface source(31, 31, ratio);
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(200, 30, 40));
    HGDIOBJ old = SelectObject(source.dc, pen);
    MoveToEx(source.dc, 1, 2, nullptr);
    LineTo(source.dc, 29, 27);
    Ellipse(source.dc, 4, 6, 26, 19);
    DeleteObject(SelectObject(source.dc, old));
    ScaledSurface copy(31, 31, ratio);
    for (int i = 0; i + 1 < static_cast<int>(std::size(cuts)); ++i)
      for (int j = 0; j + 1 < static_cast<int>(std::size(cuts)); ++j)
        BitBlt(copy.dc, cuts[i], cuts[j], cuts[i + 1] - cuts[i], cuts[j + 1] - cuts[j], source.dc, cuts[i],
               cuts[j], SRCCOPY);
    EXPECT_TRUE(copy.SamePixels(source)) << ratio;
  }
}

// Rectangles, frames, thin lines, regions and single pixels cover the cells of the logical
// pixels they cover at ratio 1.
TEST(GdiDeviceScale, ShapesOfCellsCoverTheCellsOfTheirLogicalPixels) {
  const auto draw = [](HDC dc) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(10, 20, 30));
    HBRUSH brush = CreateSolidBrush(RGB(200, 210, 220));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Rectangle(dc, 2, 3, 13, 9);
    MoveToEx(dc, 1, 12, nullptr);
    LineTo(dc, 18, 12);
    LineTo(dc, 18, 1);
    LineTo(dc, 14, 16);
    HPEN dotted = CreatePen(PS_DOT, 1, RGB(90, 0, 0));
    SelectObject(dc, dotted);
    MoveToEx(dc, 0, 18, nullptr);
    LineTo(dc, 19, 18);
    const RECT frame{4, 13, 11, 17};
    FrameRect(dc, &frame, brush);
    HRGN region = CreateRectRgn(14, 2, 17, 5);
    HRGN other = CreateRectRgn(15, 4, 19, 8);
    CombineRgn(region, region, other, RGN_XOR);
    InvertRgn(dc, region);
    SetPixel(dc, 0, 0, RGB(1, 2, 3));
    SetROP2(dc, R2_NOT);
    SelectObject(dc, pen);
    Rectangle(dc, 6, 5, 16, 15);
    DeleteObject(region);
    DeleteObject(other);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(dotted);
    DeleteObject(brush);
  };
  ScaledSurface logical(20, 20, 1.0);
  draw(logical.dc);
  for (double ratio : {2.0, 1.5, 1.25}) {
    ScaledSurface scaled(20, 20, ratio);
    draw(scaled.dc);
    ExpectCellsOf(scaled, logical, "cells");
    EXPECT_EQ(GetPixel(scaled.dc, 0, 0), RGB(1, 2, 3));
  }
}

// Text on a ratio-2 surface is the text of the font at twice its size, at twice its place: the
// device's own glyphs, not the doubled logical ones. The extents stay logical.
TEST(GdiDeviceScale, TextIsDrawnInTheFontAtTheDevicesSize) {
  const std::string text = "作成方法の選択 Ab";
  ScaledSurface doubled(160, 40, 2.0), twice(320, 80, 1.0), logical(160, 40, 1.0);
  HFONT small = MakeFont(-14), large = MakeFont(-28);
  HGDIOBJ oldSmall = SelectObject(doubled.dc, small);
  HGDIOBJ oldLarge = SelectObject(twice.dc, large);
  HGDIOBJ oldLogical = SelectObject(logical.dc, small);
  for (HDC dc : {doubled.dc, twice.dc, logical.dc}) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 120));
  }
  TextOut(doubled.dc, 5, 3, text.c_str(), -1);
  TextOut(twice.dc, 10, 6, text.c_str(), -1);
  RECT box{0, 20, 160, 40}, boxTwice{0, 40, 320, 80};
  DrawText(doubled.dc, text.c_str(), -1, &box, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  DrawText(twice.dc, text.c_str(), -1, &boxTwice, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  EXPECT_TRUE(doubled.SamePixels(twice));

  SIZE scaledExtent{}, logicalExtent{};
  GetTextExtentPoint32(doubled.dc, text.c_str(), -1, &scaledExtent);
  GetTextExtentPoint32(logical.dc, text.c_str(), -1, &logicalExtent);
  EXPECT_EQ(scaledExtent.cx, logicalExtent.cx);
  EXPECT_EQ(scaledExtent.cy, logicalExtent.cy);
  RECT clip{};
  GetClipBox(doubled.dc, &clip);
  EXPECT_EQ(clip.right, 160);
  EXPECT_EQ(clip.bottom, 40);
  SelectObject(doubled.dc, oldSmall);
  SelectObject(twice.dc, oldLarge);
  SelectObject(logical.dc, oldLogical);
  DeleteObject(small);
  DeleteObject(large);
}

// A DevicePixels scope counts in the surface's own pixels; a ratio-1 picture copied 1:1 onto a
// surface for a screen (by a transfer or from rows) fills the cells of its logical pixels.
TEST(GdiDeviceScale, DevicePixelsScopeAndTransfersBetweenRatios) {
  ScaledSurface s(10, 10, 2.0);
  {
    DevicePixels pixels(s.dc);
    const RECT r{1, 1, 2, 2};
    FillRect(s.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetDeviceCaps(s.dc, HORZRES), 20);
  }
  EXPECT_EQ(GetDeviceCaps(s.dc, HORZRES), 10);
  EXPECT_EQ(s.Count(kBlack), 1);
  EXPECT_EQ(s.At(1, 1), kBlack);

  ScaledSurface picture(5, 4, 1.0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) SetPixel(picture.dc, x, y, RGB(40 * x, 60 * y, 200));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 5;
  info.bmiHeader.biHeight = 4;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  const auto draw = [&](HDC dc) {
    BitBlt(dc, 1, 2, 5, 4, picture.dc, 0, 0, SRCCOPY);
    StretchBlt(dc, 11, 9, -5, 4, picture.dc, 0, 0, 5, 4, SRCCOPY);
    SetDIBitsToDevice(dc, 7, 12, 5, 4, 0, 0, 0, 4, picture.bitmap->Bits(), &info, DIB_RGB_COLORS);
  };
  ScaledSurface logical(14, 16, 1.0);
  draw(logical.dc);
  for (double ratio : {2.0, 1.5, 1.25, 1.75}) {
    ScaledSurface scaled(14, 16, ratio);
    draw(scaled.dc);
    ExpectCellsOf(scaled, logical, "copies");
  }
}
