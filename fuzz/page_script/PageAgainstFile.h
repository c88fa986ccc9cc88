#pragma once
// The page an open built against the frame file itself, read by the text rules of
// fuzz/script/ScriptText.h and none of the readers' code. Items the open refused or adjusted
// away are not asked for; every item it built must carry the values of a draw line of the file:
// - a line, the file's draw line of its number (lines are numbered in file order): its place,
//   turned as the file's portrait coordinates are for a landscape page, its width and colour;
// - a frame of a page that is no camera set, a picture of a frame number in its place (a
//   picture without its bottom, squared by the open, in the place of its other sides);
// - a background picture, a picture of number 0 in that place, the same way;
// - a document's text, a text draw line with its place, text, colours, shadow, background,
//   font height, weight, slant, character set, writing direction and visibility, and its face
//   unless the open said it substituted a face (text 208) or adjusted the file (text 169, which
//   may also lower a height);
// - a photo-information text, a draw line of its frame in that place (its frame: a frame draw
//   line of that number in the frame's place), and the frame's font colour the colour of one
//   of them.
#include <optional>
#include <string>
#include <vector>

#include "app/ZUFEditorDoc.h"
#include "fuzz/script/ScriptText.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"
#include "tests/editor/FramePageShot.h"

namespace pagefile {

inline std::optional<std::int64_t> Num(const scripttext::DrawLine& d, std::size_t i) {
  return i < d.args.size() ? scripttext::Number(d.args[i]) : std::nullopt;
}

inline std::optional<COLORREF> Colour(const scripttext::DrawLine& d, std::size_t first) {
  const auto r = Num(d, first), g = Num(d, first + 1), b = Num(d, first + 2);
  if (!r || !g || !b) return std::nullopt;
  return static_cast<COLORREF>((*r & 0xFF) | (*g & 0xFF) << 8 | (*b & 0xFF) << 16);
}

inline std::optional<RECT> Rect(const scripttext::DrawLine& d, std::size_t first) {
  const auto l = Num(d, first), t = Num(d, first + 1), r = Num(d, first + 2), b = Num(d, first + 3);
  if (!l || !t || !r || !b) return std::nullopt;
  return RECT{static_cast<LONG>(*l), static_cast<LONG>(*t), static_cast<LONG>(*r), static_cast<LONG>(*b)};
}

inline bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A picture's place on the page: the sides the file gives must be the item's; a bottom left
// out ("N", or the number -1 it stands for) is the open's to choose (it is the right side of a
// turned page).
inline bool PicturePlaced(const scripttext::DrawLine& d, const RECT& at, bool landscape, LONG h);

// The file's portrait rectangle on the page: as it stands in portrait; in landscape turned a
// quarter, h being the page's printable width in portrait (the paper's height less the top and
// bottom margins of the landscape page). A vertical line's stroke grows to the right in the
// file and downwards on the turned page.
inline RECT Turned(const RECT& r, bool landscape, LONG h, int lineWidth = 0) {
  if (!landscape) return r;
  const LONG extra = lineWidth > 0 && r.left == r.right ? lineWidth - 1 : 0;
  return RECT{r.top, h - r.right - extra, r.bottom, h - r.left - extra};
}

inline bool PicturePlaced(const scripttext::DrawLine& d, const RECT& at, bool landscape, LONG h) {
  if (d.args.size() < 6) return false;
  const bool open = d.args[5] == "N" || scripttext::Number(d.args[5]) == -1;
  scripttext::DrawLine given = d;
  if (open) given.args[5] = "0";
  const auto rect = Rect(given, 2);
  if (!rect) return false;
  RECT turned = Turned(*rect, landscape, h);
  if (open) (landscape ? turned.right : turned.bottom) = landscape ? at.right : at.bottom;
  return Same(turned, at);
}

// The draw line of a document's text with the item's values, face aside unless checked.
inline bool TextMatches(const scripttext::DrawLine& d, const CStringItem& text, const RECT& at, bool landscape,
                        LONG h, bool faceChecked, bool heightChecked) {
  if (d.args.size() < 23) return false;
  const auto rect = Rect(d, 2);
  const auto face = scripttext::Unquoted(d.args[0]);
  const auto words = scripttext::Unquoted(d.args[1]);
  if (!rect || !face || !words || !Same(Turned(*rect, landscape, h), at)) return false;
  LOGFONT font;
  if (!text.GetLogFont(&font)) return false;
  const std::string shown = font.lfFaceName;
  if (faceChecked && shown != *face && shown != "@" + *face) return false;
  const auto n = [&](std::size_t i) { return Num(d, i); };
  // The character set and then the visibility may be left out; each is 1 then.
  const auto orOne = [&](std::size_t i) { return i < d.args.size() ? n(i) : std::optional<std::int64_t>(1); };
  const auto charSet = orOne(23), visible = orOne(24);
  const auto style = n(21);
  const POINT offset = text.GetShadowOffset();
  return scripttext::CharText(*words) == text.GetText() && Colour(d, 8) == text.GetTextColor() &&
         Colour(d, 11) == text.GetShadowColor() && Colour(d, 14) == text.GetBackColor() &&
         n(17) && (*n(17) == 0) == (text.HasBackground() != FALSE) && n(18) == offset.x && n(19) == offset.y &&
         (n(20) == font.lfHeight || !heightChecked) && style && font.lfWeight == ((*style & 1) ? 700 : 400) &&
         font.lfItalic == ((*style & 2) ? 1 : 0) && charSet && (*charSet & 0xFF) == font.lfCharSet && n(22) &&
         (*n(22) == 1) == (text.IsVerticalWriting() != FALSE) && visible &&
         ((*visible & 0xFF) != 0) == (text.IsVisible() != FALSE);
}

// The first difference between the page and the file, or nothing. adjusted and substituted:
// the open said it adjusted the file (text 169) or put another face in place (text 208).
// cameraSet: the file is a page of a camera set.
inline std::optional<std::string> Compare(const std::string& bytes, bool document, CZUFEditorDoc* doc, bool adjusted,
                                          bool substituted, bool cameraSet = false) {
  const std::optional<scripttext::Text> probe = scripttext::Read(bytes, "[PAGE]");
  const bool camera = cameraSet || (document && probe && !probe->sections.empty() &&
                                    probe->sections.front().name == "DSC_ZUF_HEADER");
  const std::optional<scripttext::Text> file = scripttext::Read(bytes, camera ? "[BASE_PAPER_INFO]" : "[PAGE]");
  if (!file || !file->drawLinesSplit) return std::nullopt;  // not text the rules read
  std::vector<const scripttext::DrawLine*> lines, pictures, strings, chars;
  for (const scripttext::DrawLine& d : file->page) {
    if (d.name == "DrawLine") lines.push_back(&d);
    if (d.name == "DrawPicture") pictures.push_back(&d);
    if (d.name == "DrawStrings") strings.push_back(&d);
    if (d.name == "DrawChar") chars.push_back(&d);
  }
  CLayoutManager* layout = doc->GetLayoutManager();
  const bool landscape = layout->GetOrientation() == 1;
  const LONG h = layout->GetPaperDimensions().cy - layout->GetMargins().top - layout->GetMargins().bottom;
  // Whether a text of the file's frame number belongs to the frame. The open numbers the frames
  // anew, closing the gaps in their order (the file's 2 and 2 become 1 and 1), so the number is
  // looked for among the file's frames in the frame's place; a camera page's one frame takes its
  // place from the paper and keeps its number.
  const auto ofFrame = [&](std::optional<std::int64_t> number, const CInsertImageFrameItem& frame) {
    if (camera) return number == frame.GetFrameNumber();
    const RECT place = frame.GetRect(FALSE);
    for (const scripttext::DrawLine* d : pictures) {
      if (number.value_or(0) != 0 && Num(*d, 1) == number && PicturePlaced(*d, place, landscape, h)) return true;
    }
    return false;
  };

  for (int i = 0; CLayoutItem* item = layout->GetItemAt(i); ++i) {
    const RECT at = item->GetRect(FALSE);
    const std::string where = "item " + std::to_string(i + 1) + " at " + framepage::RectText(at);
    if (const auto* line = dynamic_cast<const CLineItem*>(item)) {
      const int number = line->GetNumber();
      if (number < 1 || static_cast<std::size_t>(number) > lines.size()) {
        return where + ": line " + std::to_string(number) + " of " + std::to_string(lines.size()) + " in the file";
      }
      const scripttext::DrawLine& d = *lines[static_cast<std::size_t>(number) - 1];
      const auto width = Num(d, 4);
      const auto rect = Rect(d, 0);
      if (!width || *width != line->GetWidth(FALSE)) return where + ": a line of another width than the file's";
      if (Colour(d, 5) != line->GetColor()) return where + ": a line of another colour than the file's";
      if (!rect || !Same(Turned(*rect, landscape, h, static_cast<int>(*width)), at)) {
        return where + ": a line elsewhere than the file's";
      }
    } else if (dynamic_cast<const CInsertImageFrameItem*>(item)) {
      if (camera) continue;  // a camera set's frame takes its place from the paper
      bool found = false;
      for (const scripttext::DrawLine* d : pictures) {
        if (Num(*d, 1).value_or(0) != 0 && PicturePlaced(*d, at, landscape, h)) found = true;
      }
      if (!found) return where + ": a frame in no place of the file's frames";
    } else if (dynamic_cast<const CBackgroundImageFrameItem*>(item)) {
      bool found = false;
      for (const scripttext::DrawLine* d : pictures) {
        if (Num(*d, 1) == 0 && PicturePlaced(*d, at, landscape, h)) found = true;
      }
      // A camera page's own pictures (the paper's) are no draw lines of the file.
      if (!found && !camera) return where + ": a background picture in no place of the file's";
    } else if (const auto* info = dynamic_cast<const CMacroStringItem*>(item)) {
      const CInsertImageFrameItem* owner = info->GetLinkedFrame();
      bool placed = false, coloured = false;
      for (const scripttext::DrawLine* d : strings) {
        if (!owner || !ofFrame(Num(*d, 1), *owner)) continue;
        const auto rect = Rect(*d, 3);
        if (rect && Same(Turned(*rect, landscape, h), at)) placed = true;
        if (Colour(*d, 10) == owner->GetFontColor()) coloured = true;
      }
      if (!owner) return where + ": a photo-information text of no frame";
      if (!placed) return where + ": a photo-information text in no place of its frame's texts";
      if (!coloured) return where + ": a frame's font colour none of its texts has";
    } else if (const auto* text = dynamic_cast<const CStringItem*>(item)) {
      bool found = false;
      for (const scripttext::DrawLine* d : chars) {
        if (TextMatches(*d, *text, at, landscape, h, !substituted && !adjusted, !adjusted)) found = true;
      }
      if (!found) return where + ": a text with no draw line of its place and values";
    }
  }
  return std::nullopt;
}

}  // namespace pagefile
