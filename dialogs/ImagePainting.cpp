/*
 * Copies a drawing-layer picture into a QImage with its own pixels and paints that copy; an image
 * without pixels yields a null QImage, which DrawImage skips.
 */
#include "dialogs/ImagePainting.h"

#include <QPainter>

#include "ImageProcessing/Image.h"

QImage ToQImage(CImage* image) {
  if (!image || !image->IsValid()) return {};
  const CDC* dc = image->GetDC();
  const Bitmap* bitmap = dc && dc->m_hDC ? dc->m_hDC->Target() : nullptr;
  if (!bitmap || bitmap->Width() <= 0 || bitmap->Height() <= 0) return {};
  QImage out(bitmap->Width(), bitmap->Height(), QImage::Format_RGB32);
  if (out.isNull()) return {};
  for (int y = 0; y < bitmap->Height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    // Only 32-bit pixels are read raw. Other depths go through GetPixel, whose COLORREF holds red
    // in the low byte, so 0x0000FF has to be rebuilt as the QRgb 0xFFFF0000.
    if (bitmap->BitsPerPixel() == 32) {
      // 0x00RRGGBB, an RGB32 pixel less its alpha.
      for (int x = 0; x < bitmap->Width(); ++x)
        line[x] = 0xFF000000u | (bitmap->RawPixel(x, y) & 0xFFFFFFu);
    } else {
      for (int x = 0; x < bitmap->Width(); ++x) {
        const COLORREF c = bitmap->GetPixel(x, y);
        line[x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
      }
    }
  }
  // A picture made for a screen shows at its logical size, pixel for pixel.
  out.setDevicePixelRatio(bitmap->DevicePixelRatio());
  return out;
}

void DrawImage(QPainter* painter, CImage* image, int x, int y) {
  if (!painter) return;
  const QImage picture = ToQImage(image);
  if (!picture.isNull()) painter->drawImage(x, y, picture);
}
