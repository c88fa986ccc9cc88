// Drawing of raw bottom-up rows into an image, in tiles of at most 200 x 200 source pixels.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/StretchTiles.h"
#include "foundation/MemoryBlock.h"

// The header built here only describes the source rows to StretchBitsTiled. It belongs to this
// call and is freed after drawing, whatever the result; an invalid image or a failed build gives
// 0.
int CImage::StretchBits(int xDst, int yDst, int cxDst, int cyDst, int xSrc, int ySrc, int cxSrc,
                        int cySrc, int bitsPerPixel, int dataWidth, int dataHeight,
                        const void* bits, DWORD rop) {
  if (!IsValid()) return 0;
  BITMAPINFO* header = BuildBitmapInfo(dataWidth, dataHeight, bitsPerPixel, nullptr, 0);
  if (!header) return 0;
  int lines = StretchBitsTiled(xDst, yDst, cxDst, cyDst, xSrc, ySrc, cxSrc, cySrc, bits, header, rop);
  FreeVirtualMemory(header);
  return lines;
}

int CImage::StretchGrayBits(int xDst, int yDst, int cxDst, int cyDst, int xSrc, int ySrc, int cxSrc,
                            int cySrc, int dataWidth, int dataHeight, const void* bits, DWORD rop) {
  if (!IsValid()) return 0;
  // The palette maps each index to the grey of the same level, so byte 200 is drawn as (200, 200,
  // 200) and the samples need no conversion.
  RGBQUAD grey[256];
  for (int i = 0; i < 256; ++i) {
    BYTE v = static_cast<BYTE>(i);
    grey[i] = RGBQUAD{v, v, v, 0};
  }
  BITMAPINFO* header = BuildBitmapInfo(dataWidth, dataHeight, 8, grey, 256);
  if (!header) return 0;
  int lines = StretchBitsTiled(xDst, yDst, cxDst, cyDst, xSrc, ySrc, cxSrc, cySrc, bits, header, rop);
  FreeVirtualMemory(header);
  return lines;
}

int CImage::StretchBitsTiled(int xDst, int yDst, int cxDst, int cyDst, int xSrc, int ySrc,
                             int cxSrc, int cySrc, const void* bits, BITMAPINFO* header, DWORD rop) {
  if (!IsValid() || !bits || !header || header->bmiHeader.biCompression != BI_RGB) return 0;
  BITMAPINFOHEADER& h = header->bmiHeader;
  if (cxSrc == 0 || cySrc == 0 || h.biWidth <= 0 || h.biHeight == 0) return 0;
  // The rows read must lie inside the data the header describes.
  long long dataRows = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
  // A negative cySrc counts down from ySrc: ySrc 9 with cySrc -10 covers rows 0 to 9, and lowRow
  // is 9 - 10 + 1 = 0.
  long long lowRow = cySrc > 0 ? ySrc : static_cast<long long>(ySrc) + cySrc + 1;
  if (lowRow < 0 || lowRow + std::llabs(cySrc) > dataRows) return 0;

  // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
  // words, so 16 bytes.
  long long stride = ((static_cast<long long>(h.biBitCount) * h.biWidth + 31) / 32) * 4;
  const StretchTiles tiles(xDst, yDst, cxDst, cyDst, xSrc, ySrc, cxSrc, cySrc, stride);
  const BYTE* data = static_cast<const BYTE*>(bits) + stride * ySrc;
  int total = 0;
  for (int i = 0; i < static_cast<int>(tiles.Rows().size()); ++i) {
    const int last = StretchTileRow(tiles, i, data + tiles.Rows()[i].dataOffset, header, rop);
    // The tiles of a band share its source rows, so one result per band is added; adding one per
    // tile would count the same lines again. -1 marks refused arguments and adds nothing.
    if (last != -1) total += last;
  }
  return total;
}

int CImage::StretchTileRow(const StretchTiles& tiles, int row, const void* rows,
                           BITMAPINFO* header, DWORD rop) {
  if (!IsValid() || !rows || !header || row < 0 || row >= static_cast<int>(tiles.Rows().size()))
    return -1;
  const StretchTiles::Row& band = tiles.Rows()[static_cast<std::size_t>(row)];
  BITMAPINFOHEADER& h = header->bmiHeader;
  const BITMAPINFOHEADER saved = h;
  long long stride = ((static_cast<long long>(saved.biBitCount) * saved.biWidth + 31) / 32) * 4;
  // The header is narrowed to this band, so that source row 0 in the calls below is the first row
  // at rows. The saved copy puts the caller's header back afterwards.
  h.biHeight = band.sourceRows;
  h.biSizeImage = static_cast<DWORD>(stride * band.sourceRows);
  int oldMode = SetStretchBltMode(m_hDC, COLORONCOLOR);
  int last = 0;
  for (const StretchTiles::Tile& t : band.tiles) {
    last = StretchDIBits(m_hDC, t.x, t.y, t.cx, t.cy, t.xSrc, 0, t.cxSrc, band.sourceRows, rows,
                         header, DIB_RGB_COLORS, rop);
  }
  h = saved;
  // SetStretchBltMode returns 0 when it fails, and then there is no earlier mode to restore.
  if (oldMode) SetStretchBltMode(m_hDC, oldMode);
  return last;
}
