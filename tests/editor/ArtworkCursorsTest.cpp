// Cursors of our own artwork: the range editor's three, their hot spots, sharing, and cursor
// files whose hot-spot text is damaged.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "dialogs/ArtworkResources.h"
#include "platform/Fs.h"
#include "platform/gdi/Bitmap.h"
#include "tests/common/TempFolder.h"

namespace {

std::string SourceRes() { return fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res"); }

// Ids 300, 301 and 303 each give a 32 x 32 cursor. A set mask pixel leaves the screen as it is and
// a zero one is drawn, so two mask pixels tell whether the picture's transparency reached the
// cursor.
TEST(ArtworkCursorsTest, RangeEditorCursorsLoadSharedWithTheirHotSpots) {
  ArtworkResourceProvider provider(SourceRes());
  for (int id : {300, 301, 303}) {
    SCOPED_TRACE(id);
    HCURSOR cursor = provider.LoadCursorResource(id);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->ResourceId(), id);
    EXPECT_EQ(cursor->Width(), 32);
    EXPECT_EQ(cursor->HotSpot(), (POINT{12, 12}));  // the lens centre
    EXPECT_NE(cursor->Mask()->RawPixel(0, 0), 0u);   // the corner shows what lies below
    EXPECT_EQ(cursor->Mask()->RawPixel(12, 3), 0u);  // the lens ring is drawn
    EXPECT_EQ(provider.LoadCursorResource(id), cursor);  // made once, kept by the provider
  }
  // An id without a cursor gives null, not a substitute.
  EXPECT_EQ(provider.LoadCursorResource(302), nullptr);
  EXPECT_EQ(provider.LoadCursorResource(0), nullptr);

  SetCursorProvider(&provider);
  EXPECT_EQ(LoadCursorById(301), provider.LoadCursorResource(301));
  // The provider is a local of this test, so it is unregistered before it is destroyed.
  SetCursorProvider(nullptr);
}

// A bad hot spot costs only the hot spot: the cursor still loads, with (0, 0). The pictures are 16
// x 16, so 15 is the last valid coordinate; "15, 15" is taken, space included, while "40,3" falls
// back because 40 lies outside the width.
TEST(ArtworkCursorsTest, DamagedHotSpotTextFallsBackToTheCorner) {
  const std::string folder = zuftest::TempFolder() + "/res";
  const struct {
    int id;
    const char* why;
    const char* text;  // null: no text chunk
    POINT hot;
  } cases[] = {
      {1, "a hot spot inside", "5,6", {5, 6}},
      {2, "no hot spot text", nullptr, {0, 0}},
      {3, "not numbers", "x,y", {0, 0}},
      {4, "past the picture", "40,3", {0, 0}},
      {5, "negative", "-1,5", {0, 0}},
      {6, "three numbers", "1,2,3", {0, 0}},
      {7, "the last pixel", "15, 15", {15, 15}},
  };
  for (const auto& c : cases) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 0, 255));
    // Qt writes this text into the PNG as a text chunk, which is where the provider finds the hot
    // spot.
    if (c.text) image.setText(QStringLiteral("HotSpot"), QString::fromLatin1(c.text));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    zuftest::WriteNativeFile(folder + "/cursors/" + std::to_string(c.id) + ".png", bytes.toStdString());
  }
  // Here the picture itself cannot be decoded, so there is no cursor at all, unlike the cases with
  // bad text.
  zuftest::WriteNativeFile(folder + "/cursors/9.png", "not a picture");
  ArtworkResourceProvider provider(fs::FromNativePath(folder));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    HCURSOR cursor = provider.LoadCursorResource(c.id);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->HotSpot(), c.hot);
  }
  EXPECT_EQ(provider.LoadCursorResource(9), nullptr);
}

}  // namespace
