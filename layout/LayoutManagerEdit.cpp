// Centring, quarter turns, line style and the two selection commands. A command that finds
// nothing to change leaves the undo record as it was and tells the view nothing.
#include <memory>

#include "foundation/Units.h"
#include "layout/ChangeLineUndoInfo.h"
#include "layout/ChangeRectUndoInfo.h"
#include "layout/ImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutServices.h"
#include "layout/LayoutMessages.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/SelectionRules.h"
#include "layout/StringItem.h"
#include "platform/Geometry.h"

namespace {

constexpr int kRotateTooLargeText = 155;
constexpr int kMaxLineWidth = 1280;

// r pushed inside p along each axis: shifted right when it starts left of p, else shifted left
// when it ends beyond p; the same vertically.
RECT PushInside(RECT r, const RECT& p) {
  if (r.left < p.left)
    OffsetRect(&r, p.left - r.left, 0);
  else if (r.right > p.right)
    OffsetRect(&r, -(r.right - p.right), 0);
  if (r.top < p.top)
    OffsetRect(&r, 0, p.top - r.top);
  else if (r.bottom > p.bottom)
    OffsetRect(&r, 0, -(r.bottom - p.bottom));
  return r;
}

// Whether r lies in p, p's right and bottom edges included as for every item's extent.
bool Contains(const RECT& p, const RECT& r) {
  return r.left >= p.left && r.top >= p.top && r.right <= p.right && r.bottom <= p.bottom;
}

}  // namespace

BOOL CLayoutManager::CenterSelection(BOOL vertical) {
  if (IsTracking()) return FALSE;
  RECT b{};
  if (!GetSelectionBounds(&b)) return FALSE;
  const RECT p = GetPrintableRect();
  const LONG left = p.left + (RectWidth(p) - RectWidth(b)) / 2;
  const LONG top = p.top + (RectHeight(p) - RectHeight(b)) / 2;
  if (left == b.left && top == b.top) return FALSE;
  const LONG dx = vertical ? 0 : left - b.left;
  const LONG dy = vertical ? top - b.top : 0;
  // Centred already in the asked direction: nothing moves, and the record stays.
  if (dx == 0 && dy == 0) return TRUE;
  // A selection wider or taller than the area (a photo frame with long texts from an older
  // file) cannot lie wholly inside it; centred, it would carry items out of the area that lie
  // inside it now. Such a selection stays where it is.
  for (const auto& item : m_itemList) {
    if (!item || !item->IsSelected()) continue;
    RECT r = GetItemBounds(*item);
    if (!Contains(p, r)) continue;
    OffsetRect(&r, dx, dy);
    if (!Contains(p, r)) return FALSE;
  }
  auto record = std::make_unique<CChangeRectUndoInfo>();
  for (const auto& item : m_itemList)
    if (item && item->IsSelected()) record->AddItem(item.get());
  for (const auto& item : m_itemList)
    if (item && item->IsSelected()) {
      RECT r = item->GetRect(FALSE);
      OffsetRect(&r, dx, dy);
      item->SetRect(&r);
    }
  SetUndoInfo(std::move(record));
  SendLayoutChanged(kLayoutStateChanged);
  SendLayoutChanged(kLayoutDocumentChanged);
  return TRUE;
}

BOOL CLayoutManager::RotateSelection(BOOL right) {
  if (IsTracking()) return FALSE;
  const RECT p = GetPrintableRect();
  for (const auto& item : m_itemList) {
    if (!item || !item->IsSelected()) continue;
    const RECT r = RotateRect90(GetItemBounds(*item));
    if (RectWidth(r) > RectWidth(p) || RectHeight(r) > RectHeight(p)) {
      ShowLayoutMessage(kRotateTooLargeText, MB_ICONHAND);
      return FALSE;
    }
  }
  auto record = std::make_unique<CChangeRectUndoInfo>();
  bool turned = false;
  for (const auto& item : m_itemList) {
    CLayoutItem* target = item.get();
    if (!target || !target->IsSelected()) continue;
    record->AddItem(target);
    RECT r = RotateRect90(GetItemBounds(*target));
    RECT bounds = r;
    if (const auto* line = dynamic_cast<const CLineItem*>(target)) {
      // Thin again, along the other axis. What goes inside the area is the turned line's
      // stroke, as drawing and resizing keep it, not its thin rectangle.
      const RECT before = target->GetRect(FALSE);
      if (before.left == before.right)
        r.bottom = r.top;
      else
        r.right = r.left;
      bounds = GetLineBounds(r, line->GetWidth(FALSE));
    }
    const RECT pushed = PushInside(bounds, p);
    OffsetRect(&r, pushed.left - bounds.left, pushed.top - bounds.top);
    target->SetRect(&r);
    if (target->IsKindOf(RUNTIME_CLASS(CStringItem)))
      static_cast<CStringItem*>(target)->Rotate90(right);
    else if (target->IsKindOf(RUNTIME_CLASS(CMacroStringItem)))
      static_cast<CMacroStringItem*>(target)->Rotate90(right);
    else if (target->IsKindOf(RUNTIME_CLASS(CImageFrameItem)))
      static_cast<CImageFrameItem*>(target)->Rotate90(right);
    turned = true;
  }
  if (!turned) return TRUE;
  SetUndoInfo(std::move(record));
  SendLayoutChanged(kLayoutStateChanged);
  SendLayoutChanged(kLayoutDocumentChanged);
  return TRUE;
}

void CLayoutManager::ApplyLineStyle(BOOL width, BOOL color) {
  if (IsTracking()) return;
  if (!width && !color) return;
  auto record = std::make_unique<CChangeLineUndoInfo>();
  for (const auto& item : m_itemList)
    if (item && item->IsSelected() && item->IsKindOf(RUNTIME_CLASS(CLineItem)))
      record->AddItem(static_cast<CLineItem*>(item.get()));
  if (record->m_entries.empty()) return;
  bool changed = false;
  for (const auto& entry : record->m_entries) {
    CLineItem* line = entry->item;
    if (width) {
      const RECT s = line->GetStrokeLine(FALSE);
      const int w = m_nLineWidth;
      const int b = w - 1;
      const int c = b / 2;
      const RECT r = s.left == s.right ? RECT{s.left - c, s.top - c, s.left - c, s.bottom + b - c}
                                       : RECT{s.left - c, s.top - c, s.right + b - c, s.top - c};
      line->SetRect(&r);
      line->SetWidth(w);
    }
    if (color) line->SetColor(m_crLineColor);
    changed = changed || line->GetRect(FALSE) != entry->rect || line->GetColor() != entry->color ||
              line->GetWidth(FALSE) != entry->width;
  }
  // The same width and colour again change nothing: the record stays.
  if (!changed) return;
  SetUndoInfo(std::move(record));
  SendLayoutChanged(kLayoutStateChanged);
  SendLayoutChanged(kLayoutDocumentChanged);
}

BOOL CLayoutManager::CheckLineWidth(int width) const {
  if (width > kMaxLineWidth) return FALSE;
  RECT p = GetPrintableRect();
  p.right += 1;
  p.bottom += 1;
  const int c = (width - 1) / 2;
  const int rest = width - 1 - c;
  for (const auto& item : m_itemList) {
    if (!item || !item->IsSelected() || !item->IsKindOf(RUNTIME_CLASS(CLineItem))) continue;
    const RECT s = static_cast<const CLineItem*>(item.get())->GetStrokeLine(FALSE);
    if (!PtInRect(&p, POINT{s.left - c, s.top - c}) ||
        !PtInRect(&p, POINT{s.right + rest, s.bottom + rest}))
      return FALSE;
  }
  return TRUE;
}

BOOL CLayoutManager::SelectAll(BOOL select) {
  for (const auto& item : m_itemList)
    if (item && (item->IsSelected() ? TRUE : FALSE) != (select ? TRUE : FALSE))
      item->SetSelected(select);
  return TRUE;
}

BOOL CLayoutManager::SelectInRect(const RECT* rect) {
  if (!rect) return FALSE;
  for (const auto& item : m_itemList) {
    if (!item || item->IsSelected() || !item->IsVisible()) continue;
    const RECT r = item->GetRect(FALSE);
    if (PtInRect(rect, POINT{r.left, r.top}) && PtInRect(rect, POINT{r.right, r.bottom}))
      item->SetSelected(TRUE);
  }
  return TRUE;
}
