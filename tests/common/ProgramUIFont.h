#pragma once
// The dialogs' user-interface font as the program's start-up makes it from the localization
// file: the file's font 1 at its point size on a 96-dpi screen. Null when the file names none.
#include <cstdio>
#include <string>

#include "Script/LocalizeScript.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/GdiTypes.h"

namespace zuftest {

inline HFONT CreateProgramUIFont(const std::string& localizeFile) {
  constexpr int kUIFontId = 1;
  CLocalizeScript script(localizeFile);
  LocalizeFont face;
  if (!script.GetFont(kUIFontId, &face)) return nullptr;
  LOGFONT lf{};
  lf.lfHeight = -static_cast<LONG>((face.pointSize * 96 + 36) / 72);  // points at 96 dpi, rounded
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = static_cast<BYTE>(face.charSet);
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face.faceName);
  return CreateFontIndirect(&lf);
}

}  // namespace zuftest
