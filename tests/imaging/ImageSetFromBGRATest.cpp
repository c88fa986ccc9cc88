// Building an image and its mask from raw pixels whose fourth byte is the transparency.
#include <gtest/gtest.h>

#include <vector>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "foundation/MemoryBlock.h"

namespace {

// width x height bottom-up pixels of one colour and transparency.
std::vector<BYTE> Solid(int width, int height, BYTE b, BYTE g, BYTE r, BYTE alpha) {
  std::vector<BYTE> out;
  for (int i = 0; i < width * height; ++i) out.insert(out.end(), {b, g, r, alpha});
  return out;
}

const BYTE* PixelAt(const CImage& image, int x, int y) {
  return image.GetBits() + (image.GetHeight() - 1 - y) * image.GetWidthBytes() + 4 * x;
}

int MaskAt(const CImage& image, int x, int y) { return PixelAt(*image.GetMask(), x, y)[2]; }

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
  double scale = -1;
  CImage image;
  ASSERT_EQ(image.SetFromBGRA(large.data(), 400, 200, target, &scale, 0, TRUE), IMG_OK);
  EXPECT_EQ(image.GetWidth(), 100);
  EXPECT_EQ(image.GetHeight(), 50);
  EXPECT_DOUBLE_EQ(scale, 0.25);
  EXPECT_EQ(MaskAt(image, 0, 0), 255);
  EXPECT_EQ(MaskAt(image, 99, 49), 255);

  const std::vector<BYTE> small = Solid(30, 20, 1, 2, 3, 64);
  scale = -1;
  ASSERT_EQ(image.SetFromBGRA(small.data(), 30, 20, target, &scale, 0, TRUE), IMG_OK);
  EXPECT_EQ(image.GetWidth(), 30);
  EXPECT_EQ(image.GetHeight(), 20);
  EXPECT_EQ(scale, -1);  // not written
  EXPECT_EQ(MaskAt(image, 29, 19), 64);
}

TEST(ImageSetFromBGRATest, WithoutTargetTheFourthByteBecomesTheMask) {
  // 3 x 2, bottom row first: each pixel its own transparency.
  std::vector<BYTE> pixels;
  const BYTE alphas[6] = {0, 50, 100, 150, 200, 255};
  for (BYTE a : alphas) pixels.insert(pixels.end(), {a, 1, 2, a});
  CImage image;
  ASSERT_EQ(image.SetFromBGRA(pixels.data(), 3, 2, nullptr, nullptr, 0, FALSE), IMG_OK);
  BYTE* plane = image.GetMaskPlane();
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(std::vector<BYTE>(plane, plane + 6), std::vector<BYTE>(alphas, alphas + 6));
  FreeVirtualMemory(plane);
  EXPECT_EQ(PixelAt(image, 2, 0)[0], 255);  // top-right is the last pixel
}

TEST(ImageSetFromBGRATest, NoPixelsGiveFailedAndLeaveTheImage) {
  CImage image;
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
  RequestImageCancel();
  EXPECT_EQ(image.SetFromBGRA(pixels.data(), 8, 8, nullptr, nullptr, 0, FALSE), IMG_CANCELLED);
  ClearImageCancel();
  EXPECT_FALSE(image.IsValid());
}

}  // namespace
