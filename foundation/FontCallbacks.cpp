/*
 * Answers a font enumeration one font at a time: returning 0 ends it, 1 asks for the next font.
 * Results travel through the LPARAM, which is cast back to the caller's BOOL or list, so that
 * object must be of the right type and outlive the enumeration.
 */
#include "foundation/FontCallbacks.h"

#include <algorithm>
#include <cstring>

#include "platform/AsciiCase.h"
#include "platform/Codepage.h"

namespace {

std::string SortKey(const std::string& name) {
  std::string bytes;
  if (!cp932::FromUtf8(name, &bytes)) bytes = name;
  return ascii::Lower(bytes);
}

bool IsTrueType(DWORD fontType) { return (fontType & TRUETYPE_FONTTYPE) != 0; }

}  // namespace

int CompareFontNames(const std::string& a, const std::string& b) {
  const std::string ka = SortKey(a), kb = SortKey(b);
  // memcmp compares unsigned bytes, so names starting with a double-byte character come after
  // ASCII ones. When the common length is equal the shorter name is first: "Arial" before "Arial
  // Black".
  const int c = std::memcmp(ka.data(), kb.data(), std::min(ka.size(), kb.size()));
  if (c != 0) return c;
  return ka.size() < kb.size() ? -1 : (ka.size() > kb.size() ? 1 : 0);
}

int FontExistsProc(const ENUMLOGFONTEX*, const TEXTMETRIC*, DWORD, LPARAM data) {
  if (auto* found = reinterpret_cast<BOOL*>(data)) *found = TRUE;
  return 0;
}

int TrueTypeFontExistsProc(const ENUMLOGFONTEX*, const TEXTMETRIC*, DWORD fontType, LPARAM data) {
  if (!IsTrueType(fontType)) return 1;
  if (auto* found = reinterpret_cast<BOOL*>(data)) *found = TRUE;
  return 0;
}

int CollectTrueTypeFontsProc(const ENUMLOGFONTEX* font, const TEXTMETRIC*, DWORD fontType,
                             LPARAM data) {
  auto* list = reinterpret_cast<std::list<std::string>*>(data);
  if (!font || !list || !IsTrueType(fontType)) return 1;
  // The length is bounded by the array, in case a name fills it without a closing NUL.
  const std::string name(font->elfFullName, strnlen(font->elfFullName, sizeof font->elfFullName));
  if (name.empty() || name[0] == '@') return 1;
  // The list is already sorted, so an equal name is met before any greater one. With "Arial" and
  // "Times" listed, "Century" passes "Arial" and goes in before "Times".
  for (auto it = list->begin(); it != list->end(); ++it) {
    const int c = CompareFontNames(*it, name);
    if (c == 0) return 1;
    if (c > 0) {
      list->insert(it, name);
      return 1;
    }
  }
  list->push_back(name);
  return 1;
}
