// The stretching blend gives exactly what stretching into a temporary picture with its mask and
// blending that picture gives, for every scale, clipping and mask case.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ImageProcessing/Image.h"

namespace {

// A picture whose every pixel differs, with a mask of graded transparency when asked.
void MakeSource(CImage* image, int w, int h, bool masked) {
  ASSERT_EQ(image->Create(w, h), 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      SetPixel(image->GetDC()->GetSafeHdc(), x, y,
               RGB((x * 37 + y) & 255, (y * 53 + x * 3) & 255, (x * y + 11) & 255));
  // Without a mask HasMask stays false, which makes Reference leave the temporary mask as it was
  // created.
  if (!masked) return;
  ASSERT_EQ(image->CreateMask(), 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      SetPixel(image->GetMask()->GetDC()->GetSafeHdc(), x, y, RGB((x * 29 + y * 17) & 255, 0, 0));
}

// Called twice with the same size, it gives two equal targets, one for the tested blend and one
// for the reference.
void MakeTarget(CImage* image, int w, int h) {
  ASSERT_EQ(image->Create(w, h), 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      SetPixel(image->GetDC()->GetSafeHdc(), x, y, RGB(200 - x, 100 + y, (x ^ y) & 255));
}

// The stretch into a temporary picture and its mask, then the blend.
void Reference(CImage* source, CImage* target, int x, int y, int cx, int cy, int xs, int ys,
               int cxs, int cys) {
  // A negative source start moves to 0 and the extent shrinks by the same amount. For xs = -4 and
  // cxs = 70 that leaves 66, which the width of 50 then cuts to 50. cx and cy stay as they are, so
  // the remaining source is stretched over the whole target rectangle.
  if (xs < 0) { cxs += xs; xs = 0; }
  if (ys < 0) { cys += ys; ys = 0; }
  cxs = std::min(cxs, source->GetWidth() - xs);
  cys = std::min(cys, source->GetHeight() - ys);
  // Only the visible part gets a temporary picture. For x = -9 and cx = 40 it runs from 0 to 31.
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int right = std::min(x + cx, target->GetWidth());
  const int bottom = std::min(y + cy, target->GetHeight());
  if (cxs < 1 || cys < 1 || right <= left || bottom <= top) return;
  CImage temporary;
  ASSERT_EQ(temporary.Create(right - left, bottom - top), 1);
  ASSERT_EQ(temporary.CreateMask(), 1);
  // The offset x - left is zero or negative, and cx and cy are passed uncut, so clipping does not
  // change the scale.
  source->StretchBltToImage(&temporary, x - left, y - top, cx, cy, xs, ys, cxs, cys, SRCCOPY);
  // The mask goes through the same stretch with the same numbers, so it stays aligned with the
  // pixels. With no source mask the temporary one keeps its initial values.
  if (source->HasMask())
    source->GetMask()->StretchBltToImage(temporary.GetMask(), x - left, y - top, cx, cy, xs, ys,
                                         cxs, cys, SRCCOPY);
  temporary.AlphaBlendTo(target, left, top, right - left, bottom - top, 0, 0);
}

TEST(StretchBlendRowsTest, MatchesTheStretchThroughATemporaryPicture) {
  // The numbers are meant for a 50 x 40 source and a 36 x 28 target, the sizes created in the loop
  // below.
  const struct {
    const char* why;
    int x, y, cx, cy, xs, ys, cxs, cys;
  } cases[] = {
      {"shrink", 3, 4, 17, 11, 0, 0, 50, 40},
      {"enlarge", 1, 2, 45, 33, 5, 6, 7, 5},
      {"one to one", 0, 0, 30, 20, 10, 10, 30, 20},
      {"off the left and top", -9, -7, 40, 30, 2, 3, 31, 29},
      {"off the right and bottom", 20, 15, 40, 30, 0, 0, 50, 40},
      {"source cut at its edges", 2, 2, 30, 30, -4, -3, 70, 60},
      {"a single pixel", 5, 5, 1, 1, 12, 9, 1, 1},
      {"odd ratio", 0, 1, 23, 7, 1, 1, 47, 39},
      {"same width, rows repeated, off the left", -6, 1, 30, 45, 4, 2, 30, 9},
  };
  for (bool masked : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.why) + (masked ? ", masked" : ", no mask"));
      CImage source, got, want;
      MakeSource(&source, 50, 40, masked);
      MakeTarget(&got, 36, 28);
      MakeTarget(&want, 36, 28);
      EXPECT_EQ(source.StretchAlphaBlendTo(&got, c.x, c.y, c.cx, c.cy, c.xs, c.ys, c.cxs, c.cys),
                1);
      Reference(&source, &want, c.x, c.y, c.cx, c.cy, c.xs, c.ys, c.cxs, c.cys);
      // Differences are counted, so a bad case gives one failure instead of up to 36 * 28 = 1008.
      int wrong = 0;
      for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 36; ++x)
          if (GetPixel(got.GetDC()->GetSafeHdc(), x, y) != GetPixel(want.GetDC()->GetSafeHdc(), x, y))
            ++wrong;
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(StretchBlendRowsTest, APictureBlendedOntoItselfReadsItsOldPixels) {
  CImage image, want, copy;
  MakeSource(&image, 40, 30, true);
  MakeSource(&want, 40, 30, true);
  MakeSource(&copy, 40, 30, true);
  // The target area, columns 5 to 34 and rows 5 to 24, lies inside the source area. Pixels already
  // blended must not be read again as source, so the reference reads from a separate, untouched
  // copy.
  ASSERT_EQ(image.StretchAlphaBlendTo(&image, 5, 5, 30, 20, 0, 0, 40, 30), 1);
  Reference(&copy, &want, 5, 5, 30, 20, 0, 0, 40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(GetPixel(image.GetDC()->GetSafeHdc(), x, y),
                GetPixel(want.GetDC()->GetSafeHdc(), x, y))
          << x << "," << y;
}

}  // namespace
