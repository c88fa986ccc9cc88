/*
 * Steps through the fixed zoom list, picks the step that fits a picture, and works out what a
 * scroll leaves to render and where the checkerboard starts. The functions hold no state.
 */
#include "picture/TransparencyGeometry.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "picture/RangeGeometry.h"

namespace transparencyview {

bool IsZoomStep(int zoom) {
  return std::find(std::begin(kZoomSteps), std::end(kZoomSteps), zoom) != std::end(kZoomSteps);
}

int NextZoom(int zoom, bool zoomIn) {
  const int* begin = std::begin(kZoomSteps);
  const int* end = std::end(kZoomSteps);
  const int* at = std::find(begin, end, zoom);
  if (at == end) return zoom;
  if (zoomIn) return at + 1 == end ? zoom : at[1];
  return at == begin ? zoom : at[-1];
}

int FitZoomFor(int width, int height, int clientWidth, int clientHeight) {
  if (width <= 0 || height <= 0) return kMinZoom;
  // The tighter axis decides: 1000 x 500 in 400 x 300 gives f = 40, so step 25.
  const double f = 100.0 * std::min(static_cast<double>(clientWidth) / width,
                                    static_cast<double>(clientHeight) / height);
  if (f < 25) return 10;
  if (f < 50) return 25;
  if (f < 100) return 50;
  if (f < 200) return 100;
  if (f < 400) return 200;
  if (f < 800) return 400;
  return 800;
}

StripPlan PlanStrip(LONG previousOrigin, LONG origin, int clientExtent, int zoom) {
  StripPlan plan;
  const LONG moved = origin - previousOrigin;
  const LONG whole = rangeview::Unscale(clientExtent, zoom);
  if (zoom < 100 || std::labs(moved) >= whole) return plan;
  plan.full = false;
  if (moved == 0) {
    plan.first = plan.last = origin;
    return plan;
  }
  plan.shift = static_cast<int>(rangeview::ScaleDown(-moved, zoom));
  if (moved < 0) {
    plan.first = origin;
    plan.last = origin - moved;
  } else {
    plan.first = previousOrigin + whole;
    plan.last = origin + rangeview::UnscaleUp(clientExtent, zoom);
  }
  return plan;
}

LONG CheckerStart(LONG edge, LONG line, int zoom) {
  // The second remainder keeps the phase in 0 to 15 for negative lines too: -3 gives 13.
  const LONG phase = ((line % 16) + 16) % 16;
  return edge - rangeview::ScaleDown(phase, zoom);
}

}  // namespace transparencyview
