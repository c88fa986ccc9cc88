/*
 * Turns a mouse hit into a handle code, and the handle into a cursor and an inverted figure. The
 * handle says what the drag changes; the target's class, tested with dynamic_cast, decides the
 * figure and lets lines have cursors of their own. Without a target, only handles 1 and 2 draw
 * anything. The target pointer is not owned, so whoever sets it must keep the item alive or reset
 * it.
 */
#include "layout/EditItem.h"

#include "ImageProcessing/Image.h"
#include "foundation/Units.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutCursors.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"
#include "platform/Archive.h"

IMPLEMENT_DYNAMIC(CEditItem, CItem)

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);

// Frame outlines take the right and bottom edges in, so the outline stays on the rectangle's
// own pixels.
void DrawOutline(CImage* target, RECT r) {
  r.right -= 1;
  r.bottom -= 1;
  target->DrawFrame(&r, 1, kBlack, PS_SOLID);
}

bool IsOutlinedKind(const CLayoutItem* item) {
  return dynamic_cast<const CStringItem*>(item) || dynamic_cast<const CMacroStringItem*>(item) ||
         dynamic_cast<const CBackgroundImageFrameItem*>(item) ||
         dynamic_cast<const CInsertImageFrameItem*>(item);
}

}  // namespace

// Hit codes never yield 1 or 2; those targetless handles have to be set through SetHandle.
int CEditItem::SetHandleFromHitCode(int hitCode) {
  m_handle = HandleFromHitCode(hitCode);
  return m_handle;
}

int CEditItem::HandleFromHitCode(int hitCode) {
  // Indexed by hit code; slot 0 is only a filler, as the range check turns 0 away. Hit code 6, for
  // example, gives handle 7.
  static constexpr int kHandles[] = {0, 3, 8, 4, 10, 5, 7, 11, 6, 9};
  if (hitCode < 1 || hitCode > 9) return 0;
  return kHandles[hitCode];
}

HCURSOR CEditItem::GetHandleCursor(int handle, BOOL flipped) const {
  const CLineItem* line = dynamic_cast<const CLineItem*>(m_target);
  // The empty rectangle for other targets would pass the equality tests below, so each of them
  // checks line first.
  const RECT r = line ? line->GetRect(FALSE) : RECT{};
  int id = 0;
  switch (handle) {
    case 3:
      id = kCursorMove;
      break;
    case 4:
    case 6:
      id = line && r.top == r.bottom ? kCursorSizeWE : kCursorSizeNS;
      break;
    case 5:
    case 7:
      id = line && r.left == r.right ? kCursorSizeNS : kCursorSizeWE;
      break;
    case 8:
    case 9:
      id = flipped ? kCursorSizeNESW : kCursorSizeNWSE;
      break;
    case 10:
    case 11:
      id = flipped ? kCursorSizeNWSE : kCursorSizeNESW;
      break;
    default:
      break;
  }
  return LoadCursorById(id);
}

BOOL CEditItem::Draw(CImage* target, float scale, const POINT* origin, BOOL) {
  if (!target || !target->IsValid()) return FALSE;
  RECT r = GetScaledRect(scale);
  if (origin) {
    // Only the position is replaced; width and height remain those of the scaled rectangle.
    r = RECT{origin->x, origin->y, origin->x + (r.right - r.left), origin->y + (r.bottom - r.top)};
  }
  RECT clamped;
  ClampRectToRect(&clamped, RECT{0, 0, target->GetWidth(), target->GetHeight()}, r);
  // Clamping serves only as a visibility test. The figure is drawn from the unclamped r, so a
  // partly visible one keeps its true shape.
  if (clamped.left == 0 && clamped.top == 0 && clamped.right == 0) return FALSE;

  // R2_NOT inverts what is there, whatever the pen colour, so a second identical call erases the
  // figure. The former mode must be put back on every path after this.
  const int previous = target->SetROP2(R2_NOT);
  BOOL drawn = FALSE;
  if (!m_target) {
    if (m_handle == 1) {
      DrawOutline(target, r);
      drawn = TRUE;
    } else if (m_handle == 2) {
      target->DrawLine(r.left, r.top, r.right, r.bottom, 1, kBlack, PS_SOLID);
      drawn = TRUE;
    }
  } else if (const CLineItem* line = dynamic_cast<const CLineItem*>(m_target)) {
    // The centre line of the stroke, as the line itself computes it.
    const int e = static_cast<int>(static_cast<double>(line->GetWidth(FALSE) - 1) *
                                   EffectiveScale(scale));
    const int h = e / 2;
    if (r.left == r.right)
      target->DrawLine(r.left + h, r.top + h, r.left + h, r.bottom + h - e, 1, kBlack, PS_SOLID);
    else
      target->DrawLine(r.left + h, r.top + h, r.right + h - e, r.top + h, 1, kBlack, PS_SOLID);
    drawn = TRUE;
  } else if (IsOutlinedKind(m_target)) {
    DrawOutline(target, r);
    drawn = TRUE;
  }
  target->SetROP2(previous);
  return drawn;
}

BOOL CEditItem::Serialize(CArchive& archive) {
  if (archive.IsStoring()) {
    WriteItemFields(archive);
    // Only whether there was a target: an address means nothing outside this process.
    const bool written = archive.WriteInt32(m_handle) && archive.WriteInt32(m_target ? 1 : 0);
    return written ? TRUE : FALSE;
  }
  ItemFields fields;
  // Everything is read into locals first, so a short archive changes no member. The target word is
  // read to keep the archive position right, then dropped.
  std::int32_t handle = 0, target = 0;
  if (!ReadItemFields(archive, &fields) || !archive.ReadInt32(&handle) ||
      !archive.ReadInt32(&target))
    return FALSE;
  ApplyItemFields(fields);
  m_handle = handle;
  m_target = nullptr;
  return TRUE;
}
