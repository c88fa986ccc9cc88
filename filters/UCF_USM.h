#pragma once
// Sharpens by adding back a scaled difference between each sample and a square blur of it,
// leaving differences within a threshold alone. The blur kernel reaches up to four pixels from
// its centre, so the filter keeps a small ring of padded rows and can run in bands.
#include "filters/UCFilter.h"
#include "filters/UCUsmKernels.h"

#include <cstdint>

class UCF_USM : public UCFilter {
 public:
  explicit UCF_USM(UtilFilter* host) : UCFilter(host) {}
  int GetInfo(const UCImageDesc* source, int parameterLength, const void* parameters,
              UCFilterInfo* info) override;
  int Prepare() override;
  int BeginProcess() override;
  int ProcessStrip() override;
  int EndProcess() override;

  // A colour stage every row of 8-bit colour passes through before it is blurred; not owned.
  void SetCorrector(UCFilter* corrector) { m_pCorrector = corrector; }

  // The percent amount as the factor the difference is scaled by (in 1/128 units).
  static std::int64_t AmountFactor(int amount);
  // A sample sharpened against its blur, clamped to 0..maxValue.
  static int Sharpen(int sample, int blur, std::int64_t amountFactor, std::int64_t threshold,
                     int maxValue);

 private:
  // Four offsets of one class that the 8-bit kernel adds before one product-table read.
  struct Group {
    int table = 0;      // class index
    int row[4] = {};    // ring rows
    int column[4] = {}; // sample offsets from the centre column
  };

  template <class T>
  int FillRingRow(int index, int y, const UCPixelLayout& src);
  template <class T>
  int Run(const UCStripLayout& layout);
  template <class T>
  std::int64_t Blur(const T* const* ring, int column) const;

  UCFilter* m_pCorrector = nullptr;
  int m_nRadius = 0;                 // clamped to 30
  bool m_bRadiusBeyondKernels = false;
  std::int64_t m_nThreshold = 0;     // in the samples' own units
  std::int64_t m_nAmount = 0;        // A
  int m_nKernelSet = 0;
  int m_nHalf = 0;                   // h
  int m_nTaps = 0;                   // 2h + 1
  int m_nPadded = 0;                 // width + 2h pixels
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nShift = 0;
  int m_nProduced = 0;               // output lines of this run
  int m_nSampleBytes = 1;
  bool m_bGray = false;
  bool m_bCorrect = false;           // rows go through the corrector
  const UCUsmKernelRow* m_pKernel = nullptr;
  std::int32_t* m_pProducts = nullptr;  // fifteen tables of i * w for i = 0..1020
  std::uint8_t** m_pRing = nullptr;
  Group m_groups[20];
  int m_nGroups = 0;
};
