#pragma once
// Scales the source to the destination's size: bilinear (mode 0), cubic convolution (mode 1) or
// area average for reductions (mode 2). The scale comes from the two descriptors' sizes.
#include "filters/UCFilter.h"

class UCF_RESIZE : public UCFilter {
 public:
  explicit UCF_RESIZE(UtilFilter* host) : UCFilter(host) {}
  int GetInfo(const UCImageDesc* source, int parameterLength, const void* parameters,
              UCFilterInfo* info) override;
  int Prepare() override;
  int ProcessStrip() override;
  int EndProcess() override;

 private:
  int Mode() const;
  int BuildCubicTables(const UCPixelLayout& src, const UCPixelLayout& dst);

  // Mode 1 tables in work buffer 0.
  int* m_pColumns = nullptr;        // source column of each destination column
  std::uint8_t* m_pPhases = nullptr;  // its phase 0..63
  int* m_pRowBuffer = nullptr;      // (source width + 3) x samples per pixel
};
