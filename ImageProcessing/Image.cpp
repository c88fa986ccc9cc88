/*
 * Owns a memory device context with a bitmap selected into it, or an icon, together with a second
 * CImage that serves as the mask. Creation empties the image, makes the context and bitmap, and
 * remembers the object the bitmap displaced; Release undoes this in reverse. In the creating
 * methods a failed Require lands in the local catch, which cleans up and answers 0. Pixels are
 * reached either straight through the bitmap's memory or through the DIB calls, for which the
 * bitmap is taken out of its context and put back afterwards.
 */
#include "ImageProcessing/Image.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "ImageProcessing/ImageFailure.h"
#include "foundation/Check.h"
#include "foundation/MemoryBlock.h"

using imagefile::Require;

namespace {

// w * h * bytes as an allocation size, 0 when it does not fit an int.
int BufferSize(int w, int h, int bytes) {
  // The product is formed in 64 bits: 30000 x 20000 x 4 is 2,400,000,000, more than an int holds,
  // and gives 0.
  long long n = static_cast<long long>(w) * h * bytes;
  return (w > 0 && h > 0 && n <= INT_MAX) ? static_cast<int>(n) : 0;
}

}  // namespace

CImage::~CImage() { Release(); }

// Rounds a row's byte count up to a multiple of 4, as DIB rows need: 5 becomes 8, and 8 stays 8.
int CImage::WidthBytes(int bytes) {
  return static_cast<int>(std::floor(std::ceil(bytes * 0.25) * 4));
}

// The caller frees the result with FreeVirtualMemory. A negative palette count is taken as 0; more
// than 256 entries, or a failed allocation, gives null.
BITMAPINFO* CImage::BuildBitmapInfo(int width, int height, int bitsPerPixel,
                                    const RGBQUAD* palette, int paletteCount) {
  int count = paletteCount > 0 ? paletteCount : 0;
  if (count > 256) return nullptr;
  auto* info = static_cast<BITMAPINFO*>(AllocVirtualMemory(40 + 4 * count));
  if (!info) return nullptr;
  BITMAPINFOHEADER& h = info->bmiHeader;
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bitsPerPixel);
  h.biCompression = BI_RGB;
  // The cap keeps the count within an int even after rounding up. A 24-bit row 5 pixels wide has
  // 15 bytes and takes 16.
  long long rowBytes = WidthBytes(static_cast<int>(
      std::min<long long>(static_cast<long long>(width) * (bitsPerPixel / 8), INT_MAX / 2)));
  // A negative height marks a top-down bitmap, so its magnitude gives the size.
  h.biSizeImage = static_cast<DWORD>(rowBytes * (height < 0 ? -static_cast<long long>(height) : height));
  h.biClrUsed = static_cast<DWORD>(count);
  h.biClrImportant = static_cast<DWORD>(count);
  if (count > 0 && bitsPerPixel <= 8 && palette)
    std::memcpy(reinterpret_cast<BYTE*>(info) + 40, palette, 4 * static_cast<size_t>(count));
  return info;
}

int CImage::CreateDIB(int cx, int cy, int bitsPerPixel, int paletteCount, const RGBQUAD* palette) {
  return CreateSurface(cx, cy, bitsPerPixel, paletteCount, palette, SurfaceStart::kWhite);
}

int CImage::CreateSurface(int cx, int cy, int bitsPerPixel, int paletteCount, const RGBQUAD* palette,
                          SurfaceStart start) {
  Release();
  HDC screen = ::GetDC(nullptr);
  BITMAPINFO* header = nullptr;
  try {
    Require(screen != nullptr, 0);
    m_hDC = CreateCompatibleDC(screen);
    Require(m_hDC != nullptr, 0);
    // Palette entries only have a meaning up to 8 bits a pixel; deeper surfaces are made without
    // them.
    bool withPalette = bitsPerPixel <= 8 && paletteCount > 0;
    header = BuildBitmapInfo(cx, cy, bitsPerPixel, withPalette ? palette : nullptr,
                             withPalette ? paletteCount : 0);
    Require(header != nullptr, 0);
    void* bits = nullptr;
    // A surface filled white, or written whole by its caller, is not cleared before.
    m_hBitmap = start == SurfaceStart::kBlack
                    ? CreateDIBSection(screen, header, DIB_RGB_COLORS, &bits, nullptr, 0)
                    : CreateDIBSectionUncleared(header, &bits);
    Require(m_hBitmap != nullptr, 0);
    // Cleared after freeing, so that a failure further down does not free it a second time in the
    // catch.
    FreeVirtualMemory(header);
    header = nullptr;
    // The displaced object is kept because Release must select it back before the bitmap can be
    // deleted.
    m_hPrevObject = ::SelectObject(m_hDC, m_hBitmap);
    Require(m_hPrevObject != nullptr, 0);
    if (start == SurfaceStart::kWhite) {
      RECT all{0, 0, cx, cy};
      ::FillRect(m_hDC, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    // Only an empty object: HasMask stays false until CreateMask gives it a surface.
    m_pMask = std::make_unique<CImage>();
    ReleaseDC(nullptr, screen);
    return 1;
  } catch (int) {
    if (header) FreeVirtualMemory(header);
    if (screen) ReleaseDC(nullptr, screen);
    // Drops whatever was built before the failure, so a failed creation leaves the image empty.
    Release();
    return 0;
  }
}

int CImage::Create(int cx, int cy) { return CreateDIB(cx, cy, 32, 0, nullptr); }

int CImage::CreateAtRatio(int cx, int cy, double ratio) {
  const gdi::DeviceScale scale(ratio);
  if (scale.IsIdentity()) return Create(cx, cy);
  // The surface is made at the scaled device size; the bitmap is then told its ratio and logical
  // size, so that drawing calls keep counting in logical pixels.
  if (cx <= 0 || cy <= 0 || !Create(scale.Edge(cx), scale.Edge(cy))) return 0;
  m_hBitmap->SetDevicePixelRatio(ratio, cx, cy);
  return 1;
}

// The screen decides the pixel format here, and no mask object is made; CreateMask adds one when
// it is needed.
int CImage::CreateCompatible(int cx, int cy) {
  Release();
  HDC screen = ::GetDC(nullptr);
  try {
    Require(screen != nullptr, 0);
    m_hDC = CreateCompatibleDC(screen);
    Require(m_hDC != nullptr, 0);
    m_hBitmap = CreateCompatibleBitmap(screen, cx, cy);
    Require(m_hBitmap != nullptr, 0);
    m_hPrevObject = ::SelectObject(m_hDC, m_hBitmap);
    Require(m_hPrevObject != nullptr, 0);
    RECT all{0, 0, cx, cy};
    ::FillRect(m_hDC, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(nullptr, screen);
    return 1;
  } catch (int) {
    if (screen) ReleaseDC(nullptr, screen);
    Release();
    return 0;
  }
}

// On success the image owns the bitmap and Release deletes it; on 0 the caller still owns it. The
// former contents are gone in either case.
int CImage::Attach(HBITMAP bitmap) {
  Release();
  if (!bitmap || GetObjectType(bitmap) != OBJ_BITMAP) return 0;
  m_hDC = CreateCompatibleDC(nullptr);
  if (!m_hDC) return 0;
  m_hBitmap = bitmap;
  m_hPrevObject = ::SelectObject(m_hDC, m_hBitmap);
  return 1;
}

// Only the icon is held, with no context or bitmap, so IsValid stays false while the size queries
// answer from the icon.
int CImage::LoadIconResource(int resourceId, double devicePixelRatio) {
  Release();
  m_hIcon = LoadIconById(resourceId, devicePixelRatio);
  if (!m_hIcon) return 0;
  m_nResourceID = resourceId;
  return 1;
}

int CImage::LoadBitmapResource(int resourceId, double devicePixelRatio) {
  Release();
  m_hDC = CreateCompatibleDC(nullptr);
  if (!m_hDC) return 0;
  HBITMAP loaded = LoadBitmapById(resourceId, devicePixelRatio);
  if (!loaded) {
    DeleteDC(m_hDC);
    m_hDC = nullptr;
    return 0;
  }
  DeleteDC(m_hDC);
  m_hDC = nullptr;
  // The temporary image takes over the loaded bitmap and deletes it on release; this image gets
  // its own 32-bit copy.
  CImage temporary;
  temporary.Attach(loaded);
  // A picture drawn for a screen keeps its ratio.
  const int w = temporary.GetLogicalWidth(), h = temporary.GetLogicalHeight();
  if (CreateAtRatio(w, h, temporary.GetDevicePixelRatio())) {
    // Both contexts count in device pixels while this scope lasts, so the copy is one pixel to one
    // pixel whatever the ratio.
    const DevicePixels to(m_hDC), from(temporary.m_hDC);
    ::BitBlt(m_hDC, 0, 0, GetWidth(), GetHeight(), temporary.m_hDC, 0, 0, SRCCOPY);
  }
  temporary.Release();
  m_nResourceID = resourceId;
  return 1;
}

// Each bitmap moves together with the context it is selected into and the object it displaced, so
// nothing has to be selected anew.
void CImage::Swap(CImage& other) noexcept {
  std::swap(m_hDC, other.m_hDC);
  std::swap(m_hBitmap, other.m_hBitmap);
  std::swap(m_hPrevObject, other.m_hPrevObject);
  std::swap(m_hIcon, other.m_hIcon);
  std::swap(m_nResourceID, other.m_nResourceID);
  std::swap(m_pMask, other.m_pMask);
  std::swap(m_dcWrapper, other.m_dcWrapper);
}

int CImage::CopyFrom(const CImage* source) {
  // Checked before anything is released: an invalid source leaves this image as it was.
  if (!source || !source->IsValid()) return 0;
  int w = source->GetLogicalWidth(), h = source->GetLogicalHeight();
  if (!CreateAtRatio(w, h, source->GetDevicePixelRatio())) return 0;
  {
    const DevicePixels to(m_hDC), from(source->m_hDC);
    ::BitBlt(m_hDC, 0, 0, GetWidth(), GetHeight(), source->m_hDC, 0, 0, SRCCOPY);
  }
  if (source->HasMask()) {
    // The mask is made at the pixel size without a ratio, so its copy needs no DevicePixels scope.
    // If it cannot be made the answer is 0, though the picture is already copied.
    if (!CreateMask()) return 0;
    ::BitBlt(m_pMask->m_hDC, 0, 0, GetWidth(), GetHeight(), source->m_pMask->m_hDC, 0, 0, SRCCOPY);
  }
  return 1;
}

void CImage::Release() {
  if (m_hDC) {
    // GDI does not delete a bitmap that is still selected into a context, so the old object goes
    // back first, then the context goes, then the bitmap. Each handle is cleared, which makes a
    // second Release harmless.
    if (m_hPrevObject) ::SelectObject(m_hDC, m_hPrevObject);
    DeleteDC(m_hDC);
    m_hDC = nullptr;
  }
  m_hPrevObject = nullptr;
  if (m_hBitmap) {
    DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
  }
  if (m_hIcon) {
    DestroyIcon(m_hIcon);
    m_hIcon = nullptr;
  }
  m_nResourceID = 0;
  m_pMask.reset();
  m_dcWrapper.reset();
}

HICON CImage::LoadSharedIcon(int resourceId) {
  // Shared icons stay loaded for the life of the process, like the system's.
  static std::mutex lock;
  static std::map<int, std::unique_ptr<Icon>> loaded;
  // Held through the load as well, so two threads asking for the same icon do not both load it.
  std::lock_guard<std::mutex> guard(lock);
  auto it = loaded.find(resourceId);
  if (it != loaded.end()) return it->second.get();
  HICON icon = LoadIconById(resourceId);
  // The map owns the icon, so callers must not destroy it. A failed load is not stored, and the
  // next call tries again.
  if (icon) loaded[resourceId].reset(icon);
  return icon;
}

// The caller owns the returned bitmap. The mask is not part of it.
HBITMAP CImage::CopyBitmap() const {
  if (!IsValid()) return nullptr;
  const Bitmap& b = *m_hBitmap;
  BITMAPINFO* header = BuildBitmapInfo(b.Width(), b.Height(), b.BitsPerPixel(),
                                       b.Palette().empty() ? nullptr : b.Palette().data(),
                                       static_cast<int>(b.Palette().size()));
  if (!header) return nullptr;
  void* bits = nullptr;
  HBITMAP copy = CreateDIBSection(m_hDC, header, DIB_RGB_COLORS, &bits, nullptr, 0);
  FreeVirtualMemory(header);
  if (!copy) return nullptr;
  // The copy has the same size and depth, hence the same row length, so one block copy carries all
  // the rows.
  std::memcpy(bits, b.Bits(), static_cast<size_t>(b.Stride()) * b.Height());
  // A bitmap header has no field for the ratio or the logical size, so they are passed on
  // separately.
  copy->SetDevicePixelRatio(b.DevicePixelRatio(), b.LogicalWidth(), b.LogicalHeight());
  return copy;
}

// A bitmap goes before an icon; with neither, the width is 0.
int CImage::GetWidth() const {
  if (m_hBitmap) return m_hBitmap->Width();
  int size[2];
  return GetIconSize(size) ? size[0] : 0;
}

int CImage::GetHeight() const {
  if (m_hBitmap) return m_hBitmap->Height();
  int size[2];
  return GetIconSize(size) ? size[1] : 0;
}

int CImage::GetLogicalWidth() const {
  if (m_hBitmap) return m_hBitmap->LogicalWidth();
  return m_hIcon ? m_hIcon->LogicalWidth() : 0;
}

int CImage::GetLogicalHeight() const {
  if (m_hBitmap) return m_hBitmap->LogicalHeight();
  return m_hIcon ? m_hIcon->LogicalHeight() : 0;
}

double CImage::GetDevicePixelRatio() const {
  if (m_hBitmap) return m_hBitmap->DevicePixelRatio();
  // An icon without a colour bitmap takes its ratio from its mask bitmap.
  const Bitmap* icon = m_hIcon ? (m_hIcon->Colour() ? m_hIcon->Colour() : m_hIcon->Mask()) : nullptr;
  return icon ? icon->DevicePixelRatio() : 1.0;
}

int CImage::GetBitmap(BITMAP* out) const {
  if (!IsValid() || !out) return 0;
  return ::GetObject(m_hBitmap, sizeof(BITMAP), out) ? 1 : 0;
}

int CImage::GetIconSize(int out[2]) const {
  if (!m_hIcon || !out) return 0;
  ICONINFO info;
  if (!GetIconInfo(m_hIcon, &info)) return 0;
  int ok = 0;
  if (info.hbmColor) {
    out[0] = info.hbmColor->Width();
    out[1] = info.hbmColor->Height();
    ok = 1;
  }
  // GetIconInfo hands out new bitmaps that the caller must delete, both of them, even though only
  // the colour one gives the size. An icon without a colour bitmap answers 0.
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return ok;
}

int CImage::GetBitsPerPixel() const { return m_hBitmap ? m_hBitmap->BitsPerPixel() : 0; }

int CImage::GetWidthBytes() const {
  if (!m_hBitmap) return 0;
  // Bits are rounded up to whole bytes, then to 4: 10 pixels of 1 bit make 2 bytes and take 4; 5
  // pixels of 24 bits make 15 and take 16.
  return WidthBytes(static_cast<int>((static_cast<long long>(m_hBitmap->Width()) * m_hBitmap->BitsPerPixel() + 7) / 8));
}

BYTE* CImage::GetBits() const {
  if (!IsValid() || !m_hBitmap->IsDibSection()) return nullptr;
  return m_hBitmap->Bits();
}

CDC* CImage::GetDC() {
  if (!IsValid()) return nullptr;
  if (!m_dcWrapper) m_dcWrapper = std::make_unique<CDC>(m_hDC);
  // The wrapper belongs to the image and goes with Release, so the caller must neither delete it
  // nor keep it longer.
  m_dcWrapper->m_hDC = m_hDC;
  return m_dcWrapper.get();
}

BYTE* CImage::GetBits24() {
  if (!IsValid()) return nullptr;
  BITMAPINFO* header = nullptr;
  BYTE* bits = nullptr;
  try {
    // Room for a full table of 256 colours behind the 40-byte header.
    header = static_cast<BITMAPINFO*>(AllocVirtualMemory(40 + 256 * 4));
    Require(header != nullptr, 0);
    header->bmiHeader.biSize = 40;
    // GetDIBits requires that the bitmap is not selected into a context; both ways out of this
    // method select it again.
    DeselectBitmap();
    // With no buffer and a bit count of 0, this call only fills in the header, from which the size
    // is read.
    Require(GetDIBits(m_hDC, m_hBitmap, 0, 0, nullptr, header, DIB_RGB_COLORS), 0);
    int w = header->bmiHeader.biWidth, h = header->bmiHeader.biHeight;
    // At width 5 and height 2 a row takes 16 bytes and the buffer 32.
    long long size = static_cast<long long>(WidthBytes(3 * w)) * h;
    Require(size > 0 && size <= INT_MAX, 0);
    header->bmiHeader.biBitCount = 24;
    header->bmiHeader.biCompression = BI_RGB;
    header->bmiHeader.biSizeImage = static_cast<DWORD>(size);
    bits = static_cast<BYTE*>(AllocVirtualMemory(static_cast<int>(size)));
    Require(bits != nullptr, 0);
    Require(GetDIBits(m_hDC, m_hBitmap, 0, static_cast<UINT>(h), bits, header, DIB_RGB_COLORS), 0);
    ::SelectObject(m_hDC, m_hBitmap);
    FreeVirtualMemory(header);
    return bits;
  } catch (int) {
    ::SelectObject(m_hDC, m_hBitmap);
    if (header) FreeVirtualMemory(header);
    if (bits) FreeVirtualMemory(bits);
    return nullptr;
  }
}

BYTE* CImage::GetBGRA() const {
  BYTE* pixels = GetBits();
  if (!pixels || GetBitsPerPixel() != 32) return nullptr;
  int w = GetWidth(), h = GetHeight();
  int size = BufferSize(w, h, 4);
  if (!size) return nullptr;
  auto* out = static_cast<BYTE*>(AllocVirtualMemory(size));
  if (!out) return nullptr;
  std::memcpy(out, pixels, static_cast<size_t>(size));
  const BYTE* mask = HasMask() ? m_pMask->GetBits() : nullptr;
  // A mask of another size or depth cannot be matched pixel by pixel; it is passed over and the
  // pixels come out opaque.
  bool maskFits = mask && m_pMask->GetWidth() == w && m_pMask->GetHeight() == h &&
                  m_pMask->GetBitsPerPixel() == 32;
  // The bytes run blue, green, red, so the mask's red is at offset 2: pixel 3 reads mask[14] and
  // writes out[15].
  for (int i = 0; i < w * h; ++i) out[4 * i + 3] = maskFits ? mask[4 * i + 2] : 0;
  return out;
}

int CImage::SetBits(int firstLine, int lineCount, int bitsPerPixel, const void* bits) {
  if (!IsValid()) return 0;
  // The header describes the full image height even when only some lines are set; firstLine counts
  // from the bottom row, as the positive height means bottom-up.
  BITMAPINFO* header = BuildBitmapInfo(GetWidth(), GetHeight(), bitsPerPixel, nullptr, 0);
  if (!header) return 0;
  int lines = SetBitsInfo(firstLine, lineCount, header, bits);
  FreeVirtualMemory(header);
  return lines;
}

int CImage::SetBitsInfo(int firstLine, int lineCount, const BITMAPINFO* header, const void* bits) {
  if (!IsValid() || !header || !bits || firstLine < 0 || lineCount <= 0) return 0;
  // SetDIBits, too, needs the bitmap out of its context; it is selected again afterwards, or later
  // drawing would miss it.
  DeselectBitmap();
  int lines = SetDIBits(m_hDC, m_hBitmap, static_cast<UINT>(firstLine), static_cast<UINT>(lineCount),
                        bits, header, DIB_RGB_COLORS);
  ::SelectObject(m_hDC, m_hBitmap);
  return lines;
}

// The caller must select m_hBitmap again when done. Without a context or a displaced object this
// does nothing.
void CImage::DeselectBitmap() {
  if (m_hDC && m_hPrevObject) ::SelectObject(m_hDC, m_hPrevObject);
}

// Uses the size in device pixels, so the mask matches GetBits pixel for pixel. An existing mask is
// thrown away, since CreateSurface releases first.
int CImage::CreateMask() {
  if (!m_pMask) m_pMask = std::make_unique<CImage>();
  // Opaque everywhere: the new surface's zeroed pixels, written by nobody until drawn on.
  return m_pMask->CreateSurface(GetWidth(), GetHeight(), 32, 0, nullptr, SurfaceStart::kBlack);
}

BYTE* CImage::GetMaskPlane() const {
  if (!HasMask()) return nullptr;
  const BYTE* mask = m_pMask->GetBits();
  if (!mask || m_pMask->GetBitsPerPixel() != 32) return nullptr;
  int w = m_pMask->GetWidth(), h = m_pMask->GetHeight();
  int size = BufferSize(w, h, 1);
  if (!size) return nullptr;
  auto* plane = static_cast<BYTE*>(AllocVirtualMemory(size));
  if (!plane) return nullptr;
  // The plane has one byte a pixel and no row padding, in the mask's own row order. Rows of 32-bit
  // pixels have no padding either, so a single index runs through both.
  for (int i = 0; i < size; ++i) plane[i] = mask[4 * static_cast<size_t>(i) + 2];
  return plane;
}

// Takes the plane in the unpadded layout GetMaskPlane gives, width x height bytes.
int CImage::SetMaskPlane(const BYTE* plane) {
  // The mask must have been made at this image's size; an empty mask object is refused.
  if (!plane || !m_pMask || !m_pMask->IsValid()) return 0;
  BYTE* mask = m_pMask->GetBits();
  int w = GetWidth(), h = GetHeight();
  if (!mask || m_pMask->GetWidth() != w || m_pMask->GetHeight() != h ||
      m_pMask->GetBitsPerPixel() != 32)
    return 0;
  long long n = static_cast<long long>(w) * h;
  // Only the red byte changes: plane[10] goes to mask[42], and the bytes beside it keep their
  // values.
  for (long long i = 0; i < n; ++i) mask[4 * i + 2] = plane[i];
  return 1;
}
