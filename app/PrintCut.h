#pragma once
// The photo of a frame as it goes to the printer: the part of its working copy (a JPEG file)
// that the frame's used range chooses, at least 160 pixels on each side.
#include <string>

#include "platform/Types.h"

enum PrintCutKind : int {
  kPrintCutCopy = 0,     // empty used range: the working copy as it is
  kPrintCutCrop = 1,     // both sides at least 160: the range cut out at its own size
  kPrintCutEnlarge = 2,  // otherwise: the range stretched until both sides reach 160
};

constexpr int kPrintCutMinSide = 160;
// The largest side of the enlarged cut, and the size the working copy is loaded within.
constexpr int kPrintCutMaxSide = 4095;

int ChoosePrintCut(const RECT& used);

// The size of the enlarged cut: the range scaled to cover 160 x 160 (the larger of the two
// scales). FALSE when a side would exceed 4095 or the range has no extent.
BOOL CalcEnlargedCutSize(const RECT& used, SIZE* out);

// The used range (full-size pixels) in the picture as the fitted load gave it at scale: every
// edge scaled and rounded, at least one pixel wide and high, inside the loaded picture.
RECT ScaleRangeToLoaded(const RECT& used, double scale, SIZE loaded);

// Writes the cut of workFile to target as a JPEG file (the enlarged cut at quality 100, the
// crop at the codec's default quality, the copy byte for byte). FALSE when any step fails.
BOOL WritePrintCut(const std::string& workFile, const std::string& target, const RECT& used);
