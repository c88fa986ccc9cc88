#pragma once
// Showing the drawing layer's pictures on widgets.
#include <QImage>

class CImage;
class QPainter;

// The image's pixels as an opaque Qt image, top row first, with the image's device pixel ratio;
// a null image when it holds none.
QImage ToQImage(CImage* image);
// Copies the image in its own (logical) size with its top-left corner at x, y; nothing without
// pixels.
void DrawImage(QPainter* painter, CImage* image, int x, int y);
