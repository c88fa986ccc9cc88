// The string item at print size as a picture file, for the frame files.
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/LargeImage.h"
#include "foundation/Text.h"
#include "foundation/Units.h"
#include "layout/StringItem.h"
#include "platform/Geometry.h"

namespace {

constexpr int kExportQuality = 90;
constexpr int kExportSampling = 0;

// The cell line i occupies on a W x H canvas and the rectangle it is drawn into (the drawing
// layer turns the line about its alignment point, which lands it in the cell).
RECT ExportDrawingRect(int direction, int W, int H, int i, int cx, int cy, UINT* align) {
  switch (direction) {
    case 1:
      *align = DT_RIGHT;
      return RECT{W - cy * (i + 1), 0, W - cy * i + cx, cx + cy};
    case 2:
      *align = DT_RIGHT | DT_BOTTOM;
      return RECT{W - cx, H - cy * i - cx, W + cx, H - cy * i + cy};
    case 3:
      *align = DT_BOTTOM;
      return RECT{cy * i, H - cx, cy * (i + 1), H + cy};
    default:
      *align = DT_VCENTER;
      return RECT{0, cy * i, cx, cy * (i + 1)};
  }
}

}  // namespace

BOOL CStringItem::ExportImage(const std::string& path) {
  const COLORREF key = GetKeyColor();
  const RECT r = GetRect(FALSE);
  SIZE size;
  double s1 = 1.0;
  if (!CalcWorkBox(r.right - r.left, r.bottom - r.top, TRUE, &size, &s1)) return FALSE;
  const int W = size.cx, H = size.cy;

  CLargeImage canvas;
  if (!canvas.Create(W, H)) return FALSE;
  if (!canvas.FillRect(0, 0, W, H, HasBackground() ? GetBackColor() : key)) return FALSE;
  canvas.SetBkMode(TRANSPARENT);
  canvas.SetBkColor(key);

  HFONT measure = CreateScaledFont(s1, FALSE);
  HFONT render = CreateScaledFont(s1, TRUE);
  TextPass passes[2];
  // The canvas holds s1 pixels a dot: the shadow keeps its distance in dots, as on screen.
  const int passCount = GetTextPasses(passes, s1);

  const int lines = CountLines(m_text);
  const int direction = GetDirection();
  for (int p = 0; p < passCount; ++p) {
    for (int i = 0; i < lines; ++i) {
      std::string line;
      if (!GetDrawnLine(i, &line)) break;
      if (line.empty()) continue;
      // Drawn whole: at print size only the canvas edge cuts an overlong line.
      canvas.SetFont(measure);
      const SIZE extent = canvas.GetTextExtent(line);
      UINT align = 0;
      RECT place = ExportDrawingRect(direction, W, H, i, extent.cx, extent.cy, &align);
      OffsetRect(&place, passes[p].offset.x, passes[p].offset.y);
      canvas.SetFont(render);
      canvas.SetTextColor(passes[p].colour);
      canvas.DrawText(line.c_str(), static_cast<int>(line.size()), &place,
                      DT_SINGLELINE | DT_NOPREFIX | align | passes[p].clip);
    }
  }
  canvas.SetFont(nullptr);
  canvas.ResetTextColor();
  canvas.ResetBkColor();
  canvas.SetBkMode(-1);
  DeleteObject(measure);
  DeleteObject(render);

  // Without a mask the key colour would print as a solid block around the glyphs.
  if (!HasBackground() && (!canvas.CreateMask() || !canvas.SetMaskFromColorKey(&canvas, key)))
    return FALSE;
  return canvas.SaveEFF(path, nullptr, nullptr, kExportSampling, kExportQuality) == IMG_OK ? TRUE
                                                                                          : FALSE;
}

int CStringItem::GetTextPasses(TextPass passes[2], double scale) const {
  POINT shadow, shift;
  CalcShadowDisplacement(&shadow, &shift);
  for (POINT* p : {&shadow, &shift}) {
    p->x = RoundToInt(p->x * scale);
    p->y = RoundToInt(p->y * scale);
  }
  if (!HasShadow()) {
    passes[0] = {GetTextColor(), POINT{}, 0};
    return 1;
  }
  // The shadow may reach beyond its drawing rectangle; only the canvas bounds it.
  passes[0] = {GetShadowColor(), POINT{shadow.x + shift.x, shadow.y + shift.y}, DT_NOCLIP};
  passes[1] = {GetTextColor(), shift, 0};
  return 2;
}
