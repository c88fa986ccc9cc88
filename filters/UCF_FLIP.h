#pragma once
// Mirrors an image: type 0 left-right, 1 top-bottom, 2 both; in place when no destination is given.
#include "filters/UCFilter.h"

class UCF_FLIP : public UCFilter {
 public:
  explicit UCF_FLIP(UtilFilter* host) : UCFilter(host) {}
  int GetInfo(const UCImageDesc* source, int parameterLength, const void* parameters,
              UCFilterInfo* info) override;
  int ProcessStrip() override;
  int Flip(UtilFilter* host, const UCImageDesc* source, const UCImageDesc* destination, int type);
};
