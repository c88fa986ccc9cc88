#pragma once
// How a client's photo is placed in an insert frame: the input and what DrawAssist's
// CalcPicturePlacement answers.
#include "platform/Types.h"

struct ZUFPlacement {
  static constexpr BYTE kNeverScale = 0;
  static constexpr BYTE kOnlyShrink = 1;
  static constexpr BYTE kOnlyEnlarge = 2;
  static constexpr BYTE kAlwaysScale = 3;
  static constexpr BYTE kFitCover = 0;    // cover the frame, cutting the picture
  static constexpr BYTE kFitInside = 1;   // the whole picture inside the frame
  static constexpr BYTE kFitStretch = 2;  // stretched to the frame

  int pictureHeight = 0;  // pixels, at least 1
  int pictureWidth = 0;
  BYTE scalingMode = kAlwaysScale;
  RECT frame;           // not inverted
  BYTE rotation = 0;    // quarter turns 0..3
  BYTE fit = kFitCover;
  BYTE alignment = 0;   // 3 x column + row, 0..8
};

struct ZUFPlacementResult {
  int height = 0;  // the picture's size after scaling
  int width = 0;
  RECT source;     // the shown part of the scaled picture, in its stored orientation
  RECT target;     // the part of the frame it covers
};
