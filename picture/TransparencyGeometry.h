#pragma once
// The arithmetic of the transparency editor's view, apart from its window: the zoom steps and
// the fit, which picture rows or columns a scroll uncovers, and the phase of the checkerboard.
// Client lengths follow from picture lengths by zoom / 100 exactly (integer arithmetic).
#include "platform/Types.h"

namespace transparencyview {

// The zoom steps in percent, smallest first; 100 at reset.
constexpr int kZoomSteps[] = {10, 25, 50, 100, 200, 400, 800};
constexpr int kMinZoom = 10;
constexpr int kMaxZoom = 800;

bool IsZoomStep(int zoom);
// The next step up (zoomIn) or down; the same zoom at either end or when it is no step.
int NextZoom(int zoom, bool zoomIn);
// The step for a width x height picture in a client area: with f = 100 x the smaller side
// ratio, 10 below 25, 25 below 50, ..., 400 below 800, else 800.
int FitZoomFor(int width, int height, int clientWidth, int clientHeight);

// What a scroll along one axis leaves to render. full: everything (below zoom 100, or a move of
// at least the client extent in picture pixels). Otherwise the back image moves by shift client
// pixels (positive: the content moves towards the far edge) and the picture lines first to
// last (exclusive) are rendered.
struct StripPlan {
  bool full = true;
  int shift = 0;
  LONG first = 0;
  LONG last = 0;
};
StripPlan PlanStrip(LONG previousOrigin, LONG origin, int clientExtent, int zoom);

// The client x (or y) where the checker tiles start for a rectangle whose left (top) edge lies
// at client position edge over picture column (row) line: the tiles keep their phase to the
// picture whatever part is drawn.
LONG CheckerStart(LONG edge, LONG line, int zoom);

}  // namespace transparencyview
