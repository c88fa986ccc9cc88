/*
 * Checks that the artwork provider turns numbered files into bitmaps and icons, both directly and
 * through the drawing layer's load functions. The first tests read the source tree's own artwork;
 * the later ones write good and damaged PNG and SVG files into the test's temporary folder and
 * expect null for whatever cannot be used. Loaded bitmaps and icons belong to the caller, hence
 * the unique_ptr around them.
 */
#include "dialogs/ArtworkResources.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <memory>

#include <sys/stat.h>

#include "platform/Fs.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Icon.h"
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
  // One pixel is read in each square: (0, 0) and (15, 15) lie on the grey diagonal, (8, 0) and (0,
  // 8) on the white one, so a shifted or mirrored tile fails.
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
  // The folder is given with a trailing backslash here and without one in the other tests; both
  // forms must work.
  ArtworkResourceProvider provider(SourceRes() + "\\");
  SetResourceProvider(&provider);
  std::unique_ptr<Bitmap> page(LoadBitmapById(407));
  std::unique_ptr<Icon> option(LoadIconById(251));
  // Unregistered before the checks, since the provider is a local; the two loaded objects are
  // owned here and stay valid.
  SetResourceProvider(nullptr);
  EXPECT_NE(page, nullptr);
  EXPECT_NE(option, nullptr);
}

// An opaque one-colour picture as PNG bytes, the sound base from which the damaged files are cut.
QByteArray Png(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(qRgba(10, 20, 30, 255));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Case 1 is the control: it shows that the folder and file naming are right, so that the nulls of
// the other cases come from their content. Case 4 loses 20 bytes: the 12 of the closing chunk and
// 8 before it, which reach into the compressed pixels. Case 7 is one byte over the provider's
// limit.
TEST(ArtworkResourcesTest, DamagedAndHostileFilesGiveNothing) {
  const std::string folder = zuftest::TempFolder() + "/res";
  const QByteArray good = Png(4, 4);
  // The header of a picture of 100000 x 100000 pixels, with nothing behind it.
  QByteArray huge = good.left(33);
  // 100000 as a PNG stores it, high byte first: 0x000186A0 = 65536 + 34304 + 160.
  const unsigned char side[4] = {0x00, 0x01, 0x86, 0xA0};
  // The width stands at offset 16, after the 8-byte signature and the header chunk's 4-byte length
  // and 4-byte type; the height follows at 20.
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
  // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
  // provider that simply opened the file would block the test.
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

// The red rectangle covers x from 0 to w / 2: up to 20 in the 40-wide bitmap, so x = 5 is red and
// x = 35 is not; up to 8 in the 16-wide icon, so x = 2 is drawn and x = 13 is not. A bitmap gets
// white where nothing is drawn, an icon a set mask pixel.
TEST(ArtworkResourcesTest, AVectorSourceIsDrawnAtItsOwnSizeAndADamagedOneGivesNothing) {
  const std::string folder = zuftest::TempFolder() + "/vector";
  // The left half of the picture in red.
  const auto sized = [](int w, int h) {
    const std::string W = std::to_string(w), H = std::to_string(h);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + W + "\" height=\"" + H +
           "\" viewBox=\"0 0 " + W + " " + H + "\"><rect x=\"0\" y=\"0\" width=\"" + std::to_string(w / 2) +
           "\" height=\"" + H + "\" fill=\"#ff0000\"/></svg>";
  };
  zuftest::WriteNativeFile(folder + "/bitmaps/1.svg", sized(40, 20));
  zuftest::WriteNativeFile(folder + "/icons/2.svg", sized(16, 16));
  zuftest::WriteNativeFile(folder + "/bitmaps/3.svg", "<svg this is not");
  // Well-formed, but its sides are far too large: the size must be refused even though the file is
  // tiny.
  zuftest::WriteNativeFile(folder + "/bitmaps/4.svg", sized(100000, 100000));
  zuftest::WriteNativeFile(folder + "/bitmaps/5.svg", "");
  // A vector source stands before a drawn picture of the same id.
  zuftest::WriteNativeFile(folder + "/bitmaps/1.png", Png(4, 4).toStdString());
  ArtworkResourceProvider provider(fs::FromNativePath(folder));

  std::unique_ptr<Bitmap> half(provider.LoadBitmapResource(1));
  ASSERT_NE(half, nullptr);
  // 40 x 20 also proves which file was used, as the PNG of the same id is only 4 x 4.
  EXPECT_EQ(half->Width(), 40);
  EXPECT_EQ(half->Height(), 20);
  EXPECT_EQ(half->GetPixel(5, 10), RGB(255, 0, 0));      // the left half is drawn
  EXPECT_EQ(half->GetPixel(35, 10), RGB(255, 255, 255));  // the rest lies over white
  std::unique_ptr<Icon> icon(provider.LoadIconResource(2));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->Mask()->RawPixel(2, 8), 0u);   // drawn
  EXPECT_NE(icon->Mask()->RawPixel(13, 8), 0u);  // keeps what lies below
  for (int id : {3, 4, 5}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(std::unique_ptr<Bitmap>(provider.LoadBitmapResource(id)), nullptr);
  }
}

}  // namespace
