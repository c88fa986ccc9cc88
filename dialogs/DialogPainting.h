#pragma once
// Painting shared by the property dialogs: the dialog picture in the bottom left corner, and
// the sunken colour swatch.
#include <QColor>

#include "platform/Types.h"

class QPainter;
class QWidget;

QColor ToQColor(COLORREF colour);

// Bitmap resource bitmapId at its own size (drawn for the dialog's screen) in the bottom left corner of dialog's client area;
// when the client area is taller, the strip above it, as wide as the picture, is white.
void DrawCornerPicture(QPainter* painter, const QWidget* dialog, int bitmapId);

// A sunken frame around r (button-shadow colour top and left, button-highlight colour bottom
// and right, a black line just inside the top and left), and r less 2 on the left, top and
// bottom and 1 on the right filled with fill.
void DrawSunkenFrame(QPainter* painter, const RECT& r);
RECT SwatchInside(const RECT& r);
void DrawSwatch(QPainter* painter, const RECT& r, COLORREF fill);
