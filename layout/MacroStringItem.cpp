/*
 * Lays out and draws the text line that belongs to a picture frame: date, exposure data or file
 * name, turned in quarter steps. The item keeps only its kind, direction and link; the font,
 * colour and shown parts are asked from the linked frame each time, so without a link there is no
 * text and nothing is drawn. The page shows a placeholder of X letters, while GetMacroCode gives
 * the codes for the real values. CalcOwnTextRect measures both to size the box, and Draw renders
 * the placeholder into an image of its own before blending it onto the target.
 */
#include "layout/MacroStringItem.h"

#include <cstdint>

#include "foundation/Units.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutServices.h"
#include "layout/SelectionMarks.h"
#include "platform/Archive.h"
#include "platform/Codepage.h"
#include "platform/Geometry.h"

IMPLEMENT_DYNAMIC(CMacroStringItem, CLayoutItem)

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The face cut to the whole characters whose CP932 form fits the 31-byte face field.
void CopyFace(const std::string& face, char* out) {
  std::string kept;
  for (std::size_t i = 0; i < face.size();) {
    const int len = cp932::Utf8CharLength(face, i);
    const std::string longer = kept + face.substr(i, static_cast<std::size_t>(len));
    const int bytes = cp932::ByteLength(longer);
    // The longer text is measured before it is accepted, so a character is never split. A negative
    // length, for a character without a CP932 form, ends the face there as well.
    if (bytes < 0 || bytes > LF_FACESIZE - 1) break;
    kept = longer;
    i += static_cast<std::size_t>(len);
  }
  kept.copy(out, kept.size());
  out[kept.size()] = '\0';
}

// A font made for one drawing, selected into a device context and deleted afterwards.
class SelectedFont {
 public:
  SelectedFont(HDC dc, const LOGFONT& lf) : m_dc(dc), m_font(CreateFontIndirect(&lf)) {
    // The previous object doubles as the success flag: it stays null if the context, the font or
    // the selection failed.
    if (m_dc && m_font) m_previous = ::SelectObject(m_dc, m_font);
  }
  ~SelectedFont() {
    // The old font must go back first, since GDI does not properly delete a font that is still
    // selected into a context.
    if (m_previous) ::SelectObject(m_dc, m_previous);
    if (m_font) DeleteObject(m_font);
  }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;
  bool Ok() const { return m_previous != nullptr; }

 private:
  HDC m_dc;
  HFONT m_font;
  HGDIOBJ m_previous = nullptr;
};

SIZE Extent(HDC dc, const std::string& text) {
  SIZE size;
  GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

}  // namespace

void CMacroStringItem::Rotate90(BOOL forward) {
  if (m_direction < 0 || m_direction > 3) return;
  // Adding 3 modulo 4 is a step back without a negative remainder: 0 goes to 3.
  m_direction = forward ? (m_direction + 1) % 4 : (m_direction + 3) % 4;
}

std::string CMacroStringItem::GetPlaceholderText() const {
  if (!m_linkedFrame) return "";
  const CInsertImageFrameItem& f = *m_linkedFrame;
  switch (m_kind) {
    case kDateTime:
      return "XXXX.XX.XX  XX:XX:XX";
    case kExposure: {
      std::string out;
      auto add = [&](BOOL shown, const char* text) {
        if (!shown) return;
        // A space goes only between parts: exposure time and ISO alone give "X/XXs ISOXXX".
        if (!out.empty()) out += ' ';
        out += text;
      };
      add(f.GetShowExposureTime(), "X/XXs");
      add(f.GetShowFNumber(), "FX.X");
      add(f.GetShowIsoSpeed(), "ISOXXX");
      add(f.GetShowCameraName(), "XXXXXXXX");
      add(f.GetShowFlash(), "XXX");
      return out;
    }
    case kFileName:
      return std::string(32, 'X');
    default:
      return "";
  }
}

// Keeps the same parts in the same order and spacing as GetPlaceholderText. Change the two
// together, or the page will show a layout that differs from the codes.
std::string CMacroStringItem::GetMacroCode() const {
  if (!m_linkedFrame) return "";
  const CInsertImageFrameItem& f = *m_linkedFrame;
  switch (m_kind) {
    case kDateTime:
      return "%Y.%L.%D  %H:%M:%S";
    case kExposure: {
      std::string out;
      auto add = [&](BOOL shown, const char* code) {
        if (!shown) return;
        if (!out.empty()) out += ' ';
        out += code;
      };
      add(f.GetShowExposureTime(), "%E");
      add(f.GetShowFNumber(), "%U");
      add(f.GetShowIsoSpeed(), "%I");
      add(f.GetShowCameraName(), "%C");
      add(f.GetShowFlash(), "%A");
      return out;
    }
    case kFileName:
      return f.GetFullPathFileName() ? "%F" : "%f";
    default:
      return "";
  }
}

BOOL CMacroStringItem::GetFrameFont(LOGFONT* out) const {
  if (!out || !m_linkedFrame) return FALSE;
  LOGFONT lf;
  // 10 or 8 points at 5 dots to the point.
  lf.lfHeight = m_linkedFrame->GetFontSize() == 1 ? 50 : 40;
  lf.lfWeight = FW_DONTCARE;
  lf.lfItalic = 0;
  lf.lfQuality = PROOF_QUALITY;
  lf.lfCharSet = DEFAULT_CHARSET;
  CopyFace(m_linkedFrame->GetFontFace(), lf.lfFaceName);
  *out = lf;
  return TRUE;
}

// Measures at zoom 1 and without rotation, on the screen's device context. It fails without a
// frame or a main window, so callers need an answer for that case.
BOOL CMacroStringItem::MeasureText(const std::string& text, SIZE* extent, LONG* descent) const {
  LOGFONT lf;
  if (!GetFrameFont(&lf) || !HasLayoutMainWindow()) return FALSE;
  EnsureFontSystem();
  HDC dc = GetDC(nullptr);
  if (!dc) return FALSE;
  TEXTMETRIC metrics;
  bool measured = false;
  {
    // The inner block puts the old font back before the context is released.
    SelectedFont font(dc, lf);
    if (font.Ok()) {
      *extent = Extent(dc, text);
      measured = GetTextMetrics(dc, &metrics) != FALSE;
    }
  }
  ReleaseDC(nullptr, dc);
  if (measured) *descent = metrics.tmDescent;
  return measured ? TRUE : FALSE;
}

RECT CMacroStringItem::CalcTextRect(const std::string* text) const {
  const RECT own = GetRect(FALSE);
  // An empty rectangle at the item's own corner is the answer whenever the text cannot be
  // measured.
  RECT r{own.left, own.top, own.left, own.top};
  SIZE extent;
  LONG descent = 0;
  if (!text || !MeasureText(*text, &extent, &descent) || m_direction < 0 || m_direction > 3) return r;
  // The length gets half as much again and the height gets the descent: 100 x 40 with a descent of
  // 8 gives 150 x 48, or 48 x 150 when the text runs up or down.
  LONG w = extent.cx * 3 / 2;
  LONG h = extent.cy + descent;
  if (m_direction == 1 || m_direction == 3) std::swap(w, h);
  r.right = r.left + w;
  r.bottom = r.top + h;
  return r;
}

RECT CMacroStringItem::CalcOwnTextRect() const {
  const std::string code = GetMacroCode();
  const std::string shown = GetPlaceholderText();
  const RECT byCode = CalcTextRect(&code);
  SIZE extent;
  LONG descent = 0;
  if (!MeasureText(shown, &extent, &descent)) return byCode;
  if (m_direction < 0 || m_direction > 3) return byCode;
  // The codes are shorter than what they stand for ("%C" for a camera's name): a box measured
  // on the code alone can cut off the very text it shows. Such a box is lengthened to the
  // placeholder's own length, not to 3/2 of it: the file name's 32 letters would otherwise
  // take a box far wider than the narrower papers' printable areas.
  const bool down = m_direction == 1 || m_direction == 3;
  RECT r = byCode;
  // A reference to the edge where the length ends, so the adjustment below changes r itself,
  // whichever way the text runs.
  LONG& end = down ? r.bottom : r.right;
  const LONG start = down ? r.top : r.left;
  // If the code measures 40, its box is 60 long; a placeholder of 200 lengthens it to 200. A box
  // that is already longer stays as it is.
  if (end - start < extent.cx) end = start + extent.cx;
  return r;
}

void CMacroStringItem::SetSelected(BOOL selected) {
  // While the linked frame is selected this item cannot be deselected, so the text follows its
  // frame.
  CLayoutItem::SetSelected(m_linkedFrame && m_linkedFrame->IsSelected() ? TRUE : selected);
}

BOOL CMacroStringItem::Draw(CImage* target, float scale, const POINT* origin, BOOL force) {
  if (((!IsVisible() || IsHidden()) && !force) || !m_linkedFrame) return FALSE;
  if (!target || !target->IsValid()) return FALSE;
  const RECT r = MovedTo(GetScaledRect(scale), origin);
  RECT c;
  ClampRectToRect(&c, RECT{0, 0, target->GetWidth(), target->GetHeight()}, r);
  if (IsRectEmpty(&c)) return FALSE;
  // From here on the item counts as lying on the target, and the result is TRUE even if a later
  // step ends without drawing.
  if (m_direction < 0 || m_direction > 3) return TRUE;

  CRgn clip;
  const BOOL clipped = clip.CreateRectRgnIndirect(&r);
  if (clipped) target->SelectClipRgn(&clip);
  // Removes the clipping on every return below. It is declared after the region, so it runs before
  // the region is destroyed.
  struct Unclip {
    CImage* target;
    BOOL on;
    ~Unclip() {
      if (on) target->SelectClipRgn(nullptr);
    }
  } unclip{target, clipped};

  const std::string text = GetPlaceholderText();
  LOGFONT fontA;
  GetFrameFont(&fontA);
  LOGFONT fontB = fontA;
  // Tenths of a degree, counterclockwise: direction 1 runs down, 2 is upside down, 3 runs up.
  static constexpr LONG kEscapement[4] = {0, -900, 1800, 900};
  fontB.lfEscapement = kEscapement[m_direction];
  HDC targetDc = target->GetDC()->GetSafeHdc();
  SIZE extentA, extent;
  {
    SelectedFont a(targetDc, fontA);
    if (!a.Ok()) return TRUE;
    // The unrotated extent sets the size on the target; the extent with the turned font, measured
    // below, sets the size of the text image.
    extentA = Extent(targetDc, text);
  }
  if (m_direction == 0) {
    extent = extentA;
  } else {
    SelectedFont b(targetDc, fontB);
    if (!b.Ok()) return TRUE;
    extent = Extent(targetDc, text);
  }
  const LONG cx = extent.cx, cy = extent.cy;
  if (cx <= 0 || cy <= 0) return TRUE;
  const double s = EffectiveScale(scale);
  const LONG a = RoundToInt(s * extentA.cx), b = RoundToInt(s * extentA.cy);

  // t is the text image at zoom 1, d its place on the target and drawing the rectangle given to
  // DrawText. Each direction anchors d at the corner of the box where its text begins.
  RECT t, d, drawing;
  UINT align = 0;
  switch (m_direction) {
    case 0:
      t = RECT{0, 0, cx, cy};
      d = RECT{r.left, r.top, r.left + a, r.top + b};
      drawing = t;
      align = DT_VCENTER;
      break;
    case 1:
      t = RECT{0, 0, cy, cx};
      d = RECT{r.right - b, r.top, r.right, r.top + a};
      // DrawText aligns as if the text were not turned. Aligned right in a width of cx + cy, the
      // text starts at x = cy, and turned downward from there it fills exactly the cy x cx image.
      drawing = RECT{0, 0, cx + cy, cx + cy};
      align = DT_RIGHT;
      break;
    case 2:
      t = RECT{0, 0, cx, cy};
      d = RECT{r.right - a, r.bottom - b, r.right, r.bottom};
      // Right and bottom alignment in the doubled rectangle starts the text at (cx, cy); turned by
      // 180 degrees it extends back to (0, 0).
      drawing = RECT{0, 0, 2 * cx, 2 * cy};
      align = DT_RIGHT | DT_BOTTOM;
      break;
    default:
      t = RECT{0, 0, cy, cx};
      d = RECT{r.left, r.bottom - a, r.left + b, r.bottom};
      // Bottom alignment starts the text at y = cx, from where it runs up to 0.
      drawing = RECT{0, 0, cx + cy, cx + cy};
      align = DT_BOTTOM;
      break;
  }
  const bool across = m_direction == 1 || m_direction == 3;
  // The scale is taken along the text's length, the longer and so less coarsely rounded side.
  const double k = across ? static_cast<double>(d.bottom - d.top) / (t.bottom - t.top)
                          : static_cast<double>(d.right - d.left) / (t.right - t.left);
  RECT v;
  ClampRectToRect(&v, c, d);
  if (IsRectEmpty(&v) || k <= 0.0) return TRUE;

  const COLORREF colour = m_linkedFrame->GetFontColor();
  // The background must differ from the text colour, or the mask would remove the letters too;
  // white text therefore gets black.
  const COLORREF key = colour == kWhite ? kBlack : kWhite;
  CImage textImage;
  if (!textImage.Create(t.right, t.bottom)) return TRUE;
  textImage.FillRect(0, 0, t.right, t.bottom, key);
  {
    SelectedFont font(textImage.GetDC()->GetSafeHdc(), fontB);
    if (!font.Ok()) return TRUE;
    textImage.SetBkMode(TRANSPARENT);
    textImage.SetTextColor(colour);
    textImage.DrawText(text, -1, &drawing, align | DT_SINGLELINE | DT_NOPREFIX);
  }
  // Maps the visible part back into the text image: at k = 0.5, 10 hidden pixels on the left skip
  // 20 dots. Right and bottom are counted from their own edges, so a side that is not cut keeps
  // the image's exact edge.
  const RECT src{t.left + RoundToInt((v.left - d.left) / k), t.top + RoundToInt((v.top - d.top) / k),
                 t.right - RoundToInt((d.right - v.right) / k),
                 t.bottom - RoundToInt((d.bottom - v.bottom) / k)};
  const LONG vw = v.right - v.left, vh = v.bottom - v.top;
  CImage visible;
  if (!visible.Create(vw, vh)) return TRUE;
  textImage.StretchBltToImage(&visible, 0, 0, vw, vh, src.left, src.top, src.right - src.left,
                              src.bottom - src.top, SRCCOPY);
  // The mask leaves out the background colour, so only the letters reach the target.
  if (!visible.CreateMask() || !visible.SetMaskFromColorKey(&visible, key)) return TRUE;
  visible.AlphaBlendTo(target, v.left, v.top, vw, vh, 0, 0);
  return TRUE;
}

// The handles sit at the two ends of the reading direction: top and bottom for text running up or
// down, otherwise left and right.
void CMacroStringItem::EndHandles(int* first, int* second) const {
  const bool across = m_direction == 1 || m_direction == 3;
  *first = across ? 1 : 3;
  *second = across ? 6 : 4;
}

POINT CMacroStringItem::GetHandlePoint(int index, BOOL scaled) const {
  RECT r = GetRect(scaled);
  // Grown by 4 after scaling, so the handles keep their distance at any zoom.
  InflateRect(&r, 4, 4);
  const LONG cx = r.left + (r.right - r.left) / 2;
  const LONG cy = r.top + (r.bottom - r.top) / 2;
  const bool across = m_direction == 1 || m_direction == 3;
  if (across && index == 1) return POINT{cx, r.top};
  if (across && index == 6) return POINT{cx, r.bottom};
  if (!across && index == 3) return POINT{r.left, cy};
  if (!across && index == 4) return POINT{r.right, cy};
  return POINT{0, 0};
}

void CMacroStringItem::DrawHandles(CImage* target, const POINT* origin, const RECT* drawn) {
  if (!IsVisible() || !IsSelected() || IsHidden()) return;
  const RECT scaled = GetRect(TRUE);
  const RECT r = MovedTo(scaled, origin);
  if (!LiesOnTarget(target, r)) return;
  // The outline comes first, so the handle boxes lie over it.
  selection::DrawOutline(target, r, drawn);
  int handles[2];
  EndHandles(&handles[0], &handles[1]);
  DrawHandleBoxes(target, scaled, r, origin, handles, 2);
}

int CMacroStringItem::HitTest(POINT pt) {
  int handles[2];
  EndHandles(&handles[0], &handles[1]);
  if (const int handle = HitTestHandleBoxes(pt, handles, 2)) return handle;
  return HitTestWidened(GetRect(TRUE), pt) ? 1 : 0;
}

BOOL CMacroStringItem::Serialize(CArchive& archive) {
  if (archive.IsStoring()) {
    if (!WriteLayoutItemFields(archive)) return FALSE;
    archive.WriteInt32(m_kind);
    archive.WriteInt32(m_direction);
    // The link's place; its value means nothing outside this process.
    archive.WriteInt32(m_linkedFrame ? 1 : 0);
    return TRUE;
  }
  LayoutItemFields fields;
  std::int32_t kind = 0, direction = 0, link = 0;
  if (!ReadLayoutItemFields(archive, &fields) || !archive.ReadInt32(&kind) ||
      !archive.ReadInt32(&direction) || !archive.ReadInt32(&link))
    return FALSE;
  ApplyLayoutItemFields(fields);
  m_kind = kind;
  m_direction = direction;
  // The stored number is read only to pass over it. The link must be set again after loading;
  // until then the item has no text and Draw returns FALSE.
  m_linkedFrame = nullptr;
  return TRUE;
}

CMacroStringItem* CMacroStringItem::CopyFrom(const CMacroStringItem& other) {
  CLayoutItem::CopyFrom(other);
  SetKind(other.GetKind());
  SetDirection(other.GetDirection());
  // The copy is given the same frame as the other item, so a copy meant for another frame has to
  // be linked anew.
  SetLinkedFrame(other.GetLinkedFrame());
  return this;
}
