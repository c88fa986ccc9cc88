#pragma once
// The characters whose code-page-932 code reads back as another character: a name with one
// would come back as another name (with ¥ as a path separator), so the program treats such names
// as having no code-page-932 form.
#include <array>
#include <string>

namespace zuftest {

struct LookAlike {
  const char* character;
  const char* readBack;  // what its code reads back as
  const char* textForm;  // what a typed text takes it as
};

inline constexpr std::array<LookAlike, 9> kLookAlikes = {{
    {"\u301C", "\uFF5E", "\uFF5E"},  // 〜 -> ～
    {"\u00A5", "\\", "\uFFE5"},      // ¥ -> '\'
    {"\u203E", "~", "\uFFE3"},       // ‾ -> '~'
    {"\u2212", "\uFF0D", "\uFF0D"},  // − -> －
    {"\u2014", "\u2015", "\u2015"},  // — -> ―
    {"\u00A2", "\uFFE0", "\uFFE0"},  // ¢ -> ￠
    {"\u00A3", "\uFFE1", "\uFFE1"},  // £ -> ￡
    {"\u00AC", "\uFFE2", "\uFFE2"},  // ¬ -> ￢
    {"\u2016", "\u2225", "\u2225"},  // ‖ -> ∥
}};

}  // namespace zuftest
