#pragma once
// How one output target maps layout coordinates: offsets added to every mapped point, the
// orientation, and the scale by one of four modes.
#include "platform/Types.h"

struct ZUFScaleRecord {
  static constexpr BYTE kByResolution = 0;  // resolution given, factor = resolution / 360
  static constexpr BYTE kByFactor = 1;      // factor given, resolution = factor x 360
  static constexpr BYTE kFitSize = 2;       // height and width given
  static constexpr BYTE kOneToOne = 3;

  int xOffset = 0;  // device units
  int yOffset = 0;
  BYTE landscape = 0;  // 0 or 1
  BYTE mode = kOneToOne;
  double resolution = 360.0;  // device dots per inch
  double factor = 1.0;        // device units per layout dot
  int height = 0;             // the target's size in device units, in layout orientation
  int width = 0;
};
