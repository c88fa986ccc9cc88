#pragma once
// Reduces the colour and brightness noise of camera pictures. Each source row becomes luminance
// and two colour differences in a ring of 2d + 1 rows; the luminance is smoothed (along an edge
// when there is one) and each colour difference replaced by a window mean, or by a median where
// the colours vary strongly. Levels 1, 2 and 3 use half-widths 1, 3 and 4.
#include "filters/UCFilter.h"

#include <cstdint>

class UCF_DSCNR : public UCFilter {
 public:
  explicit UCF_DSCNR(UtilFilter* host) : UCFilter(host) {}
  int GetInfo(const UCImageDesc* source, int parameterLength, const void* parameters,
              UCFilterInfo* info) override;
  int Prepare() override;
  int BeginProcess() override;
  int ProcessStrip() override;
  int EndProcess() override;

  // Half-width of a level: 1, 3, 4 for levels 1, 2, 3; -1 for any other level.
  static int HalfWidth(int level);

  struct Cell {
    std::int32_t Y, Cr, Cb;
  };

 private:
  using Kernel = void (UCF_DSCNR::*)(int c, std::uint8_t* out) const;

  // Converts source row y (of the whole image) into cells in ring row index; 2006 when the
  // current strip does not hold it.
  int FillRingRow(int index, int y, const UCPixelLayout& src);
  void FilterLine();
  void PassThrough(int c, std::uint8_t* out) const;
  void KernelLevel1(int c, std::uint8_t* out) const;
  void KernelLevel2(int c, std::uint8_t* out) const;
  void KernelLevel3(int c, std::uint8_t* out) const;
  // The part every level shares once the edge measures and the sample offsets are known.
  void Smooth(int c, int e1, int e2, const int* offsets, int offsetCount, bool centreInSet,
              int divisor, std::uint8_t* out) const;
  const Cell& At(int c, int dy) const { return m_pRing[m_nHalf + dy][c]; }

  int m_nLevel = 0;
  int m_nHalf = -1;      // d
  int m_nRows = 0;       // n = 2d + 1
  int m_nPadded = 0;     // width + 2d, as the memory estimate counts it
  Kernel m_pKernel = nullptr;
  Cell** m_pRing = nullptr;
  std::uint8_t* m_pOutLine = nullptr;     // R, G, B per pixel
  std::int32_t* m_pColumnSums = nullptr;  // Cr and Cb column sums of the ring, per pixel
  const std::int32_t* m_pTables = nullptr;
  int m_bFirstStrip = 0;
  int m_nLine = 0;       // output lines produced in this pass
  int m_nHeight = 0;
  int m_nWidth = 0;
};
