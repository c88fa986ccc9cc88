/*
 * Decides whether a name may serve as a single path component, and compares stored names for
 * lookup. The first works on UTF-8, the second on CP932 bytes.
 */
#include "package/PackageName.h"

#include "platform/AsciiCase.h"
#include "platform/Codepage.h"

// The gap from 0xA0 to 0xDF holds the half-width katakana, which are single bytes.
bool IsCp932LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool IsSafeEntryName(std::string_view utf8) {
  if (utf8.empty() || utf8 == "." || utf8 == "..") return false;
  for (const char ch : utf8) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':') return false;
  }
  return cp932::ByteLength(utf8) > 0;
}

bool Cp932NamesEqualNoCase(std::string_view rawA, std::string_view rawB) {
  // Both codes of a character held twice are the same name.
  const std::string a = cp932::Preferred(rawA);
  const std::string b = cp932::Preferred(rawB);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    // A pair is compared whole and skipped, since its second byte may look like a letter: 83 41
    // and 83 61 are different characters, but folding case would make them equal.
    if (IsCp932LeadByte(ca) && i + 1 < a.size()) {
      if (ca != cb || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    ca = static_cast<unsigned char>(ascii::ToUpper(static_cast<char>(ca)));
    cb = static_cast<unsigned char>(ascii::ToUpper(static_cast<char>(cb)));
    if (ca != cb) return false;
  }
  return true;
}
