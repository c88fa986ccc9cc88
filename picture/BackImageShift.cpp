/*
 * Scrolls 32-bit pixels inside their own buffer, one row per memmove, with the row order picked
 * from the sign of dy.
 */
#include "picture/BackImageShift.h"

#include <cstdlib>
#include <cstring>

void ShiftBackImage(BYTE* topRow, std::ptrdiff_t rowStep, int width, int height, int dx, int dy) {
  if (!topRow || std::abs(dx) >= width || std::abs(dy) >= height) return;
  // A move by dx = -3 in a row of 10 copies 7 pixels from x 3 to x 0.
  const int count = width - std::abs(dx);
  const int fromX = dx < 0 ? -dx : 0;
  const int toX = dx < 0 ? 0 : dx;
  auto moveRow = [&](int from, int to) {
    std::memmove(topRow + rowStep * to + 4 * toX, topRow + rowStep * from + 4 * fromX,
                 static_cast<std::size_t>(count) * 4);
  };
  // Rows are taken before they are overwritten.
  if (dy > 0) {
    for (int y = height - 1; y >= dy; --y) moveRow(y - dy, y);
  } else {
    for (int y = 0; y < height + dy; ++y) moveRow(y - dy, y);
  }
}
