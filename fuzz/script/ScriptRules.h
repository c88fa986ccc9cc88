#pragma once
// The draw lines of the frame scripts by the format's rules (ScriptText.h reads the text): each
// kind's arguments and what they hold, and whether a page is one the readers are to take, every
// line within its rule's ranges and orders. fuzz_script compares what the readers kept with these
// values; it and fuzz_page_script stop where a reader refuses a page that fits.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/script/ScriptText.h"

namespace scriptrules {

enum class Arg { kNumber, kByte, kBottom, kText, kPath, kMacro, kCharText };

struct DrawRule {
  const char* name;
  std::vector<Arg> args;
  std::size_t least;  // the arguments after these may be left out, and are then 1
};

inline const std::vector<DrawRule>& DrawRules(bool document) {
  using A = Arg;
  static const std::vector<A> picture = {A::kPath, A::kNumber, A::kNumber, A::kNumber, A::kNumber,
                                         A::kBottom, A::kNumber, A::kNumber, A::kNumber};
  static const std::vector<A> line = {A::kNumber, A::kNumber, A::kNumber, A::kNumber, A::kNumber,
                                      A::kByte,   A::kByte,   A::kByte};
  static const std::vector<A> strings = {A::kText,   A::kNumber, A::kText,   A::kNumber, A::kNumber,
                                         A::kNumber, A::kNumber, A::kNumber, A::kText,   A::kNumber,
                                         A::kByte,   A::kByte,   A::kByte};
  const auto with = [](std::vector<A> a, std::initializer_list<A> more) {
    a.insert(a.end(), more);
    return a;
  };
  static const std::vector<DrawRule> single = {
      {"DrawPicture", picture, 9}, {"DrawLine", line, 8}, {"DrawStrings", strings, 13}};
  static const std::vector<DrawRule> documents = [&] {
    std::vector<A> macro = strings;
    macro[2] = A::kMacro;
    std::vector<A> chars = {A::kText, A::kCharText};
    for (int i = 0; i < 6; ++i) chars.push_back(A::kNumber);
    for (int i = 0; i < 9; ++i) chars.push_back(A::kByte);
    for (int i = 0; i < 6; ++i) chars.push_back(A::kNumber);
    return std::vector<DrawRule>{
        {"DrawPicture", with(picture, {A::kNumber, A::kNumber, A::kNumber, A::kNumber, A::kNumber}), 13},
        {"DrawLine", with(line, {A::kByte}), 8},
        {"DrawStrings", with(macro, {A::kByte}), 13},
        {"DrawChar", with(chars, {A::kByte, A::kByte}), 23}};
  }();
  return document ? documents : single;
}

// A path as the reader takes it: a relative one (".\name") joined to the script's folder.
inline std::optional<std::string> PathValue(const std::string& text, const std::string& folder) {
  if (text.empty() || text[0] != '.') return text;
  if (text.size() == 1) return folder + "\\.";
  if (text[1] != '\\' && text[1] != '/') return std::nullopt;  // refused by the reader
  return folder + text.substr(1);
}

inline std::optional<std::string> Value(Arg kind, const std::string& raw, const std::string& folder) {
  using namespace scripttext;
  switch (kind) {
    case Arg::kNumber:
    case Arg::kByte:
    case Arg::kBottom: {
      if (kind == Arg::kBottom && raw == "N") return "-1";
      const std::optional<std::int64_t> n = Number(raw);
      if (!n) return std::nullopt;
      return std::to_string(kind == Arg::kByte ? (*n & 0xFF) : *n);
    }
    default:
      break;
  }
  const std::optional<std::string> text = Unquoted(raw);
  if (!text) return std::nullopt;
  switch (kind) {
    case Arg::kPath: return PathValue(*text, folder);
    case Arg::kMacro: return Unescaped(Unescaped(*text, '"'), '%');
    case Arg::kCharText: return CharText(*text);
    default: return text;
  }
}

// A number argument's range, and pairs of arguments of which the second may not be below the
// first (-1 allowed for the second when noneAllowed: a picture's bottom "N").
struct Bound {
  std::size_t arg;
  std::int64_t low, high;
};
struct Order {
  std::size_t low, high;
  bool noneAllowed;
};
struct LineLimits {
  const char* name;
  std::vector<Bound> bounds;
  std::vector<Order> orders;
  std::vector<std::pair<std::size_t, std::size_t>> fields;  // text arguments and their field sizes
};

inline const std::vector<LineLimits>& Limits() {
  static const std::vector<LineLimits> limits = {
      {"DrawPicture", {{6, 0, 4}, {7, 0, 2}, {8, 0, 8}}, {{2, 4, false}, {3, 5, true}}, {{0, 768}}},
      {"DrawLine", {}, {{0, 2, false}, {1, 3, false}}, {}},
      {"DrawStrings", {{7, 0, 3}, {9, 0, 1}}, {{3, 5, false}, {4, 6, false}}, {{0, 768}, {2, 68}, {8, 32}}},
      {"DrawChar", {{6, 0, 3}, {21, 0, 3}, {22, 0, 1}}, {{2, 4, false}, {3, 5, false}}, {{0, 32}, {1, 260}}}};
  return limits;
}

// True when every draw line of the page is one the format takes: a known name, the arguments
// its rule asks, each of its form, within its range and order, each text within its field
// (counted in UTF-8, never fewer bytes than the code page's, and without a zero byte). False
// also where this reading cannot tell (a path the reader may refuse).
inline bool PageFits(const scripttext::Text& text, bool document, const std::string& folder) {
  if (!text.hasPage || !text.drawLinesSplit) return false;
  for (const scripttext::DrawLine& line : text.page) {
    const DrawRule* rule = nullptr;
    for (const DrawRule& r : DrawRules(document))
      if (line.name == r.name) rule = &r;
    if (!rule || line.args.size() < rule->least || line.args.size() > rule->args.size()) return false;
    std::vector<std::string> values;
    for (std::size_t k = 0; k < rule->args.size(); ++k) {
      const std::optional<std::string> value = k < line.args.size() ? Value(rule->args[k], line.args[k], folder) : "1";
      // A text's field ends at its first zero byte: a text holding one cannot be kept whole.
      if (!value || value->find('\0') != std::string::npos) return false;
      values.push_back(*value);
    }
    for (const LineLimits& l : Limits()) {
      if (line.name != l.name) continue;
      for (const Bound& b : l.bounds) {
        const std::int64_t v = std::stoll(values[b.arg]);
        if (v < b.low || v > b.high) return false;
      }
      for (const Order& o : l.orders) {
        const std::int64_t low = std::stoll(values[o.low]), high = std::stoll(values[o.high]);
        if (high < low && !(o.noneAllowed && high == -1)) return false;
      }
      for (const auto& [arg, bytes] : l.fields) {
        if (values[arg].size() >= bytes) return false;
      }
    }
  }
  return true;
}

// Whether the script (its bytes) is one whose page the readers are to take: the document's page
// "[BASE_PAPER_INFO]" for a camera document, "[PAGE]" otherwise.
inline bool ScriptPageFits(const std::string& raw, bool document, const std::string& folder) {
  bool camera = false;
  if (document) {
    const std::optional<scripttext::Text> first = scripttext::Read(raw, "[PAGE]");
    camera = first && !first->sections.empty() && first->sections.front().name == "DSC_ZUF_HEADER";
  }
  const std::optional<scripttext::Text> text = scripttext::Read(raw, camera ? "[BASE_PAPER_INFO]" : "[PAGE]");
  return text && PageFits(*text, document, folder);
}

}  // namespace scriptrules
