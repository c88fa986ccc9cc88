#include "dialogs/ArtworkResources.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <memory>

#include <sys/stat.h>

#include "platform/Fs.h"
#include "platform/gdi/Bitmap.h"
#include "tests/common/TempFolder.h"

namespace {

std::string SourceRes() { return fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res"); }

TEST(ArtworkResourcesTest, OurPicturesLoadByResourceId) {
  ArtworkResourceProvider provider(SourceRes());
  std::unique_ptr<Bitmap> banner(provider.LoadBitmapResource(405));
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->BitsPerPixel(), 32);
  EXPECT_GT(banner->Width(), banner->Height());

  // The transparency editor's checker tile is exact: four 8 x 8 squares, grey and white.
  std::unique_ptr<Bitmap> tile(provider.LoadBitmapResource(422));
  ASSERT_NE(tile, nullptr);
  ASSERT_EQ(tile->Width(), 16);
  ASSERT_EQ(tile->Height(), 16);
  EXPECT_EQ(tile->GetPixel(0, 0), RGB(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(tile->GetPixel(8, 0), RGB(255, 255, 255));
  EXPECT_EQ(tile->GetPixel(0, 8), RGB(255, 255, 255));
  EXPECT_EQ(tile->GetPixel(15, 15), RGB(0xC0, 0xC0, 0xC0));

  std::unique_ptr<Icon> icon(provider.LoadIconResource(250));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->Width(), 32);
  EXPECT_NE(icon->Mask()->RawPixel(0, 0), 0u);     // the corner keeps what lies below
  EXPECT_EQ(icon->Mask()->RawPixel(16, 16), 0u);   // the middle is drawn
  EXPECT_NE(icon->Colour()->RawPixel(16, 16), 0u);

  EXPECT_EQ(provider.LoadBitmapResource(9999), nullptr);
  EXPECT_EQ(provider.LoadIconResource(-1), nullptr);
  EXPECT_EQ(provider.LoadIconResource(405), nullptr);  // a bitmap is no icon
}

TEST(ArtworkResourcesTest, TheProviderServesTheDrawingLayer) {
  ArtworkResourceProvider provider(SourceRes() + "\\");
  SetResourceProvider(&provider);
  std::unique_ptr<Bitmap> page(LoadBitmapById(407));
  std::unique_ptr<Icon> option(LoadIconById(251));
  SetResourceProvider(nullptr);
  EXPECT_NE(page, nullptr);
  EXPECT_NE(option, nullptr);
}

QByteArray Png(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(qRgba(10, 20, 30, 255));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

TEST(ArtworkResourcesTest, DamagedAndHostileFilesGiveNothing) {
  const std::string folder = zuftest::TempFolder() + "/res";
  const QByteArray good = Png(4, 4);
  // The header of a picture of 100000 x 100000 pixels, with nothing behind it.
  QByteArray huge = good.left(33);
  const unsigned char side[4] = {0x00, 0x01, 0x86, 0xA0};
  huge.replace(16, 4, reinterpret_cast<const char*>(side), 4);
  huge.replace(20, 4, reinterpret_cast<const char*>(side), 4);

  struct Case {
    int id;
    const char* why;
    std::string bytes;
  };
  const Case cases[] = {
      {1, "a good picture loads", good.toStdString()},
      {2, "not a picture", "BM this is not a PNG file at all"},
      {3, "an empty file", ""},
      {4, "cut inside the pixel data", good.left(good.size() - 20).toStdString()},
      {5, "cut after the signature", good.left(8).toStdString()},
      {6, "sides beyond the limit", huge.toStdString()},
      {7, "larger than the file limit", std::string(ArtworkResourceProvider::kMaxFileBytes + 1, 'x')},
  };
  for (const Case& c : cases) zuftest::WriteNativeFile(folder + "/bitmaps/" + std::to_string(c.id) + ".png", c.bytes);
  // A folder and a pipe where a picture should be.
  ASSERT_EQ(mkdir((folder + "/bitmaps/8.png").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo((folder + "/bitmaps/9.png").c_str(), 0600), 0);

  ArtworkResourceProvider provider(fs::FromNativePath(folder));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::unique_ptr<Bitmap> b(provider.LoadBitmapResource(c.id));
    EXPECT_EQ(b != nullptr, c.id == 1);
  }
  EXPECT_EQ(provider.LoadBitmapResource(8), nullptr);
  EXPECT_EQ(provider.LoadBitmapResource(9), nullptr);  // and no hang
  EXPECT_EQ(ArtworkResourceProvider("").LoadBitmapResource(1), nullptr);
}

}  // namespace
