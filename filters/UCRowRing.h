#pragma once
// The read-ahead row ring of the neighbourhood filters: a work buffer of row pointers followed by
// the rows, refilled one source row per output line. Rows below the image's last row are copies
// of it, so the kernels never read outside the image.
#include "filters/UCImageDesc.h"
#include "filters/UCResult.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class UtilFilter;

// Row y of the whole image in the current strip of source (a strip starts at its first line,
// a whole image at 0); null when the strip does not hold it.
const std::uint8_t* StripSourceRow(const UCImageDesc* source, const UCPixelLayout& src, int y);

// rows row pointers and rows of rowBytes each in host work buffer index, the pointers set; null
// when the buffer would pass 2^31 bytes or memory runs out.
std::uint8_t** AllocRowRing(UtilFilter* host, int index, int rows, long long rowBytes);

// Ring row index takes image row y through fill(index, y), or, past the image's last row, a
// copy of the ring row before it (which then already holds the last row).
template <class Row, class Fill>
int ReadRingRow(Row* const* ring, int index, int y, int height, std::size_t rowBytes, Fill fill) {
  if (y <= height - 1) return fill(index, y);
  std::memcpy(ring[index], ring[index - 1], rowBytes);
  return UCR_SUCCESS;
}

// The ring before the first output line: rows 0 .. above hold image row 0, the rows after them
// image rows 1, 2, ... up to ring row count - 1, the last image row repeated past the bottom.
template <class Row, class Fill>
int PrimeRowRing(Row* const* ring, int above, int count, int height, std::size_t rowBytes,
                 Fill fill) {
  int result = fill(0, 0);
  if (result != UCR_SUCCESS) return result;
  for (int i = 1; i <= above; ++i) std::memcpy(ring[i], ring[0], rowBytes);
  for (int i = above + 1; i < count; ++i) {
    result = ReadRingRow(ring, i, i - above, height, rowBytes, fill);
    if (result != UCR_SUCCESS) return result;
  }
  return UCR_SUCCESS;
}

// After an output line: the oldest ring row becomes the newest.
template <class Row>
void RotateRowRing(Row** ring, int rows) {
  Row* oldest = ring[0];
  std::memmove(ring, ring + 1, sizeof(Row*) * (rows - 1));
  ring[rows - 1] = oldest;
}
