#pragma once
// Pixel surfaces: 32-bit blue-green-red-unused pixels, rows bottom-up (pixel (x, y) with y from the
// top lies at byte (height - 1 - y) * stride + 4 * x), and 1-, 4- and 8-bit palette surfaces.
// A surface made for a screen carries that screen's device pixel ratio: its pixels are the
// device's, its logical size (what drawing calls on it count in) is the pixel size over the
// ratio. Everything else made here has a ratio of 1, its logical size its pixel size.
#include <cstddef>
#include <vector>

#include "platform/gdi/DeviceScale.h"
#include "platform/gdi/GdiObject.h"

class Bitmap : public GdiObject {
 public:
  // Null when the size is not positive, the depth is not 1, 4, 8, 24 or 32, or memory runs out.
  // Pixels start at zero; without cleared, the pixels of a 32-bit bitmap (which has no row
  // padding) are left unset for an owner that writes every one before any is read. palette may
  // be null; missing entries are black.
  static Bitmap* Create(int width, int height, int bitsPerPixel, const RGBQUAD* palette,
                        int paletteCount, bool dibSection, bool cleared = true);
  // A 32-bit surface of logicalWidth x logicalHeight logical pixels at a device pixel ratio:
  // DeviceScale(ratio).Edge(logical) pixels on each side. Null as Create.
  static Bitmap* CreateAtRatio(int logicalWidth, int logicalHeight, double ratio, bool dibSection);
  ~Bitmap() override;

  // The size in pixels.
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  double DevicePixelRatio() const { return m_scale.Ratio(); }
  const gdi::DeviceScale& Scale() const { return m_scale; }
  int LogicalWidth() const { return m_logicalWidth; }
  int LogicalHeight() const { return m_logicalHeight; }
  // Gives the pixels a device pixel ratio and the logical size they show; the pixels stay.
  void SetDevicePixelRatio(double ratio, int logicalWidth, int logicalHeight);
  int BitsPerPixel() const { return m_bpp; }
  int Stride() const { return m_stride; }
  bool IsDibSection() const { return m_dib; }
  BYTE* Bits() { return m_bits; }
  const BYTE* Bits() const { return m_bits; }
  // Start of the row at y counted from the top.
  BYTE* Row(int y) { return m_bits + static_cast<long long>(m_height - 1 - y) * m_stride; }
  const BYTE* Row(int y) const {
    return m_bits + static_cast<long long>(m_height - 1 - y) * m_stride;
  }
  const std::vector<RGBQUAD>& Palette() const { return m_palette; }
  void SetPalette(const RGBQUAD* palette, int count);

  // Colour at (x, y), palette resolved; 0 outside.
  COLORREF GetPixel(int x, int y) const;
  // The nearest palette entry for palette surfaces; nothing outside.
  void SetPixel(int x, int y, COLORREF colour);
  // Palette index (or the 32-bit pixel value) of a colour on this surface.
  DWORD Encode(COLORREF colour) const;
  DWORD RawPixel(int x, int y) const;
  void SetRawPixel(int x, int y, DWORD value);
  BITMAP Describe() const;

  static DWORD ToPixel32(COLORREF c) {
    return (static_cast<DWORD>(GetRValue(c)) << 16) | (static_cast<DWORD>(GetGValue(c)) << 8) |
           GetBValue(c);
  }
  static COLORREF FromPixel32(DWORD p) {
    return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
  }

 private:
  Bitmap() : GdiObject(OBJ_BITMAP) {}

  int m_width = 0;
  int m_height = 0;
  gdi::DeviceScale m_scale;
  int m_logicalWidth = 0;
  int m_logicalHeight = 0;
  int m_bpp = 0;
  int m_stride = 0;
  bool m_dib = false;
  BYTE* m_bits = nullptr;
  std::size_t m_bytes = 0;
  std::vector<RGBQUAD> m_palette;
};

// Row length of a depth and width, rounded up to 4 bytes.
int DibStride(int width, int bitsPerPixel);

// header: a BITMAPINFO with its colour table; bits receives the pixel pointer. Only BI_RGB.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* header, UINT usage, void** bits, void* section,
                         DWORD offset);
// A 32-bit bitmap (not a DIB section) of the given size.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// CreateDIBSection for an owner that writes every pixel before reading any (a fill, a decoder):
// a 32-bit section's pixels are not cleared first. Every other depth comes cleared.
HBITMAP CreateDIBSectionUncleared(const BITMAPINFO* header, void** bits);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
