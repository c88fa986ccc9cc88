#pragma once
// Blurs an 8-bit colour image with the separable super-Gaussian kernel and mixes the blur back:
// through a gray mask of at least the image's size (0 keeps the pixel, 255 takes the blur) or,
// without a mask, through a blend mode with the blur as the layer.
#include "filters/UCFilter.h"
#include "filters/UCFilterMerge.h"
#include "filters/UCLayerImage.h"

#include <cstdint>
#include <memory>

class UCF_BLURMASK : public UCFilter {
 public:
  explicit UCF_BLURMASK(UtilFilter* host) : UCFilter(host) {}
  int GetInfo(const UCImageDesc* source, int parameterLength, const void* parameters,
              UCFilterInfo* info) override;
  int SetSecondImage(const void* pair) override;
  int Prepare() override;
  int BeginProcess() override;
  int ProcessStrip() override;
  int EndProcess() override;

  // The weights of a radius (at least 2): 2r - 1 of them, symmetric, the centre i div c.
  static void MakeWeights(int radius, std::int16_t* weights);

 private:
  int FillRingRow(int index, int y, const UCPixelLayout& src);
  int Run(const UCStripLayout& layout);

  UCLayerImage m_mask;
  std::unique_ptr<UCFilterMerge> m_pMerge;
  int m_nRadius = 0;
  int m_nHalf = 0;       // h = radius - 1
  int m_nTaps = 0;       // t = 2h + 1
  int m_nPadded = 0;     // p = width + 2h
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nProduced = 0;   // output lines of this run
  std::int16_t* m_pWeights = nullptr;
  std::int32_t* m_pColumns = nullptr;  // column sums: red, green, blue arrays of p
  std::uint8_t** m_pRing = nullptr;
  std::uint64_t m_nNorm = 0;           // D: the weights' sum squared
};
