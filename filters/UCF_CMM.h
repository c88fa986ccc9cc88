#pragma once
// Accepts 8-bit colour and 48-bit images and leaves them as they are: processing writes nothing.
#include "filters/UCFilter.h"

class UCF_CMM : public UCFilter {
 public:
  explicit UCF_CMM(UtilFilter* host) : UCFilter(host) {}
  int GetInfo(const UCImageDesc* source, int parameterLength, const void* parameters,
              UCFilterInfo* info) override;
  int ProcessLines(const UCStripLayout* layout) override;
};
