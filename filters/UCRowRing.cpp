/*
 * Finds image rows inside the current strip and lays out a ring of rows in one host work buffer,
 * pointers first.
 */
#include "filters/UCRowRing.h"

#include "filters/UtilFilter.h"

#include <climits>

const std::uint8_t* StripSourceRow(const UCImageDesc* source, const UCPixelLayout& src, int y) {
  const int first = source && source->stripFlag ? source->stripFirstLine : 0;
  const int local = y - first;
  if (local < 0 || local >= src.lines || !src.pixels) return nullptr;
  return src.pixels + static_cast<std::ptrdiff_t>(src.stride) * local;
}

std::uint8_t** AllocRowRing(UtilFilter* host, int index, int rows, long long rowBytes) {
  const long long pointers = static_cast<long long>(rows) * sizeof(std::uint8_t*);
  const long long bytes = pointers + rows * rowBytes;
  // Tested on the 64-bit sum, before the size is narrowed to int.
  if (bytes > INT_MAX) return nullptr;
  std::uint8_t* buffer = host->AllocWorkBuffer(index, static_cast<int>(bytes));
  if (!buffer) return nullptr;
  auto** ring = reinterpret_cast<std::uint8_t**>(buffer);
  for (int i = 0; i < rows; ++i) ring[i] = buffer + pointers + i * rowBytes;
  return ring;
}
