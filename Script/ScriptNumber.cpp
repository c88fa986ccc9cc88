#include "Script/ScriptNumber.h"

#include <charconv>
#include <cmath>
#include <system_error>

std::string FormatFixedZeroPadded(double value, int width, int precision) {
  if (!std::isfinite(value)) {
    // printf pads these with blanks, the zero flag does not apply.
    std::string s = std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), ' ');
    return s;
  }
  char buffer[400];  // the largest double in fixed notation has 309 digits
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                    precision);
  if (result.ec != std::errc()) return std::string();
  std::string s(buffer, result.ptr);
  if (s.find('.') == std::string::npos) s += '.';  // the '#' flag: a point even without decimals
  const std::size_t signLength = (!s.empty() && s[0] == '-') ? 1 : 0;
  if (static_cast<int>(s.size()) < width) s.insert(signLength, width - s.size(), '0');
  return s;
}

std::string FormatScriptInt(long long value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

bool ParseScriptInt(const std::string& text, int* value) {
  if (!value || text.empty()) return false;
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars takes a minus sign but no plus sign; a lone "-" has no digits and fails.
  int parsed = 0;
  const auto result = std::from_chars(first, last, parsed, 10);
  if (result.ec != std::errc() || result.ptr != last) return false;
  *value = parsed;
  return true;
}

bool ParseScriptDecimal(const std::string& text, double* value) {
  if (!value) return false;
  double parsed = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed,
                                      std::chars_format::fixed);
  if (result.ec == std::errc::result_out_of_range) return false;
  if (result.ec != std::errc()) parsed = 0.0;  // "", "-", "." and the like: no number, as atof
  *value = parsed;
  return true;
}
