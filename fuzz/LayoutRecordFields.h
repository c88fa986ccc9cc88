#pragma once
// A reading of the layout items' archive records of its own, by the record layout alone and
// none of the items' code: the values a record holds, each as the item must keep it, and the
// same values taken from an item through its getters. fuzz_layout_item and
// fuzz_layout_clipboard compare the two for every record an item read, so a reader that drops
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

#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutItem.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"
#include "platform/Codepage.h"

namespace layoutrecord {

using Values = std::vector<std::pair<std::string, std::string>>;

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

inline std::string Bits(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return Num(b);
}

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

inline bool ItemValues(Reader& in, Values* out) {
  const auto l = in.Int(), t = in.Int(), r = in.Int(), b = in.Int();
  const auto zoom = in.Word();
  const auto orientation = in.Int();
  if (!l || !t || !r || !b || !zoom || !orientation) return false;
  out->emplace_back("rect", RectText(RECT{*l, *t, *r, *b}));
  out->emplace_back("zoom", Num(*zoom));
  out->emplace_back("orientation", Num(*orientation));
  return true;
}

inline bool LayoutItemValues(Reader& in, Values* out) {
  if (!ItemValues(in, out)) return false;
  const auto name = LinesText(in);
  if (!name) return false;
  const auto selected = in.Int(), visible = in.Int(), hidden = in.Int();
  if (!selected || !visible || !hidden) return false;
  out->emplace_back("name", *name);
  out->emplace_back("selected", Num(*selected));
  out->emplace_back("visible", Num(*visible));
  out->emplace_back("hidden", Num(*hidden));
  return true;
}

inline bool PictureValues(Reader& in, Values* out, bool background) {
  if (!LayoutItemValues(in, out)) return false;
  std::int32_t v[7];
  for (std::int32_t& x : v) {
    const auto read = in.Int();
    if (!read) return false;
    x = *read;
  }
  const auto path = in.Line(32768);
  if (!path) return false;
  const RECT range{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
  out->emplace_back("range", RectText(range));
  out->emplace_back("rotation", Num(v[4]));
  out->emplace_back("placement", Num(background || v[5] == 2 ? 0 : v[5]));
  out->emplace_back("code", Num(v[6]));
  out->emplace_back("picture", *path);
  if (path->empty()) return true;
  // The clip file and the preview file, then the picture's size and the preview's scale.
  if (!in.Line(32768) || !in.Line(32768)) return false;
  const auto w = in.Int(), h = in.Int();
  const auto scale = in.Bytes(8);
  if (!w || !h || !scale) return false;
  double s;
  std::memcpy(&s, scale->data(), sizeof s);
  out->emplace_back("size", Num(*w) + "x" + Num(*h));
  out->emplace_back("scale", std::to_string(s));
  return true;
}

// The values of one record of that kind from the reader's place, or nothing when the record is
// not whole.
inline std::optional<Values> RecordValues(Kind kind, Reader& in) {
  Values v;
  switch (kind) {
    case Kind::kLayoutItem:
      if (!LayoutItemValues(in, &v)) return std::nullopt;
      break;
    case Kind::kLine: {
      if (!LayoutItemValues(in, &v)) return std::nullopt;
      const auto color = in.Word();
      const auto width = in.Int();
      const auto number = in.Short();
      if (!color || !width || !number) return std::nullopt;
      v.emplace_back("colour", Num(*color));
      v.emplace_back("width", Num(*width));
      v.emplace_back("number", Num(*number));
      break;
    }
    case Kind::kString: {
      if (!LayoutItemValues(in, &v)) return std::nullopt;
      const auto text = LinesText(in);
      if (!text) return std::nullopt;
      v.emplace_back("text", *text);
      // The font: five words, eight bytes, the face in 32 bytes ended by a NUL inside them.
      const auto font = in.Bytes(60);
      if (!font) return std::nullopt;
      Reader f(*font, 0);
      std::string words;
      for (int i = 0; i < 5; ++i) words += Num(*f.Int()) + " ";
      for (int i = 0; i < 8; ++i) words += Num(static_cast<unsigned char>((*font)[20 + i])) + " ";
      const std::size_t nul = font->find('\0', 28);
      if (nul == std::string::npos) return std::nullopt;
      std::string face;
      if (!cp932::ToUtf8(font->substr(28, nul - 28), &face)) return std::nullopt;
      v.emplace_back("font", words + "'" + face + "'");
      static const char* const names[9] = {"text colour", "shadow x", "shadow y", "shadow colour",
                                           "shadow", "back colour", "background", "vertical", "direction"};
      for (const char* name : names) {
        const auto w = in.Int();
        if (!w) return std::nullopt;
        const bool colour = std::strstr(name, "colour") != nullptr;
        v.emplace_back(name, colour ? Num(static_cast<std::uint32_t>(*w)) : Num(*w));
      }
      break;
    }
    case Kind::kMacro: {
      if (!LayoutItemValues(in, &v)) return std::nullopt;
      const auto k = in.Int(), direction = in.Int(), link = in.Int();
      if (!k || !direction || !link) return std::nullopt;
      v.emplace_back("kind", Num(*k));
      v.emplace_back("direction", Num(*direction));
      break;
    }
    case Kind::kBackground: {
      if (!PictureValues(in, &v, true)) return std::nullopt;
      const auto fixed = in.Int();
      if (!fixed) return std::nullopt;
      v.emplace_back("fixed", Num(*fixed));
      break;
    }
    case Kind::kFrame: {
      if (!PictureValues(in, &v, false)) return std::nullopt;
      std::int32_t w[12];
      for (std::int32_t& x : w) {
        const auto read = in.Int();
        if (!read) return std::nullopt;
        x = *read;
      }
      // Words 1..3 after the number are the links.
      v.emplace_back("frame", Num(w[0]));
      static const char* const names[7] = {"texts in front", "exposure time", "f-number", "iso speed",
                                           "camera name", "flash", "full path"};
      for (int i = 0; i < 7; ++i) v.emplace_back(names[i], Num(w[4 + i]));
      v.emplace_back("aspect", Num(w[11]));
      break;
    }
  }
  return v;
}

// ---- the values an item keeps ----------------------------------------------------------------

inline void KeptItem(const CLayoutItem& item, Values* out) {
  out->emplace_back("rect", RectText(item.GetRect(FALSE)));
  out->emplace_back("zoom", Bits(item.GetZoom()));
  out->emplace_back("orientation", Num(item.GetOrientation()));
  out->emplace_back("name", item.m_name);
  out->emplace_back("selected", Num(item.IsSelected()));
  out->emplace_back("visible", Num(item.IsVisible()));
  out->emplace_back("hidden", Num(item.IsHidden()));
}

inline void KeptPicture(const CImageFrameItem& p, Values* out) {
  KeptItem(p, out);
  out->emplace_back("range", RectText(p.GetUsedRange()));
  out->emplace_back("rotation", Num(p.GetRotation()));
  out->emplace_back("placement", Num(p.GetPlacement()));
  out->emplace_back("code", Num(p.GetPictureCode()));
  out->emplace_back("picture", p.GetImagePath());
  if (p.GetImagePath().empty()) return;
  const SIZE size = p.GetImageSize();
  out->emplace_back("size", Num(size.cx) + "x" + Num(size.cy));
  out->emplace_back("scale", std::to_string(p.GetPreviewScale()));
}

inline Values KeptValues(Kind kind, const CLayoutItem& item) {
  Values v;
  switch (kind) {
    case Kind::kLayoutItem:
      KeptItem(item, &v);
      break;
    case Kind::kLine: {
      const auto& line = dynamic_cast<const CLineItem&>(item);
      KeptItem(line, &v);
      v.emplace_back("colour", Num(line.GetColor()));
      v.emplace_back("width", Num(line.GetWidth(FALSE)));
      v.emplace_back("number", Num(line.GetNumber()));
      break;
    }
    case Kind::kString: {
      const auto& text = dynamic_cast<const CStringItem&>(item);
      KeptItem(text, &v);
      v.emplace_back("text", text.GetText());
      LOGFONT lf;
      text.GetLogFont(&lf);
      std::string words;
      for (long long w : {lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight})
        words += Num(w) + " ";
      for (BYTE b : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision,
                     lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily})
        words += Num(b) + " ";
      v.emplace_back("font", words + "'" + std::string(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName)) + "'");
      const POINT shadow = text.GetShadowOffset();
      v.emplace_back("text colour", Num(text.GetTextColor()));
      v.emplace_back("shadow x", Num(shadow.x));
      v.emplace_back("shadow y", Num(shadow.y));
      v.emplace_back("shadow colour", Num(text.GetShadowColor()));
      v.emplace_back("shadow", Num(text.HasShadow()));
      v.emplace_back("back colour", Num(text.GetBackColor()));
      v.emplace_back("background", Num(text.HasBackground()));
      v.emplace_back("vertical", Num(text.IsVerticalWriting()));
      v.emplace_back("direction", Num(text.GetDirection()));
      break;
    }
    case Kind::kMacro: {
      const auto& text = dynamic_cast<const CMacroStringItem&>(item);
      KeptItem(text, &v);
      v.emplace_back("kind", Num(text.GetKind()));
      v.emplace_back("direction", Num(text.GetDirection()));
      break;
    }
    case Kind::kBackground: {
      const auto& b = dynamic_cast<const CBackgroundImageFrameItem&>(item);
      KeptPicture(b, &v);
      v.emplace_back("fixed", Num(b.IsAspectFixed()));
      break;
    }
    case Kind::kFrame: {
      const auto& f = dynamic_cast<const CInsertImageFrameItem&>(item);
      KeptPicture(f, &v);
      v.emplace_back("frame", Num(f.GetFrameNumber()));
      v.emplace_back("texts in front", Num(f.IsMacroInFront()));
      v.emplace_back("exposure time", Num(f.GetShowExposureTime()));
      v.emplace_back("f-number", Num(f.GetShowFNumber()));
      v.emplace_back("iso speed", Num(f.GetShowIsoSpeed()));
      v.emplace_back("camera name", Num(f.GetShowCameraName()));
      v.emplace_back("flash", Num(f.GetShowFlash()));
      v.emplace_back("full path", Num(f.GetFullPathFileName()));
      v.emplace_back("aspect", Num(f.GetAspectRatio()));
      break;
    }
  }
  return v;
}

// An item of the kind read its record from bytes at offset from and stopped at to: the record
// must end there and hold exactly the values the item keeps.
inline void CheckKept(Kind kind, const CLayoutItem& item, const std::string& bytes, std::size_t from,
                      std::size_t to) {
  Reader in(bytes, from);
  const std::optional<Values> held = RecordValues(kind, in);
  std::string fault;
  if (!held) {
    fault = "the item read a record that is not whole";
  } else if (in.At() != to) {
    fault = "the record takes " + Num(static_cast<long long>(in.At() - from)) + " bytes, the item read " +
            Num(static_cast<long long>(to - from));
  } else {
    const Values kept = KeptValues(kind, item);
    for (std::size_t i = 0; i < held->size() && fault.empty(); ++i)
      if (i >= kept.size() || kept[i] != (*held)[i])
        fault = (*held)[i].first + " '" + (*held)[i].second + "' was kept as '" +
                (i < kept.size() ? kept[i].second : std::string("nothing")) + "'";
    if (fault.empty() && kept.size() != held->size()) fault = "the item keeps values the record does not hold";
  }
  if (fault.empty()) return;
  std::fprintf(stderr, "layout record of %s: %s\n", item.GetRuntimeClass()->m_lpszClassName, fault.c_str());
  std::abort();
}

}  // namespace layoutrecord
