/*
 * Implements a straight line whose stored rectangle has no thickness: drawing, hit testing and
 * handles each add it from the width and the scale. They share GetExtraThickness for the amount
 * and IsVertical for the side it grows to, so what is seen and what can be clicked stay in step.
 * Loading and copying replace the colour, width and number together with the base item's fields.
 */
#include "layout/LineItem.h"

#include <cstdint>

#include "platform/Archive.h"
#include "platform/Geometry.h"

IMPLEMENT_DYNAMIC(CLineItem, CLayoutItem)

namespace {

int Truncated(int v, double scale) { return static_cast<int>(static_cast<double>(v) * scale); }

}  // namespace

BOOL CLineItem::Serialize(CArchive& archive) {
  if (archive.IsStoring()) {
    if (!WriteLayoutItemFields(archive)) return FALSE;
    archive.WriteInt32(static_cast<std::int32_t>(m_color));
    archive.WriteInt32(m_width);
    archive.WriteInt16(m_number);
    return TRUE;
  }
  LineFields f;
  std::int32_t color = 0;
  // Everything is read into locals first, so a short archive leaves the item as it was.
  if (!ReadLayoutItemFields(archive, &f.layout) || !archive.ReadInt32(&color) ||
      !archive.ReadInt32(&f.width) || !archive.ReadInt16(&f.number))
    return FALSE;
  ApplyLayoutItemFields(f.layout);
  m_color = static_cast<COLORREF>(color);
  m_width = f.width;
  m_number = f.number;
  return TRUE;
}

int CLineItem::GetWidth(BOOL scaled, float scale) const {
  return scaled ? Truncated(m_width, EffectiveScale(scale)) : m_width;
}

BOOL CLineItem::IsVertical() const {
  // The unscaled rectangle decides, because scaling could round two different sides to the same
  // pixel.
  const RECT r = GetRect(FALSE);
  return r.left == r.right ? TRUE : FALSE;
}

int CLineItem::GetExtraThickness(float scale) const {
  return Truncated(m_width - 1, EffectiveScale(scale));
}

// Shifts the line by half the thickness to the stroke's middle and pulls its far end in by the
// rest. With e = 4, a horizontal line from (10, 20) to (110, 20) becomes (12, 22) to (108, 22).
RECT CLineItem::CalcStrokeLine(RECT r, int e) const {
  const int h = e / 2;
  if (r.left == r.right) return RECT{r.left + h, r.top + h, r.left + h, r.bottom + h - e};
  return RECT{r.left + h, r.top + h, r.right + h - e, r.top + h};
}

RECT CLineItem::GetScaledStrokeLine(float scale) const {
  // A scale of 0 or less takes the own zoom for the rectangle and the thickness alike.
  return CalcStrokeLine(GetScaledRect(scale), GetExtraThickness(scale));
}

RECT CLineItem::GetStrokeLine(BOOL scaled) const {
  const int e = scaled ? GetExtraThickness(-1.0f) : m_width - 1;
  return CalcStrokeLine(GetRect(scaled), e);
}

BOOL CLineItem::Draw(CImage* target, float scale, const POINT* origin, BOOL force) {
  if ((!IsVisible() || IsHidden()) && !force) return FALSE;
  RECT r = MovedTo(GetScaledRect(scale), origin);
  if (!LiesOnTarget(target, r)) return FALSE;
  const int e = GetExtraThickness(scale);
  if (IsVertical()) {
    r.right += e;
    // A width of 1 adds no thickness, and a small scale can truncate it to 0; the line still shows
    // as one pixel.
    if (r.right - r.left <= 0) r.right = r.left + 1;
  } else {
    r.bottom += e;
    if (r.bottom - r.top <= 0) r.bottom = r.top + 1;
  }
  target->DrawRectangleRect(r, m_color, m_color);
  return TRUE;
}

void CLineItem::EndHandles(int* first, int* second) const {
  const bool vertical = IsVertical();
  *first = vertical ? 1 : 3;
  *second = vertical ? 6 : 4;
}

POINT CLineItem::GetHandlePoint(int index, BOOL scaled) const {
  // For the same line at width 5, d is 4 and h is 2: the handles sit at (8, 22) and (112, 22).
  const int d = scaled ? GetExtraThickness(-1.0f) : m_width - 1;
  const int h = d / 2;
  const RECT r = GetRect(scaled);
  const bool vertical = IsVertical();
  if (vertical && index == 1) return POINT{r.left + h, r.top + h - 4};
  if (vertical && index == 6) return POINT{r.left + h, r.bottom - d + h + 4};
  if (!vertical && index == 3) return POINT{r.left + h - 4, r.top + h};
  if (!vertical && index == 4) return POINT{r.right - d + h + 4, r.top + h};
  return POINT{0, 0};
}

void CLineItem::DrawHandles(CImage* target, const POINT* origin, const RECT*) {
  if (!IsVisible() || !IsSelected() || IsHidden()) return;
  const RECT scaled = GetRect(TRUE);
  const RECT r = MovedTo(scaled, origin);
  if (!LiesOnTarget(target, r)) return;
  int handles[2];
  EndHandles(&handles[0], &handles[1]);
  DrawHandleBoxes(target, scaled, r, origin, handles, 2);
}

int CLineItem::HitTest(POINT pt) {
  int handles[2];
  EndHandles(&handles[0], &handles[1]);
  // Handles are tested before the band, so they win where the two overlap.
  if (const int handle = HitTestHandleBoxes(pt, handles, 2)) return handle;
  RECT r = GetRect(TRUE);
  const int e = GetExtraThickness(-1.0f);
  if (IsVertical()) {
    r.right += e;
    const LONG w = r.right - r.left;
    if (w < 4) {
      // Each side grows by half the shortfall in integers: a band of 2 becomes 4, a band of 1
      // becomes 3.
      r.left -= (4 - w) / 2;
      r.right += (4 - w) / 2;
    }
  } else {
    r.bottom += e;
    const LONG h = r.bottom - r.top;
    if (h < 4) {
      r.top -= (4 - h) / 2;
      r.bottom += (4 - h) / 2;
    }
  }
  return PtInRect(&r, pt) ? 1 : 0;
}

CLineItem* CLineItem::CopyFrom(const CLineItem& other) {
  CLayoutItem::CopyFrom(other);
  SetColor(other.GetColor());
  // The unscaled width is taken, so the other line's zoom does not enter the copy.
  SetWidth(other.GetWidth(FALSE));
  SetNumber(other.GetNumber());
  return this;
}
