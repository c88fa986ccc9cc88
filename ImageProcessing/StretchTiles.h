#pragma once
// The tiles CImage::StretchBitsTiled draws a stretch with: rows of tiles of at most 200 x 200
// source pixels, each row reading its own band of source rows. Worked out once, a row can be
// drawn as soon as its band is there, from a buffer holding only that band, with the same
// calls (so the same pixels) as the whole stretch.
#include <cstddef>
#include <vector>

class StretchTiles {
 public:
  // One StretchDIBits call: the destination rectangle and the source columns; the source rows
  // are the whole band of its row.
  struct Tile {
    int x, y, cx, cy;
    int xSrc, cxSrc;
  };
  struct Row {
    long long firstSourceRow;  // the band's lowest row (bottom-up), counted from the data's start
    long long dataOffset;      // where the band starts, in bytes after the data's row ySrc
    int sourceRows;            // the band's height
    std::vector<Tile> tiles;
  };

  // The tiles of a stretch of source (xSrc, ySrc, cxSrc, cySrc) to destination (xDst, yDst,
  // cxDst, cyDst) over data rows of stride bytes; cxSrc and cySrc are not 0.
  StretchTiles(int xDst, int yDst, int cxDst, int cyDst, int xSrc, int ySrc, int cxSrc,
               int cySrc, long long stride);

  const std::vector<Row>& Rows() const { return m_rows; }
  // The tallest band.
  int TallestBand() const;

 private:
  std::vector<Row> m_rows;
};
