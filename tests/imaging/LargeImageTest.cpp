// The banded canvas: creation, masks, band filling and text drawn tile by tile.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/LargeImage.h"
#include "foundation/MemoryBlock.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/GdiObject.h"

namespace {

// Copies the pixels into a vector, so the result still shows the old state after a later draw. The
// length of 4 * width * height counts on 32-bit rows without padding.
std::vector<BYTE> BytesOf(const CLargeImage& canvas) {
  const BYTE* bits = canvas.GetBits();
  return std::vector<BYTE>(bits, bits + 4 * canvas.GetWidth() * canvas.GetHeight());
}

// Pixel (x, y), y from the top, of a bottom-up canvas.
const BYTE* PixelAt(const CLargeImage& canvas, int x, int y) {
  // The top row is stored last. On a 20 x 200 canvas, (3, 10) lies in stored row 189, at byte 4 *
  // (189 * 20 + 3) = 15132. The coordinates are not checked, so they must lie inside the canvas.
  return canvas.GetBits() + 4 * ((canvas.GetHeight() - 1 - y) * canvas.GetWidth() + x);
}

// Keeps one font handle for the length of a scope and deletes it at the end. Declare it before the
// canvas that draws with it, so the handle outlives its use, and do not copy it, since each handle
// may be deleted once.
struct FontOwner {
  explicit FontOwner(int height, const char* face = "IPAGothic") {
    LOGFONT lf;
    // A negative height asks for that character height, a positive one for a cell height that
    // includes the internal leading.
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::strcpy(lf.lfFaceName, face);
    font = CreateFontIndirect(&lf);
  }
  ~FontOwner() { DeleteObject(font); }
  HFONT font;
};

TEST(LargeImageTest, NewCanvasIsAllFFAndMaskIsOpaque) {
  CLargeImage canvas;
  EXPECT_FALSE(canvas.IsValid());
  ASSERT_EQ(canvas.Create(10, 10), 1);
  EXPECT_TRUE(canvas.IsValid());
  // 10 x 10 pixels of 4 bytes make 400, so the fourth byte of each pixel is checked as well.
  EXPECT_EQ(BytesOf(canvas), std::vector<BYTE>(400, 0xFF));
  EXPECT_EQ(canvas.GetMaskPlane(), nullptr);

  ASSERT_EQ(canvas.CreateMask(), 1);
  ASSERT_NE(canvas.GetMask(), nullptr);
  ASSERT_EQ(canvas.GetMask()->GetPixelBytes(), 1);  // the mask keeps one byte a pixel
  // In a mask 0 stands for opaque and 255 for transparent, so a new mask hides nothing.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(canvas.GetMask()->GetBits()[i], 0) << i;
  // The plane is a buffer handed to the caller, who must free it with FreeVirtualMemory. Without a
  // mask the answer is null, as checked above.
  BYTE* plane = canvas.GetMaskPlane();
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(std::vector<BYTE>(plane, plane + 100), std::vector<BYTE>(100, 0));
  FreeVirtualMemory(plane);

  // Releasing the canvas drops its mask too and sets the width back to 0.
  canvas.Release();
  EXPECT_FALSE(canvas.IsValid());
  EXPECT_EQ(canvas.GetWidth(), 0);
  EXPECT_EQ(canvas.GetMask(), nullptr);
}

TEST(LargeImageTest, CreateRefusesEmptyAndOversizedCanvases) {
  CLargeImage canvas;
  EXPECT_EQ(canvas.Create(0, 10), 0);
  EXPECT_EQ(canvas.Create(10, -1), 0);
  // 70000 * 70000 * 4 is 19.6 thousand million bytes. Even the pixel count, 4.9 thousand million,
  // passes 32 bits, so a size worked out in 32 bits would wrap to a smaller number.
  EXPECT_EQ(canvas.Create(70000, 70000), 0);  // more bytes than the allocator takes
  EXPECT_FALSE(canvas.IsValid());
  // A mask needs a canvas to take its size from, so this fails after the refused creations.
  EXPECT_EQ(canvas.CreateMask(), 0);
}

TEST(LargeImageTest, FillRectAcrossBandsChangesOnlyTheRectangle) {
  // 150 rows from row 10 cross the bands at rows 10, 74 and 138.
  const struct {
    int x, y, cx, cy;
    // Worked out by hand from y and cy, cut to the 200 rows: -30 + 50 = 20 gives rows 0 to 19, and
    // 190 + 40 = 230 is cut to end at row 199.
    int firstRow, lastRow;  // rows that change, inclusive
  } cases[] = {
      {3, 10, 12, 150, 10, 159},
      {-4, -30, 9, 50, 0, 19},     // negative start: from band row 0
      {5, 190, 40, 40, 190, 199},  // past the right and bottom edges
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "fill " << c.x << "," << c.y << ", " << c.cx << " x "
                                    << c.cy);
    // Each case starts from a fresh canvas, or the pixels of the previous fill would count as
    // changes outside the rectangle.
    CLargeImage canvas;
    ASSERT_EQ(canvas.Create(20, 200), 1);
    ASSERT_EQ(canvas.FillRect(c.x, c.y, c.cx, c.cy, RGB(10, 20, 30)), 1);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 20; ++x) {
        const BYTE* p = PixelAt(canvas, x, y);
        // The columns need no cut limits of their own, because x only runs from 0 to 19. With x =
        // -4 and cx = 9, columns 0 to 4 are inside.
        const bool inside = y >= c.firstRow && y <= c.lastRow && x >= c.x && x < c.x + c.cx;
        if (inside) {
          // Blue comes first in memory, so RGB(10, 20, 30) is stored as 30, 20, 10. The fourth
          // byte of a filled pixel is left unchecked.
          ASSERT_TRUE(p[0] == 30 && p[1] == 20 && p[2] == 10) << x << "," << y;
        } else {
          ASSERT_TRUE(p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF && p[3] == 0xFF)
              << x << "," << y;
        }
      }
    }
  }
  CLargeImage empty;
  EXPECT_EQ(empty.FillRect(0, 0, 5, 5, 0), 0);
}

TEST(LargeImageTest, SetMaskFromColorKeyMarksTheKeyTransparent) {
  CLargeImage canvas, other;
  ASSERT_EQ(canvas.Create(8, 4), 1);
  ASSERT_EQ(canvas.FillRect(0, 0, 3, 4, RGB(0, 255, 0)), 1);
  EXPECT_EQ(canvas.SetMaskFromColorKey(&canvas, RGB(0, 255, 0)), 0);  // no mask yet
  ASSERT_EQ(canvas.CreateMask(), 1);
  // 4 x 8 has the same 32 pixels as 8 x 4, so the refusal must come from comparing width and
  // height, not the pixel count.
  ASSERT_EQ(other.Create(4, 8), 1);
  EXPECT_EQ(canvas.SetMaskFromColorKey(&other, RGB(0, 255, 0)), 0);
  EXPECT_EQ(canvas.SetMaskFromColorKey(nullptr, RGB(0, 255, 0)), 0);

  ASSERT_EQ(canvas.SetMaskFromColorKey(&canvas, RGB(0, 255, 0)), 1);
  BYTE* plane = canvas.GetMaskPlane();
  ASSERT_NE(plane, nullptr);
  // The green strip covers columns 0 to 2 over the full height, so the expected values are the
  // same whichever row comes first.
  for (int row = 0; row < 4; ++row)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(plane[row * 8 + x], x < 3 ? 255 : 0) << x;
  FreeVirtualMemory(plane);
}

// Draws the same text on the canvas, tile by tile, and on one bitmap of the same start.
void ExpectTextMatchesOneBitmap(const RECT& r, UINT format, int bkMode, const char* text) {
  FontOwner font(-38);
  ASSERT_NE(font.font, nullptr);
  const int width = 230, height = 150;
  CLargeImage canvas;
  ASSERT_EQ(canvas.Create(width, height), 1);
  // Only the top half is tinted and the rest stays 0xFF, so the text is drawn over two different
  // backgrounds.
  ASSERT_EQ(canvas.FillRect(0, 0, width, height / 2, RGB(200, 220, 240)), 1);
  CImage reference;
  ASSERT_TRUE(reference.Create(width, height));
  // Both pictures hold bottom-up 32-bit rows, so the canvas bytes can be handed over as they are
  // and both start out equal.
  ASSERT_EQ(reference.SetBits(0, height, 32, canvas.GetBits()), height);
  // Without this copy the test would also pass if neither side drew anything.
  const std::vector<BYTE> before = BytesOf(canvas);

  canvas.SetFont(font.font);
  canvas.SetBkMode(bkMode);
  canvas.SetTextColor(RGB(200, 0, 0));
  canvas.SetBkColor(RGB(0, 0, 120));
  const int answer = canvas.DrawText(text, -1, &r, format);

  HGDIOBJ old = reference.SelectObject(font.font);
  reference.SetBkMode(bkMode);
  reference.SetTextColor(RGB(200, 0, 0));
  reference.SetBkColor(RGB(0, 0, 120));
  // The bitmap's DrawText gets a copy, because it takes a rectangle it may change, while r is
  // const.
  RECT same = r;
  const int expected = reference.DrawText(text, -1, &same, format);
  // The font must be out of the context before FontOwner deletes it at the end of the function.
  reference.SelectObject(old);

  EXPECT_EQ(answer, expected);
  const std::vector<BYTE> drawn = BytesOf(canvas);
  EXPECT_NE(drawn, before) << "nothing was drawn";
  const BYTE* bits = reference.GetBits();
  // The byte comparison below needs rows without padding: 230 pixels give exactly 920 bytes.
  ASSERT_EQ(reference.GetWidthBytes(), 4 * width);
  EXPECT_TRUE(std::vector<BYTE>(bits, bits + drawn.size()) == drawn)
      << "tiled text differs from one-bitmap text";
}

TEST(LargeImageTest, TextAcrossTileBordersEqualsOneBitmap) {
  // The rectangles start off the tile grid, so the text crosses several tile borders.
  ExpectTextMatchesOneBitmap(RECT{37, 41, 230, 150}, DT_LEFT | DT_TOP | DT_NOPREFIX,
                             TRANSPARENT, "Ag 文字列 border");
  ExpectTextMatchesOneBitmap(RECT{-20, 10, 250, 140},
                             DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, OPAQUE,
                             "写真 Wg");
  ExpectTextMatchesOneBitmap(RECT{5, 60, 200, 148}, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE,
                             OPAQUE, "右下 yq");
}

TEST(LargeImageTest, TextOutsideOrOnEmptyCanvasDrawsNothing) {
  FontOwner font(-20);
  CLargeImage canvas;
  const RECT r{0, 0, 50, 50};
  EXPECT_EQ(canvas.DrawText("x", -1, &r, DT_LEFT), 0);
  ASSERT_EQ(canvas.Create(40, 40), 1);
  canvas.SetFont(font.font);
  // Starts at 60, past the edge of the 40 x 40 canvas, so no pixel may change.
  const RECT outside{60, 60, 100, 100};
  EXPECT_EQ(canvas.DrawText("text", -1, &outside, DT_LEFT), 0);
  EXPECT_EQ(BytesOf(canvas), std::vector<BYTE>(40 * 40 * 4, 0xFF));
}

TEST(LargeImageTest, TextExtentUsesTheStoredFont) {
  FontOwner small(-12), large(-48);
  // This canvas is never created: measuring text needs only the stored font.
  CLargeImage canvas;
  canvas.SetFont(small.font);
  const SIZE a = canvas.GetTextExtent("extent");
  canvas.SetFont(large.font);
  const SIZE b = canvas.GetTextExtent("extent");
  EXPECT_GT(a.cx, 0);
  // The heights differ by a factor of 4, so asking for more than 2 leaves room for rounding of
  // glyph sizes.
  EXPECT_GT(b.cx, 2 * a.cx);
  EXPECT_GT(b.cy, 2 * a.cy);
  // The same measure as a bitmap's context with that font.
  CImage image;
  ASSERT_TRUE(image.Create(4, 4));
  HGDIOBJ old = image.SelectObject(large.font);
  EXPECT_EQ(image.GetTextExtent("extent"), b);
  image.SelectObject(old);
}

}  // namespace
