// A named pipe (or device) named like a picture is refused at once by every picture reader.
#include <gtest/gtest.h>

#include <string>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "tests/common/NamedPipe.h"
#include "tests/imaging/ImageFileTestSupport.h"

TEST(PictureFilePipe, EveryReaderAnswersItsOpenFailureAtOnce) {
  const struct {
    const char* name;
    bool raw;    // the raw-read table knows the extension
    int answer;  // the reader's code for a file that cannot be opened
  } files[] = {{"x.jpg", true, IMG_OPEN_FAILED},
               {"x.bmp", true, IMG_OPEN_FAILED},
               {"x.tif", true, IMG_OPEN_FAILED},
               {"x.eff", true, IMG_OPEN_FAILED},
               {"x.tga", false, IMG_OPEN_FAILED}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::string native = imagetest::NativeFile(f.name);
    zuftest::MakeNamedPipe(native);
    const std::string path = fs::FromNativePath(native);
    EXPECT_TRUE(zuftest::AnswersAtOnce(native, [&] {
      CImage image;
      EXPECT_EQ(image.LoadFile(path), f.answer);
      int size[2] = {0, 0};
      double scale = 0;
      if (f.raw) {
        EXPECT_EQ(image.LoadFileFitted(path, 64, 64, size, &scale, 0, TRUE, nullptr), f.answer);
        BYTE* pixels = nullptr;
        EXPECT_EQ(image.ReadRawFile(path, &pixels, nullptr, size, nullptr), f.answer);
        EXPECT_EQ(pixels, nullptr);
      }
    }));
  }
  EXPECT_TRUE(zuftest::AnswersAtOnce(imagetest::NativeFile("x.jpg"), [&] {
    CImage image;
    EXPECT_EQ(image.LoadJPEGThumbnail(fs::FromNativePath(imagetest::NativeFile("x.jpg"))),
              IMG_OPEN_FAILED);
    EXPECT_NE(image.LoadEFFThumbnail(fs::FromNativePath(imagetest::NativeFile("x.eff"))), IMG_OK);
  }));
}
