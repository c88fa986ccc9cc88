#pragma once
// Scanning the arguments of a draw line ("DrawPicture(...)", "DrawLine(...)", "DrawStrings(...)").
// Every function throws 6001 for text it cannot accept; the draw objects catch it at Parse.
// Texts are UTF-8, so every delimiter found is a whole character.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace drawargs {

constexpr std::size_t kMaxValueBytes = 128;  // CP932 bytes of one argument

// The position behind the first c at or after pos; 6001 when there is none.
std::size_t SkipPast(std::string_view text, std::size_t pos, char c);
// The position behind the next ',' at or after pos, or the end of the text when there is none.
std::size_t SkipPastComma(std::string_view text, std::size_t pos);

// The double-quoted text starting at the first '"' at or after *pos, *pos moved behind its
// closing quote. With percentEscapes a '%' takes the character after it along (so "%\"" stays in
// the text). 6001 without an opening or a closing quote, or for a text of more than maxBytes CP932
// bytes when refuseLonger is set; otherwise a longer text is cut to maxBytes.
std::string ReadQuoted(std::string_view text, std::size_t* pos, std::size_t maxBytes, bool refuseLonger,
                       bool percentEscapes);

// One value up to the next ',' (spaces dropped), *pos moved behind the ','. 6001 when no ','
// follows or the value is longer than kMaxValueBytes.
std::string ReadUntilComma(std::string_view text, std::size_t* pos);

// Values separated by ',' or ')' from pos, spaces dropped, until a ')' or the end of the text; a
// value left open at the end of the text counts when it is not empty. *closed tells whether a ')'
// ended the list. 6001 for a value longer than kMaxValueBytes.
std::vector<std::string> ReadValueList(std::string_view text, std::size_t pos, bool* closed);

// A whole signed 32-bit decimal number: an optional '-', then digits only. 6001 otherwise.
int ToInt(std::string_view value);
// ToInt within lo..hi, else 6001.
int ToIntIn(std::string_view value, int lo, int hi);

}  // namespace drawargs
