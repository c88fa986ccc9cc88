/*
 * Keeps the state of a drawing context: selected objects, clip and modes. Selecting a bitmap gives
 * a memory context a target, whose scale then turns logical coordinates into device pixels for
 * clipping and pixel access. Screen contexts, and memory contexts still holding the placeholder,
 * have no target, so pixel calls on them fail. Setters return the previous value, which lets a
 * caller restore it.
 */
#include "platform/gdi/DeviceContext.h"

#include <cstring>

#include "platform/gdi/Raster.h"

namespace {

// What a new memory context holds before a bitmap is selected into it.
HBITMAP Placeholder() {
  // Made once, on first use, and shared by all contexts. Target() recognises it by address, so
  // selecting it back leaves a memory context without a target again.
  static Bitmap* const b = [] {
    Bitmap* p = Bitmap::Create(1, 1, 1, nullptr, 0, false);
    p->MarkStock();
    return p;
  }();
  return b;
}

}  // namespace

DeviceContext::DeviceContext(bool screen)
    : bitmap(Placeholder()),
      pen(static_cast<HPEN>(GetStockObject(BLACK_PEN))),
      brush(static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))),
      font(static_cast<HFONT>(GetStockObject(SYSTEM_FONT))),
      m_screen(screen) {}

DeviceContext::~DeviceContext() = default;

Bitmap* DeviceContext::Target() const {
  if (m_screen || bitmap == Placeholder()) return nullptr;
  return bitmap;
}

gdi::DeviceScale DeviceContext::Scale() const {
  const Bitmap* b = Target();
  // While devicePixels is nonzero the scale is the identity, so coordinates count the bitmap's own
  // pixels whatever its ratio.
  return b && devicePixels == 0 ? b->Scale() : gdi::DeviceScale();
}

HDC GetDC(void* window) {
  if (window) return nullptr;  // window contexts belong to the shell
  return new DeviceContext(true);
}

int ReleaseDC(void*, HDC dc) {
  if (!dc || !dc->IsScreen()) return 0;
  delete dc;
  return 1;
}

// The argument is unused: depth and scale come from the bitmap selected later.
HDC CreateCompatibleDC(HDC) { return new DeviceContext(false); }

BOOL DeleteDC(HDC dc) {
  if (!dc) return FALSE;
  delete dc;
  return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
  if (!dc) return 0;
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return dc->Target() ? dc->Target()->BitsPerPixel() : 32;
    case PLANES: return 1;
    case HORZRES:
      if (!dc->Target()) return GetSystemMetrics(SM_CXSCREEN);
      // Answers in the unit drawing calls use: a bitmap 200 pixels wide that shows 100 logical
      // ones gives 100, or 200 while devicePixels is set.
      return dc->devicePixels ? dc->Target()->Width() : dc->Target()->LogicalWidth();
    case VERTRES:
      if (!dc->Target()) return GetSystemMetrics(SM_CYSCREEN);
      return dc->devicePixels ? dc->Target()->Height() : dc->Target()->LogicalHeight();
    default: return 0;
  }
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (!dc || !object) return nullptr;
  HGDIOBJ previous = nullptr;
  switch (object->Type()) {
    case OBJ_BITMAP:
      if (dc->IsScreen()) return nullptr;
      previous = dc->bitmap;
      dc->bitmap = static_cast<HBITMAP>(object);
      // The clip was mapped to device pixels with the old bitmap's scale, so it cannot carry over
      // to another bitmap.
      dc->clip.reset();
      break;
    case OBJ_PEN:
      previous = dc->pen;
      dc->pen = static_cast<HPEN>(object);
      break;
    case OBJ_BRUSH:
      previous = dc->brush;
      dc->brush = static_cast<HBRUSH>(object);
      break;
    case OBJ_FONT:
      previous = dc->font;
      dc->font = static_cast<HFONT>(object);
      break;
    case OBJ_REGION:
      // For a region the result is the region kind cast to a pointer, not an object to select back
      // or delete.
      return reinterpret_cast<HGDIOBJ>(
          static_cast<std::intptr_t>(SelectClipRgn(dc, static_cast<HRGN>(object))));
    default:
      return nullptr;
  }
  return previous;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_BITMAP: return dc->bitmap;
    case OBJ_PEN: return dc->pen;
    case OBJ_BRUSH: return dc->brush;
    case OBJ_FONT: return dc->font;
    default: return nullptr;
  }
}

int SelectClipRgn(HDC dc, HRGN region) {
  if (!dc) return RGN_ERROR;
  if (!region) {
    dc->clip.reset();
    return SIMPLEREGION;
  }
  // The context keeps its own copy, so mapping it to device pixels leaves the caller's region as
  // it was. The scale is the one in force now; a later change of devicePixels does not remap the
  // clip.
  dc->clip = std::make_unique<Region>();
  dc->clip->CopyFrom(*region);
  dc->clip->MapToDevice(dc->Scale());
  return dc->clip->Kind();
}

int GetClipBox(HDC dc, RECT* box) {
  if (!dc || !box) return RGN_ERROR;
  gdi::Raster raster(dc);
  *box = raster.ClipBox();
  if (box->right <= box->left || box->bottom <= box->top) {
    *box = RECT{};
    return NULLREGION;
  }
  *box = dc->Scale().Cover(*box);
  return dc->clip ? dc->clip->Kind() : SIMPLEREGION;
}

int SetROP2(HDC dc, int mode) {
  // Rejected modes change nothing and return 0, which is not a valid mode.
  if (!dc || mode < R2_BLACK || mode > R2_WHITE) return 0;
  int old = dc->rop2;
  dc->rop2 = mode;
  return old;
}

int GetROP2(HDC dc) { return dc ? dc->rop2 : 0; }

int SetBkMode(HDC dc, int mode) {
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int old = dc->bkMode;
  dc->bkMode = mode;
  return old;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->bkColour;
  // Dropping the top byte keeps a stored colour from ever equalling CLR_INVALID, the failure
  // result.
  dc->bkColour = colour & 0x00FFFFFF;
  return old;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->textColour;
  dc->textColour = colour & 0x00FFFFFF;
  return old;
}

int SetStretchBltMode(HDC dc, int mode) {
  if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  int old = dc->stretchMode;
  dc->stretchMode = mode;
  return old;
}

int GetStretchBltMode(HDC dc) { return dc ? dc->stretchMode : 0; }

int SetPolyFillMode(HDC dc, int mode) {
  if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
  int old = dc->polyFillMode;
  dc->polyFillMode = mode;
  return old;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  if (!dc || !dc->Target()) return CLR_INVALID;
  // The pixel at the top-left of the logical pixel's cell.
  const gdi::DeviceScale scale = dc->Scale();
  x = scale.Edge(x);
  y = scale.Edge(y);
  gdi::Raster raster(dc);
  bool visible = false;
  // The callback runs only if this one pixel survives the clip and the bitmap's bounds.
  raster.ForVisible(y, x, x + 1, [&](int, int) { visible = true; });
  return visible ? dc->Target()->GetPixel(x, y) : CLR_INVALID;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
  if (!dc || !dc->Target()) return CLR_INVALID;
  const gdi::DeviceScale scale = dc->Scale();
  // At ratio 2, logical (3, 1) starts at device (6, 2) and fills columns 6 to 7 of rows 2 to 3.
  const int left = scale.Edge(x), top = scale.Edge(y);
  gdi::Raster raster(dc);
  bool visible = false;
  raster.ForVisible(top, left, left + 1, [&](int, int) { visible = true; });
  // Visibility is judged by the cell's top-left pixel alone; if that is clipped, none of the cell
  // is drawn.
  if (!visible) return CLR_INVALID;
  // The whole cell of the logical pixel.
  for (int row = top; row < scale.Edge(y + 1); ++row)
    raster.Span(row, left, scale.Edge(x + 1), colour, R2_COPYPEN);
  // Read back rather than echoed, so a palette surface reports the entry it stored.
  return dc->Target()->GetPixel(left, top);
}
