#pragma once
// Shared by the fs sources only.
#include <string>
#include <string_view>

namespace fs::detail {

// The code points of a UTF-8 name with the letters a Windows volume folds turned to upper case;
// a stray byte becomes a value above the Unicode range, so it only equals itself.
std::u32string FoldedCodePoints(std::string_view name);

}  // namespace fs::detail
