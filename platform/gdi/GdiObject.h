#pragma once
// Drawing objects that a device context selects: the common base, pens and brushes.
#include "platform/gdi/GdiTypes.h"

#include <vector>

class GdiObject {
 public:
  explicit GdiObject(DWORD type) : m_type(type) {}
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  virtual ~GdiObject() = default;

  DWORD Type() const { return m_type; }
  // Stock objects belong to the layer; deleting them does nothing.
  bool IsStock() const { return m_stock; }
  void MarkStock() { m_stock = true; }

 private:
  DWORD m_type;
  bool m_stock = false;
};

// The pixels of a pattern brush, repeated from the origin of the surface drawn on.
class BrushPattern {
 public:
  BrushPattern() = default;
  BrushPattern(int width, int height, std::vector<COLORREF> colours)
      : m_width(width), m_height(height), m_colours(std::move(colours)) {}
  bool IsEmpty() const { return m_colours.empty(); }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // The colour at surface pixel (x, y), negative coordinates included.
  COLORREF At(int x, int y) const {
    const int px = ((x % m_width) + m_width) % m_width;
    const int py = ((y % m_height) + m_height) % m_height;
    return m_colours[static_cast<std::size_t>(py) * m_width + px];
  }

 private:
  int m_width = 0;
  int m_height = 0;
  std::vector<COLORREF> m_colours;  // rows from the top
};

class Pen : public GdiObject {
 public:
  // Wide pens draw solid whatever dash style they were asked for; the end cap is taken from
  // the style bits (round unless asked otherwise).
  Pen(int style, int width, COLORREF colour);

  int Style() const { return m_style; }  // PS_SOLID .. PS_INSIDEFRAME
  int EndCap() const { return m_endCap; }
  int Width() const { return m_width; }
  COLORREF Colour() const { return m_colour; }
  bool IsNull() const { return m_style == PS_NULL; }
  LOGPEN Describe() const;
  // A geometric pen made with a pattern brush paints the pattern along its line.
  void SetPattern(BrushPattern pattern) { m_pattern = std::move(pattern); }
  bool HasPattern() const { return !m_pattern.IsEmpty(); }
  // The pen's colour at surface pixel (x, y).
  COLORREF ColourAt(int x, int y) const { return HasPattern() ? m_pattern.At(x, y) : m_colour; }

 private:
  BrushPattern m_pattern;
  int m_style;
  int m_endCap;
  int m_width;
  COLORREF m_colour;
  int m_rawStyle;
};

class Brush : public GdiObject {
 public:
  Brush(UINT style, COLORREF colour) : GdiObject(OBJ_BRUSH), m_style(style), m_colour(colour) {}
  // A BS_PATTERN brush; its colour is the pattern's top-left pixel.
  explicit Brush(BrushPattern pattern)
      : GdiObject(OBJ_BRUSH), m_style(BS_PATTERN), m_colour(pattern.At(0, 0)),
        m_pattern(std::move(pattern)) {}
  UINT Style() const { return m_style; }
  COLORREF Colour() const { return m_colour; }
  bool IsNull() const { return m_style == BS_NULL; }
  const BrushPattern& Pattern() const { return m_pattern; }

 private:
  UINT m_style;
  COLORREF m_colour;
  BrushPattern m_pattern;
};

HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
// A brush of the bitmap's pixels (any depth, palette resolved), copied: the bitmap may be
// deleted afterwards. FillRect paints the pattern repeated from the surface's origin, and a
// geometric pen made with it paints the pattern along its line; other fills with it paint its
// top-left colour. Null for a null or empty bitmap.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
// A pen described by a brush. style: PS_GEOMETRIC or 0 (cosmetic, then width must be 1), a dash
// style (PS_SOLID .. PS_NULL, wide pens draw solid) and an end cap (PS_ENDCAP_...). The brush:
// BS_SOLID (its colour), BS_NULL (an invisible pen) or BS_PATTERN (lbHatch the HBITMAP, copied
// as CreatePatternBrush does; the line shows the pattern repeated from the surface's origin).
// No custom dashes: styleCount must be 0. Null for a null brush, another brush style, a missing
// bitmap, a cosmetic pen wider than 1 or custom dashes.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount,
                  const DWORD* styles);
HGDIOBJ GetStockObject(int which);
// Frees an object made by a Create call; stock objects stay. 0 for null.
BOOL DeleteObject(HGDIOBJ object);
DWORD GetObjectType(HGDIOBJ object);
// Describes a bitmap (BITMAP), pen (LOGPEN), brush (LOGBRUSH) or font (LOGFONT) into out;
// the bytes written, 0 when the buffer is too small or the object is null.
int GetObject(HGDIOBJ object, int size, void* out);
COLORREF GetSysColor(int index);
int GetSystemMetrics(int index);
