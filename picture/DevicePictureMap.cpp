/*
 * Works out, along one axis, which picture pixel a device pixel shows and how far a logical scroll
 * moves the device pixels. The index comes from plain unscaling at ratio 1, from walking the cell
 * edges at zoom 100 and above, and from sampling at a fixed step below that.
 */
#include "picture/DevicePictureMap.h"

#include <algorithm>
#include <cmath>

#include "picture/RangeGeometry.h"

namespace pictureview {

std::vector<int> DevicePicturePixels(int from, int to, const gdi::DeviceScale& scale, LONG offset,
                                     LONG origin, int zoom, int extent) {
  std::vector<int> out(static_cast<std::size_t>(std::max(0, to - from)), -1);
  if (zoom <= 0 || extent <= 0) return out;
  const int start = scale.Edge(offset);
  const auto clamp = [extent](long long p) { return static_cast<int>(std::min<long long>(p, extent - 1)); };
  if (scale.IsIdentity()) {
    for (int x = std::max(from, start); x < to; ++x)
      out[static_cast<std::size_t>(x - from)] = clamp(origin + rangeview::Unscale(x - offset, zoom));
    return out;
  }
  if (zoom >= 100) {
    // The zoom steps from 100 up are whole multiples: picture pixel j from the origin covers the
    // cells of logical pixels offset + k j .. offset + k (j + 1) - 1.
    const int k = zoom / 100;
    const int first = std::max(from, start);
    // Starts one below the estimate, since rounded cell edges can differ from the plain division.
    // The two inner loops settle j on the cell holding x, and the next x goes on from there.
    long long j = std::max<long long>(0, static_cast<long long>((first - start) / (k * scale.Ratio())) - 1);
    for (int x = first; x < to; ++x) {
      while (scale.Edge(static_cast<int>(offset + k * (j + 1))) <= x) ++j;
      while (j > 0 && scale.Edge(static_cast<int>(offset + k * j)) > x) --j;
      out[static_cast<std::size_t>(x - from)] = clamp(origin + j);
    }
    return out;
  }
  // Picture pixels per device pixel: zoom 50 at ratio 1.5 gives 100 / 75, about 1.33.
  const double perDevice = 100.0 / (zoom * scale.Ratio());
  for (int x = std::max(from, start); x < to; ++x)
    out[static_cast<std::size_t>(x - from)] =
        clamp(origin + static_cast<long long>(std::floor((x - start) * perDevice)));
  return out;
}

bool DeviceShift(int shift, const gdi::DeviceScale& scale, int* device) {
  const double exact = shift * scale.Ratio();
  const double whole = std::round(exact);
  // The tolerance absorbs floating-point error. At ratio 1.25 a shift of 4 gives 5, while 3 gives
  // 3.75 and is refused.
  if (std::fabs(exact - whole) > 1e-9) return false;
  *device = static_cast<int>(whole);
  return true;
}

}  // namespace pictureview
