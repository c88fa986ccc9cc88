// The string item in the page preview: print size, drawn into the preview canvas and its mask.
#include "ImageProcessing/LargeImage.h"
#include "foundation/Text.h"
#include "layout/StringItem.h"
#include "platform/Geometry.h"

namespace {

constexpr COLORREF kOpaque = RGB(0, 0, 0);

// The cell of line i in r for a line extent (cx, cy) and its alignment; the drawing layer turns
// the line about its alignment point, which lands it in the cell.
RECT PreviewCell(int direction, const RECT& r, int i, int cx, int cy, UINT* align) {
  const LONG L = r.left, T = r.top, R = r.right, B = r.bottom;
  switch (direction) {
    case 1:
      *align = DT_RIGHT;
      return RECT{R - (i + 1) * cy, T, R - i * cy + cx, T + cx + cy};
    case 2:
      *align = DT_RIGHT | DT_BOTTOM;
      return RECT{R - cx, B - i * cy - cx, R + cx, B - (i - 1) * cy};
    case 3:
      *align = DT_BOTTOM;
      return RECT{L + i * cy, B - cx, L + (i + 1) * cy, B + cy};
    default:
      *align = DT_VCENTER;
      return RECT{L, T + i * cy, L + cx, T + (i + 1) * cy};
  }
}

}  // namespace

BOOL CStringItem::DrawPreview(CLargeImage* canvas, const RECT& r) {
  if (!canvas || !canvas->IsValid() || !canvas->GetMask()) return FALSE;
  CLargeImage* mask = canvas->GetMask();
  // The shadow pass carries DT_NOCLIP, so this clip, set on both images, is what holds it inside
  // r.
  canvas->SetClipRect(&r);
  mask->SetClipRect(&r);
  if (HasBackground()) {
    canvas->FillSolid(r.left, r.top, r.right - r.left, r.bottom - r.top, GetBackColor());
    mask->FillSolid(r.left, r.top, r.right - r.left, r.bottom - r.top, kOpaque);
  }
  HFONT measure = CreateScaledFont(1.0, FALSE);
  HFONT render = CreateScaledFont(1.0, TRUE);
  canvas->SetBkMode(TRANSPARENT);
  mask->SetBkMode(TRANSPARENT);
  mask->SetTextColor(kOpaque);

  TextPass passes[2];
  const int passCount = GetTextPasses(passes, 1.0);
  const int lines = CountLines(m_text);
  const int direction = GetDirection();
  for (int p = 0; p < passCount; ++p) {
    canvas->SetTextColor(passes[p].colour);
    for (int i = 0; i < lines; ++i) {
      std::string line;
      if (!GetDrawnLine(i, &line)) break;
      // An empty line draws nothing but still uses up its index, so the lines after it keep their
      // distance.
      if (line.empty()) continue;
      // Selected again for each line, since the previous line left the rendering font in the
      // canvas and the cell needs the measuring font's extent.
      canvas->SetFont(measure);
      const SIZE extent = canvas->GetTextExtent(line);
      UINT align = 0;
      RECT cell = PreviewCell(direction, r, i, extent.cx, extent.cy, &align);
      OffsetRect(&cell, passes[p].offset.x, passes[p].offset.y);
      const UINT format = DT_SINGLELINE | DT_NOPREFIX | align | passes[p].clip;
      const int count = static_cast<int>(line.size());
      canvas->SetFont(render);
      mask->SetFont(render);
      // Both images get the same text, cell and format, so the opaque pixels of the mask fall
      // exactly under the glyphs.
      canvas->DrawTextStrips(line.c_str(), count, &cell, format);
      mask->DrawTextStrips(line.c_str(), count, &cell, format);
    }
  }
  // The fonts must be out of both images before they are deleted below.
  for (CLargeImage* image : {canvas, mask}) {
    image->SetFont(nullptr);
    image->ResetTextColor();
    image->SetBkMode(-1);
    image->SetClipRect(nullptr);
  }
  DeleteObject(measure);
  DeleteObject(render);
  return TRUE;
}
