#pragma once
// A horizontal or vertical line of a colour and a width in dots (5 dots make one point). The
// rectangle is degenerate: a vertical line has left = right and runs from top to bottom; any
// other rectangle is a horizontal line running from left to right at its top. The stroke is
// drawn (width - 1) dots thick beyond that line, to the right of a vertical line and below a
// horizontal one, and at least one pixel thick. A line has two handles, at its ends.
#include "layout/LayoutItem.h"

class CLineItem : public CLayoutItem {
  DECLARE_DYNAMIC(CLineItem)

 public:
  CLineItem() = default;
  ~CLineItem() override = default;

  // CLayoutItem's record, then the colour (32-bit), the width (32-bit) and the number (16-bit).
  BOOL Serialize(CArchive& archive) override;

  virtual COLORREF GetColor() const { return m_color; }
  virtual void SetColor(COLORREF color) { m_color = color; }
  // In dots; when scaled, width x scale (own zoom for scale <= 0) truncated toward zero.
  virtual int GetWidth(BOOL scaled, float scale = -1.0f) const;
  // Stored unchecked.
  virtual void SetWidth(int width) { m_width = width; }
  // TRUE when the unscaled rectangle's left equals its right.
  virtual BOOL IsVertical() const;
  virtual SHORT GetNumber() const { return m_number; }
  virtual void SetNumber(SHORT number) { m_number = number; }
  // The centre line (x1, y1, x2, y2 in left, top, right, bottom) of a stroke e pixels thick
  // drawn from r.
  virtual RECT CalcStrokeLine(RECT r, int e) const;
  virtual RECT GetScaledStrokeLine(float scale) const;
  virtual RECT GetStrokeLine(BOOL scaled) const;

  BOOL Draw(CImage* target, float scale, const POINT* origin, BOOL force) override;
  // The two end handles (box of +-3 around each), then the stroke band widened to 4 pixels.
  int HitTest(POINT pt) override;
  void DrawHandles(CImage* target, const POINT* origin, const RECT* drawn) override;
  // Index 1 and 6 for a vertical line, 3 and 4 for a horizontal one: 4 pixels beyond the ends
  // of the stroke's centre line; (0, 0) for any other index.
  POINT GetHandlePoint(int index, BOOL scaled) const override;

  // CLayoutItem's part, then the colour, the unscaled width and the number.
  CLineItem* CopyFrom(const CLineItem& other);

  // The extra thickness of the stroke at a scale (own zoom for scale <= 0): (width - 1) x scale
  // truncated toward zero, in double precision.
  int GetExtraThickness(float scale) const;

 protected:
  struct LineFields {
    LayoutItemFields layout;
    COLORREF color = 0;
    LONG width = 1;
    SHORT number = 0;
  };

  // The two handle indices of the line's orientation.
  void EndHandles(int* first, int* second) const;

  COLORREF m_color = 0;
  int m_width = 1;
  SHORT m_number = 0;
};
