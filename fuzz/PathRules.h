#pragma once
// Whether a name climbs out of the folder it is read in: a ".." between its separators ('\' or
// '/'), which the checks of the fuzzers for names that must stay in their folder look for.
#include <string_view>

namespace pathrules {

inline bool ClimbsOut(std::string_view name) {
  std::size_t from = 0;
  while (true) {
    const std::size_t sep = name.find_first_of("\\/", from);
    if (name.substr(from, sep == std::string_view::npos ? std::string_view::npos : sep - from) == "..") return true;
    if (sep == std::string_view::npos) return false;
    from = sep + 1;
  }
}

}  // namespace pathrules
