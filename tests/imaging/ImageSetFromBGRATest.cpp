// Building an image and its mask from raw pixels whose fourth byte is the transparency.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "foundation/MemoryBlock.h"
#include "foundation/Units.h"

namespace {

// width x height bottom-up pixels of one colour and transparency.
std::vector<BYTE> Solid(int width, int height, BYTE b, BYTE g, BYTE r, BYTE alpha) {
  // The pixels are packed, four bytes each with no row padding, which is the layout the tests hand
  // to SetFromBGRA.
  std::vector<BYTE> out;
  for (int i = 0; i < width * height; ++i) out.insert(out.end(), {b, g, r, alpha});
  return out;
}

// Turns y round for bottom-up rows. It serves the picture and its mask alike, since the mask is an
// image of its own.
const BYTE* PixelAt(const CImage& image, int x, int y) {
  return image.GetBits() + (image.GetHeight() - 1 - y) * image.GetWidthBytes() + 4 * x;
}

// The mask holds grey in 32-bit pixels, so one colour byte is enough to read the value.
int MaskAt(const CImage& image, int x, int y) { return PixelAt(*image.GetMask(), x, y)[2]; }

// The tighter side sets the scale: 100 / 400 = 0.25 against 100 / 200 = 0.5. The picture becomes
// 100 x 50 and leaves (100 - 50) / 2 = 25 background rows above and below, so it fills rows 25 to
// 74.
TEST(ImageSetFromBGRATest, TargetWithFitClearCentresThePictureOnTheBackground) {
  const std::vector<BYTE> pixels = Solid(400, 200, 10, 20, 30, 200);
  const int target[2] = {100, 100};
  double scale = 0;
  CImage image;
  ASSERT_EQ(image.SetFromBGRA(pixels.data(), 400, 200, target, &scale, RGB(0, 255, 0), FALSE),
            IMG_OK);
  EXPECT_EQ(image.GetWidth(), 100);
  EXPECT_EQ(image.GetHeight(), 100);
  EXPECT_DOUBLE_EQ(scale, 0.25);
  ASSERT_TRUE(image.HasMask());
  for (int y = 0; y < 100; ++y) {
    const bool picture = y >= 25 && y < 75;
    const BYTE* p = PixelAt(image, 50, y);
    if (picture) {
      // Exact values can be asked for because the source is one solid colour, which scaling leaves
      // unchanged.
      EXPECT_TRUE(p[0] == 10 && p[1] == 20 && p[2] == 30) << y;
      EXPECT_EQ(MaskAt(image, 50, y), 200) << y;
    } else {
      EXPECT_TRUE(p[0] == 0 && p[1] == 255 && p[2] == 0) << y;
      EXPECT_EQ(MaskAt(image, 50, y), 0) << y;  // opaque outside the picture
    }
  }
}

TEST(ImageSetFromBGRATest, TargetWithFitSetReducesOnlyLargerPictures) {
  const std::vector<BYTE> large = Solid(400, 200, 1, 2, 3, 255);
  const int target[2] = {100, 100};
  // A start value that no real scale can have, so the test can tell whether the call wrote it.
  double scale = -1;
  CImage image;
  ASSERT_EQ(image.SetFromBGRA(large.data(), 400, 200, target, &scale, 0, TRUE), IMG_OK);
  // With the fit flag set the image takes the size of the reduced picture, 400 * 0.25 by 200 *
  // 0.25, and has no background bands.
  EXPECT_EQ(image.GetWidth(), 100);
  EXPECT_EQ(image.GetHeight(), 50);
  EXPECT_DOUBLE_EQ(scale, 0.25);
  EXPECT_EQ(MaskAt(image, 0, 0), 255);
  EXPECT_EQ(MaskAt(image, 99, 49), 255);

  const std::vector<BYTE> small = Solid(30, 20, 1, 2, 3, 64);
  scale = -1;
  // 30 x 20 already fits into 100 x 100, so it is neither enlarged nor centred. The image still
  // holds the 100 x 50 result, which this call must replace.
  ASSERT_EQ(image.SetFromBGRA(small.data(), 30, 20, target, &scale, 0, TRUE), IMG_OK);
  EXPECT_EQ(image.GetWidth(), 30);
  EXPECT_EQ(image.GetHeight(), 20);
  EXPECT_EQ(scale, -1);  // not written
  EXPECT_EQ(MaskAt(image, 29, 19), 64);
}

// Pictures without transparency (every photo) skip the alpha plane: their mask must be, byte
// for byte, the grey stretch of a plane of zeros into the drawn rectangle, and a single
// transparent pixel must still take the stretch.
TEST(ImageSetFromBGRATest, APictureWithoutTransparencyGetsTheMaskItsZeroPlaneWouldGive) {
  struct Case {
    int w, h, tw, th;
    BOOL fitSize;
  };
  // Odd sizes give uneven scales, one upright picture goes into a wide target, and 30 x 21 is
  // small enough to stay unscaled.
  const Case cases[] = {{401, 203, 100, 100, FALSE}, {203, 401, 160, 90, FALSE},
                        {401, 203, 100, 100, TRUE},  {30, 21, 100, 100, TRUE},
                        {640, 480, 160, 160, TRUE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " into " << c.tw << "x" << c.th
                                    << (c.fitSize ? " fit set" : " fit clear"));
    std::vector<BYTE> pixels;
    for (int i = 0; i < c.w * c.h; ++i)
      pixels.insert(pixels.end(), {BYTE(i * 7), BYTE(i / 3), BYTE(i * 13 + 5), 0});
    const int target[2] = {c.tw, c.th};
    double scale = 0;
    CImage image;
    ASSERT_EQ(image.SetFromBGRA(pixels.data(), c.w, c.h, target, &scale, RGB(0, 255, 0),
                                c.fitSize),
              IMG_OK);
    ASSERT_TRUE(image.HasMask());

    // With the fit flag set the picture covers the whole image; otherwise CalcFitRect gives the
    // centred part, and the mask outside it keeps what CreateMask put there.
    RECT drawn{0, 0, image.GetWidth(), image.GetHeight()};
    if (!c.fitSize) CalcFitRect(&drawn, c.w, c.h, c.tw, c.th, TRUE, nullptr);
    CImage expected;
    ASSERT_TRUE(expected.Create(image.GetWidth(), image.GetHeight()));
    ASSERT_TRUE(expected.CreateMask());
    // Rows of the grey plane are padded to a multiple of four bytes: width 401 takes 404, width 30
    // takes 32.
    const int planeStride = (c.w + 3) / 4 * 4;
    const std::vector<BYTE> zeros(static_cast<std::size_t>(planeStride) * c.h, 0);
    ASSERT_GT(expected.GetMask()->StretchGrayBits(drawn.left, drawn.top,
                                                  drawn.right - drawn.left,
                                                  drawn.bottom - drawn.top, 0, 0, c.w, c.h, c.w,
                                                  c.h, zeros.data(), SRCCOPY),
              0);
    const CImage& mask = *image.GetMask();
    // The sizes must agree before the memcmp below, whose length is taken from the first mask
    // alone and could otherwise run past the second.
    ASSERT_EQ(mask.GetWidthBytes(), expected.GetMask()->GetWidthBytes());
    ASSERT_EQ(mask.GetHeight(), expected.GetMask()->GetHeight());
    EXPECT_EQ(std::memcmp(mask.GetBits(), expected.GetMask()->GetBits(),
                          static_cast<std::size_t>(mask.GetWidthBytes()) * mask.GetHeight()),
              0);

    // A transparent patch in the middle (wide enough for the reduction to sample) still shows.
    for (int y = c.h / 2 - 8; y < c.h / 2 + 8; ++y)
      for (int x = c.w / 2 - 8; x < c.w / 2 + 8; ++x)
        pixels[(static_cast<std::size_t>(y) * c.w + x) * 4 + 3] = 255;
    // The same picture and target again, now with a 16 x 16 transparent patch, so the short way
    // for opaque pictures must not be taken.
    ASSERT_EQ(image.SetFromBGRA(pixels.data(), c.w, c.h, target, &scale, RGB(0, 255, 0),
                                c.fitSize),
              IMG_OK);
    const int cx = drawn.left + (drawn.right - drawn.left) / 2;
    const int cy = drawn.top + (drawn.bottom - drawn.top) / 2;
    // Takes the highest mask value in a 5 x 5 window round the centre, since rounding may shift
    // the reduced patch, about four pixels wide, by a pixel.
    int seen = 0;
    for (int y = cy - 2; y <= cy + 2; ++y)
      for (int x = cx - 2; x <= cx + 2; ++x) seen = std::max(seen, MaskAt(image, x, y));
    EXPECT_EQ(seen, 255);
  }
}

TEST(ImageSetFromBGRATest, WithoutTargetTheFourthByteBecomesTheMask) {
  // 3 x 2, bottom row first: each pixel its own transparency.
  std::vector<BYTE> pixels;
  const BYTE alphas[6] = {0, 50, 100, 150, 200, 255};
  // Blue repeats the transparency, so a colour and a mask value can both be traced to the same
  // source pixel.
  for (BYTE a : alphas) pixels.insert(pixels.end(), {a, 1, 2, a});
  CImage image;
  ASSERT_EQ(image.SetFromBGRA(pixels.data(), 3, 2, nullptr, nullptr, 0, FALSE), IMG_OK);
  BYTE* plane = image.GetMaskPlane();
  ASSERT_NE(plane, nullptr);
  // The plane has the source's order, bottom row first, and is packed: three bytes a row with no
  // padding to four.
  EXPECT_EQ(std::vector<BYTE>(plane, plane + 6), std::vector<BYTE>(alphas, alphas + 6));
  FreeVirtualMemory(plane);
  EXPECT_EQ(PixelAt(image, 2, 0)[0], 255);  // top-right is the last pixel
}

TEST(ImageSetFromBGRATest, NoPixelsGiveFailedAndLeaveTheImage) {
  CImage image;
  // A valid 7 x 5 image, so the size checks at the end show that the refused calls left it alone.
  ASSERT_TRUE(image.Create(7, 5));
  const std::vector<BYTE> pixels = Solid(2, 2, 0, 0, 0, 0);
  EXPECT_EQ(image.SetFromBGRA(nullptr, 4, 4, nullptr, nullptr, 0, FALSE), IMG_FAILED);
  EXPECT_EQ(image.SetFromBGRA(pixels.data(), 0, 2, nullptr, nullptr, 0, FALSE), IMG_FAILED);
  EXPECT_EQ(image.SetFromBGRA(pixels.data(), 2, -2, nullptr, nullptr, 0, FALSE), IMG_FAILED);
  EXPECT_EQ(image.GetWidth(), 7);
  EXPECT_EQ(image.GetHeight(), 5);
}

TEST(ImageSetFromBGRATest, PendingCancelStopsWithCancelled) {
  const std::vector<BYTE> pixels = Solid(8, 8, 0, 0, 0, 0);
  CImage image;
  ImageCancel cancel;
  // Requested before the call starts, so the outcome doesn't depend on timing.
  cancel.Request();
  {
    // SetFromBGRA takes no cancel argument; the scope object is what makes the request reach it.
    // It needs a name, as an unnamed temporary would end before the call.
    const ImageCancelScope scope(&cancel);
    EXPECT_EQ(image.SetFromBGRA(pixels.data(), 8, 8, nullptr, nullptr, 0, FALSE), IMG_CANCELLED);
  }
  // The image was empty before the call, and a cancelled build must not leave a partly filled one.
  EXPECT_FALSE(image.IsValid());
}

}  // namespace
