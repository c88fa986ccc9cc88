#pragma once
// The arithmetic of the picture range editor, apart from its windows: the range in the
// picture's own and in its turned orientation, the automatic turn, the zoom steps and the fit,
// the scroll bars, the square rule and the placement of a saved window in the work area.
#include "platform/Types.h"

namespace rangeview {

// The zoom steps in percent, smallest first; 100 at reset.
constexpr int kZoomSteps[] = {10, 25, 50, 100, 200, 400};
constexpr int kMinZoom = 10;
constexpr int kMaxZoom = 400;

// rotation 0..3 quarter turns; width and height are the turned picture's. Other rotations
// leave the range as it is.
RECT TurnedRangeFromOwn(int rotation, const RECT& own, int width, int height);
RECT OwnRangeFromTurned(int rotation, const RECT& turned, int width, int height);

// The display turn of rotation 4 (automatic) from the page orientation (0 portrait,
// 1 landscape), the frame's size and the used range's size.
int AutoRotation(int orientation, int frameWidth, int frameHeight, int rangeWidth,
                 int rangeHeight);

// The next zoom step up (zoomIn) or down; the same zoom at either end, or when it is no step.
int NextZoom(int zoom, bool zoomIn);
// The zoom that fits a width x height picture into a client area: the largest of 400, 200,
// 100, 50 and 25 not above 100 x the smaller side ratio, else 10.
int FitZoomFor(int width, int height, int clientWidth, int clientHeight);

// A picture length at zoom percent in client pixels, rounded down or up; a client length in
// picture pixels, rounded down or up. Exact integer arithmetic.
LONG ScaleDown(LONG picture, int zoom);
LONG ScaleUp(LONG picture, int zoom);
LONG Unscale(LONG client, int zoom);
LONG UnscaleUp(LONG client, int zoom);

// One scroll bar: shown when the client extent is below the scaled picture extent. Its range
// is 0 to maximum with the page counted in it, so the last position is maximum - page + 1;
// offset is where the picture starts when the bar is hidden (centred).
struct ScrollBarState {
  bool shown = false;
  int maximum = 0;
  int page = 0;
  int offset = 0;
  int LastPosition() const { return shown ? maximum - page + 1 : 0; }
};
ScrollBarState CalcScrollBar(int extent, int clientExtent, int zoom);

// r made square on its shorter side, keeping its (left, top) corner, the one the drag started
// at; right and bottom move towards it. Not normalized.
RECT SquareFromStart(const RECT& r);

// A saved window rectangle moved into the work area on each axis: a window past the far side
// is shifted back by the overflow and then its near side clamped; one past the near side is
// shifted forward and then its far side clamped.
RECT ClampWindowRect(const RECT& window, const RECT& workArea);

// The OK rule for a used range: an empty range (the whole picture) passes; a range with a side
// below 160 passes when, scaled to cover 160 x 160 keeping its proportions, neither side
// exceeds 4095.
bool RangeSizeAcceptable(const RECT& range);

}  // namespace rangeview
