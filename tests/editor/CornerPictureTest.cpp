/*
 * Paints a small one-coloured picture into a grey client and reads the pixels back, to check where
 * it lands when the client is taller or lower than the picture, or when there is no picture at
 * all.
 */
#include "dialogs/CornerPicture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ImageProcessing/Image.h"
#include "platform/gdi/DeviceContext.h"

namespace {

// A 2 x 3 picture, every pixel the same colour, painted into a 4-pixel-wide grey client.
QImage Paint(int clientHeight, CImage* picture) {
  QImage client(4, clientHeight, QImage::Format_RGB32);
  client.fill(QColor(0x80, 0x80, 0x80));
  QPainter painter(&client);
  DrawCornerPicture(&painter, picture, clientHeight);
  painter.end();
  return client;
}

TEST(CornerPicture, ThePictureSitsBottomLeftUnderAWhiteStrip) {
  CImage picture;
  ASSERT_TRUE(picture.Create(2, 3));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) SetPixel(picture.GetDC()->GetSafeHdc(), x, y, RGB(0x10, 0x20, 0x30));
  const QRgb grey = qRgb(0x80, 0x80, 0x80);
  const QRgb white = qRgb(0xFF, 0xFF, 0xFF);
  const QRgb shown = qRgb(0x10, 0x20, 0x30);
  {
    SCOPED_TRACE("taller client");
    const QImage c = Paint(5, &picture);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 4; ++x) {
        // The 3 rows of the picture fill the bottom, so 5 - 3 = 2 white rows lie above it. Columns
        // 2 and 3 are beside the picture and stay grey.
        const QRgb expected = x >= 2 ? grey : y < 2 ? white : shown;
        EXPECT_EQ(c.pixel(x, y), expected) << x << "," << y;
      }
    }
  }
  {
    SCOPED_TRACE("lower client: the picture's top is cut, no strip");
    const QImage c = Paint(2, &picture);
    for (int y = 0; y < 2; ++y) {
      EXPECT_EQ(c.pixel(0, y), shown);
      EXPECT_EQ(c.pixel(2, y), grey);
    }
  }
  // An image that was never created draws nothing, not even the white strip.
  CImage none;
  EXPECT_EQ(Paint(3, &none).pixel(0, 0), grey);
}

}  // namespace
