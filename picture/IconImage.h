#pragma once
// An icon or cursor of the drawing layer as a Qt picture with alpha: transparent where its mask
// keeps the destination.
#include <QImage>

class Icon;

// A null image for a null icon or one without bitmaps.
QImage IconToImage(const Icon* icon);
