#pragma once
// Comparisons and case changes of paths and names as the shell's multibyte string functions make
// them: only ASCII letters change case; every other character (a double-byte one in the files'
// code page, a multibyte UTF-8 one here) is compared and kept exactly. Folding only bytes below
// 0x80 is safe on UTF-8, whose multibyte sequences never hold such a byte.
#include <string>
#include <string_view>

bool MbsEqualNoCase(std::string_view a, std::string_view b);
std::string MbsLower(std::string_view text);
