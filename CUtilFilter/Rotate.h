#pragma once
// Quarter turns through the engine's rotate filter, direction 0 or 1 (on the bottom-up rows of
// an image, 0 turns counter-clockwise). The destination must be described.
#include "CUtilFilter/CUtilFilter.h"

class CRotate : public CUtilFilter {
 public:
  int Run(int argument) override;
};
