/*
 * Checks the blending of one image onto another through a mask, where 0 lets the source cover the
 * destination and 255 leaves the destination showing. The kernels are run on raw byte buffers,
 * where the vector result must equal the plain one byte for byte. The image methods are run on
 * small pictures built by Make and read back through At and MaskAt. Blending works on a
 * destination without a mask, while compositing needs one and updates it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageBlend.h"

namespace {

// One-colour image with a one-value mask.
void Make(CImage* image, int w, int h, COLORREF colour, int maskValue) {
  // A failed ASSERT returns from this helper alone, not from the calling test. gtest also requires
  // a void function for it, so the image comes back through the pointer.
  ASSERT_EQ(image->Create(w, h), 1);
  image->FillRect(0, 0, w, h, colour);
  // A negative value skips CreateMask, which gives the tests a picture without mask pixels.
  if (maskValue >= 0) {
    ASSERT_EQ(image->CreateMask(), 1);
    image->GetMask()->FillRect(0, 0, w, h, RGB(maskValue, 0, 0));
  }
}

COLORREF At(CImage& image, int x, int y) { return ::GetPixel(image.GetDC()->GetSafeHdc(), x, y); }
// The mask value is taken from the red byte, the one Make fills; green and blue of the mask stay 0
// there.
int MaskAt(CImage& image, int x, int y) { return GetRValue(At(*image.GetMask(), x, y)); }

}  // namespace

// The expected values follow (s * (255 - m) + d * m) / 255, rounded down. For s = 255, d = 0, m =
// 128 that is 255 * 127 / 255 = 127.
TEST(ImageBlend, PlainFormulaOnEveryProcessor) {
  struct Case {
    int s, d, m, expect;
  } cases[] = {{255, 0, 0, 255}, {255, 0, 128, 127}, {200, 17, 255, 17}, {0, 255, 1, 1}, {255, 255, 77, 255}};
  for (const Case& c : cases) {
    CImage src, dst;
    Make(&src, 5, 5, RGB(c.s, c.s, c.s), c.m);
    Make(&dst, 5, 5, RGB(c.d, c.d, c.d), -1);
    ASSERT_EQ(src.AlphaBlendTo(&dst, 0, 0, 5, 5, 0, 0), 1);
    // The far corner is the fifth pixel of its row, so a kernel that works in groups of four must
    // also have finished the remainder.
    EXPECT_EQ(At(dst, 4, 4), RGB(c.expect, c.expect, c.expect)) << c.s << " " << c.d << " " << c.m;
  }
}

TEST(ImageBlend, VectorAndPlainKernelsAgreeOnEveryValue) {
  // Every (source, destination, mask) triple, 256 pixels per row with varied fourth bytes.
  std::vector<BYTE> src(256 * 4), mask(256 * 4), a(256 * 4), b(256 * 4);
  for (int s = 0; s < 256; s += 1) {
    for (int m = 0; m < 256; ++m) {
      for (int d = 0; d < 256; ++d) {
        // The three colour bytes of the source are equal, so one pass tests s against three
        // different destination values per pixel.
        src[4 * d] = src[4 * d + 1] = src[4 * d + 2] = static_cast<BYTE>(s);
        src[4 * d + 3] = static_cast<BYTE>(d * 7);
        mask[4 * d + 2] = static_cast<BYTE>(m);
        // The mask value sits in byte 2. Byte 0 varies with d, so a kernel that read its mask
        // there would disagree with one that reads byte 2.
        mask[4 * d] = static_cast<BYTE>(d);
        a[4 * d] = static_cast<BYTE>(d);
        // Blue runs upwards and green downwards. With 253 pixels blended, blue covers 0 to 252 and
        // green 255 to 3, so together they still reach all 256 destination values.
        a[4 * d + 1] = static_cast<BYTE>(255 - d);
        a[4 * d + 2] = static_cast<BYTE>(d ^ 0x5A);
        a[4 * d + 3] = static_cast<BYTE>(d * 3);
      }
      // The kernels write into the destination, so the second one needs its own copy of the
      // starting bytes.
      b = a;
      // 253 is odd, which leaves a remainder after any even group size. The last three pixels lie
      // past the count and must stay equal in both buffers too.
      imageblend::BlendPlain(src.data(), mask.data(), a.data(), 253);
      imageblend::BlendVector(src.data(), mask.data(), b.data(), 253);
      ASSERT_EQ(a, b) << "s=" << s << " m=" << m;
    }
  }
}

TEST(ImageBlend, VectorAndPlainCompositesAgree) {
  std::mt19937 rng(5);
  // 4099 is 4096 + 3, so the row ends in a partial group. The fixed seed makes a failing round
  // repeatable.
  const int n = 4099;
  std::vector<BYTE> src(4 * n), sm(4 * n), d1(4 * n), m1(4 * n);
  // Gives 0 and 255 about one time in eight each, because plain random bytes would seldom hit the
  // two ends of the mask range.
  auto pick = [&]() -> BYTE {
    int r = rng() % 8;
    return r == 0 ? 0 : r == 1 ? 255 : static_cast<BYTE>(rng());
  };
  for (int round = 0; round < 200; ++round) {
    for (int i = 0; i < 4 * n; ++i) {
      src[i] = static_cast<BYTE>(rng());
      d1[i] = static_cast<BYTE>(rng());
      sm[i] = pick();
      m1[i] = pick();
    }
    // Runs of equal masks reach the vector fast paths.
    if (round % 2)
      for (int i = 0; i < 4 * n; ++i) {
        // Spreads byte 2 of each 64-byte block over its 16 pixels. The destination mask uses
        // blocks of 32 pixels, so one of its runs meets two different source runs.
        sm[i] = sm[(i / 64) * 64 + 2];
        m1[i] = m1[(i / 128) * 128 + 2];
      }
    std::vector<BYTE> d2 = d1, m2 = m1;
    imageblend::CompositePlain(src.data(), sm.data(), d1.data(), m1.data(), n);
    imageblend::CompositeVector(src.data(), sm.data(), d2.data(), m2.data(), n);
    ASSERT_EQ(d1, d2);
    ASSERT_EQ(m1, m2);
  }
}

// The new mask is T = h * g / 255, and the colours fit (s * (255 - h) + d * (h - T)) / (255 - T).
// In the first case T = 128 * 128 / 255 = 64, and (200 * 127 + 100 * 64) / 191 = 166.
TEST(ImageBlend, CompositeCombinesTransparency) {
  struct Case {
    int s, h, d, g, colour, mask;
  } cases[] = {{200, 128, 100, 128, 166, 64},  // T = 64
               {200, 77, 100, 255, 200, 77},   // clear destination: the source as it is
               {200, 0, 100, 90, 200, 0},
               {200, 255, 100, 90, 100, 90},   // clear source: nothing changes
               {255, 128, 0, 0, 127, 0}};      // opaque destination: the plain blend
  for (const Case& c : cases) {
    CImage src, dst;
    Make(&src, 3, 3, RGB(c.s, c.s, c.s), c.h);
    Make(&dst, 3, 3, RGB(c.d, c.d, c.d), c.g);
    ASSERT_EQ(src.CompositeTo(&dst, 0, 0, 3, 3, 0, 0), 1);
    EXPECT_EQ(At(dst, 1, 1), RGB(c.colour, c.colour, c.colour)) << c.h << "/" << c.g;
    EXPECT_EQ(MaskAt(dst, 1, 1), c.mask);
  }
}

// A missing mask, a null destination or a zero size gives 0, while a rectangle that merely clips
// away to nothing counts as success and gives 1.
TEST(ImageBlend, EmptyMasksAndSizesFailCleanly) {
  CImage src, dst, masked;
  Make(&src, 4, 4, RGB(1, 1, 1), -1);  // empty mask object
  Make(&dst, 4, 4, RGB(9, 9, 9), -1);
  Make(&masked, 4, 4, RGB(1, 1, 1), 0);
  EXPECT_EQ(src.AlphaBlendTo(&dst, 0, 0, 4, 4, 0, 0), 0);
  EXPECT_EQ(masked.AlphaBlendTo(&dst, 0, 0, 0, 4, 0, 0), 0);
  EXPECT_EQ(masked.AlphaBlendTo(nullptr, 0, 0, 4, 4, 0, 0), 0);
  EXPECT_EQ(masked.CompositeTo(&dst, 0, 0, 4, 4, 0, 0), 0);  // the destination has no mask
  EXPECT_EQ(dst.SetMaskFromColorKey(&masked, RGB(1, 1, 1)), 0);
  EXPECT_EQ(masked.AlphaBlendTo(&dst, 0, 0, 4, 4, 9, 0), 1);  // beyond the source: nothing drawn
  EXPECT_EQ(At(dst, 0, 0), RGB(9, 9, 9));
  EXPECT_EQ(src.StretchAlphaBlendTo(&dst, 0, 0, 4, 4, 0, 0, 0, 4), 0);
  CImage other;
  Make(&other, 5, 4, RGB(1, 1, 1), 0);
  ASSERT_EQ(dst.CreateMask(), 1);
  dst.GetMask()->FillRect(0, 0, 4, 4, RGB(33, 0, 0));
  // The key picture is 5 wide and the target 4, so the call is refused and the old mask value 33
  // must survive.
  EXPECT_EQ(dst.SetMaskFromColorKey(&other, RGB(1, 1, 1)), 0);
  EXPECT_EQ(MaskAt(dst, 0, 0), 33);
  // The key is compared with the pixels of the picture passed in. They all match, so the mask
  // becomes 255, fully transparent.
  EXPECT_EQ(dst.SetMaskFromColorKey(&masked, RGB(1, 1, 1)), 1);
  EXPECT_EQ(MaskAt(dst, 0, 0), 255);
}

// A negative source start shifts the visible part just as a negative destination does. From (-1,
// -2) the 4 x 4 rectangle loses one column and two rows, leaving 3 x 2 = 6 pixels with the marker
// at (1, 2).
TEST(ImageBlend, BlendsClipAtEveryEdge) {
  CImage src;
  Make(&src, 4, 4, RGB(0, 0, 0), 0);
  src.FillRect(0, 0, 1, 1, RGB(50, 50, 50));  // top-left marker
  struct Case {
    int x, y, xs, ys;
    int count;        // destination pixels blackened
    POINT marker;     // where the source's top-left lands (or -1)
  } cases[] = {{-2, -1, 0, 0, 6, {-1, -1}},
               {0, 0, -1, -2, 6, {1, 2}},
               {7, 7, 0, 0, 1, {7, 7}},
               {-4, 0, 0, 0, 0, {-1, -1}},
               {2, 3, 0, 0, 16, {2, 3}}};
  for (const Case& c : cases) {
    for (int composite = 0; composite < 2; ++composite) {
      CImage dst;
      Make(&dst, 8, 8, RGB(255, 255, 255), 0);
      int r = composite ? src.CompositeTo(&dst, c.x, c.y, 4, 4, c.xs, c.ys)
                        : src.AlphaBlendTo(&dst, c.x, c.y, 4, 4, c.xs, c.ys);
      EXPECT_EQ(r, 1);
      int count = 0;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) count += At(dst, x, y) != RGB(255, 255, 255);
      EXPECT_EQ(count, c.count) << c.x << "," << c.y << " from " << c.xs << "," << c.ys;
      if (c.marker.x >= 0) {
        EXPECT_EQ(At(dst, c.marker.x, c.marker.y), RGB(50, 50, 50));
      }
    }
  }
}

// Each source pixel becomes a 2 x 2 block, in the picture and in the mask alike, so the
// transparent bottom source row leaves the lower two destination rows white.
TEST(ImageBlend, StretchingFormsScaleThePictureAndItsMask) {
  CImage src;
  Make(&src, 2, 2, RGB(0, 0, 0), 0);
  src.FillRect(1, 0, 1, 2, RGB(0, 0, 200));
  src.GetMask()->FillRect(0, 1, 2, 1, RGB(255, 0, 0));  // bottom row transparent
  CImage dst;
  Make(&dst, 10, 10, RGB(255, 255, 255), -1);
  ASSERT_EQ(src.StretchAlphaBlendTo(&dst, 2, 2, 4, 4, 0, 0, 2, 2), 1);
  EXPECT_EQ(At(dst, 2, 2), RGB(0, 0, 0));
  EXPECT_EQ(At(dst, 5, 3), RGB(0, 0, 200));
  EXPECT_EQ(At(dst, 3, 4), RGB(255, 255, 255));
  EXPECT_EQ(At(dst, 6, 2), RGB(255, 255, 255));
  // Partly outside: the visible part keeps the whole rectangle's scale.
  CImage part;
  Make(&part, 10, 10, RGB(255, 255, 255), -1);
  // Columns 0 and 1 of the destination are columns 2 and 3 of the stretched rectangle, which come
  // from source column 1. Rescaling the visible part by itself would put black in column 0.
  ASSERT_EQ(src.StretchAlphaBlendTo(&part, -2, 8, 4, 4, 0, 0, 2, 2), 1);
  EXPECT_EQ(At(part, 0, 8), RGB(0, 0, 200));
  EXPECT_EQ(At(part, 1, 9), RGB(0, 0, 200));
  EXPECT_EQ(At(part, 2, 9), RGB(255, 255, 255));
  CImage layered;
  Make(&layered, 10, 10, RGB(255, 255, 255), 255);
  // The destination starts fully transparent, so the result takes over the source's mask: 0 in the
  // top half, 255 in the bottom half.
  ASSERT_EQ(src.StretchCompositeTo(&layered, 0, 0, 4, 4, 0, 0, 2, 2), 1);
  EXPECT_EQ(MaskAt(layered, 0, 0), 0);
  EXPECT_EQ(MaskAt(layered, 0, 3), 255);
  EXPECT_EQ(At(layered, 3, 0), RGB(0, 0, 200));
}

// Rows of different images go in whatever order is fastest; a picture layered onto itself one
// row lower keeps the top-down order, so each row takes the row above as already drawn.
TEST(ImageBlend, LayeringOntoItselfKeepsTheTopDownOrder) {
  for (int composite = 0; composite < 2; ++composite) {
    SCOPED_TRACE(composite ? "composite" : "blend");
    CImage picture;
    Make(&picture, 3, 4, RGB(0, 0, 0), 0);
    // The rows hold red 10, 70, 130 and 190. Row 1 becomes 10, row 2 then copies that 10, and so
    // on down; reading the rows as they were at the start would give 10, 10, 70, 130 instead.
    for (int y = 0; y < 4; ++y) picture.FillRect(0, y, 3, 1, RGB(10 + 60 * y, 0, 0));
    const int r = composite ? picture.CompositeTo(&picture, 0, 1, 3, 3, 0, 0)
                            : picture.AlphaBlendTo(&picture, 0, 1, 3, 3, 0, 0);
    EXPECT_EQ(r, 1);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(At(picture, x, y), RGB(10, 0, 0)) << x << "," << y;
  }
}
