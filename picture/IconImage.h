#pragma once
// An icon or cursor of the drawing layer as a Qt picture with alpha: transparent where its mask
// keeps the destination.
#include <QCursor>
#include <QImage>

#include "platform/gdi/Cursor.h"

class Icon;

// With the icon's device pixel ratio; a null image for a null icon or one without bitmaps.
QImage IconToImage(const Icon* icon);

// The cursor as a Qt cursor with its hot spot; the arrow for a null cursor or one without
// bitmaps.
QCursor CursorToQCursor(HCURSOR cursor);
