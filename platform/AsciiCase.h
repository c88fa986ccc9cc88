#pragma once
// Case folding of ASCII letters only, the same in every process locale (the toolkit changes the
// locale at start-up, and the C library's tolower, toupper and strcasecmp follow it). Every other
// byte is kept and compared exactly, so UTF-8 text is safe: its multibyte characters hold no
// byte below 0x80.
#include <string>
#include <string_view>

namespace ascii {

constexpr bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Lower(std::string_view text);
std::string Upper(std::string_view text);

// Equal when they differ only in the case of ASCII letters.
bool EqualsNoCase(std::string_view a, std::string_view b);
// text begins with prefix, the case of ASCII letters aside.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

}  // namespace ascii
