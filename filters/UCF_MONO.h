#pragma once
// Replaces red, green and blue of every pixel by their mean.
#include "filters/UCFilter.h"

#include <cstdint>

class UCF_MONO : public UCFilter {
 public:
  explicit UCF_MONO(UtilFilter* host) : UCFilter(host) {}
  int GetInfo(const UCImageDesc* source, int parameterLength, const void* parameters,
              UCFilterInfo* info) override;
  int ProcessLines(const UCStripLayout* layout) override;

  // One line of count pixels; red, green and blue are sample offsets inside a pixel, the steps
  // the samples from one pixel to the next. Gray: the three offsets coincide.
  virtual void ConvertPixels8(const std::uint8_t* src, std::uint8_t* dst, int srcStep,
                              int dstStep, int count, int red, int green, int blue);
  // 16-bit samples; byteSwapped: the samples are stored big-endian.
  virtual void ConvertPixels16(const std::uint16_t* src, std::uint16_t* dst, int srcStep,
                               int dstStep, int count, int red, int green, int blue,
                               bool byteSwapped);
};
