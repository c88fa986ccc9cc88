/*
 * Measures, cuts and copies UTF-8 text whose limits are counted in code page 932 bytes. CharWidth
 * gives the width of one character, and Width and Cut step through the text with it. CopyTo
 * applies that limit first and then CopyToBuffer's limit in real UTF-8 bytes.
 */
#include "sdk/SdkText.h"

#include <climits>
#include <cstring>

#include "platform/Codepage.h"

namespace sdktext {

int CharWidth(std::string_view text, std::size_t i, int* length) {
  std::size_t next = i;
  const char32_t cp = cp932::NextCodePoint(text, &next);
  if (length) *length = static_cast<int>(next - i);
  // A stray byte counts as one column.
  if (cp < 0x80 || cp >= cp932::kStrayByte) return 1;
  if (cp >= 0xFF61 && cp <= 0xFF9F) return 1;  // half-width katakana
  return 2;
}

std::size_t Width(std::string_view text) {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < text.size();) {
    int len = 1;
    bytes += static_cast<std::size_t>(CharWidth(text, i, &len));
    i += static_cast<std::size_t>(len);
  }
  return bytes;
}

std::string_view Cut(std::string_view text, std::size_t maxBytes) {
  std::size_t bytes = 0, i = 0;
  while (i < text.size()) {
    int len = 1;
    const int w = CharWidth(text, i, &len);
    // A character is kept whole or dropped: with maxBytes 3, two double-width characters are cut
    // to one.
    if (bytes + static_cast<std::size_t>(w) > maxBytes) break;
    bytes += static_cast<std::size_t>(w);
    i += static_cast<std::size_t>(len);
  }
  return text.substr(0, i);
}

void CopyTo(std::string_view text, std::size_t maxBytes, char* field, std::size_t capacity) {
  if (!field || capacity == 0) return;
  CopyToBuffer(Cut(text, maxBytes), field, capacity > INT_MAX ? INT_MAX : static_cast<int>(capacity));
}

void CopyToBuffer(std::string_view text, char* buffer, int size) {
  if (!buffer || size <= 0) return;
  std::size_t n = 0;
  while (n < text.size()) {
    const int len = cp932::Utf8CharLength(text, n);
    // One byte stays free for the terminator: a size of 6 holds one three-byte character, not two.
    if (n + static_cast<std::size_t>(len) > static_cast<std::size_t>(size - 1)) break;
    n += static_cast<std::size_t>(len);
  }
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// Skips leading white space, takes one sign and stops at the first non-digit; no digits give 0.
int DecimalValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                             text[i] == '\v' || text[i] == '\f')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Held at INT_MAX + 1, so long digit runs cannot overflow while -2147483648 is still reached.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace sdktext
