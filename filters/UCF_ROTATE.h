#pragma once
// Turns an image by a quarter: direction 0 takes the left column, read upwards, as the first
// output row; direction 1 the right column, read downwards.
#include "filters/UCFilter.h"

class UCF_ROTATE : public UCFilter {
 public:
  explicit UCF_ROTATE(UtilFilter* host) : UCFilter(host) {}
  int GetInfo(const UCImageDesc* source, int parameterLength, const void* parameters,
              UCFilterInfo* info) override;
  int ProcessStrip() override;
  int Rotate(const UCImageDesc* source, const UCImageDesc* destination, int direction);
};
