#pragma once
// Copies out the source descriptor's sub-rectangle.
#include "filters/UCFilter.h"

#include <cstddef>

class UCF_CROP : public UCFilter {
 public:
  explicit UCF_CROP(UtilFilter* host) : UCFilter(host) {}
  int GetInfo(const UCImageDesc* source, int parameterLength, const void* parameters,
              UCFilterInfo* info) override;
  int ProcessStrip() override;
};

// Narrows a descriptor in place to its sub-rectangle; the byte offset of the new first pixel goes
// to offset when that is not null. 2102 for an unknown format, 2006 for a sub-rectangle that is
// empty or leaves the buffer; the descriptor is unchanged on failure.
int CropDescriptor(UCImageDesc* desc, std::ptrdiff_t* offset);
