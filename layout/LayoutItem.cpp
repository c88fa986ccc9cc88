/*
 * Supplies what the items on a page have in common: their archive record, selection handles, hit
 * testing and a thumbnail. Loading fills a temporary set of fields and applies it only after the
 * whole record has read. Handles are drawn and hit-tested from the same points and box size, so
 * the two must change together. Drawing on the page ends by repainting the thumbnail, which calls
 * back into the item's own DrawInRect with the thumbnail's rectangle and scale; these have to be
 * set beforehand.
 */
#include "layout/LayoutItem.h"

#include <algorithm>
#include <cstdint>

#include "foundation/Units.h"
#include "layout/MultiLineText.h"
#include "layout/SelectionMarks.h"
#include "platform/Archive.h"
#include "platform/Geometry.h"

IMPLEMENT_DYNAMIC(CLayoutItem, CItem)

namespace {

const int kAllHandles[8] = {0, 1, 2, 3, 4, 5, 6, 7};

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kSelectedThumbnail = 0x996633;
constexpr COLORREF kThumbnailBackground = 0xDCC8C8;

}  // namespace

CLayoutItem::CLayoutItem() {
  // A failed creation is tolerated here, since UpdateThumbnail tests the picture before painting
  // on it.
  if (m_thumbnail.Create(kThumbnailSize, kThumbnailSize))
    m_thumbnail.FillRect(0, 0, kThumbnailSize, kThumbnailSize, kWhite);
}

BOOL CLayoutItem::Serialize(CArchive& archive) {
  if (archive.IsStoring()) return WriteLayoutItemFields(archive);
  LayoutItemFields fields;
  if (!ReadLayoutItemFields(archive, &fields)) return FALSE;
  ApplyLayoutItemFields(fields);
  return TRUE;
}

BOOL CLayoutItem::WriteLayoutItemFields(CArchive& archive) const {
  // The name is the one part that can fail (a character without a CP932 form): test it first so
  // that a failure writes nothing.
  CArchive probe;
  if (!archive.IsStoring() || !WriteMultiLineText(probe, m_name)) return FALSE;
  WriteItemFields(archive);
  WriteMultiLineText(archive, m_name);
  // The three flags must stay in the order ReadLayoutItemFields takes them; all are plain 32-bit
  // words, so a swap would load without an error.
  archive.WriteInt32(m_selected);
  archive.WriteInt32(m_visible);
  archive.WriteInt32(m_hidden);
  return TRUE;
}

BOOL CLayoutItem::ReadLayoutItemFields(CArchive& archive, LayoutItemFields* fields) {
  LayoutItemFields f;
  // The || chain reads strictly left to right and stops at the first failure, which makes this
  // order the stream's order.
  if (!ReadItemFields(archive, &f.item) || !ReadMultiLineText(archive, &f.name) ||
      !archive.ReadInt32(&f.selected) || !archive.ReadInt32(&f.visible) ||
      !archive.ReadInt32(&f.hidden))
    return FALSE;
  *fields = std::move(f);
  return TRUE;
}

// Sets the flags directly, whereas CopyFrom goes through the virtual setters; an override of a
// setter does not run on loading.
void CLayoutItem::ApplyLayoutItemFields(const LayoutItemFields& fields) {
  ApplyItemFields(fields.item);
  m_name = fields.name;
  m_selected = fields.selected;
  m_visible = fields.visible;
  m_hidden = fields.hidden;
}

RECT CLayoutItem::MovedTo(RECT r, const POINT* origin) {
  if (!origin) return r;
  // For example, {10, 20, 40, 60} with origin (100, 0) becomes {100, 0, 130, 40}.
  return RECT{origin->x, origin->y, origin->x + (r.right - r.left), origin->y + (r.bottom - r.top)};
}

BOOL CLayoutItem::LiesOnTarget(CImage* target, const RECT& r) {
  if (!target || !target->IsValid()) return FALSE;
  RECT clamped;
  ClampRectToRect(&clamped, RECT{0, 0, target->GetWidth(), target->GetHeight()}, r);
  return clamped.left == 0 && clamped.top == 0 && clamped.right == 0 ? FALSE : TRUE;
}

void CLayoutItem::SetThumbnailRect(const RECT* rect) {
  if (!rect) return;
  // For example, {-5, 10, 60, 45} is stored as {0, 10, 50, 45}.
  m_thumbRect = RECT{std::max<LONG>(rect->left, 0), std::max<LONG>(rect->top, 0),
                     std::min<LONG>(rect->right, kThumbnailSize),
                     std::min<LONG>(rect->bottom, kThumbnailSize)};
}

POINT CLayoutItem::GetHandlePoint(int index, BOOL scaled) const {
  RECT r = GetRect(scaled);
  // The handles sit outside the item: {10, 10, 110, 50} grows to {6, 6, 114, 54}, which puts
  // handle 1 at (60, 6).
  InflateRect(&r, 4, 4);
  const LONG cx = r.left + (r.right - r.left) / 2;
  const LONG cy = r.top + (r.bottom - r.top) / 2;
  switch (index) {
    case 0: return POINT{r.left, r.top};
    case 1: return POINT{cx, r.top};
    case 2: return POINT{r.right, r.top};
    case 3: return POINT{r.left, cy};
    case 4: return POINT{r.right, cy};
    case 5: return POINT{r.left, r.bottom};
    case 6: return POINT{cx, r.bottom};
    case 7: return POINT{r.right, r.bottom};
    default: return POINT{0, 0};
  }
}

void CLayoutItem::DrawHandles(CImage* target, const POINT* origin, const RECT* drawn) {
  if (!IsVisible() || !IsSelected() || IsHidden()) return;
  const RECT scaled = GetRect(TRUE);
  const RECT r = MovedTo(scaled, origin);
  if (!LiesOnTarget(target, r)) return;
  selection::DrawOutline(target, r, drawn);
  DrawHandleBoxes(target, scaled, r, origin, kAllHandles, 8);
}

void CLayoutItem::DrawHandleBoxes(CImage* target, const RECT& scaled, const RECT& r,
                                  const POINT* origin, const int* handles, int count) const {
  for (int i = 0; i < count; ++i) {
    const POINT p = GetHandlePoint(handles[i], TRUE);
    RECT box{p.x - 3, p.y - 3, p.x + 3, p.y + 3};
    // GetHandlePoint knows only the item's own position, so each box is shifted by the distance
    // the rectangle was moved. Without an origin the two rectangles are equal and no shift is
    // needed.
    if (origin) OffsetRect(&box, r.left - scaled.left, r.top - scaled.top);
    selection::DrawHandleBox(target, box);
  }
}

int CLayoutItem::HitTestHandleBoxes(POINT pt, const int* handles, int count) const {
  for (int i = 0; i < count; ++i) {
    const POINT p = GetHandlePoint(handles[i], TRUE);
    const RECT box{p.x - 3, p.y - 3, p.x + 3, p.y + 3};
    // Where boxes of a small item overlap, the first handle in the given list wins. PtInRect
    // leaves out the right and bottom edges, so a handle at (60, 6) takes x 57 to 62 and y 3 to 8.
    if (PtInRect(&box, pt)) return handles[i] + 2;
  }
  return 0;
}

BOOL CLayoutItem::HitTestWidened(RECT r, POINT pt) {
  const LONG w = r.right - r.left;
  // Keeps thin items easy to press: a width of 0 grows by 2 on each side to 4. Height is treated
  // the same way below.
  if (w < 4) {
    r.left -= (4 - w) / 2;
    r.right += (4 - w) / 2;
  }
  const LONG h = r.bottom - r.top;
  if (h < 4) {
    r.top -= (4 - h) / 2;
    r.bottom += (4 - h) / 2;
  }
  return PtInRect(&r, pt) ? TRUE : FALSE;
}

BOOL CLayoutItem::Draw(CImage* target, float scale, const POINT* origin, BOOL force) {
  return CItem::Draw(target, scale, origin, force);
}

BOOL CLayoutItem::DrawInRect(CImage* target, const RECT* destination, BOOL force) {
  return CItem::DrawInRect(target, destination, force);
}

BOOL CLayoutItem::DrawAtZoom(CImage* target, const POINT* origin) {
  // Passes the ratio the thumbnail already has, so drawing at the own zoom keeps the resolution an
  // earlier DrawOnPage chose.
  return DrawOnPage(target, GetZoom(), origin, m_thumbnail.GetDevicePixelRatio());
}

BOOL CLayoutItem::DrawOnPage(CImage* target, float scale, const POINT* origin, double thumbnailRatio) {
  const BOOL result = Draw(target, scale, origin, FALSE);
  // Runs even when Draw fails; the caller gets only Draw's result.
  UpdateThumbnail(thumbnailRatio);
  return result;
}

void CLayoutItem::UpdateThumbnail(double ratio) {
  // The picture is made anew only when the ratio differs. If that fails it is released rather than
  // kept at the old ratio.
  if (m_thumbnail.GetDevicePixelRatio() != gdi::DeviceScale(ratio).Ratio() &&
      !m_thumbnail.CreateAtRatio(kThumbnailSize, kThumbnailSize, ratio))
    m_thumbnail.Release();
  if (!m_thumbnail.IsValid()) return;
  m_thumbnail.FillRect(0, 0, kThumbnailSize, kThumbnailSize,
                       IsSelected() ? kSelectedThumbnail : kThumbnailBackground);
  RECT page = m_thumbRect;
  // Grown by one pixel so that the page's black border falls outside the area the item is drawn
  // in.
  InflateRect(&page, 1, 1);
  m_thumbnail.DrawRectangleRect(page, kBlack, kWhite);
  const RECT own = GetRect(FALSE);
  const double s = m_thumbScale;
  // Page coordinates to thumbnail coordinates: at scale 0.05 an item from 200 to 600 spans 10 to
  // 30, and a thumbnail rectangle starting at 5 moves that to 15 to 35.
  RECT d{RoundToInt(own.left * s), RoundToInt(own.top * s), RoundToInt(own.right * s),
         RoundToInt(own.bottom * s)};
  OffsetRect(&d, m_thumbRect.left, m_thumbRect.top);
  CRgn clip;
  // Keeps an item that reaches over the page edge inside the small page. Without a region the item
  // is drawn unclipped and there is no clip to remove afterwards.
  const BOOL clipped = clip.CreateRectRgnIndirect(&m_thumbRect);
  if (clipped) m_thumbnail.SelectClipRgn(&clip);
  {
    // The item itself at the thumbnail's device resolution.
    const gdi::DeviceScale scale(m_thumbnail.GetDevicePixelRatio());
    // Lives only in this block, so drawing in device pixels ends before the frame below, which is
    // given in logical coordinates.
    const DevicePixels pixels(m_thumbnail.GetDC()->GetSafeHdc());
    const RECT at = scale.Rect(d);
    DrawInRect(&m_thumbnail, &at, TRUE);
  }
  if (clipped) m_thumbnail.SelectClipRgn(nullptr);
  // The frame comes last so that it lies over anything the item painted at the border.
  RECT frame = m_thumbRect;
  frame.left -= 1;
  frame.top -= 1;
  m_thumbnail.DrawFrame(&frame, 1, kBlack, PS_SOLID);
}

int CLayoutItem::HitTest(POINT pt) {
  // Handle codes start at 2, so 0 can stand for no handle and the test falls through to the body.
  if (const int handle = HitTestHandleBoxes(pt, kAllHandles, 8)) return handle;
  return HitTestWidened(GetRect(TRUE), pt) ? 1 : 0;
}

CLayoutItem* CLayoutItem::CopyFrom(const CLayoutItem& other) {
  CItem::CopyFrom(other);
  m_name = other.GetName();
  // The virtual accessors on both sides let a derived class's overrides take part in the copy.
  SetSelected(other.IsSelected());
  SetVisible(other.IsVisible());
  SetHidden(other.IsHidden());
  m_thumbnail.CopyFrom(&other.m_thumbnail);
  const RECT thumbRect = other.GetThumbnailRect();
  SetThumbnailRect(&thumbRect);
  SetThumbnailScale(other.GetThumbnailScale());
  return this;
}
