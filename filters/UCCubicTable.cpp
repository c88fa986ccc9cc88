/*
 * Evaluates the cubic kernel on first use and hands out one shared table of rounded weights.
 */
#include "filters/UCCubicTable.h"

#include <cmath>

namespace {

double CubicKernel(double x) {
  const double a = -1.0;
  x = std::fabs(x);
  if (x <= 1.0) return (a + 2.0) * x * x * x - (a + 3.0) * x * x + 1.0;
  if (x < 2.0) return a * x * x * x - 5.0 * a * x * x + 8.0 * a * x - 4.0 * a;
  return 0.0;
}

struct CubicTable {
  std::int16_t rows[64][4];
  CubicTable() {
    for (int p = 0; p < 64; ++p) {
      const double t = p / 64.0;
      // Distances to the four samples: phase 32 gives 1.5, 0.5, 0.5, 1.5, hence the weights -128,
      // 640, 640, -128.
      const double at[4] = {1.0 + t, t, 1.0 - t, 2.0 - t};
      for (int k = 0; k < 4; ++k)
        rows[p][k] = static_cast<std::int16_t>(std::lround(CubicKernel(at[k]) * 1024.0));
    }
  }
};

}  // namespace

const UCCubicRow* GetCubicTable() {
  static const CubicTable table;
  return table.rows;
}
