// The range editor's crop frame: at ratio 1 the pixels of a two-pixel grey pen drawn around the
// frame with exclusive or, as the back image had them; at 1.5 and 2 every logical pixel of
// that drawing as its device cells; drawn twice it leaves the image as it was.
#include <gtest/gtest.h>

#include <QPainter>

#include "picture/RangeFrame.h"
#include "platform/gdi/DeviceScale.h"

namespace {

QImage Pattern(int w, int h, double ratio) {
  const gdi::DeviceScale scale(ratio);
  QImage image(scale.Edge(w), scale.Edge(h), QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 5, y * 3, (x ^ y) & 0xFF));
  image.setDevicePixelRatio(ratio);
  return image;
}

// Which pixels the frame flips: 1 where it does.
QImage Flipped(const QImage& before, const QImage& after) {
  QImage mask(before.size(), QImage::Format_RGB32);
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x)
      mask.setPixel(x, y, before.pixel(x, y) == after.pixel(x, y) ? 0u : 0xFFFFFFFFu);
  return mask;
}

struct FrameCase {
  const char* what;
  QRect frame;
  QRect clip;
};

const FrameCase kCases[] = {
    {"inside the clip", QRect(20, 15, 60, 40), QRect(0, 0, 120, 90)},
    {"cut by the clip", QRect(-5, 30, 70, 80), QRect(10, 10, 100, 70)},
    {"two pixels wide", QRect(40, 20, 2, 30), QRect(0, 0, 120, 90)},
    {"one pixel", QRect(50, 50, 1, 1), QRect(0, 0, 120, 90)},
};

TEST(RangeFrameTest, AtRatioOneItIsTheTwoPixelPensXor) {
  for (const FrameCase& c : kCases) {
    SCOPED_TRACE(c.what);
    QImage expected = Pattern(120, 90, 1.0);
    {
      QPainter painter(&expected);
      painter.setRenderHint(QPainter::Antialiasing, false);
      painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      painter.setClipRect(c.clip);
      painter.setPen(QPen(QColor(128, 128, 128), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
      painter.drawRect(c.frame.adjusted(0, 0, -1, -1));
    }
    QImage drawn = Pattern(120, 90, 1.0);
    rangeview::XorRangeFrame(drawn, c.frame, c.clip);
    EXPECT_EQ(drawn, expected);
  }
}

TEST(RangeFrameTest, AtDeviceRatiosEachLogicalPixelOfRatioOneTakesItsCells) {
  for (const double ratio : {1.5, 2.0}) {
    const gdi::DeviceScale scale(ratio);
    // Framed ones: a frame of one pixel has no band of its own.
    for (const FrameCase& c : {kCases[0], kCases[1], kCases[2]}) {
      SCOPED_TRACE(testing::Message() << ratio << " " << c.what);
      const QImage plain = Pattern(120, 90, 1.0);
      QImage plainDrawn = plain;
      rangeview::XorRangeFrame(plainDrawn, c.frame, c.clip);
      const QImage logical = Flipped(plain, plainDrawn);
      const QImage before = Pattern(120, 90, ratio);
      QImage drawn = before;
      rangeview::XorRangeFrame(drawn, c.frame, c.clip);
      const QImage device = Flipped(before, drawn);
      int wrong = 0;
      for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
          for (int dy = scale.Edge(y); dy < scale.Edge(y + 1); ++dy)
            for (int dx = scale.Edge(x); dx < scale.Edge(x + 1); ++dx)
              wrong += device.pixel(dx, dy) != logical.pixel(x, y);
      EXPECT_EQ(wrong, 0);
      rangeview::XorRangeFrame(drawn, c.frame, c.clip);
      EXPECT_EQ(drawn, before);
    }
  }
}

}  // namespace
