/*
 * Draws a picture centred in a box of a target with its own pixel ratio. The box is first scaled
 * to device pixels; a picture too large for it passes through a QImage for smooth reduction and
 * comes back as a CImage, and the result is copied one to one.
 */
#include "dialogs/ScreenStretch.h"

#include <cstring>
#include <vector>

#include <QImage>

#include "dialogs/ImagePainting.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/DeviceScale.h"

namespace {

// The picture's rows as an image of its own (bottom-up, the fourth byte, the transparency,
// clear).
bool FromQImage(const QImage& image, CImage* out) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  const int w = rgb.width(), h = rgb.height();
  if (rgb.isNull() || w <= 0 || h <= 0) return false;
  std::vector<BYTE> rows(static_cast<std::size_t>(w) * h * 4);
  for (int row = 0; row < h; ++row) {
    BYTE* line = &rows[static_cast<std::size_t>(row) * w * 4];
    // QImage keeps its top line first, so the last line goes to row 0 to give the bottom-up order.
    std::memcpy(line, rgb.constScanLine(h - 1 - row), static_cast<std::size_t>(w) * 4);
    for (int i = 0; i < w; ++i) line[i * 4 + 3] = 0;
  }
  return out->SetFromBGRA(rows.data(), w, h, nullptr, nullptr, 0, FALSE) == 0 && out->IsValid();
}

}  // namespace

void ShowInDevicePixels(CImage* picture, CImage* target, const RECT& box) {
  if (!picture || !target || !picture->IsValid() || !target->IsValid()) return;
  const RECT cells = gdi::DeviceScale(target->GetDevicePixelRatio()).Rect(box);
  const int bw = cells.right - cells.left, bh = cells.bottom - cells.top;
  const int w = picture->GetWidth(), h = picture->GetHeight();
  if (bw <= 0 || bh <= 0 || w <= 0 || h <= 0) return;
  CImage reduced;
  CImage* shown = picture;
  // One side too long is enough: 120 x 40 in a box of 60 x 60 becomes 60 x 20 and is drawn 20
  // pixels below the box's top.
  if (w > bw || h > bh) {
    QImage source = ToQImage(picture);
    source.setDevicePixelRatio(1);
    if (!FromQImage(source.scaled(bw, bh, Qt::KeepAspectRatio, Qt::SmoothTransformation), &reduced))
      return;
    shown = &reduced;
  }
  const int dw = shown->GetWidth(), dh = shown->GetHeight();
  const DevicePixels pixels(target->GetDC()->GetSafeHdc());
  shown->BitBltToImage(target, cells.left + (bw - dw) / 2, cells.top + (bh - dh) / 2, dw, dh, 0, 0,
                       SRCCOPY);
}
