#pragma once
// The off-screen picture every part of the program draws with: a memory device context with one
// selected bitmap (normally 32-bit, rows bottom-up, pixels read and written directly) or an icon,
// plus an optional mask image of the same size whose red byte is each pixel's transparency
// (0 opaque, 255 fully transparent).
#include <memory>
#include <string>

#include "platform/gdi/ClassLib.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Icon.h"

class CArchive;
class ImageRowSink;
class StretchTiles;

class CImage {
 public:
  CImage() = default;
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;
  virtual ~CImage();

  // Creation, copy and release. Each creation releases the image first.
  int Create(int cx, int cy);
  int CreateDIB(int cx, int cy, int bitsPerPixel, int paletteCount, const RGBQUAD* palette);
  int CreateCompatible(int cx, int cy);
  // A 32-bit image of cx x cy logical pixels made for a screen of a device pixel ratio: its
  // pixels (GetWidth, GetHeight, GetBits) are the device's, the drawing calls on it count in
  // logical pixels (a DevicePixels scope on its context counts in its pixels). Ratio 1: Create.
  int CreateAtRatio(int cx, int cy, double ratio);
  int Attach(HBITMAP bitmap);
  // A ratio other than 1 loads the picture made for a screen of that device pixel ratio.
  int LoadIconResource(int resourceId, double devicePixelRatio = 1.0);
  int LoadBitmapResource(int resourceId, double devicePixelRatio = 1.0);
  int CopyFrom(const CImage* source);
  void Release();
  // Exchanges everything the two images hold (picture, mask, icon, resource id), so that a
  // picture built aside can replace another without a copy that could fail.
  void Swap(CImage& other) noexcept;
  static HICON LoadSharedIcon(int resourceId);
  HBITMAP CopyBitmap() const;

  // Queries.
  BOOL IsValid() const { return m_hDC && m_hBitmap; }
  BOOL HasIcon() const { return m_hIcon != nullptr; }
  // The size in pixels.
  int GetWidth() const;
  int GetHeight() const;
  // The size the drawing calls count in, and the pixels per logical pixel (1 unless made by
  // CreateAtRatio or loaded for a screen).
  int GetLogicalWidth() const;
  int GetLogicalHeight() const;
  double GetDevicePixelRatio() const;
  int GetBitmap(BITMAP* out) const;
  int GetIconSize(int out[2]) const;
  int GetBitsPerPixel() const;
  int GetWidthBytes() const;
  BYTE* GetBits() const;
  CDC* GetDC();
  CImage* GetMask() const { return m_pMask.get(); }
  BOOL HasMask() const { return m_pMask && m_pMask->IsValid(); }
  int GetResourceID() const { return m_nResourceID; }
  static int WidthBytes(int bytes);
  static BITMAPINFO* BuildBitmapInfo(int width, int height, int bitsPerPixel,
                                     const RGBQUAD* palette, int paletteCount);

  // Pixel and mask access. Returned buffers come from AllocVirtualMemory; the caller frees them.
  BYTE* GetBits24();
  BYTE* GetBGRA() const;
  int SetBits(int firstLine, int lineCount, int bitsPerPixel, const void* bits);
  int SetBitsInfo(int firstLine, int lineCount, const BITMAPINFO* header, const void* bits);
  void DeselectBitmap();
  int CreateMask();
  BYTE* GetMaskPlane() const;
  int SetMaskPlane(const BYTE* plane);

  // Drawing on the image's device context; nothing (0) without one.
  void FillRect(int x, int y, int cx, int cy, COLORREF colour);
  void FillRectLTRB(int left, int top, int right, int bottom, COLORREF colour);
  void FillHalftone(int x, int y, int cx, int cy, COLORREF colour);
  void FillHalftoneLTRB(int left, int top, int right, int bottom, COLORREF colour);
  void DrawLine(int x1, int y1, int x2, int y2, int width, COLORREF colour, int penStyle);
  void DrawLinePoints(POINT from, POINT to, int width, COLORREF colour, int penStyle);
  void DrawFrame(const RECT* r, int width, COLORREF colour, int penStyle);
  BOOL DrawRectangle(int left, int top, int right, int bottom, COLORREF pen, COLORREF brush);
  BOOL DrawRectangleRect(RECT r, COLORREF pen, COLORREF brush);
  BOOL Ellipse(int left, int top, int right, int bottom);
  BOOL EllipseRect(const RECT* r);
  BOOL Polygon(const POINT* points, int count);
  BOOL Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
  BOOL PieRect(const RECT* r, int x1, int y1, int x2, int y2);
  BOOL MoveTo(int x, int y, POINT* previous = nullptr);
  BOOL LineTo(int x, int y);
  HGDIOBJ SelectObject(HGDIOBJ object);
  int SelectClipRgn(CRgn* region);
  int SetROP2(int mode);
  int SetBkMode(int mode);
  COLORREF SetBkColor(COLORREF colour);
  COLORREF SetTextColor(COLORREF colour);
  int DrawText(const std::string& text, int count, RECT* r, UINT format);
  SIZE GetTextExtent(const std::string& text);
  BOOL DrawEdge(int left, int top, int right, int bottom, UINT edge, UINT flags);
  BOOL DrawEdgeRect(RECT* r, UINT edge, UINT flags);
  BOOL BitBltToImage(CImage* destination, int x, int y, int cx, int cy, int xSrc, int ySrc,
                     DWORD rop);
  BOOL BitBltToHDC(HDC destination, int x, int y, int cx, int cy, int xSrc, int ySrc, DWORD rop);
  BOOL BitBltToDC(CDC* destination, int x, int y, int cx, int cy, int xSrc, int ySrc, DWORD rop);
  BOOL StretchBltToImage(CImage* destination, int x, int y, int cx, int cy, int xSrc, int ySrc,
                         int cxSrc, int cySrc, DWORD rop);
  BOOL StretchBltToHDC(HDC destination, int x, int y, int cx, int cy, int xSrc, int ySrc,
                       int cxSrc, int cySrc, DWORD rop);
  BOOL StretchBltToDC(CDC* destination, int x, int y, int cx, int cy, int xSrc, int ySrc,
                      int cxSrc, int cySrc, DWORD rop);
  BOOL DrawIconToHDC(HDC destination, int x, int y);
  BOOL DrawIconToImage(CImage* destination, int x, int y);
  BOOL DrawIconToDC(CDC* destination, int x, int y);
  // Only the picture turns; its mask stays as it is.
  BOOL FlipVertical();
  BOOL Rotate180();

  // Pixel operations through masks; they count in pixels on an image for a screen too.
  int SetMaskFromColorKey(const CImage* source, COLORREF key);
  int AlphaBlendTo(CImage* destination, int x, int y, int cx, int cy, int xSrc, int ySrc);
  int CompositeTo(CImage* destination, int x, int y, int cx, int cy, int xSrc, int ySrc);
  int StretchAlphaBlendTo(CImage* destination, int x, int y, int cx, int cy, int xSrc, int ySrc,
                          int cxSrc, int cySrc);
  int StretchCompositeTo(CImage* destination, int x, int y, int cx, int cy, int xSrc, int ySrc,
                         int cxSrc, int cySrc);
  int StretchBits(int xDst, int yDst, int cxDst, int cyDst, int xSrc, int ySrc, int cxSrc,
                  int cySrc, int bitsPerPixel, int dataWidth, int dataHeight, const void* bits,
                  DWORD rop);
  int StretchGrayBits(int xDst, int yDst, int cxDst, int cyDst, int xSrc, int ySrc, int cxSrc,
                      int cySrc, int dataWidth, int dataHeight, const void* bits, DWORD rop);
  int StretchBitsTiled(int xDst, int yDst, int cxDst, int cyDst, int xSrc, int ySrc, int cxSrc,
                       int cySrc, const void* bits, BITMAPINFO* header, DWORD rop);
  // One row of tiles of StretchBitsTiled: rows holds the tile row's source rows only (its
  // lowest, bottom-up, first), described by header; header's height and size are set for the
  // call and put back. The lines drawn by the row's last tile, or -1.
  int StretchTileRow(const StretchTiles& tiles, int row, const void* rows, BITMAPINFO* header,
                     DWORD rop);

  // Pictures from and to files; results are enumImageResult values. The loads release the image
  // first (the two thumbnail loads do not) and leave it empty on failure; the saves answer
  // IMG_NOT_AVAILABLE for an invalid image without touching any file.
  // The reader is chosen by the extension's first 4 or 5 letters (".jpg", ".jpeg", ".bmp",
  // ".tif", ".tiff", ".eff", ".tga"); ".ef2" answers IMG_NOT_AVAILABLE, anything else
  // IMG_UNSUPPORTED.
  int LoadFile(const std::string& path);
  // As LoadFile without Targa; the values after the path go to the reader's fitted load.
  int LoadFileFitted(const std::string& path, int targetWidth, int targetHeight, int* outSize,
                     double* outScale, COLORREF background, BOOL fitSize, const int* maxSize);
  // The reader chosen by the whole extension; its raw 32-bit buffer and mask plane.
  static int ReadRawFile(const std::string& path, BYTE** pixels, BYTE** maskPlane, int* outSize,
                         const int* maxSize);
  // ReadRawFile without a plane, the reader chosen by the file's first bytes, for files whose
  // name says nothing of their kind (working copies are named .tmp): JPEG, EFF, TIFF, bitmaps,
  // and the program's 32-bit bitmaps with their transparency in the fourth byte (maxSize is not
  // checked for these, which only the program writes). Another kind answers IMG_UNSUPPORTED, a
  // file that cannot be opened IMG_FILE_NOT_FOUND or IMG_OPEN_FAILED.
  static int ReadRawFileByContent(const std::string& path, BYTE** pixels, int* outSize,
                                  const int* maxSize);
  // The picture's size as the head of a file ReadRawFileByContent reads tells it, nothing
  // decoded: IMG_OK with the size; a file that cannot be opened as ReadRawFileByContent
  // answers, one whose head does not read (or, for the program's own 32-bit bitmaps, whose rows
  // are not all there) IMG_READ_ERROR or its reader's failure, with a size of 0 x 0.
  static int ReadSizeByContent(const std::string& path, int* outSize);
  // ReadRawFile's picture (without a plane) handed to sink row by row, never held whole, for the
  // files ReadRawFile reads with a reader that has rows (EFF files, JPEG pictures of one or
  // three components): ReadRawFile's result and size. Any other file answers IMG_UNSUPPORTED
  // with *wholeOnly set, nothing read. byContent: the kind is told by the first bytes, as
  // ReadRawFileByContent tells it.
  static int ReadRawFileRows(const std::string& path, const int* maxSize, int* outSize,
                             ImageRowSink& sink, bool* wholeOnly, bool byContent = false);
  // A 32-bit work file whose fourth byte is the mask.
  int LoadBMP(const std::string& path);
  int LoadJPEG(const std::string& path);
  int LoadEFFThumbnail(const std::string& path);
  int LoadJPEGThumbnail(const std::string& path);
  int SaveBMP(const std::string& path);
  int SaveJPEG(const std::string& path, int sampling, int quality);
  int SaveEFF(const std::string& path, int sampling, int quality);
  // Writes the rectangle (top-down coordinates) of a JPEG file as a new JPEG file; an empty
  // rectangle writes the whole picture. 1, or 0 with nothing written.
  static BOOL CropJPEGFile(const std::string& source, const std::string& destination, RECT r);

  // The image and its mask from width x height 32-bit bottom-up pixels whose fourth byte is the
  // transparency: at their own size, reduced into targetSize (fitSize set), or placed centred
  // in an image of targetSize filled with background (fitSize clear). scaleOut receives the
  // scale whenever the picture was fitted. An enumImageResult; a null or empty buffer gives
  // IMG_FAILED and leaves the image as it was.
  int SetFromBGRA(const BYTE* pixels, int width, int height, const int* targetSize,
                  double* scaleOut, COLORREF background, BOOL fitSize);

  // The clipboard form: the path of a 32-bit work file in the temporary clip folder. Loading
  // accepts only a file directly inside that folder; anything else leaves the image empty.
  void Serialize(CArchive& archive);

 private:
  // A reader that writes every pixel of a new image itself makes it without the white fill.
  friend class CImageFile;

  // How a new surface's pixels start: white (filled once, over memory not cleared before), black
  // (the zeroed memory, written by nobody), or unset for a caller that writes every pixel.
  enum class SurfaceStart { kWhite, kBlack, kWrittenByCaller };
  // CreateDIB's work.
  int CreateSurface(int cx, int cy, int bitsPerPixel, int paletteCount, const RGBQUAD* palette,
                    SurfaceStart start);

  HDC m_hDC = nullptr;
  HBITMAP m_hBitmap = nullptr;
  HGDIOBJ m_hPrevObject = nullptr;
  HICON m_hIcon = nullptr;
  int m_nResourceID = 0;
  std::unique_ptr<CImage> m_pMask;
  std::unique_ptr<CDC> m_dcWrapper;
};
