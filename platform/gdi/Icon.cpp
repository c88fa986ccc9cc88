/*
 * Keeps an icon as a colour bitmap plus a mask, draws it scaled to device cells, and passes
 * loading by id to a provider set at run time. CreateIcon builds both bitmaps from raw bits;
 * CopyIcon and GetIconInfo clone them through one helper, so their results don't share pixels with
 * the source. Drawing samples the two bitmaps for each visible target pixel and combines them with
 * what is already there. Loads answer null while no provider is set.
 */
#include "platform/gdi/Icon.h"

#include <atomic>
#include <cstring>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Cursor.h"
#include "platform/gdi/Raster.h"

// Type 0 matches no OBJ_ kind, so GetObject describes nothing for an icon.
Icon::Icon(HBITMAP colour, HBITMAP mask) : GdiObject(0), m_colour(colour), m_mask(mask) {}

Icon::~Icon() = default;

// The size in pixels, taken from the colour bitmap first, then the mask, and 0 with neither. The
// logical sizes below follow the same order.
int Icon::Width() const { return m_colour ? m_colour->Width() : (m_mask ? m_mask->Width() : 0); }
int Icon::Height() const { return m_colour ? m_colour->Height() : (m_mask ? m_mask->Height() : 0); }
int Icon::LogicalWidth() const {
  return m_colour ? m_colour->LogicalWidth() : (m_mask ? m_mask->LogicalWidth() : 0);
}
int Icon::LogicalHeight() const {
  return m_colour ? m_colour->LogicalHeight() : (m_mask ? m_mask->LogicalHeight() : 0);
}

namespace {

// Null gives null, so an icon lacking one of its bitmaps can still be copied.
Bitmap* Copy(const Bitmap* b) {
  if (!b) return nullptr;
  Bitmap* c = Bitmap::Create(b->Width(), b->Height(), b->BitsPerPixel(),
                             b->Palette().empty() ? nullptr : b->Palette().data(),
                             static_cast<int>(b->Palette().size()), b->IsDibSection());
  if (c) {
    std::memcpy(c->Bits(), b->Bits(), static_cast<size_t>(b->Stride()) * b->Height());
    // Create takes no ratio, so it is set separately; without it the copy would lose the source's
    // logical size.
    c->SetDevicePixelRatio(b->DevicePixelRatio(), b->LogicalWidth(), b->LogicalHeight());
  }
  return c;
}

std::atomic<ResourceProvider*> g_provider{nullptr};

}  // namespace

HICON CreateIcon(int width, int height, BYTE planes, BYTE bitsPerPixel, const BYTE* andBits,
                 const BYTE* colourBits) {
  if (planes != 1 || (bitsPerPixel != 24 && bitsPerPixel != 32) || !andBits || !colourBits)
    return nullptr;
  // Held by unique_ptr so that if one bitmap fails the other is freed; release() hands both to the
  // icon at the end.
  std::unique_ptr<Bitmap> mask(CreateBitmap(width, height, 1, 1, andBits));
  std::unique_ptr<Bitmap> colour(Bitmap::Create(width, height, 32, nullptr, 0, false));
  if (!mask || !colour) return nullptr;
  int bytes = bitsPerPixel / 8;
  // Source rows are padded to 16 bits: 3 pixels of 24 bits are 72 bits, giving (72 + 15) / 16 = 5
  // words, or 10 bytes.
  int stride = ((width * bitsPerPixel + 15) / 16) * 2;
  for (int y = 0; y < height; ++y) {
    const BYTE* src = colourBits + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const BYTE* p = src + x * bytes;
      // The first byte goes lowest. The fourth byte of a 32-bit source is not read.
      colour->SetRawPixel(x, y, p[0] | (p[1] << 8) | (p[2] << 16));
    }
  }
  return new Icon(colour.release(), mask.release());
}

BOOL DestroyIcon(HICON icon) {
  if (!icon) return FALSE;
  delete icon;
  return TRUE;
}

HICON CopyIcon(HICON icon) {
  if (!icon) return nullptr;
  return new Icon(Copy(icon->Colour()), Copy(icon->Mask()));
}

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
  if (!icon || !info) return FALSE;
  // A cursor answers its own hot spot; an icon's is its centre.
  if (const Cursor* cursor = dynamic_cast<const Cursor*>(icon)) {
    info->fIcon = FALSE;
    info->xHotspot = static_cast<DWORD>(cursor->HotSpot().x);
    info->yHotspot = static_cast<DWORD>(cursor->HotSpot().y);
  } else {
    info->fIcon = TRUE;
    info->xHotspot = static_cast<DWORD>(icon->Width() / 2);
    info->yHotspot = static_cast<DWORD>(icon->Height() / 2);
  }
  // The caller receives fresh copies and has to free them; either is null if the icon lacks that
  // bitmap.
  info->hbmColor = Copy(icon->Colour());
  info->hbmMask = Copy(icon->Mask());
  return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH, UINT flags) {
  if (!dc || !icon) return FALSE;
  gdi::Raster raster(dc);
  if (!raster.Ok()) return TRUE;
  int iw = icon->Width(), ih = icon->Height();
  if (iw <= 0 || ih <= 0) return FALSE;
  // The icon's pixels fill the device cells of its logical size (or the size asked for).
  const Bitmap* own = icon->Colour() ? icon->Colour() : icon->Mask();
  if (width <= 0) width = own->LogicalWidth();
  if (height <= 0) height = own->LogicalHeight();
  // From here on x, y, width and height are device cells, no longer the context's coordinates.
  const RECT cells = dc->Scale().Rect(RECT{x, y, x + width, y + height});
  x = cells.left;
  y = cells.top;
  width = cells.right - cells.left;
  height = cells.bottom - cells.top;
  if (width <= 0 || height <= 0) return TRUE;
  Bitmap& dst = *raster.Target();
  for (int j = 0; j < height; ++j) {
    // Samples at the centre of each target row: 32 rows drawn in 16 use row 1 for j = 0 and row 31
    // for j = 15. As 2j + 1 stays below 2 * height, the result stays below ih; 64-bit arithmetic
    // keeps the product from overflowing.
    int sy = static_cast<int>((2LL * j + 1) * ih / (2LL * height));
    raster.ForVisible(y + j, x, x + width, [&](int l, int r) {
      for (int px = l; px < r; ++px) {
        // Measured from x, not from the span's start, so clipping doesn't shift the picture.
        int sx = static_cast<int>((2LL * (px - x) + 1) * iw / (2LL * width));
        bool keep = icon->Mask() ? icon->Mask()->RawPixel(sx, sy) != 0 : false;
        DWORD colour = icon->Colour() ? icon->Colour()->RawPixel(sx, sy) & 0xFFFFFF : 0;
        DWORD d = Bitmap::ToPixel32(dst.GetPixel(px, y + j));
        DWORD out = d;
        // The mask must be applied before the XOR. Where it is 0 the target is cleared and the XOR
        // then puts in the plain colour; where it is non-zero the target stays, black leaves it as
        // it was and white inverts it, 0x123456 becoming 0xEDCBA9.
        if (flags & DI_MASK) out = keep ? out : 0;
        if (flags & DI_IMAGE) out ^= colour;
        if (dst.BitsPerPixel() == 32)
          dst.SetRawPixel(px, y + j, out);
        else
          dst.SetPixel(px, y + j, Bitmap::FromPixel32(out));
      }
    });
  }
  return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  // Zero sizes select the icon's logical size.
  return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

// Only the pointer is stored and nothing here deletes it, so the provider must outlive the loads
// that use it. Null switches loading off.
void SetResourceProvider(ResourceProvider* provider) { g_provider.store(provider); }

ResourceProvider* GetResourceProvider() { return g_provider.load(); }

HBITMAP LoadBitmapById(int id) {
  ResourceProvider* p = g_provider.load();
  return p ? p->LoadBitmapResource(id) : nullptr;
}

HICON LoadIconById(int id) {
  ResourceProvider* p = g_provider.load();
  return p ? p->LoadIconResource(id) : nullptr;
}

HBITMAP LoadBitmapById(int id, double ratio) {
  // An identity scale takes the plain load, so LoadBitmapResourceAt is asked only for real
  // scaling.
  if (gdi::DeviceScale(ratio).IsIdentity()) return LoadBitmapById(id);
  ResourceProvider* p = g_provider.load();
  return p ? p->LoadBitmapResourceAt(id, ratio) : nullptr;
}

HICON LoadIconById(int id, double ratio) {
  if (gdi::DeviceScale(ratio).IsIdentity()) return LoadIconById(id);
  ResourceProvider* p = g_provider.load();
  return p ? p->LoadIconResourceAt(id, ratio) : nullptr;
}
