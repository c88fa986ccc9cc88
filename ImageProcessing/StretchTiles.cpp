/*
 * Splits one stretch into a grid of smaller ones, all worked out in the constructor and only read
 * afterwards. Source bands are taken from ySrc upwards while destination rows are placed from the
 * bottom edge up, matching bottom-up data. Each band records its byte offset, so it can be loaded
 * and drawn separately.
 */
#include "ImageProcessing/StretchTiles.h"

#include <cmath>
#include <cstdlib>

#include "platform/Types.h"

StretchTiles::StretchTiles(int xDst, int yDst, int cxDst, int cyDst, int xSrc, int ySrc,
                           int cxSrc, int cySrc, long long stride) {
  int tw = std::abs(cxSrc) < 200 ? cxSrc : 200;
  int th = std::abs(cySrc) < 200 ? cySrc : 200;
  int nx = static_cast<int>(std::floor(static_cast<double>(cxSrc) / tw));
  int ny = static_cast<int>(std::floor(static_cast<double>(cySrc) / th));
  int dw = static_cast<int>(std::floor(static_cast<double>(cxDst) / cxSrc * tw));
  // Floor moves a negative width away from zero, so a mirrored tile could otherwise come out wider
  // than the whole destination.
  if (std::abs(cxDst) < std::abs(dw)) dw = cxDst;
  int dh = static_cast<int>(std::floor(th * (static_cast<double>(cyDst) / cySrc)));
  if (std::abs(cyDst) < std::abs(dh)) dh = cyDst;
  // What whole tiles leave over is shared among them: 450 source columns make 2 tiles of 200 with
  // 25 spare each, so both become 225 wide.
  double spareSrcX = nx ? static_cast<double>(cxSrc - nx * tw) / nx : 0;
  double spareSrcY = ny ? static_cast<double>(cySrc - ny * th) / ny : 0;
  double spareDstX = nx ? static_cast<double>(cxDst - nx * dw) / nx : 0;
  double spareDstY = ny ? static_cast<double>(cyDst - ny * dh) / ny : 0;

  long long offset = 0;
  int J = yDst + cyDst - dh;
  int L = ySrc;
  double sumSrcY = 0, sumDstY = 0, sumSrcX = 0, sumDstX = 0;
  // Floor of a running sum of at least 1; the sum keeps its fraction.
  auto take = [](double& sum) {
    if (sum < 1) return 0;
    double whole = std::floor(sum);
    sum -= whole;
    return static_cast<int>(whole);
  };
  int rows = ny < 1 ? 1 : ny;
  int cols = nx < 1 ? 1 : nx;
  m_rows.reserve(static_cast<std::size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    sumSrcY += spareSrcY;
    sumDstY += spareDstY;
    int extraDstY, extraSrcY;
    // The last band takes exactly what remains, so rounding leaves no gap at the edge.
    if (i == ny - 1) {
      extraDstY = J - yDst;
      extraSrcY = ySrc + cySrc - L - th;
      sumSrcY = sumDstY = 0;
    } else {
      extraDstY = take(sumDstY);
      extraSrcY = take(sumSrcY);
    }
    // J is the row's top edge: lowered by the extra height before placing and by dh afterwards, it
    // keeps neighbouring rows touching.
    J -= extraDstY;
    int n = th + extraSrcY;
    Row row{L, offset, n, {}};
    row.tiles.reserve(static_cast<std::size_t>(cols));
    int X = xDst, S = xSrc;
    for (int j = 0; j < cols; ++j) {
      sumSrcX += spareSrcX;
      sumDstX += spareDstX;
      int extraDstX, extraSrcX;
      if (j == nx - 1) {
        extraDstX = xDst + cxDst - dw - X;
        extraSrcX = xSrc + cxSrc - tw - S;
        sumSrcX = sumDstX = 0;
      } else {
        extraDstX = take(sumDstX);
        extraSrcX = take(sumSrcX);
      }
      row.tiles.push_back(Tile{X, J, dw + extraDstX, dh + extraDstY, S, tw + extraSrcX});
      X += dw + extraDstX;
      S += tw + extraSrcX;
    }
    m_rows.push_back(std::move(row));
    // The band's size as the bitmap header holds it.
    offset += static_cast<DWORD>(stride * n);
    J -= dh;
    L += n;
  }
}

// Sizes a buffer that can hold any one band, which may exceed 200 rows once spare rows are added.
int StretchTiles::TallestBand() const {
  int tallest = 0;
  for (const Row& row : m_rows) tallest = row.sourceRows > tallest ? row.sourceRows : tallest;
  return tallest;
}
