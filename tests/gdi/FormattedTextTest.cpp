/*
 * The tests use DrawText as the yardstick for FormattedText: the layout is made once on one
 * context and then replayed on others. Each context goes through Prepare with the same font,
 * colours and background mode, since a difference there would show up as a pixel difference. One
 * test compares small pieces with a whole picture pixel by pixel, the other checks the bounds and
 * the measuring mode. Fonts are put out of their contexts before they are deleted.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/FormattedText.h"
#include "tests/gdi/GdiTestUtil.h"

using zuftest::Surface;

namespace {

HFONT MakeFont(int height, int escapement) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfEscapement = escapement;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  std::strcpy(lf.lfFaceName, "IPAGothic");
  return CreateFontIndirect(&lf);
}

void Prepare(HDC dc, HFONT font, int bkMode) {
  SelectObject(dc, font);
  SetBkMode(dc, bkMode);
  SetTextColor(dc, RGB(200, 0, 30));
  SetBkColor(dc, RGB(0, 40, 160));
}

}  // namespace

// Text laid out once and drawn on small pieces, each moved to its place, gives the pixels
// DrawText gives on one bitmap, and its pieces untouched by the text stay as they were.
TEST(FormattedText, DrawnInPiecesEqualsOneDrawing) {
  const int w = 150, h = 90, piece = 32;
  const struct {
    const char* why;
    RECT r;
    UINT format;
    int bkMode;
    int escapement;
  } cases[] = {
      {"two lines, transparent", {7, 5, 140, 88}, DT_LEFT | DT_TOP | DT_NOPREFIX, TRANSPARENT, 0},
      {"centred, opaque", {-10, 0, 160, 90}, DT_CENTER | DT_VCENTER | DT_SINGLELINE, OPAQUE, 0},
      {"turned, unclipped", {40, 10, 60, 30}, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX, OPAQUE, -900},
  };
  const char* kText = "写真 Wg\r\n&文字 yq";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    HFONT font = MakeFont(-26, c.escapement);
    Surface whole(w, h);
    Prepare(whole.dc, font, c.bkMode);
    RECT r = c.r;
    const int expected = DrawText(whole.dc, kText, -1, &r, c.format);

    // A single pixel is enough here: the layout is limited by the RECT of w by h passed below, not
    // by the surface of the context it was measured on.
    Surface layout(1, 1);
    Prepare(layout.dc, font, c.bkMode);
    const FormattedText laid(layout.dc, kText, -1, c.r, c.format, RECT{0, 0, w, h});
    EXPECT_EQ(laid.Height(), expected);
    int touched = 0, untouched = 0;
    // With 150 x 90 and pieces of 32 there are 5 columns and 3 rows. The last column reaches 10
    // pixels past the whole picture and the last row 6, so the comparison below stops at w and h.
    for (int top = 0; top < h; top += piece)
      for (int left = 0; left < w; left += piece) {
        Surface part(piece, piece);
        Prepare(part.dc, font, c.bkMode);
        laid.Draw(part.dc, left, top);
        // Neither the text colour nor the background colour is white, so one pixel that is not
        // white proves that the piece was drawn on.
        const bool drawn = part.Count(RGB(255, 255, 255)) != piece * piece;
        EXPECT_EQ(laid.Touches(RECT{left, top, left + piece, top + piece}), drawn) << left << "," << top;
        (drawn ? touched : untouched) += 1;
        for (int y = 0; y < piece && top + y < h; ++y)
          for (int x = 0; x < piece && left + x < w; ++x)
            ASSERT_EQ(part.At(x, y), whole.At(left + x, top + y)) << left + x << "," << top + y;
        SelectObject(part.dc, GetStockObject(SYSTEM_FONT));
      }
    EXPECT_GT(touched, 1);
    EXPECT_GT(untouched, 0);
    SelectObject(whole.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(layout.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }
}

// Only the bounds are kept, and DT_CALCRECT keeps nothing but the rectangle.
TEST(FormattedText, KeepsOnlyItsBoundsAndCalcRectDrawsNothing) {
  HFONT font = MakeFont(-30, 0);
  Surface s(200, 60);
  Prepare(s.dc, font, OPAQUE);
  const RECT r{0, 0, 200, 60};
  // Eight wide letters at this height need far more than 50 pixels, so ink beyond column 50 would
  // mean the bounds were ignored.
  const FormattedText left(s.dc, "WWWWWWWW", -1, r, DT_SINGLELINE, RECT{0, 0, 50, 60});
  left.Draw(s.dc, 0, 0);
  const RECT ink = s.InkBounds(RGB(255, 255, 255));
  EXPECT_GT(ink.right, 0);
  EXPECT_LE(ink.right, 50);
  EXPECT_FALSE(left.Touches(RECT{50, 0, 200, 60}));

  RECT calc = r;
  const int height = DrawText(s.dc, "WW\nW", -1, &calc, DT_CALCRECT);
  const FormattedText measured(s.dc, "WW\nW", -1, r, DT_CALCRECT, r);
  EXPECT_EQ(measured.Height(), height);
  EXPECT_EQ(measured.CalcRect().right, calc.right);
  EXPECT_EQ(measured.CalcRect().bottom, calc.bottom);
  EXPECT_FALSE(measured.Touches(r));
  SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}
