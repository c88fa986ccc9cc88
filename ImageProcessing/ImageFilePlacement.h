#pragma once
// Putting decoded rows that run from the top (as the JPEG and EFF decoders give them) into an
// image upright. The rows hold bitsPerPixel 24 (blue, green, red, each row padded to 4 bytes)
// or 32 (4 bytes a pixel). Every step throws IMG_CREATE_FAILED or IMG_CANCELLED.
#include "platform/Types.h"

class CImage;

namespace imagefile {

// The image made at the picture's size. The rows are turned over in place first, so no second
// copy of the picture is ever needed.
void PutTopDownRows(CImage* image, BYTE* rows, int bitsPerPixel, int width, int height);

// The fitted-load rules of CImageFile::PutPixelsFitted for top-down rows; a target that is not
// positive fails. The rows are drawn as a bottom-up bitmap and the whole image then flipped, so
// a picture placed in a larger target lands there mirrored top to bottom. Answers the
// rectangle of the image (before the flip) that the picture was drawn into.
RECT PutTopDownRowsFitted(CImage* image, const BYTE* rows, int bitsPerPixel, int width,
                          int height, int targetWidth, int targetHeight, double* outScale,
                          COLORREF background, BOOL fitSize);

}  // namespace imagefile
