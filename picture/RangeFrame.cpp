#include "picture/RangeFrame.h"

#include <algorithm>

#include <QPainter>

#include "platform/gdi/DeviceScale.h"

namespace rangeview {

namespace {

constexpr QRgb kXorGrey = 0x808080u;

void Flip(QRgb* row, int from, int to) {
  for (int x = from; x < to; ++x) row[x] ^= kXorGrey;
}

}  // namespace

void XorRangeFrame(QImage& image, const QRect& frame, const QRect& clip) {
  if (image.isNull() || frame.isEmpty()) return;
  const gdi::DeviceScale scale(image.devicePixelRatio());
  if (scale.IsIdentity() && (frame.width() < 2 || frame.height() < 2)) {
    // The pen's own shape for a frame with no inside at ratio 1.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setClipRect(clip);
    painter.setPen(QPen(QColor(128, 128, 128), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    return;
  }
  const int l = frame.left(), t = frame.top(), r = l + frame.width(), b = t + frame.height();
  const RECT outer = scale.Rect(RECT{l - 1, t - 1, r, b});
  const RECT inner = scale.Rect(RECT{l + 1, t + 1, std::max(l + 1, r - 2), std::max(t + 1, b - 2)});
  const RECT limit = scale.Rect(RECT{clip.left(), clip.top(), clip.left() + clip.width(), clip.top() + clip.height()});
  const int top = std::max<int>({outer.top, limit.top, 0});
  const int bottom = std::min<int>({outer.bottom, limit.bottom, image.height()});
  const int left = std::max<int>({outer.left, limit.left, 0});
  const int right = std::min<int>({outer.right, limit.right, image.width()});
  if (top >= bottom || left >= right) return;
  // Whole spans on the bands above and below the inside, the two side strips on the rows
  // between: the cost follows the frame's perimeter, not its area.
  const int leftEnd = std::clamp<int>(inner.left, left, right);
  const int rightStart = std::clamp<int>(inner.right, leftEnd, right);
  for (int y = top; y < bottom; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    if (y < inner.top || y >= inner.bottom) {
      Flip(row, left, right);
    } else {
      Flip(row, left, leftEnd);
      Flip(row, rightStart, right);
    }
  }
}

}  // namespace rangeview
