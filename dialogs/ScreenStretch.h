#pragma once
// A small picture stretched into a logical rectangle of an image made for a screen. At ratio 1
// it is the platform's stretch, pixel for pixel as before; at another ratio the picture is
// resampled smoothly to the rectangle's own device pixels, so that a thumbnail enlarged to a
// high-density box is not shown in uneven blocks.
#include "ImageProcessing/Image.h"

// picture: an image of ratio 1; x, y, cx, cy: the rectangle in target's logical pixels.
void StretchToScreen(CImage* picture, CImage* target, int x, int y, int cx, int cy);
