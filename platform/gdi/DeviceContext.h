#pragma once
// Device contexts: the selected bitmap, pen, brush and font, the text and mixing attributes and
// the clip region, and the drawing calls on them. Shapes follow the platform's pixel rules: the
// right and bottom edges of rectangles are outside, a line leaves out its end point, nothing is
// antialiased.
//
// On a bitmap with a device pixel ratio (one made for a screen) the calls take logical
// coordinates and draw at the device's resolution: every logical pixel a shape covers at ratio
// 1 becomes the device pixels of its cell (DeviceScale), wide pens, curves and polygons are the
// same outlines scaled, texts are laid out in the font scaled to device pixels, and a transfer
// between bitmaps of different ratios scales the source to the destination's cells. Extents and
// metrics of texts, clip boxes and device capabilities answer in logical pixels. A DevicePixels
// scope makes the calls count in the bitmap's own pixels instead, for drawings made at the
// device's resolution by their own geometry.
#include <memory>
#include <string>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Region.h"

class DeviceContext {
 public:
  explicit DeviceContext(bool screen);
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;
  ~DeviceContext();

  bool IsScreen() const { return m_screen; }
  // The selected bitmap, null for the screen and for the 1 x 1 placeholder of a new context.
  Bitmap* Target() const;
  // How the calls' coordinates reach the bitmap's pixels: its device pixel ratio, or 1 inside
  // a DevicePixels scope and without a bitmap.
  gdi::DeviceScale Scale() const;

  HBITMAP bitmap;
  HPEN pen;
  HBRUSH brush;
  HFONT font;
  COLORREF textColour = RGB(0, 0, 0);
  COLORREF bkColour = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  int polyFillMode = ALTERNATE;
  POINT position;
  std::unique_ptr<Region> clip;  // in device pixels; null: no clip region
  int devicePixels = 0;          // DevicePixels scopes alive

 private:
  bool m_screen;
};

// While it lives, the context's calls count in its bitmap's own pixels whatever its ratio.
class DevicePixels {
 public:
  explicit DevicePixels(HDC dc) : m_dc(dc) {
    if (m_dc) ++m_dc->devicePixels;
  }
  ~DevicePixels() {
    if (m_dc) --m_dc->devicePixels;
  }
  DevicePixels(const DevicePixels&) = delete;
  DevicePixels& operator=(const DevicePixels&) = delete;

 private:
  HDC m_dc;
};

// Contexts. GetDC(null) gives the screen's context, released with ReleaseDC.
HDC GetDC(void* window);
int ReleaseDC(void* window, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);

// Selection: the previous object of the same kind; null on failure. A region selects a copy as
// the clip region and answers its kind (cast), as the platform does.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
int SelectClipRgn(HDC dc, HRGN region);
int GetClipBox(HDC dc, RECT* box);

// Attributes: each answers the previous value (0 without a context; CLR_INVALID for colours).
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
int SetBkMode(HDC dc, int mode);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF SetTextColor(HDC dc, COLORREF colour);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
int SetPolyFillMode(HDC dc, int mode);

// Pixels.
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);

// Shapes with the selected pen and brush, mixed by the ROP2 mode and clipped.
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
int FillRect(HDC dc, const RECT* r, HBRUSH brush);
int FrameRect(HDC dc, const RECT* r, HBRUSH brush);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
BOOL PaintRgn(HDC dc, HRGN region);
BOOL InvertRgn(HDC dc, HRGN region);
BOOL InvertRect(HDC dc, const RECT* r);
BOOL DrawEdge(HDC dc, RECT* r, UINT edge, UINT flags);

// Block transfers. Negative extents mirror: the rectangle then runs from the origin pixel
// backwards (origin, origin - 1, ...). The stretch picks whole source pixels.
BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc, int cxSrc,
                int cySrc, DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int cx, int cy, DWORD rop);

// Device-independent rows. Bottom-up data (positive header height) count source y from the
// bottom row; the answers are the rows handled, 0 (or -1 for StretchDIBits) on failure.
int StretchDIBits(HDC dc, int x, int y, int cx, int cy, int xSrc, int ySrc, int cxSrc, int cySrc,
                  const void* bits, const BITMAPINFO* header, UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD cx, DWORD cy, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* header, UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT lines, const void* bits,
              const BITMAPINFO* header, UINT usage);
// With bits null: fills the header's description (and colour table for palette bitmaps).
int GetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT lines, void* bits, BITMAPINFO* header,
              UINT usage);

// Text (UTF-8). count is in bytes, -1 for a NUL-ended text.
BOOL TextOut(HDC dc, int x, int y, const char* text, int count);
int DrawText(HDC dc, const char* text, int count, RECT* r, UINT format);
BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, SIZE* size);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
int GetTextFace(HDC dc, int size, char* face);
