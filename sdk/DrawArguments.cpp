/*
 * Cuts values out of an argument text, starting at a position that the caller carries from one
 * reader to the next. ReadQuoted and ReadUntilComma move that position only once they have
 * succeeded, so a throw leaves it unchanged. Numbers take two steps: a reader yields the text,
 * then ToInt or ToIntIn checks and converts it.
 */
#include "sdk/DrawArguments.h"

#include <charconv>

#include "package/ResultCodes.h"
#include "sdk/SdkText.h"

namespace drawargs {

namespace {

[[noreturn]] void Fail() { throw static_cast<int>(SDKERR_SYNTAX); }

void AddChecked(std::string* value, char c) {
  if (c == ' ') return;
  *value += c;
  // The CP932 form is no longer than the UTF-8 one, so the width is worked out only once the plain
  // size passes the limit.
  if (value->size() > kMaxValueBytes && sdktext::Width(*value) > kMaxValueBytes) Fail();
}

}  // namespace

std::size_t SkipPast(std::string_view text, std::size_t pos, char c) {
  const std::size_t at = text.find(c, pos);
  if (at == std::string_view::npos) Fail();
  return at + 1;
}

std::size_t SkipPastComma(std::string_view text, std::size_t pos) {
  const std::size_t at = text.find(',', pos);
  return at == std::string_view::npos ? text.size() : at + 1;
}

std::string ReadQuoted(std::string_view text, std::size_t* pos, std::size_t maxBytes, bool refuseLonger,
                       bool percentEscapes) {
  std::size_t i = SkipPast(text, *pos, '"');
  const std::size_t start = i;
  while (i < text.size() && text[i] != '"') {
    if (percentEscapes && text[i] == '%' && i + 1 < text.size()) ++i;
    ++i;
  }
  if (i >= text.size()) Fail();
  const std::string_view inner = text.substr(start, i - start);
  *pos = i + 1;
  // Cut after the closing quote is found, so *pos lies behind the whole text even when less of it
  // is kept.
  const std::string_view kept = sdktext::Cut(inner, maxBytes);
  if (refuseLonger && kept.size() != inner.size()) Fail();
  return std::string(kept);
}

std::string ReadUntilComma(std::string_view text, std::size_t* pos) {
  std::string value;
  std::size_t i = *pos;
  for (; i < text.size() && text[i] != ','; ++i) AddChecked(&value, text[i]);
  if (i >= text.size()) Fail();
  *pos = i + 1;
  return value;
}

std::vector<std::string> ReadValueList(std::string_view text, std::size_t pos, bool* closed) {
  std::vector<std::string> values;
  std::string value;
  *closed = false;
  for (std::size_t i = pos; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ',' || c == ')') {
      // Empty values before a delimiter count: "1,,2)" gives "1", "" and "2", while "1," without a
      // ')' gives "1" alone.
      values.push_back(value);
      value.clear();
      if (c == ')') {
        *closed = true;
        return values;
      }
    } else {
      AddChecked(&value, c);
    }
  }
  if (!value.empty()) values.push_back(value);
  return values;
}

int ToInt(std::string_view value) {
  int v = 0;
  const char* end = value.data() + value.size();
  const auto [ptr, ec] = std::from_chars(value.data(), end, v);
  // from_chars reports overflow and takes no '+' or leading space; comparing ptr with the end
  // refuses trailing text such as "12a".
  if (value.empty() || ec != std::errc() || ptr != end) Fail();
  return v;
}

int ToIntIn(std::string_view value, int lo, int hi) {
  const int v = ToInt(value);
  if (v < lo || v > hi) Fail();
  return v;
}

}  // namespace drawargs
