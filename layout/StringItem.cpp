/*
 * Draws a multi-line text item in one of four quarter-turn directions, and also copies and stores
 * it. RenderText measures and cuts a line at a work scale taken from the item's own size, renders
 * its visible part with a second font on a key-coloured image, masks that colour out and blends
 * the result onto the target. Screen drawings of moderate size stay in the two slots of m_drawn
 * under a key built from their inputs, so drawing the same thing again skips the layout.
 */
#include "layout/StringItem.h"

#include <algorithm>
#include <cstdint>

#include "foundation/Text.h"
#include "foundation/Units.h"
#include "layout/LogFontRecord.h"
#include "layout/MultiLineText.h"
#include "platform/Archive.h"
#include "platform/Geometry.h"
#include "platform/gdi/ClassLib.h"

IMPLEMENT_DYNAMIC(CStringItem, CLayoutItem)

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGrey = RGB(128, 128, 128);
// Dots per font unit (1/96 inch at 360 dots per inch).
constexpr double kDotsPerFontUnit = 3.75;

// The top byte of a COLORREF is no part of its red, green and blue, so it is left out.
bool SameColour(COLORREF a, COLORREF b) { return (a & 0xFFFFFF) == (b & 0xFFFFFF); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// The cell of line i on the target, R the item's rectangle there, W2 the line's length and A
// its pitch.
RECT LineCell(int direction, const RECT& R, int i, int W2, int A) {
  switch (direction) {
    case 1:
      return RECT{R.right - A * (i + 1), R.top, R.right - A * i, R.top + W2};
    case 2:
      return RECT{R.right - W2, R.bottom - A * (i + 1), R.right, R.bottom - A * i};
    case 3:
      return RECT{R.left + A * i, R.bottom - W2, R.left + A * (i + 1), R.bottom};
    default:
      return RECT{R.left, R.top + A * i, R.left + W2, R.top + A * (i + 1)};
  }
}

// A bx x by line turned by the direction lands exactly in the turned line's image at 0, 0 when
// drawn into this rectangle with this alignment (the drawing layer turns text about its
// alignment point).
RECT DrawingRect(int direction, int bx, int by, UINT* align) {
  // The rectangle puts the unturned line's top-left corner where the turn needs it. For bx 40 and
  // by 10 that corner is at 10, 0 in direction 1, at 40, 10 in direction 2 and at 0, 40 in
  // direction 3; turning about it then fills 10 x 40, 40 x 10 and 10 x 40 pixels from 0, 0.
  switch (direction) {
    case 1:
      *align = DT_RIGHT;
      return RECT{0, 0, bx + by, bx + by};
    case 2:
      *align = DT_RIGHT | DT_BOTTOM;
      return RECT{0, 0, 2 * bx, 2 * by};
    case 3:
      *align = DT_BOTTOM;
      return RECT{0, 0, bx + by, bx + by};
    default:
      *align = DT_VCENTER;
      return RECT{0, 0, bx, by};
  }
}

}  // namespace

BOOL CStringItem::GetLogFont(LOGFONT* out) const {
  if (!out) return FALSE;
  *out = m_logFont;
  return TRUE;
}

BOOL CStringItem::SetLogFont(const LOGFONT* font) {
  if (!font) return FALSE;
  m_logFont = *font;
  // A name that fills the array loses its last byte, so the face can be read as a C string, as
  // DrawingKey does.
  m_logFont.lfFaceName[sizeof m_logFont.lfFaceName - 1] = '\0';
  return TRUE;
}

void CStringItem::Rotate90(BOOL forward) {
  const int d = GetDirection();
  // A direction outside 0 to 3 is left alone. Adding 3 steps back without going negative: 0
  // becomes 3.
  if (d < 0 || d > 3) return;
  SetDirection(forward ? (d + 1) % 4 : (d + 3) % 4);
}

// Finds a colour that neither text nor shadow uses, because RenderText makes pixels of it
// transparent. White text with a black shadow gives grey. The shadow's colour counts even while
// the shadow is off.
COLORREF CStringItem::GetKeyColor() const {
  COLORREF key = kWhite;
  if (SameColour(m_textColor, kWhite) || SameColour(m_shadowColor, kWhite)) {
    key = kBlack;
    if (SameColour(m_textColor, kBlack) || SameColour(m_shadowColor, kBlack)) key = kGrey;
  }
  return key;
}

// Brings w x h between kWorkBoxMin and kWorkBoxMax and reports the scale used. A shape too long
// and thin for both limits is refused for export; on screen a shrunken box is taken as it is, and
// an enlargement that overshoots falls back to w x h at scale 1. On FALSE the outputs are not
// written.
BOOL CStringItem::CalcWorkBox(int w, int h, BOOL forExport, SIZE* box, double* scale) {
  if (!box || !scale || w <= 0 || h <= 0) return FALSE;
  RECT fit;
  double s = 1.0;
  if (w > kWorkBoxMax || h > kWorkBoxMax) {
    CalcFitRect(&fit, w, h, kWorkBoxMax, kWorkBoxMax, TRUE, &s);
    if (forExport && (Width(fit) < kWorkBoxMin || Height(fit) < kWorkBoxMin)) return FALSE;
  } else if (w < kWorkBoxMin || h < kWorkBoxMin) {
    CalcFitRect(&fit, w, h, kWorkBoxMin, kWorkBoxMin, FALSE, &s);
    if (Width(fit) > kWorkBoxMax || Height(fit) > kWorkBoxMax) {
      if (forExport) return FALSE;
      fit = RECT{0, 0, w, h};
      s = 1.0;
    }
  } else {
    fit = RECT{0, 0, w, h};
  }
  // A fit can round a very thin side away; a box needs at least one dot.
  if (Width(fit) <= 0 || Height(fit) <= 0 || s <= 0.0) return FALSE;
  *box = SIZE{Width(fit), Height(fit)};
  *scale = s;
  return TRUE;
}

void CStringItem::CalcShadowDisplacement(POINT* shadow, POINT* textShift) const {
  POINT s, t;
  const int d = GetDirection();
  if (HasShadow() && d >= 0 && d <= 3) {
    const POINT o = GetShadowOffset();
    static const int kHorizontal[4][4] = {{1, 0, 0, 1}, {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0}};
    static const int kVertical[4][4] = {{0, 1, -1, 0}, {1, 0, 0, 1}, {0, -1, 1, 0}, {-1, 0, 0, -1}};
    // The rows are quarter turns of the offset: an offset of 3, 2 becomes -2, 3 in direction 1.
    // Vertical writing uses the horizontal row one direction earlier.
    const int(&m)[4] = IsVerticalWriting() ? kVertical[d] : kHorizontal[d];
    s.x = m[0] * o.x + m[1] * o.y;
    s.y = m[2] * o.x + m[3] * o.y;
    // The text moves away from the corner where its lines start when the shadow would fall
    // beyond it: top-left (0), top-right (1), bottom-right (2), bottom-left (3).
    const bool right = d == 1 || d == 2, bottom = d == 2 || d == 3;
    // In direction 0 a shadow at -3, 2 shifts the text by 3, 0; RenderText adds both, so the
    // shadow lands at 0, 2.
    if (right ? s.x > 0 : s.x < 0) t.x = -s.x;
    if (bottom ? s.y > 0 : s.y < 0) t.y = -s.y;
  }
  if (shadow) *shadow = s;
  if (textShift) *textShift = t;
}

// The caller must delete the font. A height of 12 at scale 2 becomes 12 * 2 * 3.75 = 90 dots.
HFONT CStringItem::CreateScaledFont(double scale, BOOL turned) const {
  LOGFONT lf = m_logFont;
  int height = RoundToInt(static_cast<double>(m_logFont.lfHeight) * scale * kDotsPerFontUnit);
  // GDI takes a height of 0 as its default size, so a height that rounds to nothing becomes 1.
  lf.lfHeight = height == 0 ? 1 : height;
  if (turned) {
    // Tenths of a degree counter-clockwise, so direction 1 turns clockwise; DrawingRect's
    // rectangles depend on these angles.
    static const LONG kEscapement[4] = {0, -900, 1800, 900};
    const int d = GetDirection();
    lf.lfEscapement = d >= 0 && d <= 3 ? kEscapement[d] : 0;
  }
  return CreateFontIndirect(&lf);
}

// FALSE means there is no line i, while a blank line gives TRUE and an empty string, so the lines
// after it keep their places. Trailing blanks are replaced by one space, plus one for bold and one
// for italic, which widens the measured cell beyond the last glyph.
BOOL CStringItem::GetDrawnLine(int i, std::string* line) const {
  if (!GetLineText(m_text, i, line)) return FALSE;
  while (!line->empty() && IsBlank(line->back())) line->pop_back();
  if (line->empty()) return TRUE;
  *line += ' ';
  if (m_logFont.lfWeight == FW_BOLD) *line += ' ';
  if (m_logFont.lfItalic) *line += ' ';
  return TRUE;
}

// Passing kScreenRenderSize for both limits is also what lets RenderText keep the drawing.
BOOL CStringItem::Draw(CImage* target, float scale, const POINT* origin, BOOL force) {
  return RenderText(target, scale, kScreenRenderSize, kScreenRenderSize, origin, force);
}

// FALSE means nothing was drawn: the item is hidden and not forced, the target is invalid, or the
// item lies outside it. maxW and maxH limit the size the glyphs are rendered at, not the size on
// the target.
BOOL CStringItem::RenderText(CImage* target, float scale, int maxW, int maxH, const POINT* origin,
                             BOOL force) {
  if ((!IsVisible() || IsHidden()) && !force) return FALSE;
  if (!target || !target->IsValid()) return FALSE;
  RECT R = MovedTo(GetScaledRect(scale), origin);
  if (Width(R) < 1) R.right = R.left + 1;
  if (Height(R) < 1) R.bottom = R.top + 1;
  // R stays whole because the line cells are counted from its edges; C is its visible part and
  // limits what is filled and rendered.
  RECT C;
  ClampRectToRect(&C, RECT{0, 0, target->GetWidth(), target->GetHeight()}, R);
  if (IsRectEmpty(&C)) return FALSE;

  CRgn clip;
  clip.CreateRectRgnIndirect(&R);
  // Each return below has to take this clip off the target again.
  target->SelectClipRgn(&clip);
  // The background is painted before the lookup because the kept layers hold only text.
  if (HasBackground()) target->FillRectLTRB(C.left, C.top, C.right, C.bottom, GetBackColor());

  // Screen drawings of a size a view shows are kept; a drawing made from the same inputs is
  // blended again from them.
  const bool keep = maxW == kScreenRenderSize && maxH == kScreenRenderSize &&
                    static_cast<long long>(Width(C)) * Height(C) <= kMaxKeptPixels;
  std::string key;
  if (keep) {
    key = DrawingKey(EffectiveScale(scale), R, C, SIZE{target->GetWidth(), target->GetHeight()});
    for (int i = 0; i < 2; ++i) {
      if (m_drawn[i].key != key) continue;
      // The drawing just used moves to the front, so the next new one pushes out the other.
      if (i == 1) std::swap(m_drawn[0], m_drawn[1]);
      for (const DrawnLayer& layer : m_drawn[0].layers)
        layer.picture->AlphaBlendTo(target, layer.at.x, layer.at.y, layer.picture->GetWidth(),
                                    layer.picture->GetHeight(), 0, 0);
      target->SelectClipRgn(nullptr);
      return TRUE;
    }
  }
  DrawnText drawing;
  drawing.key = key;

  const RECT unscaled = GetRect(FALSE);
  SIZE box;
  double s1 = 1.0;
  if (!CalcWorkBox(Width(unscaled), Height(unscaled), FALSE, &box, &s1)) {
    // No extent to lay the text out in: only the background shows.
    target->SelectClipRgn(nullptr);
    return TRUE;
  }
  // s1 is the scale lines are measured at, s2 the one they are rendered at. When the box is twice
  // the allowed size, s2 is half of s1.
  double s2 = s1;
  if (box.cx > maxW || box.cy > maxH) {
    RECT fit;
    double f = 0.0;
    CalcFitRect(&fit, box.cx, box.cy, maxW, maxH, TRUE, &f);
    if (f > 0.0) s2 = s1 * f;
  }
  // Turns work-scale dots into target pixels: with s1 2 and an effective scale of 0.5, a measured
  // 400 becomes 100.
  const double k0 = EffectiveScale(scale) / s1;
  const COLORREF keyColour = GetKeyColor();
  const int direction = GetDirection();
  const bool along = direction == 1 || direction == 3;
  // In directions 1 and 3 a line runs along the box's height, so that is the length it may fill.
  const int available = along ? box.cy : box.cx;

  HFONT measure = CreateScaledFont(s1, FALSE);
  HFONT render = CreateScaledFont(s2, TRUE);
  POINT shadow, shift;
  CalcShadowDisplacement(&shadow, &shift);
  ScalePoint(&shadow, scale);
  ScalePoint(&shift, scale);

  const int lines = CountLines(m_text);
  struct Pass {
    COLORREF colour;
    POINT offset;
  };
  Pass passes[2];
  int passCount = 0;
  // The shadow goes first so that the text is blended over it.
  if (HasShadow()) {
    passes[passCount++] = {GetShadowColor(), POINT{shadow.x + shift.x, shadow.y + shift.y}};
    passes[passCount++] = {GetTextColor(), shift};
  } else {
    passes[passCount++] = {GetTextColor(), POINT{}};
  }

  for (int p = 0; p < passCount; ++p) {
    for (int i = 0; i < lines; ++i) {
      std::string line;
      if (!GetDrawnLine(i, &line)) break;
      if (line.empty()) continue;

      // Cut at the work scale so the break is the same at every zoom: the longest text that
      // fits plus one more character, which the item's edge then cuts.
      HGDIOBJ previous = target->SelectObject(measure);
      std::string drawn = line;
      SIZE extent = target->GetTextExtent(line);
      std::string candidate = line;
      SIZE candidateExtent = extent;
      // drawn stays one character behind candidate. With 100 available and extents of 120, 108 and
      // 96, the loop stops at 96 and keeps the text of 108. A line that fits is not shortened.
      while (!candidate.empty() && (candidateExtent.cx == 0 || candidateExtent.cx > available)) {
        drawn = candidate;
        extent = candidateExtent;
        candidate = DeleteLastChar(candidate);
        if (!candidate.empty()) candidateExtent = target->GetTextExtent(candidate);
      }
      const int W2 = RoundToInt(extent.cx * k0);
      const int A = std::max(2, RoundToInt(extent.cy * k0));

      target->SelectObject(render);
      const SIZE b = target->GetTextExtent(drawn);
      target->SelectObject(previous);
      if (b.cx <= 0 || b.cy <= 0 || W2 <= 0) continue;
      const RECT T = along ? RECT{0, 0, b.cy, b.cx} : RECT{0, 0, b.cx, b.cy};
      // The rendering font's widths need not be an exact multiple of the measured ones, so k
      // stretches the line to W2. With W2 100 and b.cx 400, k is 0.25, and a part starting 10
      // pixels into the cell starts 40 into the rendered line.
      const double k = static_cast<double>(W2) / b.cx;

      RECT D = LineCell(direction, R, i, W2, A);
      OffsetRect(&D, passes[p].offset.x, passes[p].offset.y);
      RECT V;
      ClampRectToRect(&V, C, D);
      if (IsRectEmpty(&V)) continue;
      // The far edges are counted back from T's own, so an uncut line takes the whole of T
      // whatever rounding went into D.
      const RECT S{T.left + RoundToInt((V.left - D.left) / k), T.top + RoundToInt((V.top - D.top) / k),
                   T.right - RoundToInt((D.right - V.right) / k),
                   T.bottom - RoundToInt((D.bottom - V.bottom) / k)};
      if (Width(S) <= 0 || Height(S) <= 0) continue;

      // Only the visible part of the turned line is rendered, at the rendering font's size.
      CImage glyphs;
      if (!glyphs.Create(Width(S), Height(S))) continue;
      glyphs.FillRect(0, 0, Width(S), Height(S), keyColour);
      glyphs.SetBkMode(TRANSPARENT);
      glyphs.SetBkColor(keyColour);
      HGDIOBJ old = glyphs.SelectObject(render);
      glyphs.SetTextColor(passes[p].colour);
      UINT align = 0;
      RECT place = DrawingRect(direction, b.cx, b.cy, &align);
      // Moves the line so that its visible part starts at 0, 0 of the small image.
      OffsetRect(&place, -S.left, -S.top);
      // DT_NOPREFIX draws an ampersand as itself; DT_NOCLIP is there because place only positions
      // the turned text.
      glyphs.DrawText(drawn, -1, &place, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | align);
      glyphs.SelectObject(old);

      auto placed = std::make_unique<CImage>();
      if (!placed->Create(Width(V), Height(V))) continue;
      glyphs.StretchBltToImage(placed.get(), 0, 0, Width(V), Height(V), 0, 0, Width(S), Height(S),
                               SRCCOPY);
      // The mask is made after the stretch, so it has the size the line takes on the target.
      if (!placed->CreateMask() || !placed->SetMaskFromColorKey(placed.get(), keyColour)) continue;
      placed->AlphaBlendTo(target, V.left, V.top, Width(V), Height(V), 0, 0);
      // The move empties placed, so it has to follow the blend.
      if (keep) drawing.layers.push_back({POINT{V.left, V.top}, std::move(placed)});
    }
  }

  DeleteObject(measure);
  DeleteObject(render);
  target->SelectClipRgn(nullptr);
  if (keep) {
    // Slot 0 must move to slot 1 before the new drawing overwrites it.
    m_drawn[1] = std::move(m_drawn[0]);
    m_drawn[0] = std::move(drawing);
  }
  return TRUE;
}

// Whatever changes the look of the text layers must go into this key, or RenderText shows an
// outdated drawing. The background colour is not in it, being painted afresh each time.
std::string CStringItem::DrawingKey(double scale, const RECT& r, const RECT& c,
                                    SIZE target) const {
  std::string key;
  auto put = [&key](const auto& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
  };
  LOGFONT lf;
  GetLogFont(&lf);
  const RECT own = GetRect(FALSE);
  const POINT shadowOffset = GetShadowOffset();
  const int values[] = {static_cast<int>(GetTextColor()), static_cast<int>(GetShadowColor()),
                        HasShadow(), static_cast<int>(GetKeyColor()), IsVerticalWriting(),
                        GetDirection(), GetOrientation(), static_cast<int>(shadowOffset.x),
                        static_cast<int>(shadowOffset.y)};
  put(scale);
  put(r);
  put(c);
  put(target);
  put(own);
  put(GetZoom());
  put(values);
  // The font goes in field by field, and the face only up to its terminator, so leftover bytes
  // behind the name cannot make equal fonts differ.
  put(lf.lfHeight);
  put(lf.lfWidth);
  put(lf.lfEscapement);
  put(lf.lfOrientation);
  put(lf.lfWeight);
  const BYTE flags[] = {lf.lfItalic,        lf.lfUnderline,     lf.lfStrikeOut,
                        lf.lfCharSet,       lf.lfOutPrecision,  lf.lfClipPrecision,
                        lf.lfQuality,       lf.lfPitchAndFamily};
  put(flags);
  key.append(lf.lfFaceName);
  // Separates face from text: face "Ab" with text "c" must not give the key of face "A" with text
  // "bc".
  key.push_back('\0');
  key.append(m_text);
  return key;
}

// The kept drawings are not copied here. A new field needs a line here and a place in Serialize.
CStringItem* CStringItem::CopyFrom(const CStringItem& other) {
  CLayoutItem::CopyFrom(other);
  SetText(other.GetText());
  LOGFONT lf;
  other.GetLogFont(&lf);
  SetLogFont(&lf);
  SetTextColor(other.GetTextColor());
  SetShadowOffset(other.GetShadowOffset());
  SetShadowColor(other.GetShadowColor());
  SetShadow(other.HasShadow());
  SetBackColor(other.GetBackColor());
  SetBackground(other.HasBackground());
  SetVerticalWriting(other.IsVerticalWriting());
  SetDirection(other.GetDirection());
  return this;
}

BOOL CStringItem::Serialize(CArchive& archive) {
  if (archive.IsStoring()) {
    // The text and the face are the parts that can fail (a character without a CP932 form):
    // try them first so that a failure writes nothing.
    CArchive probe;
    if (!WriteMultiLineText(probe, m_text) || !WriteLogFont(probe, m_logFont)) return FALSE;
    if (!WriteLayoutItemFields(archive)) return FALSE;
    archive.WriteBytes(probe.GetBytes().data(), probe.GetBytes().size());
    // This order is the stored format and must match the indexes used on reading.
    const std::int32_t words[9] = {static_cast<std::int32_t>(m_textColor),
                                   m_shadowOffset.x,
                                   m_shadowOffset.y,
                                   static_cast<std::int32_t>(m_shadowColor),
                                   m_shadow,
                                   static_cast<std::int32_t>(m_backColor),
                                   m_background,
                                   m_vertical,
                                   m_direction};
    for (std::int32_t w : words) archive.WriteInt32(w);
    return TRUE;
  }
  // Everything is read into locals first, so a failed read leaves the item unchanged, though the
  // archive has moved on.
  StringFields f;
  std::int32_t words[9];
  if (!ReadLayoutItemFields(archive, &f.layout) || !ReadMultiLineText(archive, &f.text) ||
      !ReadLogFont(archive, &f.logFont))
    return FALSE;
  for (std::int32_t& w : words)
    if (!archive.ReadInt32(&w)) return FALSE;
  // From here nothing returns FALSE, so the fields change together. m_drawn needs no clearing, as
  // its keys no longer match once the inputs differ.
  ApplyLayoutItemFields(f.layout);
  m_text = f.text;
  m_logFont = f.logFont;
  m_textColor = static_cast<COLORREF>(words[0]);
  m_shadowOffset = POINT{words[1], words[2]};
  m_shadowColor = static_cast<COLORREF>(words[3]);
  m_shadow = words[4];
  m_backColor = static_cast<COLORREF>(words[5]);
  m_background = words[6];
  m_vertical = words[7];
  m_direction = words[8];
  return TRUE;
}
