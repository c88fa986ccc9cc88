#pragma once
// The three picture attributes: rotation (0..3 quarter turns, 4 automatic), fit (0..2) and
// alignment (0..8, 3 x column + row).
#include "platform/Types.h"

struct ZUFAttributes {
  BYTE rotation = 0;
  BYTE fit = 0;
  BYTE alignment = 0;
  friend bool operator==(const ZUFAttributes&, const ZUFAttributes&) = default;
};
