// Tiny files claiming huge pictures are refused from their length, and data that end before the
// picture does fail the read instead of giving grey rows.
#include <gtest/gtest.h>

#include <string>

#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/TIFFFile.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"
#include "tests/imaging/HostileSizeFiles.h"

namespace {

std::string Fixture(const std::string& name, const hostilesize::Bytes& bytes) {
  const std::string native = zuftest::TempFolder() + "/" + name;
  zuftest::WriteNativeFile(native, std::string(bytes.begin(), bytes.end()));
  return fs::FromNativePath(native);
}

TEST(HostileSize, TinyFilesClaimingHugePicturesAreDamaged) {
  const std::string tiff = zuftest::TempFolder() + "/tall.tif";
  ASSERT_TRUE(hostilesize::WriteTinyTiff(tiff));
  struct Case {
    const char* why;
    std::string path;
    CImageFile* file;
  };
  CBMPFile bmp;
  CJpegFile jpeg;
  CTiffFile tif;
  const Case cases[] = {
      {"118-byte bitmap of 16384 x 16384", Fixture("huge.bmp", hostilesize::TinyBmp()), &bmp},
      {"JPEG of 16384 x 16384 cut in its scan", Fixture("huge.jpg", hostilesize::TinyJpeg()), &jpeg},
      {"8 MB TIFF of 256 x 1,000,000", fs::FromNativePath(tiff), &tif},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CImage image;
    EXPECT_EQ(c.file->Load(c.path, &image), IMG_READ_ERROR);
    EXPECT_FALSE(image.IsValid());
    BYTE* pixels = nullptr;
    int size[2] = {0, 0};
    EXPECT_EQ(c.file->ReadRaw(c.path, &pixels, nullptr, size, nullptr), IMG_READ_ERROR);
    EXPECT_EQ(pixels, nullptr);
  }
}

TEST(HostileSize, AJpegThatEndsEarlyIsDamagedNotGrey) {
  // A 16 x 16 picture cut inside its scan.
  hostilesize::Bytes whole = hostilesize::TinyJpeg(true);
  const std::string path = Fixture("cut.jpg", whole);
  CImage image;
  EXPECT_EQ(CJpegFile().Load(path, &image), IMG_READ_ERROR);
  // A header alone is not a picture either.
  whole.resize(whole.size() - 8);
  EXPECT_EQ(CJpegFile().Load(Fixture("head.jpg", whole), &image), IMG_READ_ERROR);
}

}  // namespace
