#include "dialogs/ScreenStretch.h"

#include <cstring>
#include <vector>

#include <QImage>

#include "dialogs/ImagePainting.h"
#include "platform/gdi/DeviceScale.h"

void StretchToScreen(CImage* picture, CImage* target, int x, int y, int cx, int cy) {
  if (!picture || !target || !picture->IsValid() || !target->IsValid() || cx <= 0 || cy <= 0) return;
  const int w = picture->GetWidth(), h = picture->GetHeight();
  const gdi::DeviceScale scale(target->GetDevicePixelRatio());
  if (scale.IsIdentity()) {
    picture->StretchBltToImage(target, x, y, cx, cy, 0, 0, w, h, SRCCOPY);
    return;
  }
  const RECT cells = scale.Rect(RECT{x, y, x + cx, y + cy});
  const int dw = cells.right - cells.left, dh = cells.bottom - cells.top;
  if (dw <= 0 || dh <= 0) return;
  const QImage smooth = ToQImage(picture)
                            .scaled(dw, dh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
  if (smooth.isNull()) return;
  // Bottom-up rows whose fourth byte, the transparency, is clear.
  std::vector<BYTE> rows(static_cast<std::size_t>(dw) * dh * 4);
  for (int row = 0; row < dh; ++row) {
    BYTE* out = &rows[static_cast<std::size_t>(row) * dw * 4];
    std::memcpy(out, smooth.constScanLine(dh - 1 - row), static_cast<std::size_t>(dw) * 4);
    for (int i = 0; i < dw; ++i) out[i * 4 + 3] = 0;
  }
  CImage device;
  if (device.SetFromBGRA(rows.data(), dw, dh, nullptr, nullptr, 0, FALSE) != 0 || !device.IsValid()) return;
  const DevicePixels pixels(target->GetDC()->GetSafeHdc());
  device.BitBltToImage(target, cells.left, cells.top, dw, dh, 0, 0, SRCCOPY);
}
