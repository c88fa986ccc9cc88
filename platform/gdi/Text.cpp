// Text output, formatted text, extents and metrics.
#include <QFontMetrics>
#include <algorithm>
#include <cstring>

#include "platform/gdi/FormattedText.h"
#include "platform/gdi/Raster.h"

namespace {

// What the context's bitmap shows, in the context's coordinates: its clip box; nothing without a
// bitmap.
RECT Bounds(HDC dc) {
  // The raster's clip box is in bitmap coordinates, so the context's scale maps it back before it
  // is used for layout.
  gdi::Raster raster(dc);
  return raster.Ok() ? dc->Scale().Cover(raster.ClipBox()) : RECT{0, 0, 0, 0};
}

}  // namespace

BOOL TextOut(HDC dc, int x, int y, const char* text, int count) {
  if (!dc || !text) return FALSE;
  FormattedText::Line(dc, x, y, text, count, Bounds(dc)).Draw(dc, 0, 0);
  return TRUE;
}

BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, SIZE* size) {
  if (!dc || !text || !size) return FALSE;
  *size = FormattedText::Extent(*dc->font, text, count);
  return TRUE;
}

// The layout is made in both modes and gives the returned height. With DT_CALCRECT the rectangle
// is replaced and nothing is drawn; otherwise it is left as it was. A null argument gives 0.
int DrawText(HDC dc, const char* text, int count, RECT* r, UINT format) {
  if (!dc || !text || !r) return 0;
  const FormattedText laid(dc, text, count, *r, format, Bounds(dc));
  if (format & DT_CALCRECT)
    *r = laid.CalcRect();
  else
    laid.Draw(dc, 0, 0);
  return laid.Height();
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm) {
  if (!dc || !tm) return FALSE;
  const Font& font = *dc->font;
  QFontMetrics fm(font.Qt());
  *tm = TEXTMETRIC{};
  tm->tmAscent = font.Ascent();
  tm->tmDescent = font.Descent();
  tm->tmHeight = font.Height();
  tm->tmInternalLeading = font.InternalLeading();
  tm->tmExternalLeading = std::max(0, fm.leading());
  tm->tmAveCharWidth = fm.averageCharWidth();
  tm->tmMaxCharWidth = fm.maxWidth();
  // A font asked for without a weight reports FW_NORMAL instead of 0.
  tm->tmWeight = font.Log().lfWeight <= 0 ? FW_NORMAL : font.Log().lfWeight;
  tm->tmItalic = font.Log().lfItalic;
  tm->tmUnderlined = font.Log().lfUnderline;
  tm->tmStruckOut = font.Log().lfStrikeOut;
  tm->tmCharSet = font.Log().lfCharSet;
  tm->tmPitchAndFamily = 0x07;
  return TRUE;
}

// With a null face the result is the buffer size needed, terminator included; otherwise it is the
// number of characters copied, without the terminator. For "Arial" a null face gives 6, while a
// size of 4 stores "Ari" and gives 3.
int GetTextFace(HDC dc, int size, char* face) {
  if (!dc) return 0;
  const char* name = dc->font->Log().lfFaceName;
  int n = static_cast<int>(std::strlen(name));
  if (!face) return n + 1;
  // With a size of 0, size - 1 would be negative and turn into a huge length in memcpy.
  if (size <= 0) return 0;
  int copy = std::min(n, size - 1);
  std::memcpy(face, name, copy);
  face[copy] = '\0';
  return copy;
}
