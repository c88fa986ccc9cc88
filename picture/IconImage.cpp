#include "picture/IconImage.h"

#include <QPixmap>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Icon.h"

QImage IconToImage(const Icon* icon) {
  if (!icon || !icon->Colour() || !icon->Mask()) return {};
  const Bitmap* colour = icon->Colour();
  const Bitmap* mask = icon->Mask();
  const int w = std::min(colour->Width(), mask->Width());
  const int h = std::min(colour->Height(), mask->Height());
  QImage image(w, h, QImage::Format_ARGB32);
  if (image.isNull()) return {};
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const COLORREF c = colour->GetPixel(x, y);
      // The mask's bit itself: its palette says nothing about what the bit means.
      line[x] = mask->RawPixel(x, y) != 0 ? qRgba(0, 0, 0, 0)
                                          : qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    }
  }
  // An icon made for a screen shows at its logical size.
  image.setDevicePixelRatio(colour->DevicePixelRatio());
  return image;
}

QCursor CursorToQCursor(HCURSOR cursor) {
  const QImage image = IconToImage(cursor);
  if (image.isNull()) return QCursor(Qt::ArrowCursor);
  const POINT hot = cursor->HotSpot();
  return QCursor(QPixmap::fromImage(image), hot.x, hot.y);
}
