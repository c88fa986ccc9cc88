#pragma once
// A canvas larger than any bitmap the drawing layer should hold at once: the 32-bit pixels
// (blue, green, red, fourth byte; rows bottom-up, 4 x width bytes apart) live in one
// page-allocated buffer, and drawing goes through a small temporary bitmap (a band of 64 rows or
// a tile of 64 x 64 pixels) copied out of the buffer, drawn on and copied back. An optional
// companion canvas of the same size, the mask, holds the transparency (0 opaque, 255
// transparent). Its drawing behaves as on a 32-bit canvas whose byte 2 is the transparency, but
// it keeps only that byte, one byte a pixel (rows bottom-up, width bytes apart): a page-sized
// mask then costs a quarter of the page. Its bands and tiles are spread into the 32-bit
// temporary bitmap (the byte in blue, green, red and the fourth byte) and folded back from byte 2.
#include <memory>
#include <string>

#include "ImageProcessing/PixelConvert.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/Types.h"

class CLargeImage {
 public:
  CLargeImage() = default;
  CLargeImage(const CLargeImage&) = delete;
  CLargeImage& operator=(const CLargeImage&) = delete;
  virtual ~CLargeImage();

  // Releases, then makes a canvas of cx x cy with every byte 0xFF; 1 or 0.
  int Create(int cx, int cy);
  // Frees pixels and mask; the size becomes 0.
  void Release();
  int IsValid() const { return m_pBits && m_nWidth > 0 && m_nHeight > 0; }
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  // Bytes a pixel: 4, or 1 on a mask canvas.
  int GetPixelBytes() const { return m_nPixelBytes; }
  // The pixel buffer (null when empty; GetPixelBytes bytes a pixel) and the mask canvas (null
  // until CreateMask).
  const BYTE* GetBits() const { return m_pBits.get(); }
  const CLargeImage* GetMask() const { return m_pMask.get(); }
  CLargeImage* GetMask() { return m_pMask.get(); }

  // The mask canvas at this size, all black (opaque); 1 or 0.
  int CreateMask();
  // Mask byte 2 := 255 where the source pixel's blue, green and red are the key's, else 0. The
  // sizes must match and the mask must exist; 1 or 0.
  int SetMaskFromColorKey(const CLargeImage* source, COLORREF key);
  // A new page-allocated copy of the mask's plane, in memory order; null without a valid mask.
  // The caller frees it.
  BYTE* GetMaskPlane() const;

  // A solid rectangle, band by band; 1 or 0.
  int FillRect(int x, int y, int cx, int cy, COLORREF colour);
  // Formatted text (UTF-8, count in bytes or -1), tile by tile; each tile sees the whole text at
  // its true position and clips it. The last tile's drawing answer, 0 when nothing was drawn.
  int DrawText(const char* text, int count, const RECT* r, UINT format);
  // Font (not owned), background mode (-1 leaves the drawing layer's) and colours for DrawText.
  void SetFont(HFONT font) { m_hFont = font; }
  void SetBkMode(int mode) { m_nBkMode = mode; }
  void SetBkColor(COLORREF colour);
  void ResetBkColor();
  void SetTextColor(COLORREF colour);
  void ResetTextColor();
  // The whole string in the font, measured on the screen's context; 0, 0 without one.
  SIZE GetTextExtent(const std::string& text);

  // A clip rectangle (canvas pixels, y from the top) that bounds every drawing operation below
  // and FillRect and DrawText above, like a clip region on a device context; null removes it.
  void SetClipRect(const RECT* clip);

  // A canvas (or its mask) drawn into this one with the drawing layer's nearest-pixel stretch
  // (each destination pixel takes the source pixel under its centre): the source rectangle
  // (y from the top) onto the destination rectangle, both with positive extents, clipped to
  // the canvas and the clip rectangle. Source pixels outside the source leave the canvas as it
  // was. Onto a mask canvas a 32-bit source gives its byte 2; a mask canvas is no source for a
  // 32-bit canvas. 1, or 0 for an invalid canvas or source, such a source or an empty extent.
  int StretchBltFrom(const CLargeImage* source, int x, int y, int cx, int cy, int xSrc, int ySrc,
                     int cxSrc, int cySrc);

  // Faster forms for canvases drawn whole at print size (LargeImageDraw.cpp).
  // The mask canvas at this size, all transparent (every byte 0xFF); 1 or 0.
  int CreateClearMask();
  // The pixels FillRect gives, written straight into the buffer, clipped to the clip
  // rectangle; 1, or 0 for an invalid canvas.
  int FillSolid(int x, int y, int cx, int cy, COLORREF colour);
  // DrawText in strips of at most 64 rows, each as wide as the covered part of the rectangle
  // (never wider than the canvas) instead of 64 x 64 tiles: the same pixels with far fewer
  // drawing passes for long lines.
  int DrawTextStrips(const char* text, int count, const RECT* r, UINT format);
  // A picture given as width x height 32-bit bottom-up rows whose fourth byte is the
  // transparency, turned first by quarters quarter turns clockwise (1..3; any other count
  // leaves it unturned), layered over the canvas as CImage::StretchCompositeTo layers a picture
  // with its mask over another: the source rectangle (in the turned picture) is first cut to
  // the picture, then stretched over the whole destination rectangle, and the canvas's mask
  // receives the combined transparency. The same pixels as making the picture and its mask,
  // turning both and compositing them, without making any of them. 1, or 0 for an invalid
  // canvas or picture, a canvas without mask, or an empty extent.
  int StretchCompositeRawFrom(const BYTE* pixels, int width, int height, int quarters, int x,
                              int y, int cx, int cy, int xSrc, int ySrc, int cxSrc, int cySrc);

  // Writes canvas and mask as an EFF picture, reduced by area averaging into maxSize (width,
  // height) when given and exceeded; sizeOut receives the written size (a mask canvas itself
  // has no picture to write: IMG_NOT_AVAILABLE). An enumImageResult;
  // a failure of the resize is thrown on as its enumErrorID, with every buffer freed.
  int SaveEFF(const std::string& path, const int* maxSize, int* sizeOut, int sampling,
              int quality);

 private:
  // A canvas of the given bytes a pixel (the mask's form is 1) for its whole life.
  explicit CLargeImage(int pixelBytes) : m_nPixelBytes(pixelBytes) {}
  // The mask canvas made at this size, or the existing one kept; null when it cannot be made.
  CLargeImage* MaskCanvas();

  // The band or tile: 1 when it is open or there was nothing to open, 0 on failure (the band
  // then ended). Rows and y count from the top of the canvas.
  int OpenBand(int firstRow, int rowCount, int width, int height, BYTE* pixels);
  int CloseBand(int firstRow, int rowCount, int width, int height, BYTE* pixels);
  int OpenTile(int x, int y, int cx, int cy, int width, int height, BYTE* pixels);
  int CloseTile(int x, int y, int cx, int cy, int width, int height, BYTE* pixels);
  void EndBand();
  // DrawText through tiles of tileWidth x 64 pixels.
  int DrawTextTiled(const char* text, int count, const RECT* r, UINT format, int tileWidth);

  pixelconvert::PageBuffer m_pBits;  // page-allocated
  int m_nPixelBytes = 4;
  int m_nWidth = 0;
  int m_nHeight = 0;
  std::unique_ptr<CLargeImage> m_pMask;
  HDC m_hBandDC = nullptr;
  HBITMAP m_hBandBitmap = nullptr;
  HGDIOBJ m_hPrevObject = nullptr;
  HFONT m_hFont = nullptr;
  int m_nBkMode = -1;
  COLORREF m_crText = 0;
  BOOL m_bTextColorSet = FALSE;
  COLORREF m_crBk = 0;
  BOOL m_bBkColorSet = FALSE;
  RECT m_rcClip{0, 0, 0, 0};
  BOOL m_bClip = FALSE;
};
