/*
 * Searches, counts and cuts UTF-8 strings by byte position, stepping by whole characters through
 * the cp932 helpers where one could be split or miscounted. Both GetLineText forms share FindLine,
 * which turns a line number into a byte range that they then copy. The functions keep no state
 * between calls, and a null string pointer is ignored or answered with FALSE.
 */
#include "foundation/Text.h"

#include <cstring>

#include "platform/Codepage.h"

namespace {

// A doubled backslash has no meaning of its own: of two backslashes and an n, the second pairs
// with the n and the first stays.
void Unescape(std::string* text, char letter, char control) {
  if (!text) return;
  std::size_t pos = 0;
  while ((pos = text->find('\\', pos)) != std::string::npos) {
    if (pos + 1 < text->size() && (*text)[pos + 1] == letter) {
      text->replace(pos, 2, 1, control);
    }
    // Steps past the control character just written or the backslash that did not match; without
    // it the search would find the same backslash again.
    ++pos;
  }
}

}  // namespace

int CountChar(const std::string& text, int ch) {
  int count = 0;
  for (std::size_t i = 0; i < text.size();) {
    // NextCodePoint moves i past the character it read, so the loop has no step of its own.
    if (cp932::NextCodePoint(text, &i) == static_cast<char32_t>(ch)) ++count;
  }
  return count;
}

int CountLines(const std::string& text) {
  int lf = 0;
  for (char c : text) lf += c == '\n';
  return (!text.empty() && text.back() == '\n') ? lf : lf + 1;
}

namespace {

// The byte range [*pos, *end) of line number line; false when the line does not exist.
bool FindLine(const std::string& text, int line, std::size_t* pos, std::size_t* end) {
  // A line equal to CountLines passes here and is refused below, by the missing line feed or the
  // empty rest.
  if (line < 0 || line > CountLines(text)) return false;
  std::size_t p = 0;
  for (int n = 0; n < line; ++n) {
    const std::size_t lf = text.find('\n', p);
    if (lf == std::string::npos) return false;
    p = lf + 1;
  }
  std::size_t e = text.find_first_of("\r\n", p);
  const bool atEnd = e == std::string::npos;
  if (atEnd) e = text.size();
  if (atEnd && e == p) return false;
  *pos = p;
  *end = e;
  return true;
}

}  // namespace

BOOL GetLineText(const std::string& text, int line, char* buffer, int size) {
  if (!buffer || line < 0 || line > CountLines(text)) return FALSE;
  if (size > 0) std::memset(buffer, 0, size);
  std::size_t pos = 0, end = 0;
  if (!FindLine(text, line, &pos, &end)) return FALSE;
  // Cut to size - 1 bytes without splitting a character, so the buffer stays terminated.
  std::size_t n = 0;
  const std::size_t room = size > 0 ? static_cast<std::size_t>(size - 1) : 0;
  while (pos + n < end) {
    const int len = cp932::Utf8CharLength(text, pos + n);
    // With size 5 there is room for 4 bytes: of two 3-byte characters only the first is copied.
    if (n + len > room) break;
    n += len;
  }
  if (n) std::memcpy(buffer, text.data() + pos, n);
  return TRUE;
}

BOOL GetLineText(const std::string& text, int line, std::string* out) {
  if (!out) return FALSE;
  out->clear();
  std::size_t pos = 0, end = 0;
  if (!FindLine(text, line, &pos, &end)) return FALSE;
  out->assign(text, pos, end - pos);
  return TRUE;
}

// Tests characters, not the form of a number: "", "-" and "1.2.3" all pass.
BOOL IsNumericString(const std::string& text, BOOL integerOnly) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') continue;
    if (c == '-' && i == 0) continue;
    if (c == '.' && !integerOnly) continue;
    return FALSE;
  }
  return TRUE;
}

BOOL IsNumericString(const std::string* text, BOOL integerOnly) {
  return text ? IsNumericString(*text, integerOnly) : FALSE;
}

std::string DeleteLastChar(const std::string& text) {
  std::size_t last = 0;
  for (std::size_t i = 0; i < text.size();) {
    last = i;
    i += cp932::Utf8CharLength(text, i);
  }
  return text.substr(0, last);
}

void UnescapeNewline(std::string* text) { Unescape(text, 'n', '\n'); }
void UnescapeReturn(std::string* text) { Unescape(text, 'r', '\r'); }
void UnescapeTab(std::string* text) { Unescape(text, 't', '\t'); }

// In a"x;y";z the semicolon at 3 follows the quote at 1, so the search resumes at 6, after the
// closing quote, and cuts there.
std::string CutScriptComment(const std::string& line) {
  std::size_t pos = 0;
  for (;;) {
    const std::size_t semi = line.find(';', pos);
    if (semi == std::string::npos) return line;
    const std::size_t quote = line.find('"', pos);
    if (quote == std::string::npos || semi < quote) return line.substr(0, semi);
    // Skip the quoted string; a quote after an odd run of percent signs is escaped.
    std::size_t search = quote + 1;
    std::size_t close;
    for (;;) {
      close = line.find('"', search);
      // A string that never closes runs to the line's end, so nothing after its quote is a
      // comment.
      if (close == std::string::npos) return line;
      std::size_t run = 0;
      while (close - run > quote + 1 && line[close - run - 1] == '%') ++run;
      if (run % 2 == 0) break;
      search = close + 1;
    }
    pos = close + 1;
  }
}

void CutScriptComment(std::string* line) {
  if (line) *line = CutScriptComment(*line);
}

std::string StripQuotes(const std::string& text) {
  if (text.size() <= 1) return text;
  std::string s = text;
  if (s.front() == '"') s.erase(0, 1);
  if (!s.empty() && s.back() == '"') s.pop_back();
  return s;
}
