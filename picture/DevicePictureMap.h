#pragma once
// Which picture pixel each device pixel of a picture editor's client area shows, along one axis,
// at the client's device pixel ratio. The editors' geometry stays logical: picture pixel p starts
// at client offset + ScaleDown(p - origin, zoom). At zoom 100 and above a device pixel shows the
// picture pixel whose logical pixels' cells hold it, so that a strip rendered after a scroll
// meets the part rendered before exactly; below 100 the device pixels sample the picture at their
// own resolution. At ratio 1 both are the editors' client-to-picture rounding (Unscale).
#include <vector>

#include "platform/Types.h"
#include "platform/gdi/DeviceScale.h"

namespace pictureview {

// For the device pixels from .. to - 1: the picture index, at most extent - 1, or -1 for a
// device pixel before the offset's cells.
std::vector<int> DevicePicturePixels(int from, int to, const gdi::DeviceScale& scale, LONG offset,
                                     LONG origin, int zoom, int extent);

// The device pixels a shift of the rendered client area by shift logical pixels moves it by;
// false when that is not a whole number of them (the whole client is rendered again then).
bool DeviceShift(int shift, const gdi::DeviceScale& scale, int* device);

}  // namespace pictureview
