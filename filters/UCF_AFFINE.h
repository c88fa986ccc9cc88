#pragma once
// Turns an image by any angle about the centres of source and destination, with bilinear (0),
// nearest (1) or bicubic (2) interpolation; positions outside the source become white.
#include "filters/UCFilter.h"

class UCF_AFFINE : public UCFilter {
 public:
  explicit UCF_AFFINE(UtilFilter* host) : UCFilter(host) {}
  int GetInfo(const UCImageDesc* source, int parameterLength, const void* parameters,
              UCFilterInfo* info) override;
  int ProcessStrip() override;
};
