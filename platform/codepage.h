#pragma once
// Conversion between the program's UTF-8 text and code page 932 on disk. Both directions are
// strict: a byte sequence that is not valid, or a character the other side cannot hold, fails.
#include <string>
#include <string_view>

namespace cp932 {

// UTF-8 -> CP932. False (out untouched) when a character has no CP932 form or the input is not UTF-8.
bool FromUtf8(std::string_view utf8, std::string* out);
// CP932 -> UTF-8. False (out untouched) when the bytes are not valid CP932.
bool ToUtf8(std::string_view bytes, std::string* out);

// Byte length of the CP932 form of a UTF-8 text, or -1 when it has none.
int ByteLength(std::string_view utf8);

// Byte length of the UTF-8 character starting at s[i] (1 for a stray byte).
int Utf8CharLength(std::string_view s, std::size_t i);

// The code point of the UTF-8 character at s[*i], moving *i past it. A stray byte gives its
// value plus kStrayByte, so it never equals a real code point.
constexpr char32_t kStrayByte = 0x110000;
char32_t NextCodePoint(std::string_view s, std::size_t* i);

}  // namespace cp932
