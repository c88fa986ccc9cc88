#pragma once
// Moving a picture editor's back image when it scrolls by whole device pixels: only the strip
// the move uncovers is rendered anew.
#include <cstddef>

#include "platform/Types.h"

// Moves the content of 32-bit pixels by dx, dy (positive: right and down); the uncovered pixels
// keep what they had. topRow is the top row as shown, rowStep the bytes from one shown row to
// the next (negative for bottom-up bits). Nothing when the move is the whole width or height.
void ShiftBackImage(BYTE* topRow, std::ptrdiff_t rowStep, int width, int height, int dx, int dy);
