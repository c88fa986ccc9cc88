#pragma once
// A reading of the layout items' archive records of its own, by the record layout alone and
// none of the items' code: the values a record holds, each under the name of the item's member
// that must keep it (fuzz/ItemFields.h), against every member the field lists give as the
// record's. fuzz_layout_item, fuzz_layout_clipboard and fuzz_layout_paste compare the two for
// every record an item read and every record an item wrote, so a reader or a writer that drops
// or changes a value fails; and the bytes the record takes must be the bytes the reader took.
//
// Links to other items (a text's frame, a frame's texts, a tracker's target) and the clip files a
// picture travels in mean nothing outside the process that wrote them and are not kept. What the
// items hold to whatever they are given is kept so: a used range with its corners in order, a
// background picture's placement 0 (it always covers its frame), a photo frame's placement 2 as 0.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/FieldList.h"
#include "fuzz/ItemFields.h"
#include "layout/LayoutClipboardStream.h"
#include "layout/LayoutItem.h"
#include "platform/Codepage.h"

// The counts the clipboard stream opens with.
ZUF_RECORD_FIELDS(LayoutClipboardCounts, items, lines, others, frames);

namespace layoutrecord {

// Little-endian fields and lines from a block; every read fails at the end of the data.
class Reader {
 public:
  Reader(const std::string& bytes, std::size_t at) : bytes_(bytes), at_(at) {}
  std::size_t At() const { return at_; }
  std::size_t Left() const { return bytes_.size() - at_; }

  std::optional<std::uint32_t> Word() {
    if (Left() < 4) return std::nullopt;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
    at_ += 4;
    return v;
  }
  std::optional<std::int32_t> Int() {
    const auto w = Word();
    if (!w) return std::nullopt;
    return static_cast<std::int32_t>(*w);
  }
  std::optional<std::int16_t> Short() {
    if (Left() < 2) return std::nullopt;
    const auto lo = static_cast<unsigned char>(bytes_[at_]), hi = static_cast<unsigned char>(bytes_[at_ + 1]);
    at_ += 2;
    return static_cast<std::int16_t>(lo | hi << 8);
  }
  std::optional<std::string> Bytes(std::size_t n) {
    if (Left() < n) return std::nullopt;
    std::string b = bytes_.substr(at_, n);
    at_ += n;
    return b;
  }
  // A line's code-page bytes up to its LF (taken) or the end of the data, a CR before the LF
  // left out, as UTF-8; at most maxBytes of them.
  std::optional<std::string> Line(std::size_t maxBytes) {
    if (Left() == 0) return std::nullopt;
    const std::size_t lf = bytes_.find('\n', at_);
    const std::size_t end = lf == std::string::npos ? bytes_.size() : lf;
    std::string raw = bytes_.substr(at_, end - at_);
    if (lf != std::string::npos && !raw.empty() && raw.back() == '\r') raw.pop_back();
    if (raw.size() > maxBytes) return std::nullopt;
    std::string text;
    if (!cp932::ToUtf8(raw, &text)) return std::nullopt;
    at_ = lf == std::string::npos ? end : end + 1;
    return text;
  }

 private:
  const std::string& bytes_;
  std::size_t at_;
};

inline std::string Num(long long v) { return std::to_string(v); }

inline std::string RectText(const RECT& r) {
  return Num(r.left) + "," + Num(r.top) + "," + Num(r.right) + "," + Num(r.bottom);
}

// A text of lines: their count (at least one, at most one per byte left), whether it ends with a
// line break, then each line and its LF. Kept as the lines without the CRs that end them,
// joined by CR LF, and CR LF at the end when the flag is 1.
inline std::optional<std::string> LinesText(Reader& in) {
  const auto count = in.Int(), flag = in.Int();
  if (!count || !flag || *count <= 0 || static_cast<std::uint32_t>(*count) > in.Left()) return std::nullopt;
  std::string text;
  for (std::int32_t i = 0; i < *count; ++i) {
    auto line = in.Line(in.Left());
    if (!line) return std::nullopt;
    while (!line->empty() && line->back() == '\r') line->pop_back();
    if (i) text += "\r\n";
    text += *line;
  }
  if (*flag == 1) text += "\r\n";
  return text;
}

enum class Kind { kLayoutItem, kLine, kString, kMacro, kBackground, kFrame };

// ---- the values a record holds ----------------------------------------------------------------

// The record's values in the order the field lists give the members, each in the member's type.
class Held {
 public:
  template <typename T>
  void Put(const char* member, const T& value) {
    fieldlist::Flatten(member, value, &flat_);
  }
  const fieldlist::Flat& Flat() const { return flat_; }

 private:
  fieldlist::Flat flat_;
};

template <typename T>
bool Read32(Reader& in, T* out) {
  const auto w = in.Word();
  if (w) *out = static_cast<T>(*w);
  return w.has_value();
}

inline bool ItemValues(Reader& in, Held* out) {
  RECT r;
  std::uint32_t zoomBits = 0;
  std::int32_t orientation = 0;
  if (!Read32(in, &r.left) || !Read32(in, &r.top) || !Read32(in, &r.right) || !Read32(in, &r.bottom) ||
      !Read32(in, &zoomBits) || !Read32(in, &orientation))
    return false;
  float zoom;
  std::memcpy(&zoom, &zoomBits, sizeof zoom);
  out->Put("m_rect", r);
  out->Put("m_zoom", zoom);
  out->Put("m_orientation", orientation);
  return true;
}

inline bool LayoutItemValues(Reader& in, Held* out) {
  if (!ItemValues(in, out)) return false;
  const auto name = LinesText(in);
  if (!name) return false;
  BOOL selected = 0, visible = 0, hidden = 0;
  if (!Read32(in, &selected) || !Read32(in, &visible) || !Read32(in, &hidden)) return false;
  out->Put("m_name", *name);
  out->Put("m_selected", selected);
  out->Put("m_visible", visible);
  out->Put("m_hidden", hidden);
  return true;
}

inline bool PictureValues(Reader& in, Held* out, bool background) {
  if (!LayoutItemValues(in, out)) return false;
  std::int32_t v[7];
  for (std::int32_t& x : v) {
    if (!Read32(in, &x)) return false;
  }
  const auto path = in.Line(32768);
  if (!path) return false;
  const RECT range{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
  out->Put("m_usedRange", range);
  out->Put("m_rotation", v[4]);
  out->Put("m_placement", background || v[5] == 2 ? 0 : v[5]);
  out->Put("m_pictureCode", v[6]);
  out->Put("m_imagePath", *path);
  SIZE size{0, 0};
  double scale = 1.0;
  if (!path->empty()) {
    // The clip file and the preview file, then the picture's size and the preview's scale.
    if (!in.Line(32768) || !in.Line(32768)) return false;
    if (!Read32(in, &size.cx) || !Read32(in, &size.cy)) return false;
    const auto scaleBytes = in.Bytes(8);
    if (!scaleBytes) return false;
    std::memcpy(&scale, scaleBytes->data(), sizeof scale);
  }
  // A record without a picture leaves the size and the scale as a new item has them.
  out->Put("m_imageSize", size);
  out->Put("m_previewScale", scale);
  return true;
}

// The values of one record of that kind from the reader's place, or nothing when the record is
// not whole.
inline std::optional<fieldlist::Flat> RecordValues(Kind kind, Reader& in) {
  Held v;
  switch (kind) {
    case Kind::kLayoutItem:
      if (!LayoutItemValues(in, &v)) return std::nullopt;
      break;
    case Kind::kLine: {
      if (!LayoutItemValues(in, &v)) return std::nullopt;
      COLORREF color = 0;
      std::int32_t width = 0;
      if (!Read32(in, &color) || !Read32(in, &width)) return std::nullopt;
      const auto number = in.Short();
      if (!number) return std::nullopt;
      v.Put("m_color", color);
      v.Put("m_width", width);
      v.Put("m_number", *number);
      break;
    }
    case Kind::kString: {
      if (!LayoutItemValues(in, &v)) return std::nullopt;
      const auto text = LinesText(in);
      if (!text) return std::nullopt;
      v.Put("m_text", *text);
      // The font: five words, eight bytes, the face in 32 bytes ended by a NUL inside them.
      const auto font = in.Bytes(60);
      if (!font) return std::nullopt;
      Reader f(*font, 0);
      LOGFONT lf;
      for (LONG* w : {&lf.lfHeight, &lf.lfWidth, &lf.lfEscapement, &lf.lfOrientation, &lf.lfWeight}) *w = *f.Int();
      BYTE* const bytes[8] = {&lf.lfItalic,       &lf.lfUnderline,     &lf.lfStrikeOut, &lf.lfCharSet,
                              &lf.lfOutPrecision, &lf.lfClipPrecision, &lf.lfQuality,   &lf.lfPitchAndFamily};
      for (int i = 0; i < 8; ++i) *bytes[i] = static_cast<BYTE>((*font)[20 + i]);
      const std::size_t nul = font->find('\0', 28);
      if (nul == std::string::npos) return std::nullopt;
      std::string face;
      if (!cp932::ToUtf8(font->substr(28, nul - 28), &face) || face.size() >= sizeof lf.lfFaceName)
        return std::nullopt;
      std::memcpy(lf.lfFaceName, face.data(), face.size());
      v.Put("m_logFont", lf);
      COLORREF textColor = 0, shadowColor = 0, backColor = 0;
      POINT shadowOffset;
      BOOL shadow = 0, background = 0, vertical = 0;
      std::int32_t direction = 0;
      if (!Read32(in, &textColor) || !Read32(in, &shadowOffset.x) || !Read32(in, &shadowOffset.y) ||
          !Read32(in, &shadowColor) || !Read32(in, &shadow) || !Read32(in, &backColor) ||
          !Read32(in, &background) || !Read32(in, &vertical) || !Read32(in, &direction))
        return std::nullopt;
      v.Put("m_textColor", textColor);
      v.Put("m_shadowOffset", shadowOffset);
      v.Put("m_shadowColor", shadowColor);
      v.Put("m_shadow", shadow);
      v.Put("m_backColor", backColor);
      v.Put("m_background", background);
      v.Put("m_vertical", vertical);
      v.Put("m_direction", direction);
      break;
    }
    case Kind::kMacro: {
      if (!LayoutItemValues(in, &v)) return std::nullopt;
      std::int32_t k = 0, direction = 0, link = 0;
      if (!Read32(in, &k) || !Read32(in, &direction) || !Read32(in, &link)) return std::nullopt;
      v.Put("m_kind", k);
      v.Put("m_direction", direction);
      break;
    }
    case Kind::kBackground: {
      if (!PictureValues(in, &v, true)) return std::nullopt;
      BOOL fixed = 0;
      if (!Read32(in, &fixed)) return std::nullopt;
      v.Put("m_aspectFixed", fixed);
      break;
    }
    case Kind::kFrame: {
      if (!PictureValues(in, &v, false)) return std::nullopt;
      std::int32_t w[12];
      for (std::int32_t& x : w) {
        if (!Read32(in, &x)) return std::nullopt;
      }
      // Words 1..3 after the number are the links.
      v.Put("m_frameNumber", w[0]);
      static const char* const names[7] = {"m_macroInFront", "m_showExposureTime", "m_showFNumber",
                                           "m_showIsoSpeed", "m_showCameraName",   "m_showFlash",
                                           "m_fullPathFileName"};
      for (int i = 0; i < 7; ++i) v.Put(names[i], w[4 + i]);
      v.Put("m_aspectRatio", w[11]);
      break;
    }
  }
  return v.Flat();
}

// ---- the values an item keeps ----------------------------------------------------------------

// Every member the field lists give as part of the record, of whatever kind the item is.
inline fieldlist::Flat KeptValues(const CLayoutItem& item) { return itemfields::Fields(item, fieldlist::kInRecord); }

// The value of a field (a member, or a part of one such as "m_rect.left") in a flat list; empty
// when there is none.
inline std::string ValueOf(const fieldlist::Flat& flat, const std::string& field) {
  for (const auto& [name, value] : flat) {
    if (name == field) return value;
  }
  return std::string();
}

// An item of the kind read its record from bytes at offset from and stopped at to, or wrote its
// record there: the record must end there and hold exactly the values the item keeps.
inline void CheckKept(Kind kind, const CLayoutItem& item, const std::string& bytes, std::size_t from,
                      std::size_t to, const char* road = "read") {
  Reader in(bytes, from);
  const std::optional<fieldlist::Flat> held = RecordValues(kind, in);
  std::string fault;
  if (!held) {
    fault = std::string("the item ") + road + " a record that is not whole";
  } else if (in.At() != to) {
    fault = "the record takes " + Num(static_cast<long long>(in.At() - from)) + " bytes, the item " + road + " " +
            Num(static_cast<long long>(to - from));
  } else {
    const bool wrote = std::string(road) == "wrote";
    fault = fieldlist::Difference(
        itemfields::Fields(item, fieldlist::kInRecord | (wrote ? fieldlist::kWrittenAsZero : 0)), *held);
  }
  if (fault.empty()) return;
  std::fprintf(stderr, "layout record of %s (%s): %s\n", item.GetRuntimeClass()->m_lpszClassName, road, fault.c_str());
  std::abort();
}

// ---- the clipboard stream --------------------------------------------------------------------

// The bounds the clipboard stream states (layout/LayoutClipboardStream.h), restated: a record's
// coordinates within 2^20 either way, a line's width 1 to 2^20, a text's font height within 2^16
// and its shadow within 2^20, a picture's rotation 0 to 4, placement 0 to 2, code 0 to 8, used
// range within 2^20 and size at most 2^20.
inline bool WithinStatedBounds(Kind kind, const fieldlist::Flat& v) {
  constexpr long long kCoordinate = 1 << 20, kFontHeight = 1 << 16;
  const auto n = [&](const char* field) { return std::stoll(ValueOf(v, field)); };
  const auto in = [](long long x, long long lo, long long hi) { return x >= lo && x <= hi; };
  const auto rect = [&](const std::string& member) {
    for (const char* side : {".left", ".top", ".right", ".bottom"}) {
      if (!in(n((member + side).c_str()), -kCoordinate, kCoordinate)) return false;
    }
    return true;
  };
  if (!rect("m_rect")) return false;
  switch (kind) {
    case Kind::kLine: return in(n("m_width"), 1, kCoordinate);
    case Kind::kString:
      return in(n("m_logFont.lfHeight"), -kFontHeight, kFontHeight) && in(n("m_shadowOffset.x"), -kCoordinate, kCoordinate) &&
             in(n("m_shadowOffset.y"), -kCoordinate, kCoordinate);
    case Kind::kBackground:
    case Kind::kFrame:
      return in(n("m_rotation"), 0, 4) && in(n("m_placement"), 0, 2) && in(n("m_pictureCode"), 0, 8) &&
             rect("m_usedRange") && n("m_imageSize.cx") <= kCoordinate && n("m_imageSize.cy") <= kCoordinate;
    default: return true;
  }
}

// The whole stream by its layout and stated bounds: four counts, none negative, the items the
// lines and the others, the frames among the others, no more records than the bytes after the
// counts hold at 49 bytes the smallest (a kind code, an item record with a one-byte name); then
// as many records, each of a known kind, whole and within the bounds, their kinds adding up to
// the counts. Whether a picture's record reads also depends on its clip files: a stream that
// only a picture's record could refuse is left open.
enum class Stream { kReads, kRefused, kOpen };

inline Stream StreamVerdict(const std::string& bytes) {
  Reader head(bytes, 0);
  const auto items = head.Int(), lines = head.Int(), others = head.Int(), frames = head.Int();
  if (!frames) return Stream::kRefused;
  if (*items < 0 || *lines < 0 || *others < 0 || *frames < 0) return Stream::kRefused;
  if (static_cast<std::int64_t>(*lines) + *others != *items || *frames > *others) return Stream::kRefused;
  if (static_cast<std::size_t>(*items) > head.Left() / 49) return Stream::kRefused;
  static const Kind kinds[] = {Kind::kLine, Kind::kString, Kind::kBackground, Kind::kFrame};
  std::int32_t counted[4] = {};
  for (std::int32_t i = 0; i < *items; ++i) {
    const auto code = head.Int();
    if (!code || *code < 0 || *code > 3) return Stream::kRefused;
    const std::optional<fieldlist::Flat> values = RecordValues(kinds[*code], head);
    if (!values || !WithinStatedBounds(kinds[*code], *values)) return Stream::kRefused;
    // What the reader takes of a picture's record past its path is its clip files' business.
    if (*code >= 2) return Stream::kOpen;
    ++counted[*code];
  }
  if (counted[0] != *lines || counted[1] + counted[2] + counted[3] != *others || counted[3] != *frames) {
    return Stream::kRefused;
  }
  return Stream::kReads;
}

}  // namespace layoutrecord
