/*
 * Tries each character of a UTF-8 text alone against code page 932 and stops at the first that is
 * refused. That character, passed on as a string, is then named by its code and put into the
 * message text.
 */
#include "foundation/UnholdableText.h"

#include <cstdio>

#include "foundation/LocalizedMessage.h"
#include "platform/Codepage.h"

namespace {

constexpr int kUnholdableSaveText = 334;

}  // namespace

std::string FirstUnholdableCharacter(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    cp932::NextCodePoint(text, &i);
    const std::string one = text.substr(start, i - start);
    std::string bytes;
    if (!cp932::FromUtf8(one, &bytes)) return one;
  }
  return "";
}

std::string NameOfCharacter(const std::string& character) {
  std::size_t i = 0;
  const char32_t code = cp932::NextCodePoint(character, &i);
  // Holds the longest form, a two-character prefix and eight hex digits, with its terminator.
  char number[16];
  // Codes from kStrayByte up carry a raw byte as their offset: kStrayByte + 0x85 is printed as
  // 0x85.
  if (code >= cp932::kStrayByte)
    std::snprintf(number, sizeof number, "0x%02X", static_cast<unsigned>(code - cp932::kStrayByte));
  else
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(code));
  // A stray byte is not shown as itself: it is no character.
  const std::string shown = code >= cp932::kStrayByte ? std::string() : "「" + character + "」";
  // Full-width brackets, as the messages around it are written.
  return shown + "（" + number + "）";
}

std::string UnholdableSaveText(const std::string& character) {
  return LocalizedText(kUnholdableSaveText, {NameOfCharacter(character)});
}
