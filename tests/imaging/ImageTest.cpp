/*
 * Exercises CImage through its public calls, from creation, masks and copies to raw bits, palettes
 * and resources. Buffers handed out by GetBGRA, GetMaskPlane and GetBits24 belong to the caller
 * and go back through FreeVirtualMemory, while GetBits points into the image's own pixels. Rows
 * lie bottom-up in memory, although drawing coordinates count down from the top, so several checks
 * convert between the two. The resource provider is shared by the whole process, so the test that
 * installs one also removes it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ImageProcessing/Image.h"
#include "foundation/MemoryBlock.h"

namespace {

// Owns one buffer and frees it on scope exit, so a failing ASSERT, which returns from the test
// early, still releases it. Don't copy one, since both copies would free the same block.
struct PageBuffer {
  BYTE* p;
  explicit PageBuffer(BYTE* b) : p(b) {}
  ~PageBuffer() { FreeVirtualMemory(p); }
};

}  // namespace

TEST(ImageCore, NewImageIsWhiteWithAnEmptyMaskObject) {
  CImage image;
  ASSERT_EQ(image.Create(3, 2), 1);
  EXPECT_TRUE(image.IsValid());
  EXPECT_EQ(image.GetWidth(), 3);
  EXPECT_EQ(image.GetHeight(), 2);
  EXPECT_EQ(image.GetBitsPerPixel(), 32);
  EXPECT_EQ(image.GetWidthBytes(), 12);
  // A new image already has a mask object, but HasMask stays false until CreateMask gives that
  // object pixels.
  ASSERT_NE(image.GetMask(), nullptr);
  EXPECT_FALSE(image.HasMask());
  PageBuffer bgra(image.GetBGRA());
  ASSERT_NE(bgra.p, nullptr);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(bgra.p[4 * i], 255);
    EXPECT_EQ(bgra.p[4 * i + 1], 255);
    EXPECT_EQ(bgra.p[4 * i + 2], 255);
    EXPECT_EQ(bgra.p[4 * i + 3], 0);
  }
  EXPECT_EQ(image.GetMaskPlane(), nullptr);
}

// Made where released images lay (their pixels scribbled over first), at sizes from the heap
// and from mappings of their own: a new 32-bit image is white in every byte, its mask black, and
// rows of other depths keep their padding zero.
TEST(ImageCore, NewImagesStartTheSameOverReusedMemory) {
  // The 32-bit images range from 5 x 3 pixels (60 bytes) to 2100 x 1051 (8,828,400 bytes).
  for (const int side : {5, 300, 1100, 2100}) {
    SCOPED_TRACE(side);
    for (int round = 0; round < 3; ++round) {
      CImage image;
      ASSERT_EQ(image.Create(side, side / 2 + 1), 1);
      ASSERT_EQ(image.CreateMask(), 1);
      // The same byte count serves for the mask below, which has the image's size and 32-bit
      // depth.
      const std::size_t bytes =
          static_cast<std::size_t>(image.GetWidthBytes()) * image.GetHeight();
      const BYTE* bits = image.GetBits();
      ASSERT_NE(bits, nullptr);
      std::size_t white = 0;
      for (std::size_t i = 0; i < bytes; i += 4)
        white += bits[i] == 255 && bits[i + 1] == 255 && bits[i + 2] == 255 && bits[i + 3] == 0;
      EXPECT_EQ(white, bytes / 4);
      const BYTE* mask = image.GetMask()->GetBits();
      ASSERT_NE(mask, nullptr);
      EXPECT_EQ(std::count(mask, mask + bytes, 0), static_cast<std::ptrdiff_t>(bytes));
      // The scribble comes last in the round, just before the destructor releases the pixels, so a
      // later round can land on dirty memory. Neither pattern contains a byte of 0 or 255 that
      // could pass for a fresh image.
      std::memset(image.GetBits(), 0xA5, bytes);
      std::memset(image.GetMask()->GetBits(), 0x5A, bytes);
    }
    // 24-bit rows of an odd width end in padding that no pixel write reaches.
    for (int round = 0; round < 2; ++round) {
      CImage image;
      // Setting the lowest bit makes the width odd: 300 becomes 301, whose 903 bytes of pixels are
      // padded to a stride of 904.
      ASSERT_EQ(image.CreateDIB(side | 1, 3, 24, 0, nullptr), 1);
      const int stride = image.GetWidthBytes();
      const int used = 3 * (side | 1);
      BYTE* bits = image.GetBits();
      ASSERT_NE(bits, nullptr);
      for (int y = 0; y < 3; ++y)
        for (int x = used; x < stride; ++x) EXPECT_EQ(bits[y * stride + x], 0) << y << "," << x;
      std::memset(bits, 0xA5, static_cast<std::size_t>(stride) * 3);
    }
  }
}

TEST(ImageCore, MaskPlaneRoundTripsAndTravelsInByteThree) {
  CImage image;
  ASSERT_EQ(image.Create(3, 2), 1);
  // One byte per pixel with no row padding, so a 3 x 2 image takes exactly six.
  const BYTE plane[6] = {0, 10, 128, 200, 254, 255};
  EXPECT_EQ(image.SetMaskPlane(plane), 0);  // the mask object is still empty
  ASSERT_EQ(image.CreateMask(), 1);
  EXPECT_TRUE(image.HasMask());
  {
    PageBuffer zeros(image.GetMaskPlane());
    ASSERT_NE(zeros.p, nullptr);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(zeros.p[i], 0);
  }
  EXPECT_EQ(image.SetMaskPlane(nullptr), 0);
  ASSERT_EQ(image.SetMaskPlane(plane), 1);
  PageBuffer back(image.GetMaskPlane());
  EXPECT_EQ(std::memcmp(back.p, plane, 6), 0);
  PageBuffer bgra(image.GetBGRA());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(bgra.p[4 * i + 3], plane[i]);
  // The plane is in memory order: its first byte is the bottom-left pixel.
  EXPECT_EQ(image.GetMask()->GetBits()[2], 0);
  // Pixel 5 is the last in memory, the top right one. The mask level is read from the red byte, at
  // offset 4 * 5 + 2 = 22.
  EXPECT_EQ(image.GetMask()->GetBits()[4 * 5 + 2], 255);
}

TEST(ImageCore, CopyFromCopiesPixelsAndMask) {
  CImage source;
  ASSERT_EQ(source.Create(4, 3), 1);
  source.FillRect(1, 0, 2, 1, RGB(1, 2, 3));
  // Copied before the source gets its mask, so this covers the copy without one.
  CImage plain;
  ASSERT_EQ(plain.CopyFrom(&source), 1);
  EXPECT_FALSE(plain.HasMask());
  ASSERT_EQ(source.CreateMask(), 1);
  source.GetMask()->FillRect(0, 0, 1, 1, RGB(77, 0, 0));
  CImage copy;
  EXPECT_EQ(copy.CopyFrom(nullptr), 0);
  ASSERT_EQ(copy.CopyFrom(&source), 1);
  ASSERT_TRUE(copy.HasMask());
  EXPECT_EQ(std::memcmp(copy.GetBits(), source.GetBits(), 4 * 4 * 3), 0);
  EXPECT_EQ(std::memcmp(copy.GetMask()->GetBits(), source.GetMask()->GetBits(), 4 * 4 * 3), 0);
  // Release drops the mask object as well, unlike the state after Create, where an empty one
  // exists.
  copy.Release();
  EXPECT_FALSE(copy.IsValid());
  EXPECT_EQ(copy.GetMask(), nullptr);
  EXPECT_EQ(copy.GetWidth(), 0);
  copy.Release();  // safe twice
}

TEST(ImageCore, BitsBitmapInfoAndRows) {
  // The argument is a byte count, not a bit count, and is rounded up to a multiple of four.
  EXPECT_EQ(CImage::WidthBytes(5), 8);
  EXPECT_EQ(CImage::WidthBytes(8), 8);
  EXPECT_EQ(CImage::WidthBytes(0), 0);
  RGBQUAD pal[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  BITMAPINFO* info = CImage::BuildBitmapInfo(5, 3, 24, nullptr, 0);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->bmiHeader.biSize, 40u);
  // Five pixels of 3 bytes make 15, padded to 16 per row, for three rows.
  EXPECT_EQ(info->bmiHeader.biSizeImage, 16u * 3);
  FreeVirtualMemory(info);
  // A negative height marks top-down rows in a bitmap header; here the image size field is
  // expected to stay 0.
  info = CImage::BuildBitmapInfo(9, -2, 1, pal, 2);
  EXPECT_EQ(info->bmiHeader.biSizeImage, 0u);
  EXPECT_EQ(info->bmiHeader.biClrUsed, 2u);
  EXPECT_EQ(info->bmiColors[1].rgbRed, 255);
  FreeVirtualMemory(info);

  CImage image;
  ASSERT_EQ(image.Create(5, 2), 1);
  image.FillRect(0, 1, 1, 1, RGB(10, 20, 30));  // bottom-left
  PageBuffer rows(image.GetBits24());
  ASSERT_NE(rows.p, nullptr);
  // Bytes run blue, green, red, so RGB(10, 20, 30) starts with 30 and has 10 at offset 2.
  EXPECT_EQ(rows.p[0], 30);
  EXPECT_EQ(rows.p[2], 10);
  EXPECT_EQ(rows.p[16], 255);  // second row starts after 15 bytes plus padding
  // Rows written back at 24 bits; first line 1 is the top row.
  std::vector<BYTE> top(16, 0);
  // Offset 3 is the blue byte of the second pixel, which is why GetPixel at x = 1 reads RGB(0, 0,
  // 7).
  top[3] = 7;
  EXPECT_EQ(image.SetBits(1, 1, 24, top.data()), 1);
  EXPECT_EQ(::GetPixel(image.GetDC()->GetSafeHdc(), 1, 0), RGB(0, 0, 7));
  EXPECT_TRUE(image.IsValid());  // the bitmap is selected again
  BITMAP bm;
  ASSERT_EQ(image.GetBitmap(&bm), 1);
  EXPECT_EQ(bm.bmBits, image.GetBits());
}

TEST(ImageCore, CreateDIBMakesAPaletteImage) {
  CImage mono;
  RGBQUAD pal[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  ASSERT_EQ(mono.CreateDIB(10, 4, 1, 2, pal), 1);
  EXPECT_EQ(mono.GetBitsPerPixel(), 1);
  // Ten 1-bit pixels need 2 bytes, padded to 4.
  EXPECT_EQ(mono.GetWidthBytes(), 4);
  EXPECT_EQ(mono.GetBits()[0], 0xFF);  // filled white: palette entry 1
  EXPECT_EQ(mono.GetBGRA(), nullptr);  // only for 32-bit images
}

TEST(ImageCore, ACompatibleImageIsCopiedAndAttachedAsASection) {
  CImage compatible;
  ASSERT_EQ(compatible.CreateCompatible(3, 3), 1);
  EXPECT_EQ(compatible.GetMask(), nullptr);
  EXPECT_EQ(compatible.GetBits(), nullptr);  // not a section
  HBITMAP copy = compatible.CopyBitmap();
  ASSERT_NE(copy, nullptr);
  CImage attached;
  ASSERT_EQ(attached.Attach(copy), 1);
  EXPECT_EQ(attached.GetWidth(), 3);
  EXPECT_NE(attached.GetBits(), nullptr);
  EXPECT_EQ(attached.Attach(nullptr), 0);
}

TEST(ImageCore, AnImageThatWasNeverMadeAnswersEmpty) {
  CImage none;
  // A zero width is refused, and the object stays usable but empty.
  EXPECT_EQ(none.Create(0, 5), 0);
  EXPECT_FALSE(none.IsValid());
  EXPECT_EQ(none.LoadBitmapResource(301), 0);  // no resources installed
  EXPECT_EQ(none.LoadIconResource(301), 0);
  EXPECT_EQ(none.GetDC(), nullptr);
  EXPECT_EQ(none.GetBits24(), nullptr);
}

namespace {

// Serves one bitmap under id 7 and one icon under id 8; other ids yield null, so a mixed-up id or
// kind shows as a failed load.
class FakeResources : public ResourceProvider {
 public:
  HBITMAP LoadBitmapResource(int id) override {
    if (id != 7) return nullptr;
    HBITMAP b = CreateCompatibleBitmap(nullptr, 2, 3);
    b->SetPixel(1, 2, RGB(9, 8, 7));
    return b;
  }
  HICON LoadIconResource(int id) override {
    if (id != 8) return nullptr;
    // Zero AND bits make the whole icon opaque, and the colour bytes make it an even grey of 0x40.
    // A row of 4 pixels is 12 bytes and needs no padding.
    std::vector<BYTE> andBits(4 * 4, 0x00), colour(4 * 4 * 3, 0x40);
    return CreateIcon(4, 4, 1, 24, andBits.data(), colour.data());
  }
};

}  // namespace

TEST(ImageCore, ResourcesComeFromTheInstalledProvider) {
  FakeResources fake;
  // The provider is a local object, so it must be uninstalled before this test returns. The checks
  // here are all EXPECT, which carry on after a failure and still reach that reset.
  SetResourceProvider(&fake);
  CImage bitmap;
  EXPECT_EQ(bitmap.LoadBitmapResource(7), 1);
  EXPECT_EQ(bitmap.GetResourceID(), 7);
  EXPECT_EQ(bitmap.GetBitsPerPixel(), 32);
  EXPECT_EQ(::GetPixel(bitmap.GetDC()->GetSafeHdc(), 1, 2), RGB(9, 8, 7));
  CImage icon;
  EXPECT_EQ(icon.LoadIconResource(8), 1);
  EXPECT_TRUE(icon.HasIcon());
  EXPECT_EQ(icon.GetWidth(), 4);
  int size[2];
  EXPECT_EQ(icon.GetIconSize(size), 1);
  CImage target;
  target.Create(6, 6);
  // The 4 x 4 icon placed at (1, 1) covers coordinates 1 to 4, so (2, 2) turns grey while (0, 0)
  // keeps the white of the new image.
  EXPECT_TRUE(icon.DrawIconToImage(&target, 1, 1));
  EXPECT_EQ(::GetPixel(target.GetDC()->GetSafeHdc(), 2, 2), RGB(0x40, 0x40, 0x40));
  EXPECT_EQ(::GetPixel(target.GetDC()->GetSafeHdc(), 0, 0), RGB(255, 255, 255));
  EXPECT_NE(CImage::LoadSharedIcon(8), nullptr);
  // Repeated loads of one id must return the same handle, not a fresh icon each time.
  EXPECT_EQ(CImage::LoadSharedIcon(8), CImage::LoadSharedIcon(8));
  SetResourceProvider(nullptr);
}
