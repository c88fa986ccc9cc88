// Drawing straight into the canvas buffer must give the pixels the drawing layer's own stretch,
// the image's turn-and-composite path and the banded fill and tiled text give; the clip
// rectangle bounds every drawing operation.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CUtilFilter/Rotate.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/LargeImage.h"
#include "foundation/MemoryBlock.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/GdiObject.h"

namespace {

// A picture whose every pixel differs from its neighbours, with a graded mask.
void MakePattern(CImage* image, int w, int h, bool withMask) {
  // A failed ASSERT returns from this helper only, and the calling test carries on. The macro also
  // requires the helper to return void.
  ASSERT_TRUE(image->Create(w, h));
  BYTE* bits = image->GetBits();
  const int stride = image->GetWidthBytes();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* p = bits + y * stride + 4 * x;
      // The cast keeps the low byte, so values wrap: at x = 30, y = 26 the third byte is 785,
      // stored as 17. One step right changes p[0] by 7 and one step along y changes p[1] by 11, so
      // a shift by one pixel shows.
      p[0] = static_cast<BYTE>(x * 7 + y);
      p[1] = static_cast<BYTE>(y * 11 + 3);
      p[2] = static_cast<BYTE>(x * y + 5);
    }
  if (!withMask) return;
  ASSERT_TRUE(image->CreateMask());
  BYTE* mask = image->GetMask()->GetBits();
  const int maskStride = image->GetMask()->GetWidthBytes();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const BYTE m = static_cast<BYTE>((x * 37 + y * 23) % 256);
      BYTE* p = mask + y * maskStride + 4 * x;
      // All three colour bytes get the value, so MakeTargets can take byte 2 alone and lose
      // nothing.
      p[0] = p[1] = p[2] = m;
    }
}

// The same content (colour bytes of the rows) in an ordinary picture and a canvas, with masks.
void MakeTargets(CImage* image, CLargeImage* canvas, int w, int h) {
  MakePattern(image, w, h, true);
  ASSERT_EQ(canvas->Create(w, h), 1);
  ASSERT_EQ(canvas->CreateMask(), 1);
  for (int y = 0; y < h; ++y) {
    // The picture's rows are GetWidthBytes() apart, while the canvas's follow each other at 4 * w
    // bytes, so the copy has to go row by row.
    std::memcpy(const_cast<BYTE*>(canvas->GetBits()) + 4 * w * y, image->GetBits() + y * image->GetWidthBytes(), 4 * w);
    // The canvas's mask keeps byte 2 of each mask pixel.
    const BYTE* from = image->GetMask()->GetBits() + y * image->GetMask()->GetWidthBytes();
    // The canvas's mask has one byte a pixel and no padding: row y starts at w * y.
    BYTE* to = const_cast<BYTE*>(canvas->GetMask()->GetBits()) + w * y;
    for (int x = 0; x < w; ++x) to[x] = from[4 * x + 2];
  }
}

// The colour bytes (and the mask's red byte) agree everywhere.
::testing::AssertionResult SameColours(const CImage& image, const CLargeImage& canvas, bool mask) {
  const int w = canvas.GetWidth(), h = canvas.GetHeight();
  // Checked before any pixel is read, because the loop takes its bounds from the canvas and would
  // run past a smaller picture.
  if (image.GetWidth() != w || image.GetHeight() != h) return ::testing::AssertionFailure() << "size";
  int wrong = 0;
  std::string first;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const BYTE* a = image.GetBits() + y * image.GetWidthBytes() + 4 * x;
      const BYTE* b = canvas.GetBits() + 4 * (w * y + x);
      // The fourth byte is left out; only blue, green and red have to agree.
      bool same = a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
      if (mask) {
        // With mask set, both sides must have a mask, since neither pointer is checked here.
        const BYTE* am = image.GetMask()->GetBits() + y * image.GetMask()->GetWidthBytes() + 4 * x;
        const BYTE bm = canvas.GetMask()->GetBits()[w * y + x];
        same = same && am[2] == bm;
      }
      // Only the first difference is recorded. Its y is turned to count from the top, as the
      // drawing calls do: buffer row 0 of a canvas 48 high is reported as 47.
      if (!same && ++wrong == 1) first = std::to_string(x) + "," + std::to_string(h - 1 - y);
    }
  if (!wrong) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " pixels differ, first at " << first;
}

// A target rectangle (x, y, cx, cy) and a source rectangle, in the argument order of the stretch
// calls. The text goes into the failure trace.
struct StretchCase {
  const char* why;
  int x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc;
};

// Chosen against a 64 x 48 target and a 31 x 27 source. For example, x = -9 with cx = 90 ends at
// 81, past the right edge at 64, and the reduced case's 40 x 30 source rectangle is itself larger
// than the picture.
const StretchCase kStretchCases[] = {
    {"one to one", 3, 4, 20, 15, 2, 1, 20, 15},
    {"enlarged", 0, 0, 61, 47, 5, 5, 13, 9},
    {"reduced", 2, 2, 17, 11, 0, 0, 40, 30},
    {"sticks out on every side", -9, -7, 90, 70, 1, 1, 30, 25},
    {"source rectangle beyond the picture", 5, 5, 40, 30, 25, 20, 30, 25},
    {"source rectangle before the picture", 5, 5, 40, 30, -10, -6, 30, 25},
    {"one pixel", 10, 10, 1, 1, 7, 7, 1, 1},
    {"off the canvas", 80, 80, 10, 10, 0, 0, 10, 10},
};

TEST(LargeImageDrawTest, StretchBltFromACanvasMatchesTheSameFromAPicture) {
  CImage picture;
  MakePattern(&picture, 31, 27, false);
  CLargeImage source;
  ASSERT_EQ(source.Create(31, 27), 1);
  for (int y = 0; y < 27; ++y)
    std::memcpy(const_cast<BYTE*>(source.GetBits()) + 4 * 31 * y, picture.GetBits() + y * picture.GetWidthBytes(), 4 * 31);
  // Each case gets fresh targets, so pixels left by an earlier case cannot hide a difference.
  for (const StretchCase& c : kStretchCases) {
    SCOPED_TRACE(c.why);
    CImage image;
    CLargeImage canvas;
    MakeTargets(&image, &canvas, 64, 48);
    picture.StretchBltToImage(&image, c.x, c.y, c.cx, c.cy, c.xSrc, c.ySrc, c.cxSrc, c.cySrc, SRCCOPY);
    // The result must be 1 even for the rectangle wholly off the canvas: having nothing to paint
    // is not a refusal.
    EXPECT_EQ(canvas.StretchBltFrom(&source, c.x, c.y, c.cx, c.cy, c.xSrc, c.ySrc, c.cxSrc, c.cySrc), 1);
    EXPECT_TRUE(SameColours(image, canvas, false));
  }
}

// The image path the raw composite stands for: the picture and its mask from the rows, turned
// by the rotate filter (clockwise is direction 1 on bottom-up rows), then composited.
void TurnOnce(CImage* picture) {
  CImage turned;
  // A quarter turn swaps the sides: 31 x 27 becomes 27 x 31, and a second turn brings 31 x 27
  // back.
  ASSERT_TRUE(turned.Create(picture->GetHeight(), picture->GetWidth()));
  ASSERT_TRUE(turned.CreateMask());
  CRotate rotate;
  rotate.ExecuteImages(1, picture, &turned);
  // The mask is an image of its own and needs the same turn, or the transparency would no longer
  // lie on its pixels. The picture passed in must therefore have one.
  rotate.ExecuteImages(1, picture->GetMask(), turned.GetMask());
  picture->Swap(turned);
}

// Builds the colours and transparency of MakePattern as packed rows of w * 4 bytes, with the
// transparency in the fourth byte instead of a separate mask.
std::vector<BYTE> RawPicture(int w, int h) {
  std::vector<BYTE> raw(static_cast<std::size_t>(w) * h * 4);
  for (int i = 0; i < w * h; ++i) {
    const int x = i % w, y = i / w;
    raw[4 * i + 0] = static_cast<BYTE>(x * 7 + y);
    raw[4 * i + 1] = static_cast<BYTE>(y * 11 + 3);
    raw[4 * i + 2] = static_cast<BYTE>(x * y + 5);
    raw[4 * i + 3] = static_cast<BYTE>((x * 37 + y * 23) % 256);  // the transparency
  }
  return raw;
}

TEST(LargeImageDrawTest, RawCompositeMatchesTurningAndCompositingTheImage) {
  const int w = 31, h = 27;
  const std::vector<BYTE> raw = RawPicture(w, h);
  for (int quarters = 0; quarters < 4; ++quarters) {
    CImage picture;
    ASSERT_EQ(picture.SetFromBGRA(raw.data(), w, h, nullptr, nullptr, RGB(255, 255, 255), FALSE), IMG_OK);
    // Turns add up one at a time, so three quarters are three passes of the filter and zero leaves
    // the picture as it was read.
    for (int q = 0; q < quarters; ++q) TurnOnce(&picture);
    for (const StretchCase& c : kStretchCases) {
      SCOPED_TRACE(std::string(c.why) + ", quarter turns " + std::to_string(quarters));
      CImage image;
      CLargeImage canvas;
      MakeTargets(&image, &canvas, 64, 48);
      picture.StretchCompositeTo(&image, c.x, c.y, c.cx, c.cy, c.xSrc, c.ySrc, c.cxSrc, c.cySrc);
      // Here w and h are the sides of the unturned rows, but the source rectangle refers to the
      // turned picture, because the same numbers are given to the already turned image above.
      // After one or three quarters that picture is 27 x 31.
      EXPECT_EQ(canvas.StretchCompositeRawFrom(raw.data(), w, h, quarters, c.x, c.y, c.cx, c.cy,
                                               c.xSrc, c.ySrc, c.cxSrc, c.cySrc),
                1);
      // The mask is compared too, as compositing has to leave the right transparency as well as
      // the right colours.
      EXPECT_TRUE(SameColours(image, canvas, true));
    }
  }
}

// The canvas is 200 rows high so that the banded fill has to work through several bands, while
// FillSolid must reach the same result directly, with and without a clip.
TEST(LargeImageDrawTest, FillSolidGivesTheBandedFillsPixels) {
  const RECT clip{5, 70, 19, 140};
  const struct {
    const char* why;
    int x, y, cx, cy;
    bool clipped;
  } cases[] = {
      {"inside", 3, 10, 12, 150, false},
      {"negative start", -4, -30, 9, 50, false},
      {"past the right and bottom edges", 5, 190, 40, 40, false},
      {"clipped", 0, 0, 20, 200, true},
      {"empty", 3, 3, 0, 10, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    CLargeImage banded, direct;
    ASSERT_EQ(banded.Create(20, 200), 1);
    ASSERT_EQ(direct.Create(20, 200), 1);
    if (c.clipped) {
      banded.SetClipRect(&clip);
      direct.SetClipRect(&clip);
    }
    banded.FillRect(c.x, c.y, c.cx, c.cy, RGB(10, 20, 30));
    // A fill of zero width still returns 1, unlike a stretch of zero width, which is refused.
    EXPECT_EQ(direct.FillSolid(c.x, c.y, c.cx, c.cy, RGB(10, 20, 30)), 1);
    // All four bytes of each pixel are compared, so the two fills must also treat the fourth byte
    // alike.
    EXPECT_EQ(std::memcmp(banded.GetBits(), direct.GetBits(), 20 * 200 * 4), 0);
  }
  CLargeImage empty;
  // A canvas that was never created has no pixels to fill, so the call reports 0.
  EXPECT_EQ(empty.FillSolid(0, 0, 5, 5, 0), 0);
}

TEST(LargeImageDrawTest, TextInStripsGivesTheTiledTextsPixels) {
  LOGFONT lf;
  // A negative height asks for the character height, without the internal leading that a positive
  // cell height includes.
  lf.lfHeight = -40;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  std::strcpy(lf.lfFaceName, "IPAGothic");
  const RECT clip{30, 20, 170, 150};
  const struct {
    const char* why;
    RECT r;
    UINT format;
    LONG escapement;
    bool clipped;
  } cases[] = {
      {"a long line across many tiles", {-10, 30, 260, 80}, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER, 0, false},
      // Turned lines land in cells built from the unturned extent (cx, cy) about a corner.
      {"turned, aligned right", {200, 10, 0, 0}, DT_SINGLELINE | DT_NOPREFIX | DT_RIGHT, -900, false},
      {"upside down without clipping", {230, 170, 0, 0}, DT_SINGLELINE | DT_NOPREFIX | DT_RIGHT | DT_BOTTOM | DT_NOCLIP, 1800, true},
  };
  const char* kText = "写真Photo文字";
  // Measured once before any escapement is set, since the turned cells below are built from the
  // upright line's width and height. The measuring canvas needs no pixels of its own.
  SIZE extent;
  {
    HFONT upright = CreateFontIndirect(&lf);
    CLargeImage measure;
    measure.SetFont(upright);
    extent = measure.GetTextExtent(kText);
    // The font is taken off the canvas before it is deleted, so the canvas never holds a deleted
    // handle.
    measure.SetFont(nullptr);
    DeleteObject(upright);
  }
  ASSERT_GT(extent.cx, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Escapement counts tenths of a degree anticlockwise: -900 is a quarter turn clockwise and
    // 1800 is upside down.
    lf.lfEscapement = c.escapement;
    HFONT font = CreateFontIndirect(&lf);
    RECT cell = c.r;
    const LONG cx = extent.cx, cy = extent.cy;
    // With an extent of 150 x 40, for instance, the corner (200, 10) gives the cell {160, 10, 350,
    // 200}.
    if (c.escapement == -900) cell = RECT{c.r.left - cy, c.r.top, c.r.left + cx, c.r.top + cx + cy};
    // With the same 150 x 40, the corner (230, 170) gives {80, 20, 380, 210}, which extends past
    // the canvas's right and bottom edges.
    if (c.escapement == 1800) cell = RECT{c.r.left - cx, c.r.top - cx, c.r.left + cx, c.r.top + cy};
    CLargeImage tiled, strips;
    for (CLargeImage* canvas : {&tiled, &strips}) {
      ASSERT_EQ(canvas->Create(240, 180), 1);
      canvas->SetFont(font);
      canvas->SetBkMode(TRANSPARENT);
      canvas->SetTextColor(RGB(200, 0, 40));
      if (c.clipped) canvas->SetClipRect(&clip);
    }
    tiled.DrawText(kText, -1, &cell, c.format);
    strips.DrawTextStrips(kText, -1, &cell, c.format);
    const std::vector<BYTE> untouched(240 * 180 * 4, 0xFF);
    // Without this check, two canvases on which no text appeared would pass the comparison that
    // follows.
    EXPECT_NE(std::memcmp(tiled.GetBits(), untouched.data(), untouched.size()), 0) << "drew something";
    EXPECT_EQ(std::memcmp(tiled.GetBits(), strips.GetBits(), untouched.size()), 0);
    tiled.SetFont(nullptr);
    strips.SetFont(nullptr);
    DeleteObject(font);
  }
}

TEST(LargeImageDrawTest, AClearMaskIsFullyTransparent) {
  CLargeImage canvas;
  ASSERT_EQ(canvas.Create(7, 5), 1);
  ASSERT_EQ(canvas.CreateClearMask(), 1);
  BYTE* plane = canvas.GetMaskPlane();
  ASSERT_NE(plane, nullptr);
  // 7 x 5 pixels at one byte each make 35 bytes, and 255 is full transparency.
  EXPECT_EQ(std::vector<BYTE>(plane, plane + 35), std::vector<BYTE>(35, 255));
  // The plane is a separate block owned by the caller, who has to release it.
  FreeVirtualMemory(plane);
}

TEST(LargeImageDrawTest, RefusalsLeaveTheCanvasAsItWas) {
  const std::vector<BYTE> raw = RawPicture(8, 8);
  CLargeImage source, emptySource;
  ASSERT_EQ(source.Create(8, 8), 1);
  CLargeImage canvas;
  ASSERT_EQ(canvas.Create(16, 16), 1);
  // One snapshot serves all the refusals: it is compared after the last of them, so a write by any
  // of these calls would show. It holds the colour buffer, not the mask.
  const std::vector<BYTE> before(canvas.GetBits(), canvas.GetBits() + 16 * 16 * 4);
  // These arguments are otherwise valid, so the lacking mask is the only ground for refusal. The
  // mask is added next so that the later calls fail for their own reasons.
  EXPECT_EQ(canvas.StretchCompositeRawFrom(raw.data(), 8, 8, 0, 0, 0, 16, 16, 0, 0, 8, 8), 0)
      << "canvas without mask";
  ASSERT_EQ(canvas.CreateMask(), 1);
  EXPECT_EQ(canvas.StretchCompositeRawFrom(nullptr, 8, 8, 0, 0, 0, 16, 16, 0, 0, 8, 8), 0);
  EXPECT_EQ(canvas.StretchCompositeRawFrom(raw.data(), 0, 8, 0, 0, 0, 16, 16, 0, 0, 8, 8), 0);
  EXPECT_EQ(canvas.StretchCompositeRawFrom(raw.data(), 8, 8, 0, 0, 0, -16, 16, 0, 0, 8, 8), 0)
      << "mirrored";
  EXPECT_EQ(canvas.StretchBltFrom(&emptySource, 0, 0, 16, 16, 0, 0, 8, 8), 0) << "empty source";
  EXPECT_EQ(canvas.StretchBltFrom(nullptr, 0, 0, 16, 16, 0, 0, 8, 8), 0);
  EXPECT_EQ(canvas.StretchBltFrom(&source, 0, 0, 0, 16, 0, 0, 8, 8), 0) << "no width";
  EXPECT_EQ(canvas.StretchBltFrom(&source, 0, 0, 16, -16, 0, 0, 8, 8), 0) << "mirrored";
  EXPECT_EQ(canvas.StretchBltFrom(&source, 0, 0, 16, 16, 0, 0, 8, 0), 0) << "empty source rectangle";
  EXPECT_EQ(std::vector<BYTE>(canvas.GetBits(), canvas.GetBits() + 16 * 16 * 4), before);
  // The reverse of the empty source: a valid picture, but a target that was never created.
  CLargeImage invalid;
  EXPECT_EQ(invalid.StretchBltFrom(&source, 0, 0, 4, 4, 0, 0, 4, 4), 0);
}

// Pixels that changed, y from the top.
std::vector<std::pair<int, int>> Changed(const CLargeImage& canvas, const std::vector<BYTE>& before) {
  std::vector<std::pair<int, int>> out;
  const int w = canvas.GetWidth(), h = canvas.GetHeight();
  // Walks y from the top and reads buffer row h - 1 - y, as rows are stored bottom-up: in a canvas
  // 140 high, y = 20 is row 119. The snapshot must come from a canvas of the same size.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (std::memcmp(canvas.GetBits() + 4 * (w * (h - 1 - y) + x), before.data() + 4 * (w * (h - 1 - y) + x), 4))
        out.emplace_back(x, y);
  return out;
}

TEST(LargeImageDrawTest, TheClipRectangleBoundsEveryDrawing) {
  const RECT clip{70, 20, 100, 90};  // crosses tile and band borders
  LOGFONT lf;
  lf.lfHeight = 60;
  lf.lfWeight = FW_BOLD;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  std::strcpy(lf.lfFaceName, "IPAGothic");
  HFONT font = CreateFontIndirect(&lf);
  CLargeImage picture;
  ASSERT_EQ(picture.Create(20, 20), 1);
  // Only columns 0 to 9 of 20 are filled. Stretched to a width of 200 they cover x 0 to 99, which
  // includes the whole width of the clip, 70 to 99.
  picture.FillSolid(0, 0, 10, 20, RGB(9, 9, 9));
  const struct {
    const char* why;
    // A plain function pointer, so the lambdas cannot capture; the font and the picture are passed
    // to each one whether it uses them or not.
    void (*draw)(CLargeImage*, HFONT, CLargeImage*);
  } cases[] = {
      {"fill", [](CLargeImage* c, HFONT, CLargeImage*) { c->FillRect(0, 0, 200, 140, RGB(1, 2, 3)); }},
      {"solid fill", [](CLargeImage* c, HFONT, CLargeImage*) { c->FillSolid(0, 0, 200, 140, RGB(1, 2, 3)); }},
      {"text without clipping",
       [](CLargeImage* c, HFONT f, CLargeImage*) {
         c->SetFont(f);
         c->SetBkMode(TRANSPARENT);
         c->SetTextColor(RGB(0, 0, 0));
         RECT r{10, 10, 60, 80};  // the glyphs run past the rectangle and into the clip
         // DT_NOCLIP lifts only the text rectangle's own limit; the canvas's clip rectangle must
         // still hold.
         c->DrawText("WWWWWWWWW", -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
       }},
      {"text in strips",
       [](CLargeImage* c, HFONT f, CLargeImage*) {
         c->SetFont(f);
         c->SetBkMode(TRANSPARENT);
         c->SetTextColor(RGB(0, 0, 0));
         RECT r{10, 10, 190, 80};
         c->DrawTextStrips("WWWWWWWWW", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
       }},
      {"stretch", [](CLargeImage* c, HFONT, CLargeImage* p) { c->StretchBltFrom(p, 0, 0, 200, 140, 0, 0, 20, 20); }},
      {"composite",
       [](CLargeImage* c, HFONT, CLargeImage*) {
         const std::vector<BYTE> raw = RawPicture(20, 20);
         c->StretchCompositeRawFrom(raw.data(), 20, 20, 1, 0, 0, 200, 140, 0, 0, 20, 20);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    CLargeImage canvas;
    ASSERT_EQ(canvas.Create(200, 140), 1);
    // The composite case needs a mask on its target and would be refused without one.
    ASSERT_EQ(canvas.CreateMask(), 1);
    const std::vector<BYTE> before(canvas.GetBits(), canvas.GetBits() + 200 * 140 * 4);
    canvas.SetClipRect(&clip);
    c.draw(&canvas, font, &picture);
    const auto changed = Changed(canvas, before);
    // A drawing that changed nothing would pass the loop below without checking a single pixel.
    EXPECT_FALSE(changed.empty());
    for (const auto& [x, y] : changed) {
      // Left and top belong to the clip, right and bottom do not: x runs from 70 to 99 and y from
      // 20 to 89.
      ASSERT_TRUE(x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom)
          << x << "," << y;
    }
    // Without the clip the same drawing reaches beyond it.
    CLargeImage free;
    ASSERT_EQ(free.Create(200, 140), 1);
    ASSERT_EQ(free.CreateMask(), 1);
    c.draw(&free, font, &picture);
    // The first canvas's snapshot is used again, as both canvases start with the same bytes.
    const auto unclipped = Changed(free, before);
    EXPECT_GT(unclipped.size(), changed.size());
    // Inside the clip both agree.
    for (int y = clip.top; y < clip.bottom; ++y)
      for (int x = clip.left; x < clip.right; ++x) {
        // The clip's first pixel, x = 70 and y = 20, lies in row 119 at byte 4 * (200 * 119 + 70)
        // = 95480.
        const std::size_t at = 4 * (200 * (139 - y) + x);
        ASSERT_EQ(std::memcmp(canvas.GetBits() + at, free.GetBits() + at, 4), 0) << x << "," << y;
      }
  }
  // Deleted only after the loop, when the canvases that selected the font are gone.
  DeleteObject(font);
}

TEST(LargeImageDrawTest, RemovingTheClipDrawsEverywhereAgain) {
  CLargeImage canvas;
  ASSERT_EQ(canvas.Create(40, 40), 1);
  const RECT clip{0, 0, 10, 10};
  canvas.SetClipRect(&clip);
  canvas.SetClipRect(nullptr);
  ASSERT_EQ(canvas.FillRect(0, 0, 40, 40, RGB(0, 0, 0)), 1);
  // This pixel is at y = 39 from the top, outside the old clip of 10 x 10, so it turns black only
  // if the clip was really removed.
  const BYTE* corner = canvas.GetBits();  // bottom-left pixel
  EXPECT_EQ(corner[0] | corner[1] | corner[2], 0);
}

}  // namespace
