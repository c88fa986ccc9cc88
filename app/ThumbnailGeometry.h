#pragma once
// The size rule of the companion thumbnail: the page scaled so that its long side is 160
// pixels, on a canvas at least 80 pixels each way with the page centred on it.
#include "platform/Types.h"

struct ThumbnailGeometry {
  // min(160 / page width, 160 / page height).
  double scale = 0.0;
  SIZE canvas{0, 0};
  // The page picture's place on the canvas.
  RECT page{0, 0, 0, 0};
};

constexpr int kThumbnailLongSide = 160;
constexpr int kThumbnailMinSide = 80;

// FALSE for a page without extent. The short side is floor(short x 160 / long) in integers,
// so a square page gives 160 x 160 (a floating-point product can come out just below 160).
BOOL CalcThumbnailGeometry(LONG pageWidth, LONG pageHeight, ThumbnailGeometry* out);

// The rotation the stand-in picture of an empty photo frame is drawn with: a fixed rotation as
// it is; automatic (4) from the frame's shape: 3 on a landscape layout when the frame is higher
// than wide, else 0; 1 on a portrait layout when it is wider than high, else 0; always 0 in a
// camera frame set.
int ResolveStandInRotation(int rotation, int orientation, BOOL cameraFrameSet, const RECT& frame);
