/*
 * Paints the selection's outline and handle boxes directly on the target image, with one path for
 * ratio 1 and one for other ratios. Off ratio 1, the rectangles become device cells, and a
 * DevicePixels object stays in scope while the fills run.
 */
#include "layout/SelectionMarks.h"

#include "platform/gdi/DeviceScale.h"

namespace selection {

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A ring width pixels wide just outside inner, in the target's own pixels.
void Ring(CImage* target, const RECT& inner, int width, COLORREF colour) {
  // The side strips span only inner's height, so no corner is filled twice. With inner 10, 10, 20,
  // 20 and width 2, the top strip is 8, 8, 22, 10.
  const RECT o{inner.left - width, inner.top - width, inner.right + width, inner.bottom + width};
  target->FillRectLTRB(o.left, o.top, o.right, inner.top, colour);
  target->FillRectLTRB(o.left, inner.bottom, o.right, o.bottom, colour);
  target->FillRectLTRB(o.left, inner.top, inner.left, inner.bottom, colour);
  target->FillRectLTRB(inner.right, inner.top, o.right, inner.bottom, colour);
}

}  // namespace

void DrawOutline(CImage* target, const RECT& r, const RECT* drawn) {
  if (!target || !target->IsValid()) return;
  const gdi::DeviceScale scale(target->GetDevicePixelRatio());
  // At ratio 1 the outline follows r alone and drawn is ignored.
  if (scale.IsIdentity()) {
    RECT outline = r;
    outline.left -= 1;
    outline.top -= 1;
    target->DrawFrame(&outline, 1, kBlack, PS_SOLID);
    return;
  }
  const RECT cells = drawn ? *drawn : scale.Rect(r);
  const DevicePixels pixels(target->GetDC()->GetSafeHdc());
  Ring(target, cells, scale.Width(1), kBlack);
}

void DrawHandleBox(CImage* target, const RECT& box) {
  if (!target || !target->IsValid()) return;
  const gdi::DeviceScale scale(target->GetDevicePixelRatio());
  if (scale.IsIdentity()) {
    target->DrawRectangleRect(box, kBlack, kWhite);
    return;
  }
  const RECT cells = scale.Rect(box);
  const int w = scale.Width(1);
  const DevicePixels pixels(target->GetDC()->GetSafeHdc());
  target->FillRectLTRB(cells.left, cells.top, cells.right, cells.bottom, kBlack);
  // A box no larger than its two borders stays black.
  if (cells.right - cells.left > 2 * w && cells.bottom - cells.top > 2 * w)
    target->FillRectLTRB(cells.left + w, cells.top + w, cells.right - w, cells.bottom - w, kWhite);
}

}  // namespace selection
