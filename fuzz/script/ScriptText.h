#pragma once
// A reading of a frame script's text of its own, by the file's plain rules and none of the
// readers' code: the key lines of the sections before the page and the argument lists of the
// page's draw lines, then each value as the format defines it (numbers, bytes, quoted texts
// with their escapes, paths relative to the script's folder, defaults of arguments left out).
// fuzz_script reads an input with it and the file the script readers wrote back from that
// input, and compares value by value: what the input holds must come through the reader.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Codepage.h"

namespace scripttext {

constexpr char kBlanks[] = " \t\n\v\f\r";

inline std::string Trimmed(const std::string& s) {
  const std::size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// The end of the quoted part that opens at position open: the next double quote after an even
// run of percent signs (an odd run escapes it); npos when the part does not end.
inline std::size_t QuoteEnd(const std::string& s, std::size_t open) {
  for (std::size_t at = s.find('"', open + 1); at != std::string::npos; at = s.find('"', at + 1)) {
    std::size_t run = 0;
    while (at - run > open + 1 && s[at - run - 1] == '%') ++run;
    if (run % 2 == 0) return at;
  }
  return std::string::npos;
}

// A line without its comment (from the first ';' outside quotes), trimmed.
inline std::string Significant(const std::string& line) {
  std::size_t cut = std::string::npos;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ';') {
      cut = i;
      break;
    }
    if (line[i] == '"') {
      const std::size_t end = QuoteEnd(line, i);
      if (end == std::string::npos) break;
      i = end;
    }
  }
  return Trimmed(line.substr(0, cut));
}

inline bool IsSection(const std::string& line) {
  return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

struct Section {
  std::string name;
  std::vector<std::pair<std::string, std::string>> keys;  // in file order
  bool onlyKeys = true;  // no line of another form
};

struct DrawLine {
  std::string name;
  std::vector<std::string> args;  // as they stand, quoted ones with their quotes
};

struct Text {
  std::vector<Section> sections;  // the ones before the page, in file order
  bool hasPage = false;
  std::vector<DrawLine> page;
  bool drawLinesSplit = true;  // every page line has the form name(a,b,...)
};

// The arguments of `a, "b,c" ,d)` as the script reader splits them: from the search start the
// delimiter is the first comma, or the first ')' when no comma follows; a double quote before it
// opens a quoted part (ended as QuoteEnd says), after which the search goes on from its end, so
// `"a"b"c,d"` is one argument. Each is trimmed, a quoted one with its quotes; false when a quoted
// part does not end, an argument is empty, or anything follows the ')' that ends the last one.
inline bool SplitArguments(const std::string& list, std::vector<std::string>* out) {
  std::size_t at = 0;
  for (;;) {
    std::size_t search = at, delimiter = std::string::npos;
    for (;;) {
      delimiter = list.find(',', search);
      if (delimiter == std::string::npos) delimiter = list.find(')', search);
      if (delimiter == std::string::npos) return false;
      const std::size_t open = list.find('"', search);
      if (open == std::string::npos || open > delimiter) break;
      const std::size_t close = QuoteEnd(list, open);
      if (close == std::string::npos) return false;
      search = close + 1;
    }
    const std::string arg = Trimmed(list.substr(at, delimiter - at));
    if (arg.empty()) return false;
    out->push_back(arg);
    if (list[delimiter] == ')') return delimiter + 1 == list.size();
    at = delimiter + 1;
  }
}

// The text as the file holds it, up to its end-of-file byte; nothing when it is not code page
// 932 throughout (a reader may leave out a comment that is not: such a file is not compared).
inline std::optional<Text> Read(std::string bytes, const std::string& pageLine) {
  const std::size_t eof = bytes.find('\x1a');
  if (eof != std::string::npos) bytes.resize(eof);
  std::string utf8;
  if (!cp932::ToUtf8(bytes, &utf8)) return std::nullopt;
  Text text;
  bool inPage = false;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    std::size_t end = utf8.find('\n', pos);
    if (end == std::string::npos) end = utf8.size();
    const std::string line = Significant(utf8.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty()) continue;
    if (IsSection(line)) {
      if (inPage) break;  // the page ends at the next section
      if (line == pageLine && !text.sections.empty()) {
        inPage = text.hasPage = true;
        continue;
      }
      text.sections.push_back(Section{line.substr(1, line.size() - 2), {}, true});
      continue;
    }
    if (inPage) {
      DrawLine draw;
      const std::size_t paren = line.find('(');
      if (paren == std::string::npos || !SplitArguments(line.substr(paren + 1), &draw.args))
        text.drawLinesSplit = false;
      draw.name = line.substr(0, paren);
      text.page.push_back(std::move(draw));
      continue;
    }
    if (text.sections.empty()) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0) {
      text.sections.back().onlyKeys = false;
      continue;
    }
    text.sections.back().keys.emplace_back(Trimmed(line.substr(0, equals)),
                                           Trimmed(line.substr(equals + 1)));
  }
  return text;
}

// ---- values ---------------------------------------------------------------------------------

// A whole number of 32 bits: digits after at most one minus sign.
inline std::optional<std::int64_t> Number(const std::string& s) {
  std::size_t i = s.size() > 1 && s[0] == '-' ? 1 : 0;
  if (i == s.size()) return std::nullopt;
  std::int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
    if (v > (std::int64_t{1} << 32)) return std::nullopt;
  }
  if (s[0] == '-') v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return v;
}

inline std::optional<std::string> Unquoted(const std::string& s) {
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return std::nullopt;
  return s.substr(1, s.size() - 2);
}

// Every "%c" made "c": an escaped quote, then a doubled percent sign.
inline std::string Unescaped(std::string s, char c) {
  const std::string pair = std::string("%") + c;
  for (std::size_t at = s.find(pair); at != std::string::npos; at = s.find(pair, at + 1)) s.erase(at, 1);
  return s;
}

// A plain text's escapes: quotes, percent signs, then \\, \r and \n (another backslash stays).
inline std::string CharText(const std::string& quoted) {
  const std::string s = Unescaped(Unescaped(quoted, '"'), '%');
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == 'r' || s[i + 1] == 'n')) {
      out += s[i + 1] == '\\' ? '\\' : (s[i + 1] == 'r' ? '\r' : '\n');
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace scripttext
