#pragma once
// Texts of the SDK's records and scripts. Inside they are UTF-8; every length limit of a script
// field or a record counts the bytes of the text's code page 932 form. What the SDK reads came
// from CP932 files, so each character has a CP932 form: one byte for ASCII and half-width
// katakana, two for every other character.
#include <cstddef>
#include <string_view>

namespace sdktext {

// Bytes a record field needs for a text of cp932Bytes CP932 bytes in its UTF-8 form, plus the
// terminator.
constexpr std::size_t Capacity(int cp932Bytes) { return static_cast<std::size_t>(cp932Bytes) * 3 + 1; }

// CP932 bytes of the UTF-8 character at text[i]; *length receives its UTF-8 length (a stray byte
// counts as one character of one byte).
int CharWidth(std::string_view text, std::size_t i, int* length);

// CP932 bytes of the whole text.
std::size_t Width(std::string_view text);

// The longest start of the text whose CP932 form has at most maxBytes bytes, never cut inside a
// character.
std::string_view Cut(std::string_view text, std::size_t maxBytes);

// Copies the text, cut to maxBytes CP932 bytes and to what fits, into a field of capacity bytes;
// the field is always terminated. Nothing happens for a null field or a capacity of 0.
void CopyTo(std::string_view text, std::size_t maxBytes, char* field, std::size_t capacity);
template <std::size_t N>
void CopyTo(std::string_view text, std::size_t maxBytes, char (&field)[N]) {
  CopyTo(text, maxBytes, field, N);
}

// The text cut to size - 1 bytes at a character boundary into a buffer of size bytes (the form in
// which a caller's plain char buffer is filled). Nothing happens for a null buffer or size <= 0.
void CopyToBuffer(std::string_view text, char* buffer, int size);

// A decimal number read as the C library's atoi reads it: leading blanks, an optional sign,
// then digits up to the first other character; no digits give 0. Values beyond 32 bits saturate.
int DecimalValue(std::string_view text);

}  // namespace sdktext
