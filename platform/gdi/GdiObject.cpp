/*
 * Creates pens and brushes, hands out the shared stock objects, and describes or frees drawing
 * objects through their base pointer. The type word in GdiObject decides which class a handle is
 * cast to, so it must match the object's real class. Pattern brushes and pattern pens take their
 * pixels through one helper that copies them, so they don't need the bitmap afterwards. Stock
 * objects are built on first request and carry a mark that DeleteObject respects. System colours
 * and metrics are fixed tables.
 */
#include "platform/gdi/GdiObject.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Region.h"

Pen::Pen(int style, int width, COLORREF colour)
    : GdiObject(OBJ_PEN), m_width(width < 1 ? 1 : width), m_colour(colour), m_rawStyle(style) {
  m_style = style & PS_STYLE_MASK;
  // The mask lets 7 to 15 through, which name no style here, so they draw solid.
  if (m_style > PS_INSIDEFRAME) m_style = PS_SOLID;
  m_endCap = style & PS_ENDCAP_MASK;
  // Dashes exist only for thin pens.
  if (m_width > 1 && m_style != PS_NULL && m_style != PS_INSIDEFRAME) m_style = PS_SOLID;
}

// Gives the style as asked for, not as drawn: a PS_DASH pen of width 3 reports 1 although Style()
// is PS_SOLID. The width is the clamped one, so 0 reads back as 1.
LOGPEN Pen::Describe() const {
  LOGPEN lp;
  lp.lopnStyle = static_cast<UINT>(m_rawStyle);
  lp.lopnWidth.x = m_width;
  lp.lopnColor = m_colour;
  return lp;
}

HPEN CreatePen(int style, int width, COLORREF colour) { return new Pen(style, width, colour); }

HBRUSH CreateSolidBrush(COLORREF colour) { return new Brush(BS_SOLID, colour); }

namespace {

// An empty pattern is the failure answer. Callers must test for it before calling At, which takes
// remainders by the width and height.
BrushPattern PatternOf(HBITMAP bitmap) {
  if (!bitmap || bitmap->Type() != OBJ_BITMAP) return {};
  const auto* b = static_cast<const Bitmap*>(bitmap);
  const int w = b->Width(), h = b->Height();
  if (w <= 0 || h <= 0) return {};
  std::vector<COLORREF> colours(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) colours[static_cast<std::size_t>(y) * w + x] = b->GetPixel(x, y);
  return BrushPattern(w, h, std::move(colours));
}

}  // namespace

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  BrushPattern pattern = PatternOf(bitmap);
  // The Brush constructor reads At(0, 0), so an empty pattern has to be turned back before it.
  if (pattern.IsEmpty()) return nullptr;
  return new Brush(std::move(pattern));
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount,
                  const DWORD*) {
  if (!brush || styleCount != 0) return nullptr;
  const bool geometric = (style & PS_GEOMETRIC) != 0;
  if (!geometric && width != 1) return nullptr;
  // PS_GEOMETRIC is dropped here, so Describe doesn't report it.
  const int penStyle = static_cast<int>(style & (PS_STYLE_MASK | PS_ENDCAP_MASK));
  // Capped to stay positive as an int: 0x80000000 would turn negative and Pen would then make it
  // 1.
  const int w = width < 1 ? 1 : static_cast<int>(std::min<DWORD>(width, 0x7FFFFFFF));
  switch (brush->lbStyle) {
    case BS_SOLID:
      return new Pen(penStyle, w, brush->lbColor);
    case BS_NULL:
      return new Pen(PS_NULL, w, 0);
    case BS_PATTERN: {
      BrushPattern pattern = PatternOf(reinterpret_cast<HBITMAP>(brush->lbHatch));
      if (pattern.IsEmpty()) return nullptr;
      // The top-left colour must be read before the pattern is moved into the pen. Colour()
      // answers it, while ColourAt follows the pattern.
      auto* pen = new Pen(penStyle, w, pattern.At(0, 0));
      pen->SetPattern(std::move(pattern));
      return pen;
    }
    default:
      return nullptr;
  }
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return nullptr;
  // BS_PATTERN is refused too, since the constructor used below would give a brush of that style
  // with no pixels.
  if (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL) return nullptr;
  return new Brush(brush->lbStyle, brush->lbColor);
}

namespace {

template <typename T>
T* Stock(T* object) {
  object->MarkStock();
  return object;
}

LOGFONT StockFontLog(int which) {
  LOGFONT lf;
  if (which == SYSTEM_FONT) {
    lf.lfHeight = 16;
    lf.lfWeight = FW_BOLD;
    std::strcpy(lf.lfFaceName, "IPAGothic");
  } else {
    // By the LOGFONT convention a negative height asks for the character height, a positive one
    // for the whole cell.
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    std::strcpy(lf.lfFaceName, "IPAPGothic");
  }
  lf.lfCharSet = SHIFTJIS_CHARSET;
  return lf;
}

}  // namespace

HGDIOBJ GetStockObject(int which) {
  // The order must follow the constants, because the index is used directly: NULL_BRUSH is 5 and
  // picks the sixth entry. Pens start at WHITE_PEN, so BLACK_PEN gives 7 - 6 = 1.
  static Brush* const brushes[] = {
      Stock(new Brush(BS_SOLID, RGB(255, 255, 255))), Stock(new Brush(BS_SOLID, RGB(192, 192, 192))),
      Stock(new Brush(BS_SOLID, RGB(128, 128, 128))), Stock(new Brush(BS_SOLID, RGB(64, 64, 64))),
      Stock(new Brush(BS_SOLID, RGB(0, 0, 0))),       Stock(new Brush(BS_NULL, 0))};
  static Pen* const pens[] = {Stock(new Pen(PS_SOLID, 1, RGB(255, 255, 255))),
                              Stock(new Pen(PS_SOLID, 1, RGB(0, 0, 0))),
                              Stock(new Pen(PS_NULL, 1, 0))};
  if (which >= WHITE_BRUSH && which <= NULL_BRUSH) return brushes[which];
  if (which >= WHITE_PEN && which <= NULL_PEN) return pens[which - WHITE_PEN];
  if (which == SYSTEM_FONT) {
    static Font* const f = Stock(new Font(StockFontLog(SYSTEM_FONT)));
    return f;
  }
  if (which == DEFAULT_GUI_FONT) {
    static Font* const f = Stock(new Font(StockFontLog(DEFAULT_GUI_FONT)));
    return f;
  }
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
  if (!object) return FALSE;
  // A stock object is left alone but still answers TRUE.
  if (!object->IsStock()) delete object;
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) { return object ? object->Type() : 0; }

int GetObject(HGDIOBJ object, int size, void* out) {
  if (!object) return 0;
  auto put = [&](const auto& value) -> int {
    // A null buffer asks for the size needed, whatever size was passed.
    if (!out) return static_cast<int>(sizeof value);
    if (size < static_cast<int>(sizeof value)) return 0;
    std::memcpy(out, &value, sizeof value);
    return static_cast<int>(sizeof value);
  };
  switch (object->Type()) {
    case OBJ_BITMAP:
      return put(static_cast<Bitmap*>(object)->Describe());
    case OBJ_PEN:
      return put(static_cast<Pen*>(object)->Describe());
    case OBJ_BRUSH: {
      auto* b = static_cast<Brush*>(object);
      // lbHatch stays 0 even for a pattern brush, which keeps pixels and no bitmap handle.
      LOGBRUSH lb;
      lb.lbStyle = b->Style();
      lb.lbColor = b->Colour();
      return put(lb);
    }
    case OBJ_FONT:
      return put(static_cast<Font*>(object)->Log());
    default:
      return 0;
  }
}

COLORREF GetSysColor(int index) {
  switch (index) {
    case COLOR_3DDKSHADOW: return RGB(105, 105, 105);
    case COLOR_3DLIGHT: return RGB(227, 227, 227);
    case COLOR_3DFACE: return RGB(240, 240, 240);
    case COLOR_3DSHADOW: return RGB(160, 160, 160);
    case COLOR_3DHILIGHT: return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME: return RGB(100, 100, 100);
    default: return RGB(0, 0, 0);
  }
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return 1920;
    case SM_CYSCREEN: return 1080;
    case SM_CXICON:
    case SM_CYICON: return 32;
    default: return 0;
  }
}
