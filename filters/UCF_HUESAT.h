#pragma once
// Rotates or replaces the hue, scales the saturation and shifts the lightness of colour pixels,
// through tables built once per run.
#include "filters/UCFilter.h"

#include <cstdint>

class UCF_HUESAT : public UCFilter {
 public:
  explicit UCF_HUESAT(UtilFilter* host) : UCFilter(host) {}
  int GetInfo(const UCImageDesc* source, int parameterLength, const void* parameters,
              UCFilterInfo* info) override;
  int Attach() override;
  int Prepare() override;
  int ProcessStrip() override;
  int EndProcess() override;

  // One line of count pixels with the tables of Prepare. Offsets and steps are in samples.
  virtual void ConvertPixels8(const std::uint8_t* src, std::uint8_t* dst, int srcStep,
                              int dstStep, int count, int red, int green, int blue, int hue,
                              int colorize);
  virtual void ConvertPixels16(const std::uint16_t* src, std::uint16_t* dst, int srcStep,
                               int dstStep, int count, int red, int green, int blue, int hue,
                               int colorize);

 private:
  template <class Sample, class Entry>
  void Convert(const Sample* src, Sample* dst, int srcStep, int dstStep, int count, int red,
               int green, int blue, int hue, int colorize, const Sample* lightness,
               const Entry* s1, const Entry* s2, int top);

  int m_nLightness = 0;
  int m_nHue = 0;          // the hue parameter, or the replacing hue in colorize mode
  int m_nSaturation = 0;
  int m_nColorize = 0;
  std::uint8_t* m_pTables = nullptr;
};
