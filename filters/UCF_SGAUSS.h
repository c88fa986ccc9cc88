#pragma once
// Blurs an 8-bit image with a separable integer kernel whose width grows with the radius. It keeps
// a ring of padded source rows and reads r - 1 lines beyond each output line, so it can run in
// bands and in place.
//
// The kernel is a staircase, so its second difference taken with the stair's step is a handful
// of +1/-1 entries. Both passes use that: vertically the column sums follow each line by a
// recurrence over those few rows, horizontally every window sum is a few differences of a
// twice-summed row. The cost no longer grows with the radius; all of it is integer arithmetic
// modulo 2^32 (or 2^64), and since the true sums fit, the results are the kernel's exact sums.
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
  // Column sums of the line before the first and the recurrence's first differences.
  void StartSums();
  // Column sums of the current line from those of the line before.
  void VerticalStep();
  // Window sums of the current line's column sums, one per output sample.
  template <class T>
  void HorizontalStep(T* sums);
  template <class T>
  int Run(const UCStripLayout& layout);

  int m_nRadius = 0;
  int m_nHalf = 0;       // d = r - 1
  int m_nTaps = 0;       // n = 2d + 1
  int m_nStep = 1;       // c, the width of a stair
  int m_nPadded = 0;     // W = width + 2d
  int m_nSecond = 0;     // the parameter's second int, kept as given
  int m_nLine = 0;       // output lines produced in this pass
  int m_nHeight = 0;     // image height
  int m_nWidth = 0;      // image width the ring was laid out for
  int m_nCells = 1;      // samples per ring cell used: 3 colour, 1 gray
  int m_nRingRows = 0;   // n + c + 1: the window and the c + 1 rows before it
  int m_nPairs = 0;      // entries of m_pPlus and m_pMinus, a multiple of 2
  bool m_bWide = false;  // the window sums need 64 bits
  std::uint8_t** m_pRing = nullptr;  // row j holds source row y - d - 1 - c + j at line y
  std::int16_t* m_pTaps = nullptr;
  std::uint32_t* m_pAcc = nullptr;   // column sums of the current line, W cells
  std::uint32_t* m_pDiff = nullptr;  // c rows of column sum differences, by line mod c
  void* m_pTwice = nullptr;          // the twice-summed row of the horizontal pass
  void* m_pSums = nullptr;           // window sums of one line
  std::uint8_t* m_pRounded = nullptr; // rounded samples of one line before they are stored
  std::int32_t* m_pPlus = nullptr;   // offsets of the +1 entries of the second difference
  std::int32_t* m_pMinus = nullptr;  // and of the -1 entries, as many
  std::int64_t m_nNorm = 0;          // S * S
  std::uint64_t m_nMagic = 0;        // v div N = (v * magic) >> shift for every v up to 510 N
  int m_nShift = 64;
  bool m_bMagic32 = false;           // a 32-bit magic does the same, several samples at a time
  std::uint32_t m_nMagic32 = 0;
  int m_nShift32 = 0;
};
