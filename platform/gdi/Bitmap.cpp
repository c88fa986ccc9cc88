/*
 * Creates pixel surfaces of 1, 4, 8, 24 or 32 bits per pixel and reads and writes their pixels.
 * The creation functions here all end in Bitmap::Create, which checks the size and allocates the
 * memory that the destructor frees. A raw pixel is a palette index up to 8 bits and a colour from
 * 24 bits on. SetPixel therefore passes a colour through Encode before SetRawPixel stores it, and
 * GetPixel turns RawPixel's answer back into a colour.
 */
#include "platform/gdi/Bitmap.h"

#include <climits>
#include <cstring>

#include "platform/PixelMemory.h"

// Rounds a row up to whole groups of 4 bytes: 5 pixels of 24 bits are 120 bits, which take 16
// bytes. The sum is done in 64 bits, and a row too long for an int gives -1, which Create refuses.
int DibStride(int width, int bitsPerPixel) {
  long long bits = static_cast<long long>(width) * bitsPerPixel;
  long long bytes = ((bits + 31) / 32) * 4;
  return bytes > INT_MAX ? -1 : static_cast<int>(bytes);
}

Bitmap* Bitmap::Create(int width, int height, int bitsPerPixel, const RGBQUAD* palette,
                       int paletteCount, bool dibSection, bool cleared) {
  if (width <= 0 || height <= 0) return nullptr;
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24 &&
      bitsPerPixel != 32)
    return nullptr;
  int stride = DibStride(width, bitsPerPixel);
  if (stride <= 0) return nullptr;
  long long total = static_cast<long long>(stride) * height;
  // Keeps every byte offset inside the surface within an int.
  if (total > INT_MAX) return nullptr;
  // Zeroed: a new surface is black without being written. Only 32-bit rows have no padding
  // bytes that no pixel write reaches, so only they may start unset; the spare bytes after the
  // last row are cleared always.
  const size_t bytes = static_cast<size_t>(total) + 16;
  const bool clear = cleared || bitsPerPixel != 32;
  void* bits = pixelmemory::Allocate(bytes, clear);
  if (!bits) return nullptr;
  if (!clear) std::memset(static_cast<BYTE*>(bits) + total, 0, 16);
  auto* b = new Bitmap;
  b->m_width = width;
  b->m_height = height;
  b->m_logicalWidth = width;
  b->m_logicalHeight = height;
  b->m_bpp = bitsPerPixel;
  b->m_stride = stride;
  b->m_dib = dibSection;
  b->m_bits = static_cast<BYTE*>(bits);
  // Counts the 16 spare bytes too, since Free is given the same size that Allocate was.
  b->m_bytes = bytes;
  if (bitsPerPixel <= 8) {
    // The table has its full size, 16 entries at 4 bits, even when fewer colours are supplied, so
    // every index a pixel can hold has an entry.
    b->m_palette.assign(static_cast<size_t>(1) << bitsPerPixel, RGBQUAD{});
    b->SetPalette(palette, paletteCount);
  }
  return b;
}

Bitmap* Bitmap::CreateAtRatio(int logicalWidth, int logicalHeight, double ratio, bool dibSection) {
  if (logicalWidth <= 0 || logicalHeight <= 0) return nullptr;
  const gdi::DeviceScale scale(ratio);
  // The surface is made at the scaled size in device pixels; the logical size is recorded on it
  // afterwards.
  Bitmap* b = Create(scale.Edge(logicalWidth), scale.Edge(logicalHeight), 32, nullptr, 0, dibSection);
  if (b) b->SetDevicePixelRatio(ratio, logicalWidth, logicalHeight);
  return b;
}

Bitmap::~Bitmap() { pixelmemory::Free(m_bits, m_bytes); }

// Changes only what is recorded about the scale; the pixels and their dimensions stay.
void Bitmap::SetDevicePixelRatio(double ratio, int logicalWidth, int logicalHeight) {
  m_scale = gdi::DeviceScale(ratio);
  m_logicalWidth = logicalWidth;
  m_logicalHeight = logicalHeight;
}

// Replaces the first entries and leaves those past count alone. Surplus colours are ignored, and a
// surface above 8 bits has no palette to change.
void Bitmap::SetPalette(const RGBQUAD* palette, int count) {
  if (!palette || m_palette.empty()) return;
  int n = count < static_cast<int>(m_palette.size()) ? count : static_cast<int>(m_palette.size());
  for (int i = 0; i < n; ++i) m_palette[i] = palette[i];
}

// A point outside the surface gives 0, which a pixel inside may hold as well.
DWORD Bitmap::RawPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  const BYTE* row = Row(y);
  switch (m_bpp) {
    case 32: {
      DWORD v;
      std::memcpy(&v, row + 4 * x, 4);
      return v;
    }
    case 24:
      return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    case 8:
      return row[x];
    case 4:
      // Two pixels share a byte, the left one in the high half: x = 5 is the low half of byte 2.
      return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default:
      // The leftmost pixel is the top bit: x = 10 lies in byte 1, shifted down by 5.
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
  }
}

// Points outside are ignored, and bits of value beyond the pixel's depth are dropped.
void Bitmap::SetRawPixel(int x, int y, DWORD value) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  BYTE* row = Row(y);
  switch (m_bpp) {
    case 32:
      std::memcpy(row + 4 * x, &value, 4);
      break;
    case 24:
      row[3 * x] = static_cast<BYTE>(value);
      row[3 * x + 1] = static_cast<BYTE>(value >> 8);
      row[3 * x + 2] = static_cast<BYTE>(value >> 16);
      break;
    case 8:
      row[x] = static_cast<BYTE>(value);
      break;
    case 4: {
      BYTE& b = row[x >> 1];
      // The other half of the byte belongs to the neighbouring pixel and is kept.
      b = (x & 1) ? static_cast<BYTE>((b & 0xF0) | (value & 0x0F))
                  : static_cast<BYTE>((b & 0x0F) | ((value & 0x0F) << 4));
      break;
    }
    default: {
      BYTE& b = row[x >> 3];
      // For x = 10 this is 0x20 in byte 1; the other seven pixels of the byte keep their bits.
      BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
      b = (value & 1) ? static_cast<BYTE>(b | bit) : static_cast<BYTE>(b & ~bit);
    }
  }
}

COLORREF Bitmap::GetPixel(int x, int y) const {
  DWORD raw = RawPixel(x, y);
  if (m_bpp >= 24) return FromPixel32(raw);
  const RGBQUAD& q = m_palette[raw < m_palette.size() ? raw : 0];
  return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// On a palette surface this finds the entry with the smallest squared distance in red, green and
// blue. With black and white, a grey of 100 is 30000 from black and 72075 from white, so black
// wins.
DWORD Bitmap::Encode(COLORREF colour) const {
  if (m_bpp >= 24) return ToPixel32(colour);
  int best = 0;
  long long bestDist = -1;
  for (size_t i = 0; i < m_palette.size(); ++i) {
    int dr = m_palette[i].rgbRed - GetRValue(colour);
    int dg = m_palette[i].rgbGreen - GetGValue(colour);
    int db = m_palette[i].rgbBlue - GetBValue(colour);
    long long d = dr * dr + dg * dg + db * db;
    // The strict comparison gives a tie to the lower index; -1 means that nothing has been
    // compared yet.
    if (bestDist < 0 || d < bestDist) {
      bestDist = d;
      best = static_cast<int>(i);
      if (d == 0) break;
    }
  }
  return static_cast<DWORD>(best);
}

void Bitmap::SetPixel(int x, int y, COLORREF colour) { SetRawPixel(x, y, Encode(colour)); }

BITMAP Bitmap::Describe() const {
  BITMAP bm;
  bm.bmWidth = m_width;
  bm.bmHeight = m_height;
  // Surfaces that are not DIB sections report rows padded to 2 bytes, whatever the memory uses: 3
  // pixels of 24 bits give 10, against a stride of 12. Their bits are not exposed either.
  bm.bmWidthBytes = m_dib ? m_stride : ((m_width * m_bpp + 15) / 16) * 2;
  bm.bmPlanes = 1;
  bm.bmBitsPixel = static_cast<WORD>(m_bpp);
  bm.bmBits = m_dib ? m_bits : nullptr;
  return bm;
}

namespace {

HBITMAP MakeDIBSection(const BITMAPINFO* header, void** bits, bool cleared) {
  // Cleared first, so every failure below leaves the caller with null.
  if (bits) *bits = nullptr;
  if (!header || header->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return nullptr;
  const BITMAPINFOHEADER& h = header->bmiHeader;
  if (h.biCompression != BI_RGB || h.biPlanes != 1) return nullptr;
  // Top-down sections are not needed by the program: every surface is bottom-up.
  if (h.biHeight <= 0) return nullptr;
  int count = 0;
  if (h.biBitCount <= 8) {
    // A biClrUsed of 0 stands for the full table, 256 colours at 8 bits; a larger count than the
    // depth allows is cut down.
    count = h.biClrUsed ? static_cast<int>(h.biClrUsed) : (1 << h.biBitCount);
    if (count > (1 << h.biBitCount)) count = 1 << h.biBitCount;
  }
  Bitmap* b = Bitmap::Create(h.biWidth, h.biHeight, h.biBitCount, count ? header->bmiColors : nullptr,
                             count, true, cleared);
  // The pointer refers to the bitmap's own memory and ends with it.
  if (b && bits) *bits = b->Bits();
  return b;
}

}  // namespace

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* header, UINT, void** bits, void*, DWORD) {
  return MakeDIBSection(header, bits, true);
}

// Only a 32-bit section can really start unset; Create clears the other depths regardless.
HBITMAP CreateDIBSectionUncleared(const BITMAPINFO* header, void** bits) {
  return MakeDIBSection(header, bits, false);
}

// The result has 32 bits per pixel whatever the device context, which is not consulted.
HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  return Bitmap::Create(width, height, 32, nullptr, 0, false);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1) return nullptr;
  Bitmap* b = Bitmap::Create(width, height, static_cast<int>(bitsPerPixel), nullptr, 0, false);
  if (!b) return nullptr;
  if (b->BitsPerPixel() == 1) {
    // Index 0 is black and 1 is white.
    RGBQUAD mono[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    b->SetPalette(mono, 2);
  }
  if (bits) {
    // Device-dependent rows: top row first, each padded to 2 bytes.
    int src = ((width * static_cast<int>(bitsPerPixel) + 15) / 16) * 2;
    // Source rows end on 2 bytes and the surface's on 4, so the shorter length is copied.
    int n = src < b->Stride() ? src : b->Stride();
    for (int y = 0; y < height; ++y)
      std::memcpy(b->Row(y), static_cast<const BYTE*>(bits) + static_cast<long long>(y) * src, n);
  }
  return b;
}
