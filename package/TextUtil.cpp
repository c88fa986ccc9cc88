/*
 * Compares and inspects byte strings, taking a null pointer as ordinary input instead of reading
 * through it. Both case-insensitive checks fold letters through the same ASCII-only helper.
 */
#include "package/TextUtil.h"

#include <cstring>
#include <string>

#include "platform/AsciiCase.h"

namespace {

unsigned char Upper(unsigned char c) {
  return static_cast<unsigned char>(ascii::ToUpper(static_cast<char>(c)));
}

}  // namespace

int CompareNoCaseN(const char* a, const char* b, std::size_t n) {
  // A null sorts before any text, and two nulls are equal.
  if (!a || !b) return (a == b) ? 0 : (a ? 1 : -1);
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char ca = Upper(static_cast<unsigned char>(a[i]));
    const unsigned char cb = Upper(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
    // Both bytes are equal here, so one terminator means both texts end.
    if (ca == '\0') return 0;
  }
  return 0;
}

bool IsSingleByteAt(const char* text, std::size_t pos) {
  if (!text) return true;
  // Looks for the terminator first, so that text[pos] is not read beyond it.
  for (std::size_t i = 0; i < pos; ++i) {
    if (text[i] == '\0') return true;
  }
  return static_cast<unsigned char>(text[pos]) < 0x80;
}

bool IsTerminatedWithin(const char* text, std::size_t n) {
  return text && std::memchr(text, '\0', n) != nullptr;
}

bool EndsWithBackslash(const char* text) {
  if (!text) return false;
  const std::size_t n = std::strlen(text);
  return n > 0 && text[n - 1] == '\\';
}

bool IsSetFileName(const char* name) {
  if (!name) return false;
  std::string upper;
  for (std::size_t i = 0; i < 255 && name[i] != '\0'; ++i) {
    upper += static_cast<char>(Upper(static_cast<unsigned char>(name[i])));
  }
  const std::size_t at = upper.find(".USM");
  // "A.USM.USM" fails: the first match is at 1, and 1 + 4 is not 9.
  return at != std::string::npos && at + 4 == upper.size();
}
