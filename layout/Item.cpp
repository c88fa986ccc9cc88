/*
 * Gives a layout item its default behaviour: saving and loading, scaling between page dots and
 * target pixels, an outline drawing, hit-testing and copying. The scaling methods take their
 * factor from EffectiveScale, so a scale of 0 or less falls back to the item's zoom. DrawInRect
 * and DrawAtZoom only work out a scale and then call the virtual Draw, so a class that overrides
 * Draw changes them too.
 */
#include "layout/Item.h"

#include "ImageProcessing/Image.h"
#include "foundation/Units.h"
#include "layout/LayoutCursors.h"
#include "platform/Archive.h"
#include "platform/Geometry.h"

IMPLEMENT_DYNAMIC(CItem, CObject)

namespace {

LONG Scaled(LONG v, double scale) { return RoundToInt(static_cast<double>(v) * scale); }
LONG Unscaled(LONG v, double scale) { return RoundToInt(static_cast<double>(v) / scale); }

}  // namespace

BOOL CItem::Serialize(CArchive& archive) {
  if (archive.IsStoring()) {
    WriteItemFields(archive);
    return TRUE;
  }
  // The fields go into a local first and are applied only once all are read, so a short archive
  // leaves the item as it was.
  ItemFields fields;
  if (!ReadItemFields(archive, &fields)) return FALSE;
  ApplyItemFields(fields);
  return TRUE;
}

void CItem::WriteItemFields(CArchive& archive) const {
  archive.WriteInt32(m_rect.left);
  archive.WriteInt32(m_rect.top);
  archive.WriteInt32(m_rect.right);
  archive.WriteInt32(m_rect.bottom);
  archive.WriteFloat(m_zoom);
  archive.WriteInt32(m_orientation);
}

BOOL CItem::ReadItemFields(CArchive& archive, ItemFields* fields) {
  ItemFields f;
  std::int32_t orientation = 0;
  // Must keep the order WriteItemFields writes: the four edges, the zoom, the orientation.
  if (!archive.ReadInt32(&f.rect.left) || !archive.ReadInt32(&f.rect.top) ||
      !archive.ReadInt32(&f.rect.right) || !archive.ReadInt32(&f.rect.bottom) ||
      !archive.ReadFloat(&f.zoom) || !archive.ReadInt32(&orientation))
    return FALSE;
  f.orientation = orientation;
  *fields = f;
  return TRUE;
}

void CItem::ApplyItemFields(const ItemFields& fields) {
  m_rect = fields.rect;
  m_zoom = fields.zoom;
  m_orientation = fields.orientation;
}

RECT CItem::GetScaledRect(float scale) const {
  RECT r = m_rect;
  ScaleRect(&r, scale);
  return r;
}

RECT CItem::GetRect(BOOL scaled) const {
  RECT r = m_rect;
  // The negative scale selects the item's own zoom.
  if (scaled) ScaleRect(&r, -1.0f);
  return r;
}

void CItem::SetRect(const RECT* rect) {
  if (rect) m_rect = *rect;
}

BOOL CItem::SetOrientation(int orientation) {
  if (orientation != 0 && orientation != 1) return FALSE;
  m_orientation = orientation;
  return TRUE;
}

BOOL CItem::Draw(CImage* target, float scale, const POINT* origin, BOOL) {
  if (!target || !target->IsValid()) return FALSE;
  RECT r = GetScaledRect(scale);
  if (origin) {
    r = RECT{origin->x, origin->y, origin->x + (r.right - r.left), origin->y + (r.bottom - r.top)};
  }
  RECT clamped;
  ClampRectToRect(&clamped, RECT{0, 0, target->GetWidth(), target->GetHeight()}, r);
  if (clamped.left == 0 && clamped.top == 0 && clamped.right == 0) return FALSE;
  // R2_NOT inverts the pixels beneath, so the pen colour has no effect and drawing the same
  // outline again erases it. The old mode is put back so that later drawing is not inverted.
  const int previous = target->SetROP2(R2_NOT);
  r.left -= 1;
  r.top -= 1;
  target->DrawFrame(&r, 1, RGB(0, 0, 0), PS_SOLID);
  target->SetROP2(previous);
  return TRUE;
}

BOOL CItem::DrawInRect(CImage* target, const RECT* destination, BOOL force) {
  if (!destination) return FALSE;
  const RECT r = GetRect(FALSE);
  const LONG w = r.right - r.left, h = r.bottom - r.top;
  const LONG dw = destination->right - destination->left;
  const LONG dh = destination->bottom - destination->top;
  float scale;
  // The longer side sets the scale: a 400 x 200 item in a 100 x 100 destination gets 0.25 and is
  // drawn 100 x 50.
  if (w > h) {
    if (w == 0 || dw == 0) return FALSE;
    scale = static_cast<float>(static_cast<double>(dw) / w);
  } else {
    if (h == 0 || dh == 0) return FALSE;
    scale = static_cast<float>(static_cast<double>(dh) / h);
  }
  const POINT corner{destination->left, destination->top};
  return Draw(target, scale, &corner, force);
}

BOOL CItem::DrawAtZoom(CImage* target, const POINT* origin) {
  return Draw(target, GetZoom(), origin, FALSE);
}

int CItem::HitTest(POINT pt) {
  const RECT r = GetRect(TRUE);
  return PtInRect(&r, pt) ? 1 : 0;
}

HCURSOR CItem::GetCursor(int hitCode) { return LoadCursorById(CursorIdForHitCode(hitCode)); }

BOOL CItem::ScalePoint(POINT* point, float scale) const {
  if (!point) return FALSE;
  const double s = EffectiveScale(scale);
  point->x = Scaled(point->x, s);
  point->y = Scaled(point->y, s);
  return TRUE;
}

BOOL CItem::ScaleRect(RECT* rect, float scale) const {
  if (!rect) return FALSE;
  // Each edge is rounded on its own, so a width can be one off: edges 1 and 4 at 0.5 become 1 and
  // 2, width 1, though 3 * 0.5 rounds to 2.
  const double s = EffectiveScale(scale);
  *rect = RECT{Scaled(rect->left, s), Scaled(rect->top, s), Scaled(rect->right, s),
               Scaled(rect->bottom, s)};
  return TRUE;
}

BOOL CItem::UnscalePoint(POINT* point, float scale) const {
  const double s = EffectiveScale(scale);
  // An own zoom of 0 would otherwise divide by zero below.
  if (!point || s == 0.0) return FALSE;
  point->x = Unscaled(point->x, s);
  point->y = Unscaled(point->y, s);
  return TRUE;
}

BOOL CItem::UnscaleRect(RECT* rect, float scale) const {
  const double s = EffectiveScale(scale);
  if (!rect || s == 0.0) return FALSE;
  *rect = RECT{Unscaled(rect->left, s), Unscaled(rect->top, s), Unscaled(rect->right, s),
               Unscaled(rect->bottom, s)};
  return TRUE;
}

// The virtual setters let overrides take part, unlike ApplyItemFields, which writes the members
// directly.
CItem* CItem::CopyFrom(const CItem& other) {
  const RECT r = other.m_rect;
  SetRect(&r);
  SetZoom(other.m_zoom);
  SetOrientation(other.m_orientation);
  return this;
}
