#pragma once
// Walks the destination rows of a filter that writes its whole output in one strip. In a run with
// band output the rows go into the caller's band buffer, one band at a time, and every filled
// band (and a last partial one) is announced; otherwise they go straight into the destination.
#include "filters/UCImageDesc.h"

#include <cstdint>

class UCFilter;

class UCRowWriter {
 public:
  UCRowWriter(UCFilter& filter, const UCPixelLayout& destination);

  // Starts the output; false when there is nowhere to write.
  bool Begin();
  // The row to write next; null once the output has ended.
  std::uint8_t* Row() const { return m_pRow; }
  int Stride() const { return m_nStride; }
  // Rows that may be written from Row() on before the band is full.
  int RowsInBand() const;
  // rows (at most RowsInBand()) have been written from Row() on.
  void Advance(int rows = 1);
  // Announces a band that was only partly filled when the output ended.
  void Finish();

 private:
  void FetchBand();

  UCFilter& m_filter;
  std::uint8_t* m_pPixels;
  int m_nStride;
  std::uint8_t* m_pRow = nullptr;
  bool m_bUnlimited = false;
  int m_nBandRows = 0;
  int m_nWritten = 0;
};
