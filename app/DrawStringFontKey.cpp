/*
 * Turns a font name into a localization key, first by trying the name itself as a key, then by
 * comparing it with the faces of the offered keys.
 */
#include "app/DrawStringFontKey.h"

#include "Script/LocalizeScript.h"
#include "layout/InsertImageFrameItem.h"

namespace {

// The keys whose faces the photo-information dialog lists, in its order.
constexpr const char* kOfferedKeys[] = {"Courier", "Gothic", "Mincho", "Helvetica", "Roman"};

}  // namespace

std::string DrawStringFontKey(const std::string& name) {
  if (name.empty()) return std::string();
  CLocalizeScript localize;
  std::string face;
  if (localize.GetDrawStringFont(name, &face)) return name;
  for (const char* key : kOfferedKeys) {
    // The comparison is exact, case included, and the first key wins when two share a face.
    if (localize.GetDrawStringFont(key, &face) && face == name) return key;
  }
  return std::string();
}

std::string WrittenFontName(const CInsertImageFrameItem& frame) {
  const std::string name = frame.GetFontName();
  const std::string key = DrawStringFontKey(name);
  return key.empty() ? name : key;
}
