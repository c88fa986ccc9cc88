#pragma once
// Drawing objects that a device context selects: the common base, pens and brushes.
#include "platform/gdi/GdiTypes.h"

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

 private:
  int m_style;
  int m_endCap;
  int m_width;
  COLORREF m_colour;
  int m_rawStyle;
};

class Brush : public GdiObject {
 public:
  Brush(UINT style, COLORREF colour) : GdiObject(OBJ_BRUSH), m_style(style), m_colour(colour) {}
  UINT Style() const { return m_style; }
  COLORREF Colour() const { return m_colour; }
  bool IsNull() const { return m_style == BS_NULL; }

 private:
  UINT m_style;
  COLORREF m_colour;
};

HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HGDIOBJ GetStockObject(int which);
// Frees an object made by a Create call; stock objects stay. 0 for null.
BOOL DeleteObject(HGDIOBJ object);
DWORD GetObjectType(HGDIOBJ object);
// Describes a bitmap (BITMAP), pen (LOGPEN), brush (LOGBRUSH) or font (LOGFONT) into out;
// the bytes written, 0 when the buffer is too small or the object is null.
int GetObject(HGDIOBJ object, int size, void* out);
COLORREF GetSysColor(int index);
int GetSystemMetrics(int index);
