/*
 * Both functions forward to the ASCII helpers, so they fold case alike.
 */
#include "app/MultibyteText.h"

#include "platform/AsciiCase.h"

bool MbsEqualNoCase(std::string_view a, std::string_view b) { return ascii::EqualsNoCase(a, b); }

std::string MbsLower(std::string_view text) { return ascii::Lower(text); }
