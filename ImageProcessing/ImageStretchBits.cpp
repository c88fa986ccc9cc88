// Drawing of raw bottom-up rows into an image, in tiles of at most 200 x 200 source pixels.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ImageProcessing/Image.h"
#include "foundation/MemoryBlock.h"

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
  long long lowRow = cySrc > 0 ? ySrc : static_cast<long long>(ySrc) + cySrc + 1;
  if (lowRow < 0 || lowRow + std::llabs(cySrc) > dataRows) return 0;

  int oldMode = SetStretchBltMode(m_hDC, COLORONCOLOR);
  const BITMAPINFOHEADER saved = h;

  int tw = std::abs(cxSrc) < 200 ? cxSrc : 200;
  int th = std::abs(cySrc) < 200 ? cySrc : 200;
  int nx = static_cast<int>(std::floor(static_cast<double>(cxSrc) / tw));
  int ny = static_cast<int>(std::floor(static_cast<double>(cySrc) / th));
  int dw = static_cast<int>(std::floor(static_cast<double>(cxDst) / cxSrc * tw));
  if (std::abs(cxDst) < std::abs(dw)) dw = cxDst;
  int dh = static_cast<int>(std::floor(th * (static_cast<double>(cyDst) / cySrc)));
  if (std::abs(cyDst) < std::abs(dh)) dh = cyDst;
  double spareSrcX = nx ? static_cast<double>(cxSrc - nx * tw) / nx : 0;
  double spareSrcY = ny ? static_cast<double>(cySrc - ny * th) / ny : 0;
  double spareDstX = nx ? static_cast<double>(cxDst - nx * dw) / nx : 0;
  double spareDstY = ny ? static_cast<double>(cyDst - ny * dh) / ny : 0;

  long long stride = ((static_cast<long long>(saved.biBitCount) * saved.biWidth + 31) / 32) * 4;
  const BYTE* data = static_cast<const BYTE*>(bits) + stride * ySrc;
  int J = yDst + cyDst - dh;
  int L = ySrc;
  int total = 0;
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
  for (int i = 0; i < rows; ++i) {
    sumSrcY += spareSrcY;
    sumDstY += spareDstY;
    int extraDstY, extraSrcY;
    if (i == ny - 1) {
      extraDstY = J - yDst;
      extraSrcY = ySrc + cySrc - L - th;
      sumSrcY = sumDstY = 0;
    } else {
      extraDstY = take(sumDstY);
      extraSrcY = take(sumSrcY);
    }
    J -= extraDstY;
    int n = th + extraSrcY;
    h.biHeight = n;
    h.biSizeImage = static_cast<DWORD>(stride * n);
    int X = xDst, S = xSrc;
    int last = 0;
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
      last = StretchDIBits(m_hDC, X, J, dw + extraDstX, dh + extraDstY, S, 0, tw + extraSrcX, n,
                           data, header, DIB_RGB_COLORS, rop);
      X += dw + extraDstX;
      S += tw + extraSrcX;
    }
    if (last != -1) total += last;
    data += h.biSizeImage;
    J -= dh;
    L += n;
  }
  h = saved;
  if (oldMode) SetStretchBltMode(m_hDC, oldMode);
  return total;
}
