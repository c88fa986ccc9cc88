/*
 * Hands out destination rows, either straight from the image or from bands obtained through the
 * host. Begin picks the mode; the caller then writes at Row() and calls Advance, which announces a
 * full band and fetches the next one. Finish announces a partial rest. A null m_pRow marks the end
 * for all of them.
 */
#include "filters/UCRowWriter.h"

#include "filters/UCFilter.h"
#include "filters/UtilFilter.h"

#include <climits>

UCRowWriter::UCRowWriter(UCFilter& filter, const UCPixelLayout& destination)
    : m_filter(filter), m_pPixels(destination.pixels), m_nStride(destination.stride) {}

bool UCRowWriter::Begin() {
  UtilFilter* host = m_filter.GetHost();
  if (!host || !host->IsBandOutput()) {
    m_bUnlimited = true;
    m_pRow = m_pPixels;
    m_nBandRows = INT_MAX;
    m_nWritten = 0;
  } else {
    m_bUnlimited = false;
    FetchBand();
  }
  return m_pRow != nullptr;
}

void UCRowWriter::FetchBand() {
  std::uint8_t* band = nullptr;
  const int lines = m_filter.GetHost()->NextOutputBand(&band);
  m_nWritten = 0;
  if (lines <= 0 || !band) {
    m_pRow = nullptr;
    m_nBandRows = 0;
    return;
  }
  m_pRow = band;
  m_nBandRows = lines;
}

int UCRowWriter::RowsInBand() const {
  if (!m_pRow) return 0;
  return m_bUnlimited ? INT_MAX : m_nBandRows - m_nWritten;
}

void UCRowWriter::Advance(int rows) {
  if (!m_pRow) return;
  m_nWritten += rows;
  if (m_bUnlimited || m_nWritten < m_nBandRows) {
    m_pRow += static_cast<std::ptrdiff_t>(m_nStride) * rows;
    return;
  }
  const int answer = m_filter.OutputBandReady(m_nWritten);
  m_nWritten = 0;
  // An answer of zero or less ends the output; later Advance and Finish calls then do nothing.
  if (answer <= 0) {
    m_pRow = nullptr;
    return;
  }
  FetchBand();
}

void UCRowWriter::Finish() {
  // Advance has already announced an exactly filled band and reset m_nWritten, so it is not
  // announced twice.
  if (m_bUnlimited || !m_pRow || m_nWritten <= 0) return;
  m_filter.OutputBandReady(m_nWritten);
  m_nWritten = 0;
  m_pRow = nullptr;
}
