#pragma once
// Maps every sample through one tone table: an S-shaped spline for the contrast, then a gamma
// for the brightness.
#include "filters/UCFilter.h"

#include <cstdint>

class UCF_SCONTRAST : public UCFilter {
 public:
  explicit UCF_SCONTRAST(UtilFilter* host) : UCFilter(host) {}
  int GetInfo(const UCImageDesc* source, int parameterLength, const void* parameters,
              UCFilterInfo* info) override;
  int Prepare() override;
  int ProcessLines(const UCStripLayout* layout) override;
  int EndProcess() override;

  // The tone table for brightness and contrast: 256 entries for 8 bits, 65,536 for 16 bits.
  static void MakeToneTable8(int brightness, int contrast, std::uint8_t* table);
  static void MakeToneTable16(int brightness, int contrast, std::uint16_t* table);

 private:
  std::uint8_t* m_pTable = nullptr;
};
