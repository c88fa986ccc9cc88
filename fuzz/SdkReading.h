#pragma once
// A reading of its own of what the frame SDK and the package reader make of a single-frame layout
// script and of a set file: the sections and keys by the layout-script parser's rules, the
// layout's header record by the layout model's rules (each key, its limit, its quotes, its
// number form), each draw object's record by the argument grammar of its draw line, with the
// names resolved against the layout's folder by the path rules, and the set file's header values
// as the package reader gives them. None of the SDK's code is used.
//
// Only plain scripts are read: printable ASCII, tabs and line ends, lines of at most 512 bytes
// (the end-of-file byte 0x1A ends the script). Where the rules leave a case open (a value at a
// limit, a number past its range, a blank that is not a space) the reading says so: a value it
// is not sure of is left out of the comparison by name, and a case that could decide whether the
// layout opens leaves the whole layout unread.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "fuzz/FieldList.h"
#include "package/PackageFileCounts.h"
#include "package/PackageFileEntry.h"
#include "package/PackageSetInfo.h"
#include "sdk/ZUFAttributes.h"
#include "sdk/ZUFLayoutHeader.h"
#include "sdk/ZUFObjectInfo.h"

ZUF_RECORD_FIELDS(ZUFAttributes, rotation, fit, alignment);
ZUF_RECORD_FIELDS(ZUFPictureInfo, frameNumber, rect, rectTarget1, rectTarget0, attributes, attributesTarget1,
                  attributesTarget0, picturePath, autoHeight);
ZUF_RECORD_FIELDS(ZUFLineInfo, rect, rectTarget1, rectTarget0, width, widthTarget1, widthTarget0, red, green, blue);
ZUF_RECORD_FIELDS(ZUFStringInfo, sourcePath, frameNumber, format, rect, rectTarget1, rectTarget0, scaleTarget1,
                  scaleTarget0, alignment, alignmentTarget1, alignmentTarget0, fontFace, flag, red, green, blue);
ZUF_RECORD_FIELDS(ZUFObjectInfo, kind, picture, line, string);
ZUF_RECORD_FIELDS(ZUFInsertFrame, rect, frameNumber, insertIndex);
ZUF_RECORD_FIELDS(ZUFLayoutHeader, frameNumberCount, insertFrameCount, fixedPictureCount, lineCount, stringCount,
                  objectCount, hasFrameImage, hasAutoHeight, sharedFrameNumber, revisionMajor, revisionMinor, author,
                  copyright, copyFlag, changeFlag, keyword, title, comment, direction, sound, capacity, thumbnail,
                  paperName, paperHeight, paperWidth, resolution, margins, rollPaperLength, application);
ZUF_RECORD_FIELDS(PackageFileEntry, folder, name, offset, size);
ZUF_RECORD_FIELDS(PackageFileCounts, otherFiles, thumbnails, pictures, reserved);
ZUF_RECORD_FIELDS(PackageSetInfo, classificationMajor, classificationMinor, capability, count, dscThumbnail);

namespace sdkreading {

// ---- the parser's sections and keys ---------------------------------------------------------

struct Key {
  bool function = false;  // the "(" form
  std::string name, value;
};

struct Section {
  std::string name;
  std::vector<Key> keys;
};

enum class Verdict { kOpens, kFails, kUnsure };

struct Script {
  Verdict verdict = Verdict::kUnsure;  // kFails: a section header without its "]"
  std::vector<Section> sections;

  const Section* Find(std::string_view name) const {
    for (const Section& s : sections) {
      if (s.name == name) return &s;
    }
    return nullptr;
  }
  // The first key of that name in the first section of that name.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const {
    const Section* s = Find(section);
    if (!s) return std::nullopt;
    for (const Key& k : s->keys) {
      if (k.name == key) return k.value;
    }
    return std::nullopt;
  }
};

inline bool Plain(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) {
    return c == '\t' || c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F);
  });
}

// Lines end at CR or LF; empty lines are no lines. A line starting (after blanks) with ';' is a
// comment; "[" opens a section named up to the "]"; any other line inside a section with "=" or
// "(" is a key named by what comes before, spaces left out (tabs kept), its value from behind
// the "=" (or from the "(" on), spaces at its start passed over, up to a ';' outside quotes (a
// quote right after a '%' does not count).
inline Script ReadScript(std::string_view bytes) {
  Script script;
  if (const std::size_t eof = bytes.find('\x1a'); eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  if (!Plain(bytes)) return script;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    if (line.size() > 512) return Script{};  // cut by the parser: left open here
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string_view::npos || line[i] == ';') continue;
    if (line[i] == '[') {
      const std::size_t close = line.find(']', i + 1);
      if (close == std::string_view::npos) {
        script.verdict = Verdict::kFails;
        return script;
      }
      if (close - i - 1 >= 64) return Script{};  // a name at its limit
      script.sections.push_back(Section{std::string(line.substr(i + 1, close - i - 1)), {}});
      continue;
    }
    if (script.sections.empty()) continue;
    const std::size_t mark = line.find_first_of("=(", i);
    if (mark == std::string_view::npos) continue;
    std::string name;
    for (char c : line.substr(i, mark - i)) {
      if (c != ' ') name += c;
    }
    if (name.size() >= 60) return Script{};  // near the name limit: left open
    Key key;
    key.function = line[mark] == '(';
    key.name = name;
    std::size_t v = key.function ? mark : mark + 1;
    while (v < line.size() && line[v] == ' ') ++v;
    if (v < line.size() && line[v] == '\t') return Script{};  // only spaces are said to be passed over
    bool quoted = false;
    std::size_t stop = v;
    for (; stop < line.size(); ++stop) {
      if (line[stop] == '"' && !(stop > v && line[stop - 1] == '%')) quoted = !quoted;
      if (line[stop] == ';' && !quoted) break;
    }
    key.value = std::string(line.substr(v, stop - v));
    script.sections.back().keys.push_back(std::move(key));
  }
  script.verdict = Verdict::kOpens;
  return script;
}

// ---- values --------------------------------------------------------------------------------

// A whole signed 32-bit decimal number: an optional '-', then digits only.
inline std::optional<std::int64_t> WholeNumber(std::string_view v) {
  const std::size_t sign = !v.empty() && v[0] == '-' ? 1 : 0;
  if (v.size() == sign || v.size() - sign > 10) return std::nullopt;
  std::int64_t n = 0;
  for (std::size_t i = sign; i < v.size(); ++i) {
    if (v[i] < '0' || v[i] > '9') return std::nullopt;
    n = n * 10 + (v[i] - '0');
  }
  return sign ? -n : n;
}

enum class Number { kGood, kBad, kOpen };

// WholeNumber's verdict: a number, no number, or one past the 32-bit range (left open).
inline Number Judge(std::string_view v, std::int64_t* out) {
  const std::optional<std::int64_t> n = WholeNumber(v);
  if (!n) return v.find_first_not_of("-0123456789") == std::string_view::npos && v.size() > 10 ? Number::kOpen
                                                                                               : Number::kBad;
  if (*n < INT32_MIN || *n > INT32_MAX) return Number::kOpen;
  *out = *n;
  return Number::kGood;
}

inline bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// A name resolved against a folder: a name with a drive as it is, one starting with '\' behind
// the folder's drive, any other behind the folder; split at '\', then from the last part to the
// second "." dropped, ".." dropped taking one more part before it, the first part always kept.
// Nothing for an empty name or a '\' name against a folder without a drive.
inline std::optional<std::string> Resolve(std::string_view name, std::string_view folder) {
  if (name.empty()) return std::nullopt;
  std::string work;
  if (HasDrive(name)) {
    work = std::string(name);
  } else if (name[0] == '\\') {
    if (!HasDrive(folder)) return std::nullopt;
    work = std::string(folder.substr(0, 2)) + std::string(name);
  } else {
    work = std::string(folder) + (folder.empty() || folder.back() != '\\' ? "\\" : "") + std::string(name);
  }
  std::vector<std::string> parts;
  for (std::size_t at = 0; at <= work.size();) {
    std::size_t cut = work.find('\\', at);
    if (cut == std::string::npos) cut = work.size();
    if (cut > at) parts.push_back(work.substr(at, cut - at));
    at = cut + 1;
  }
  std::vector<bool> kept(parts.size(), true);
  int pending = 0;
  for (std::size_t i = parts.size(); i-- > 1;) {
    if (parts[i] == ".") {
      kept[i] = false;
    } else if (parts[i] == "..") {
      kept[i] = false;
      ++pending;
    } else if (pending > 0) {
      kept[i] = false;
      --pending;
    }
  }
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!kept[i]) continue;
    if (!out.empty()) out += '\\';
    out += parts[i];
  }
  return out;
}

inline std::string WithoutQuotes(std::string_view v) {
  std::string out;
  for (char c : v) {
    if (c != '"') out += c;
  }
  return out;
}

template <std::size_t N>
void Put(std::string_view text, char (&field)[N]) {
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// ---- the draw lines --------------------------------------------------------------------------

// The arguments of a draw line as its grammar splits them, or why it cannot.
struct Cursor {
  std::string_view text;
  std::size_t at = 0;
  bool open = false;  // a case the rules leave open was met
  bool bad = false;   // the grammar refuses the line

  void SkipPast(char c) {
    const std::size_t found = text.find(c, at);
    if (found == std::string_view::npos) {
      bad = true;
      at = text.size();
    } else {
      at = found + 1;
    }
  }
  void SkipPastComma() {
    const std::size_t found = text.find(',', at);
    at = found == std::string_view::npos ? text.size() : found + 1;
  }
  // The text between the next two double quotes (a '%' taking the character after it along
  // when escapes count); a text with a '%' in it is left open.
  std::string Quoted(bool escapes) {
    const std::size_t open = text.find('"', at);
    if (open == std::string_view::npos) {
      bad = true;
      return {};
    }
    std::size_t close = open + 1;
    for (; close < text.size() && text[close] != '"'; ++close) {
      if (escapes && text[close] == '%') ++close;
    }
    if (close >= text.size()) {
      bad = true;
      return {};
    }
    std::string t(text.substr(open + 1, close - open - 1));
    if (t.find('%') != std::string::npos) this->open = true;
    at = close + 1;
    return t;
  }
  // One value up to the next ',' (spaces left out).
  std::string UntilComma() {
    const std::size_t comma = text.find(',', at);
    if (comma == std::string_view::npos) {
      bad = true;
      return {};
    }
    std::string v = Spaceless(text.substr(at, comma - at));
    at = comma + 1;
    return v;
  }
  // Values separated by ',' or ')' up to a ')' or the end; an empty value or a tab is left open.
  std::vector<std::string> List(bool* closed) {
    std::vector<std::string> values;
    *closed = false;
    std::string current;
    for (; at < text.size(); ++at) {
      const char c = text[at];
      if (c == ',' || c == ')') {
        if (current.empty()) open = true;
        values.push_back(current);
        current.clear();
        if (c == ')') {
          *closed = true;
          ++at;
          return values;
        }
      } else if (c != ' ') {
        if (c == '\t') open = true;
        current += c;
      }
    }
    if (!current.empty()) values.push_back(current);
    for (const std::string& v : values) {
      if (v.size() > 120) open = true;  // near the value limit
    }
    return values;
  }
  std::string Spaceless(std::string_view v) {
    std::string out;
    for (char c : v) {
      if (c == '\t') open = true;
      if (c != ' ') out += c;
    }
    if (out.size() > 120) open = true;  // near the value limit
    return out;
  }
  // A number of the line, or a refusal (or an open case) when it is none.
  std::int64_t Whole(const std::string& v) {
    std::int64_t n = 0;
    switch (Judge(v, &n)) {
      case Number::kGood: return n;
      case Number::kBad: bad = true; return 0;
      case Number::kOpen: open = true; return 0;
    }
    return 0;
  }
  // A number that must lie in lo..hi.
  std::int64_t Within(const std::string& v, std::int64_t lo, std::int64_t hi) {
    const std::int64_t n = Whole(v);
    if (n < lo || n > hi) bad = true;
    return n;
  }
  // A colour stored as a byte: one outside 0..255 is left open.
  BYTE Colour(const std::string& v) {
    const std::int64_t n = Whole(v);
    if (n < 0 || n > 255) open = true;
    return static_cast<BYTE>(n);
  }
};

inline RECT Ordered(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b, bool orderHeight = true) {
  RECT out{static_cast<LONG>(std::min(l, r)), static_cast<LONG>(t), static_cast<LONG>(std::max(l, r)),
           static_cast<LONG>(b)};
  if (orderHeight && t > b) std::swap(out.top, out.bottom);
  return out;
}

inline bool EndsInFrameImage(std::string_view path) {
  if (path.size() < 4) return false;
  std::string tail(path.substr(path.size() - 4));
  for (char& c : tail) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return tail == ".EFF";
}

// One draw object by its line, with the picture name as written and the frame-image flag.
struct Object {
  ZUFObjectInfo info;
  std::string pictureName;
  bool frameImage = false;
  Verdict verdict = Verdict::kOpens;
  std::vector<std::string> skip;  // values the reading leaves open
};

inline std::optional<std::string> ResolvedName(const std::string& name, std::string_view folder, bool* open) {
  if (name.size() > 120) *open = true;  // near the name limit
  std::optional<std::string> path = Resolve(name, folder);
  if (path && path->size() >= 250) *open = true;  // near the path limit
  return path;
}

// The quoted name a picture's or a text's line opens with, behind its "(", resolved when it is not
// empty; the cursor behind the next ','.
inline std::optional<std::string> LeadingName(Cursor& c, std::string_view folder, std::string* name, bool* open) {
  c.SkipPast('(');
  *name = c.bad ? std::string() : c.Quoted(false);
  std::optional<std::string> path = name->empty() ? std::nullopt : ResolvedName(*name, folder, open);
  c.SkipPastComma();
  return path;
}

inline Object Picture(std::string_view line, std::string_view folder) {
  Object o;
  o.info.kind = 0;
  ZUFPictureInfo& p = o.info.picture;
  Cursor c{line};
  std::string name;
  bool nameOpen = false;
  const std::optional<std::string> path = LeadingName(c, folder, &name, &nameOpen);
  o.pictureName = name;
  o.frameImage = path && EndsInFrameImage(*path);
  bool closed = false;
  const std::vector<std::string> v = c.bad ? std::vector<std::string>() : c.List(&closed);
  if (!c.bad && v.size() != 8) c.bad = true;
  if (!c.bad) {
    p.frameNumber = static_cast<int>(c.Whole(v[0]));
    p.rect.left = static_cast<LONG>(c.Whole(v[1]));
    p.rect.top = static_cast<LONG>(c.Whole(v[2]));
    p.rect.right = static_cast<LONG>(c.Whole(v[3]));
    const bool fixed = p.frameNumber == 0;
    if (v[4] == "N") {
      if (fixed) c.bad = true;
      p.autoHeight = 1;
      p.rect.bottom = p.rect.top;
    } else {
      p.rect.bottom = static_cast<LONG>(c.Whole(v[4]));
    }
    p.attributes.rotation = static_cast<BYTE>(c.Within(v[5], 0, 4));
    p.attributes.fit = static_cast<BYTE>(c.Within(v[6], 0, 2));
    p.attributes.alignment = static_cast<BYTE>(c.Within(v[7], 0, 8));
    p.rect = Ordered(p.rect.left, p.rect.top, p.rect.right, p.rect.bottom, !p.autoHeight);
    if (fixed && path) Put(*path, p.picturePath.path);
  }
  if (nameOpen) o.skip.push_back("picture.picturePath");
  o.verdict = c.bad ? Verdict::kFails : c.open || nameOpen ? Verdict::kUnsure : Verdict::kOpens;
  return o;
}

inline Object Line(std::string_view line) {
  Object o;
  o.info.kind = 1;
  ZUFLineInfo& l = o.info.line;
  Cursor c{line};
  c.SkipPast('(');
  bool closed = false;
  const std::vector<std::string> v = c.bad ? std::vector<std::string>() : c.List(&closed);
  if (!c.bad && (v.size() != 8 || !closed)) c.bad = true;
  if (!c.bad) {
    const std::int64_t x1 = c.Whole(v[0]), y1 = c.Whole(v[1]), x2 = c.Whole(v[2]), y2 = c.Whole(v[3]);
    l.width = static_cast<int>(c.Within(v[4], 1, 1280));
    l.red = c.Colour(v[5]);
    l.green = c.Colour(v[6]);
    l.blue = c.Colour(v[7]);
    l.rect = Ordered(x1, y1, x2, y2);
    if (y1 == y2) {
      l.rect.bottom = static_cast<LONG>(l.rect.top + static_cast<std::int64_t>(l.width) - 1);
    } else if (x1 == x2) {
      l.rect.right = static_cast<LONG>(l.rect.left + static_cast<std::int64_t>(l.width) - 1);
    }
    if (std::max(std::abs(y1), std::abs(x1)) > INT32_MAX - 1280) c.open = true;  // widened past the range
  }
  o.verdict = c.bad ? Verdict::kFails : c.open ? Verdict::kUnsure : Verdict::kOpens;
  return o;
}

inline Object Strings(std::string_view line, std::string_view folder) {
  Object o;
  o.info.kind = 2;
  ZUFStringInfo& s = o.info.string;
  Cursor c{line};
  std::string source;
  bool nameOpen = false;
  const std::optional<std::string> path = LeadingName(c, folder, &source, &nameOpen);
  if (!c.bad) s.frameNumber = static_cast<int>(c.Whole(c.UntilComma()));
  if (!c.bad && s.frameNumber == 0 && path) Put(*path, s.sourcePath.path);
  const std::string format = c.bad ? std::string() : c.Quoted(true);
  if (format.size() >= 64) o.skip.push_back("string.format");  // cut at its limit
  Put(format, s.format);
  c.SkipPastComma();
  std::string r[5];
  for (std::string& value : r) {
    if (!c.bad) value = c.UntilComma();
  }
  if (!c.bad) {
    s.rect = Ordered(c.Whole(r[0]), c.Whole(r[1]), c.Whole(r[2]), c.Whole(r[3]));
    s.alignment = static_cast<BYTE>(c.Within(r[4], 0, 4));
  }
  const std::string face = c.bad ? std::string() : c.Quoted(false);
  if (face.size() >= 32) o.skip.push_back("string.fontFace");
  Put(face, s.fontFace);
  c.SkipPastComma();
  bool closed = false;
  const std::vector<std::string> v = c.bad ? std::vector<std::string>() : c.List(&closed);
  if (!c.bad && v.size() != 4) c.bad = true;
  if (!c.bad) {
    s.flag = static_cast<int>(c.Within(v[0], 0, 1));
    s.red = c.Colour(v[1]);
    s.green = c.Colour(v[2]);
    s.blue = c.Colour(v[3]);
  }
  if (nameOpen) o.skip.push_back("string.sourcePath");
  o.verdict = c.bad ? Verdict::kFails : c.open ? Verdict::kUnsure : Verdict::kOpens;
  return o;
}

// ---- the layout ------------------------------------------------------------------------------

// A version text's two numbers: the digits at its start and those right after its first point
// (0 without one); false when one is past a byte.
inline bool Version(std::string_view t, BYTE* major, BYTE* minor) {
  bool fits = true;
  const auto digits = [&](std::size_t at) {
    std::int64_t n = 0;
    for (; at < t.size() && t[at] >= '0' && t[at] <= '9'; ++at) n = std::min<std::int64_t>(n * 10 + (t[at] - '0'), 1000);
    if (n > 255) fits = false;
    return static_cast<BYTE>(n);
  };
  *major = digits(0);
  const std::size_t point = t.find('.');
  *minor = point == std::string_view::npos ? 0 : digits(point + 1);
  return fits;
}

// A decimal value: an optional sign and the digits behind it, anything after them passed over;
// nothing for any other form (left open).
inline std::optional<int> Decimal(std::string_view v) {
  const std::size_t sign = !v.empty() && (v[0] == '-' || v[0] == '+') ? 1 : 0;
  std::size_t end = sign;
  while (end < v.size() && v[end] >= '0' && v[end] <= '9') ++end;
  if (end == sign || end - sign > 9 || v.size() > 120) return std::nullopt;
  const int n = std::stoi(std::string(v.substr(sign, end - sign)));
  return v[0] == '-' ? -n : n;
}

// A revision or a classification as its reading takes it: its first 10 characters (digits and the point are
// single bytes, so where a cut between the bytes of a character falls does not matter).
inline std::string_view RevisionText(std::string_view value) { return value.substr(0, std::min<std::size_t>(value.size(), 10)); }

// Margins: over the value and the zeros behind it, ',' or a zero ends a number, spaces are
// passed over, '-' and digits make the number, anything else refuses; four numbers end it. A
// number of more than 9 characters (its sign counted) is refused, the reader's choice where the
// format leaves it open.
inline Verdict Margins(std::string_view value, int out[4]) {
  if (value.size() >= 29) return Verdict::kUnsure;  // cut at its limit
  std::string padded(value);
  padded.resize(31, '\0');
  std::string number;
  int stored = 0;
  for (std::size_t i = 0; i < padded.size() && stored < 4; ++i) {
    const char c = padded[i];
    if (c == ',' || c == '\0') {
      std::int64_t n = 0;
      if (number.size() > 9) return Verdict::kFails;
      if (!number.empty() && Judge(number, &n) != Number::kGood) return Verdict::kUnsure;
      out[stored++] = static_cast<int>(n);
      number.clear();
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      number += c;
    } else if (c != ' ') {
      return Verdict::kFails;
    }
  }
  return stored < 4 ? Verdict::kFails : Verdict::kOpens;
}

struct Paper {
  const char* name;
  int height, width;
};

// The SDK's own paper table (dots at 360 per inch; height 0 for roll paper), looked up by the
// exact name.
inline constexpr Paper kPapers[] = {
    {"HAGAKI", 2097, 1417},       {"A6", 2097, 1488},      {"4x6", 2485, 1610},     {"A4", 4209, 2976},
    {"A3", 5952, 4209},           {"A3N", 6845, 4662},     {"R89", 0, 1261},        {"R100", 0, 1417},
    {"RA4", 0, 2976},             {"RA3N", 0, 4662},       {"R5IN", 0, 1800},       {"Panoramic", 8418, 2976},
    {"Letter", 3960, 3060},       {"5x8", 2880, 1800},     {"5x7", 2520, 1800},     {"100x150", 2125, 1417},
    {"3.5x5", 1800, 1260},        {"4x6NP", 2160, 1440},   {"8x10", 3660, 2880},    {"11x14", 5040, 3960},
    {"11x17", 6120, 3960},        {"BUSINESSCARD1", 1261, 765}, {"WALLET", 1218, 765}, {"10x12", 4320, 3600}};

struct Layout {
  Verdict verdict = Verdict::kUnsure;
  ZUFLayoutHeader header;
  std::vector<std::string> headerSkip;
  std::vector<Object> objects;
  std::vector<ZUFInsertFrame> insertFrames;  // by insert index
  std::string rawThumbnail, rawSound;        // the values without their quotes, not resolved
};

inline Layout Unsure() { return Layout{}; }

inline Layout Fails() {
  Layout l;
  l.verdict = Verdict::kFails;
  return l;
}

// The header's keys by the layout model's rules; the counts come from the objects.
inline Layout ReadLayout(std::string_view bytes, std::string_view folder) {
  const Script script = ReadScript(bytes);
  if (script.verdict != Verdict::kOpens) return script.verdict == Verdict::kFails ? Fails() : Unsure();
  Layout layout;
  bool unsure = false;
  if (const Section* page = script.Find("PAGE")) {
    for (const Key& key : page->keys) {
      if (!key.function) continue;
      const std::string line = key.name + key.value;
      Object o;
      if (key.name == "DrawPicture") {
        o = Picture(line, folder);
      } else if (key.name == "DrawLine") {
        o = Line(line);
      } else if (key.name == "DrawStrings") {
        o = Strings(line, folder);
      } else {
        continue;
      }
      if (o.verdict == Verdict::kFails) return Fails();
      unsure = unsure || o.verdict == Verdict::kUnsure;
      layout.objects.push_back(std::move(o));
    }
  }
  ZUFLayoutHeader& h = layout.header;
  const auto value = [&](const char* key) { return script.Value("HEADER", key); };

  // Revision: the digits at the start, and those right after the first point.
  const std::optional<std::string> revision = value("HdRevision");
  if (!revision) return Fails();
  if (!Version(RevisionText(*revision), &h.revisionMajor, &h.revisionMinor)) return Unsure();
  if (h.revisionMajor != 2) return Fails();

  const std::optional<std::string> direction = value("HdDirection");
  if (!direction || (*direction != "Vertical" && *direction != "Horizontal")) return Fails();
  h.direction = *direction == "Horizontal" ? 1 : 0;

  const std::optional<std::string> margins = value("HdMargines");
  if (!margins) return Fails();
  if (const Verdict v = Margins(*margins, h.margins); v != Verdict::kOpens) return v == Verdict::kFails ? Fails() : Unsure();

  const std::optional<std::string> paper = value("HdPhysicalPaperSize");
  if (!paper) return Fails();
  if (paper->size() >= 63) return Unsure();
  Put(*paper, h.paperName);
  const Paper* size = nullptr;
  for (const Paper& p : kPapers) {
    if (*paper == p.name) size = &p;
  }
  if (!size) return Fails();
  h.paperHeight = size->height;
  h.paperWidth = size->width;
  h.resolution = 360.0;

  // Texts: every double quote left out (the keyword keeps them), cut to the field's limit.
  const auto text = [&](const char* key, bool strip, std::size_t most) {
    const std::optional<std::string> v = value(key);
    const std::string t = !v ? std::string() : strip ? WithoutQuotes(*v) : *v;
    return t.substr(0, std::min(t.size(), most));
  };
  Put(text("HdAuthor", true, 128), h.author);
  Put(text("HdCopyright", true, 128), h.copyright);
  h.copyFlag = value("HdCopyFlag") == std::optional<std::string>("Possible") ? 1 : 0;
  h.changeFlag = value("HdChangeFlag") == std::optional<std::string>("Possible") ? 1 : 0;
  Put(text("HdKeyWord", false, 128), h.keyword);
  Put(text("HdTitle", true, 128), h.title);
  Put(text("HdComment", true, 128), h.comment);
  Put(text("HdApplication", true, 256), h.application);

  // Thumbnail and sound: resolved against the folder, empty when that fails.
  for (auto [key, field, name] : {std::tuple{"HdThumbnail", &h.thumbnail, "thumbnail"}, std::tuple{"HdSound", &h.sound, "sound"}}) {
    const std::string raw = text(key, true, 255);
    (field == &h.thumbnail ? layout.rawThumbnail : layout.rawSound) = raw;
    bool open = raw.size() >= 250;
    const std::optional<std::string> path = raw.empty() ? std::nullopt : ResolvedName(raw, folder, &open);
    if (path) Put(*path, field->path);
    if (open) layout.headerSkip.push_back(name);
  }

  // Numbers: an optional sign and the digits behind it; other forms are left open.
  for (auto [key, field, name] : {std::tuple{"HdCapacity", &h.capacity, "capacity"},
                                  std::tuple{"HdRollPaperLength", &h.rollPaperLength, "rollPaperLength"}}) {
    const std::optional<std::string> v = value(key);
    if (!v) continue;
    const std::optional<int> n = Decimal(*v);
    if (!n) {
      layout.headerSkip.push_back(name);
      continue;
    }
    *field = *n;
  }

  // The counts of the objects; the insert frames numbered by frame number, ties in script order.
  std::vector<int> numbers;
  std::vector<const Object*> frames;
  for (const Object& o : layout.objects) {
    switch (o.info.kind) {
      case 0: {
        const int number = o.info.picture.frameNumber;
        if (number == 0) {
          ++h.fixedPictureCount;
        } else {
          ++h.insertFrameCount;
          if (std::find(numbers.begin(), numbers.end(), number) != numbers.end()) h.sharedFrameNumber = 1;
          numbers.push_back(number);
          if (number > 0) frames.push_back(&o);
        }
        if (o.frameImage) h.hasFrameImage = 1;
        if (o.info.picture.autoHeight) h.hasAutoHeight = 1;
        break;
      }
      case 1: ++h.lineCount; break;
      default: ++h.stringCount; break;
    }
  }
  std::sort(numbers.begin(), numbers.end());
  h.frameNumberCount = static_cast<int>(std::unique(numbers.begin(), numbers.end()) - numbers.begin());
  h.objectCount = static_cast<int>(layout.objects.size());
  std::stable_sort(frames.begin(), frames.end(), [](const Object* a, const Object* b) {
    return a->info.picture.frameNumber < b->info.picture.frameNumber;
  });
  for (std::size_t i = 0; i < frames.size(); ++i) {
    layout.insertFrames.push_back(
        ZUFInsertFrame{frames[i]->info.picture.rect, frames[i]->info.picture.frameNumber, static_cast<int>(i)});
  }
  layout.verdict = unsure ? Verdict::kUnsure : Verdict::kOpens;
  return layout;
}

// ---- the set file ----------------------------------------------------------------------------

// A set file's header values as the package reader gives them: the header record cleared but
// for the revision, the title and the comment (quotes left out, 128 bytes), and the set
// information: the classification's two numbers, the capability and the count as decimals, the
// camera thumbnail's name without its quotes (255 bytes).
struct SetReading {
  Verdict verdict = Verdict::kUnsure;  // kFails: a key the reader needs is missing
  ZUFLayoutHeader header;
  PackageSetInfo info;
  std::vector<std::string> skip;  // values left open, by field name ("info." for the set information)
  std::string cameraThumbnail;    // the value without its quotes (also when kFails), for the counts
};

inline SetReading ReadSet(std::string_view bytes) {
  SetReading r;
  const Script script = ReadScript(bytes);
  if (script.verdict != Verdict::kOpens) return r;
  const auto value = [&](const char* key) { return script.Value("HEADER", key); };
  const auto text = [&](const char* key, std::size_t most) {
    const std::optional<std::string> v = value(key);
    const std::string t = v ? WithoutQuotes(*v) : std::string();
    return t.substr(0, std::min(t.size(), most));
  };
  r.cameraThumbnail = text("HdDSCThumbnail", 255);
  const std::optional<std::string> revision = value("HdRevision"), classification = value("HdClassification"),
                                   capability = value("HdCapability"), count = value("HdCount");
  if (!revision || !classification || !capability || !count) {
    r.verdict = Verdict::kFails;
    return r;
  }
  if (!Version(RevisionText(*revision), &r.header.revisionMajor, &r.header.revisionMinor)) return r;
  if (!Version(RevisionText(*classification), &r.info.classificationMajor, &r.info.classificationMinor)) return r;
  const std::optional<int> capable = Decimal(*capability), counted = Decimal(*count);
  if (capable) r.info.capability = static_cast<DWORD>(*capable);
  else r.skip.push_back("info.capability");
  if (counted && count->size() < 18) r.info.count = *counted;
  else r.skip.push_back("info.count");
  Put(text("HdTitle", 128), r.header.title);
  Put(text("HdComment", 128), r.header.comment);
  Put(r.cameraThumbnail, r.info.dscThumbnail);
  r.verdict = Verdict::kOpens;
  return r;
}

// The entry the package reader makes of a name a script gives: split at its last backslash
// when that is past the first character; a name whose only backslash is its first is the rest.
inline PackageFileEntry EntryOf(std::string_view value) {
  PackageFileEntry e;
  const std::size_t last = value.rfind('\\');
  if (last != std::string_view::npos && last > 0) {
    Put(value.substr(0, last), e.folder);
    Put(value.substr(last + 1), e.name);
  } else {
    Put(last == 0 ? value.substr(1) : value, e.name);
  }
  return e;
}

}  // namespace sdkreading
