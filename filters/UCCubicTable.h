#pragma once
// Cubic convolution weights (a = -1) for 64 phases, scaled by 1024: row p holds the weights of
// the source samples at offsets -1, 0, +1, +2 around a position with fraction p / 64. Every row
// sums to 1024.
#include <cstdint>

using UCCubicRow = std::int16_t[4];

const UCCubicRow* GetCubicTable();
