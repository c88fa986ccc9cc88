#pragma once
// The picture the settings and save dialogs show in the bottom-left corner of their client area.
class CImage;
class QPainter;

// Draws picture in its own (logical) size with its bottom-left corner at the client's; when the client is
// taller, the strip above it, as wide as the picture, is white. Nothing without a picture.
void DrawCornerPicture(QPainter* painter, CImage* picture, int clientHeight);
