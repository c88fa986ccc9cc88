// Writing the canvas as an EFF picture, reduced to a maximum size when asked.
#include <gtest/gtest.h>

#include <string>

#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/LargeImage.h"
#include "foundation/MemoryBlock.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"

namespace {

std::string TempPath(const std::string& name) {
  return fs::FromNativePath(zuftest::TempFolder() + "/" + name);
}

bool Exists(const std::string& path) {
  fs::FileInfo info;
  return fs::GetFileInfo(path, &info);
}

struct Raw {
  ~Raw() {
    FreeVirtualMemory(pixels);
    FreeVirtualMemory(plane);
  }
  BYTE* pixels = nullptr;
  BYTE* plane = nullptr;
  int size[2] = {0, 0};
};

int ReadBack(const std::string& path, Raw* raw) {
  CEFFFile file;
  return file.ReadRaw(path, &raw->pixels, &raw->plane, raw->size, nullptr);
}

// 400 x 200: left half red and keyed transparent, right half blue and opaque.
void MakeCanvas(CLargeImage& canvas, bool withMask) {
  ASSERT_EQ(canvas.Create(400, 200), 1);
  ASSERT_EQ(canvas.FillRect(0, 0, 200, 200, RGB(255, 0, 0)), 1);
  ASSERT_EQ(canvas.FillRect(200, 0, 200, 200, RGB(0, 0, 255)), 1);
  if (withMask) {
    ASSERT_EQ(canvas.CreateMask(), 1);
    ASSERT_EQ(canvas.SetMaskFromColorKey(&canvas, RGB(255, 0, 0)), 1);
  }
}

TEST(LargeImageSaveTest, MaximumSizeReducesAndReportsTheWrittenSize) {
  CLargeImage canvas;
  MakeCanvas(canvas, true);
  const std::string path = TempPath("reduced.eff");
  const int maxSize[2] = {100, 100};
  int size[2] = {0, 0};
  ASSERT_EQ(canvas.SaveEFF(path, maxSize, size, 0, 90), IMG_OK);
  EXPECT_EQ(size[0], 100);
  EXPECT_EQ(size[1], 50);
  Raw raw;
  ASSERT_EQ(ReadBack(path, &raw), IMG_OK);
  EXPECT_EQ(raw.size[0], 100);
  EXPECT_EQ(raw.size[1], 50);
  // The reduced mask follows the picture: transparent left, opaque right.
  const int row = 25 * 100;
  EXPECT_GT(raw.plane[row + 10], 230);
  EXPECT_LT(raw.plane[row + 90], 25);
  EXPECT_GT(raw.pixels[4 * (row + 10) + 2], 200);  // red
  EXPECT_GT(raw.pixels[4 * (row + 90) + 0], 200);  // blue
}

TEST(LargeImageSaveTest, LargerOrNoMaximumWritesAtOwnSize) {
  CLargeImage canvas;
  MakeCanvas(canvas, false);
  const int larger[2] = {1000, 1000};
  for (const int* maxSize : {larger, static_cast<const int*>(nullptr)}) {
    const std::string path = TempPath(maxSize ? "larger.eff" : "plain.eff");
    int size[2] = {0, 0};
    ASSERT_EQ(canvas.SaveEFF(path, maxSize, size, 0, 90), IMG_OK);
    EXPECT_EQ(size[0], 400);
    EXPECT_EQ(size[1], 200);
    Raw raw;
    ASSERT_EQ(ReadBack(path, &raw), IMG_OK);
    EXPECT_EQ(raw.size[0], 400);
    EXPECT_EQ(raw.size[1], 200);
    EXPECT_LT(raw.plane[100 * 400 + 50], 25);  // no mask: opaque everywhere
  }
  // Without size output it writes all the same.
  EXPECT_EQ(canvas.SaveEFF(TempPath("nosize.eff"), nullptr, nullptr, 1, 75), IMG_OK);
}

TEST(LargeImageSaveTest, UnscaledMaskIsWritten) {
  CLargeImage canvas;
  MakeCanvas(canvas, true);
  const std::string path = TempPath("masked.eff");
  ASSERT_EQ(canvas.SaveEFF(path, nullptr, nullptr, 0, 90), IMG_OK);
  Raw raw;
  ASSERT_EQ(ReadBack(path, &raw), IMG_OK);
  EXPECT_GT(raw.plane[100 * 400 + 50], 230);
  EXPECT_LT(raw.plane[100 * 400 + 350], 25);
}

TEST(LargeImageSaveTest, FailuresWriteNothing) {
  CLargeImage empty;
  int size[2] = {-1, -1};
  const std::string none = TempPath("empty.eff");
  EXPECT_EQ(empty.SaveEFF(none, nullptr, size, 0, 90), IMG_NOT_AVAILABLE);
  EXPECT_FALSE(Exists(none));
  EXPECT_EQ(size[0], -1);

  CLargeImage canvas;
  MakeCanvas(canvas, true);
  // A maximum of nothing leaves nothing to allocate.
  const int zero[2] = {0, 0};
  const std::string zeroPath = TempPath("zero.eff");
  EXPECT_EQ(canvas.SaveEFF(zeroPath, zero, nullptr, 0, 90), IMG_READ_ERROR);
  EXPECT_FALSE(Exists(zeroPath));

  // A pending cancel stops the reduction; every buffer made is freed (the sanitizer build
  // checks for leaks).
  const int maxSize[2] = {100, 100};
  const std::string cancelled = TempPath("cancelled.eff");
  ImageCancel cancel;
  cancel.Request();
  {
    const ImageCancelScope scope(&cancel);
    EXPECT_EQ(canvas.SaveEFF(cancelled, maxSize, nullptr, 0, 90), IMG_CANCELLED);
  }
  EXPECT_FALSE(Exists(cancelled));
}

}  // namespace
