/*
 * Paints dialog decorations from pictures and plain filled rectangles, converting platform colours
 * with ToQColor. DrawSwatch combines the sunken frame with a fill whose bounds SwatchInside
 * supplies.
 */
#include "dialogs/DialogPainting.h"

#include <QPainter>
#include <QWidget>

#include "ImageProcessing/Image.h"
#include "dialogs/ImagePainting.h"
#include "platform/gdi/GdiObject.h"

QColor ToQColor(COLORREF colour) {
  return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

void DrawCornerPicture(QPainter* painter, const QWidget* dialog, int bitmapId) {
  if (!painter || !dialog) return;
  CImage picture;
  if (!picture.LoadBitmapResource(bitmapId, dialog->devicePixelRatioF())) return;
  const int w = picture.GetLogicalWidth();
  const int h = picture.GetLogicalHeight();
  const int top = dialog->height() - h;
  if (top > 0) painter->fillRect(0, 0, w, top, Qt::white);
  DrawImage(painter, &picture, 0, top);
}

void DrawSunkenFrame(QPainter* painter, const RECT& r) {
  if (!painter || r.right <= r.left || r.bottom <= r.top) return;
  // The right and bottom of a RECT are exclusive, so the last column and row lie one less.
  const int l = r.left, t = r.top, rt = r.right - 1, b = r.bottom - 1;
  const QColor shadow = ToQColor(GetSysColor(COLOR_3DSHADOW));
  const QColor light = ToQColor(GetSysColor(COLOR_3DHILIGHT));
  painter->fillRect(l, t, rt - l + 1, 1, shadow);
  painter->fillRect(l, t, 1, b - t + 1, shadow);
  // Drawn after the shadow, so the highlight takes the bottom-left and top-right corners.
  painter->fillRect(l, b, rt - l + 1, 1, light);
  painter->fillRect(rt, t, 1, b - t + 1, light);
  // The black line needs at least one pixel between the outer edges, so both sides must be 3 or
  // more.
  if (rt - l >= 2 && b - t >= 2) {
    painter->fillRect(l + 1, t + 1, rt - l - 1, 1, Qt::black);
    painter->fillRect(l + 1, t + 1, 1, b - t - 1, Qt::black);
  }
}

// {0, 0, 20, 12} gives {2, 2, 19, 10}, a fill of 17 by 8 pixels.
RECT SwatchInside(const RECT& r) { return RECT{r.left + 2, r.top + 2, r.right - 1, r.bottom - 2}; }

void DrawSwatch(QPainter* painter, const RECT& r, COLORREF fill) {
  if (!painter) return;
  DrawSunkenFrame(painter, r);
  const RECT in = SwatchInside(r);
  if (in.right > in.left && in.bottom > in.top)
    painter->fillRect(in.left, in.top, in.right - in.left, in.bottom - in.top, ToQColor(fill));
}
