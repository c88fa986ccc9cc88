/*
 * Expands a localized format in one left-to-right pass, taking the arguments in order as
 * ready-made text, so a placeholder's letter need not match its argument's type.
 */
#include "foundation/MessageFormat.h"

#include <charconv>

FormatArg::FormatArg(long long value) {
  // The longest value takes 20 characters, a sign and 19 digits.
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  m_text.assign(buffer, ec == std::errc() ? end : buffer);
}

std::string FormatLocalizedText(const std::string& format, const std::vector<FormatArg>& args) {
  std::string out;
  out.reserve(format.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%' || i + 1 >= format.size()) {
      out += c;
      continue;
    }
    const char d = format[i + 1];
    if (d == '%') {
      out += '%';
      ++i;
    } else if ((d == 's' || d == 'c' || d == 'd') && next < args.size()) {
      out += args[next++].Text();
      ++i;
    } else {
      // Only the percent sign is consumed here, so "%5d" comes out unchanged.
      out += c;
    }
  }
  return out;
}

std::string FormatLocalizedText(const std::string& format, std::initializer_list<FormatArg> args) {
  return FormatLocalizedText(format, std::vector<FormatArg>(args));
}
