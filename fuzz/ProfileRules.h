#pragma once
// The profile rules the fuzzers check readers against, written down once: blanks around names
// and values are trimmed and one pair of double quotes around a value is removed.
#include <string>
#include <string_view>

namespace profilerules {

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

inline std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

// A value as reading gives it from what stands after the '='.
inline std::string Value(std::string_view written) {
  std::string v = Trim(written);
  if (v.size() > 1 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return v;
}

}  // namespace profilerules
