/*
 * Aligns a picture with the bottom edge of a client area; a picture taller than the client gets a
 * negative top, so its upper rows lie above the client.
 */
#include "dialogs/CornerPicture.h"

#include <QPainter>

#include "ImageProcessing/Image.h"
#include "dialogs/ImagePainting.h"

void DrawCornerPicture(QPainter* painter, CImage* picture, int clientHeight) {
  if (!painter || !picture || !picture->IsValid()) return;
  const int width = picture->GetLogicalWidth();
  const int height = picture->GetLogicalHeight();
  const int top = clientHeight - height;
  if (top > 0) painter->fillRect(0, 0, width, top, Qt::white);
  DrawImage(painter, picture, 0, top);
}
