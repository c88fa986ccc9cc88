#pragma once
// Blurs an 8-bit image with a separable integer kernel whose width grows with the radius. It keeps
// a ring of 2r - 1 padded source rows and reads r - 1 lines beyond each output line, so it can
// run in bands and in place.
#include "filters/UCFilter.h"

#include <cstdint>

class UCF_SGAUSS : public UCFilter {
 public:
  explicit UCF_SGAUSS(UtilFilter* host) : UCFilter(host) {}
  int GetInfo(const UCImageDesc* source, int parameterLength, const void* parameters,
              UCFilterInfo* info) override;
  int Prepare() override;
  int BeginProcess() override;
  int ProcessStrip() override;
  int EndProcess() override;

  // The kernel of a radius (at least 2): 2r - 1 taps, symmetric, with the centre tap d div c.
  static int TapCount(int radius) { return 2 * radius - 1; }
  static void MakeTaps(int radius, std::int16_t* taps);

 private:
  // Copies source row y (of the whole image) into ring row index; 2006 when the current strip
  // does not hold it.
  int FillRingRow(int index, int y, const UCPixelLayout& src);
  template <class Acc>
  int Run(const UCStripLayout& layout);

  int m_nRadius = 0;
  int m_nHalf = 0;       // d = r - 1
  int m_nTaps = 0;       // n = 2d + 1
  int m_nPadded = 0;     // W = width + 2d
  int m_nSecond = 0;     // the parameter's second int, kept as given
  int m_nLine = 0;       // output lines produced in this pass
  int m_nHeight = 0;     // image height
  int m_nWidth = 0;      // image width the ring was laid out for
  int m_nCells = 1;      // samples per ring cell used: 3 colour, 1 gray
  std::uint8_t** m_pRing = nullptr;
  std::int16_t* m_pTaps = nullptr;
  std::int32_t* m_pAcc = nullptr;  // vertical sums, W cells
  std::uint8_t* m_pSums = nullptr; // horizontal sums of one line
  std::int64_t m_nNorm = 0;        // S * S
};
