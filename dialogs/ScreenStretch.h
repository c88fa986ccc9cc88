#pragma once
// A small picture shown in a logical box of an image made for a screen of another ratio than 1
// (a thumbnail in a preview box): centred in the box's device pixels, pixel for pixel where it
// fits them, else reduced smoothly into them, keeping its shape. It is never enlarged: a
// thumbnail blown up into a high-density box only shows softer, and repeats its pixels.
#include "ImageProcessing/Image.h"
#include "platform/Types.h"

// picture: an image of ratio 1; box: the rectangle in target's logical pixels.
void ShowInDevicePixels(CImage* picture, CImage* target, const RECT& box);
