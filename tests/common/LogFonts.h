#pragma once
// The logical font the drawing tests ask for: a face and a height (negative: the character
// height), normal weight, the Japanese character set.
#include <cstring>

#include "platform/gdi/GdiTypes.h"

namespace zuftest {

inline LOGFONT JapaneseLogFont(const char* face, LONG height) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
  lf.lfFaceName[sizeof lf.lfFaceName - 1] = '\0';
  return lf;
}

}  // namespace zuftest
