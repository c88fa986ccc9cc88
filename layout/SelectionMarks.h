#pragma once
// The selection's outline and handle boxes on a target. They are the view's adornments and
// count in logical pixels, but on an image made for a screen their one-pixel lines are
// DeviceScale::Width(1) device pixels wide on every side, and the outline lies on the device
// pixels just outside the rectangle the page drew the item in (the page draws in the device's
// own pixels, whose rounding a logical rectangle does not follow), so it meets the item without
// a gap at any ratio. On a target of ratio 1 both are the one-pixel shapes they always were.
#include "ImageProcessing/Image.h"

namespace selection {

// The outline around the item's rectangle r (logical, on the target): one pixel just outside
// it on every side. drawn: the device rectangle the page drew the item in; null: r's cells.
void DrawOutline(CImage* target, const RECT& r, const RECT* drawn);

// A handle box: a one-pixel black border inside box (logical), white within.
void DrawHandleBox(CImage* target, const RECT& box);

}  // namespace selection
