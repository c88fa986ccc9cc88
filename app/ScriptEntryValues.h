#pragma once
// What the document's single-frame and document-script conversions share for an entry's values:
// colours packed as the scripts hold them, quarter turns, the companion folder's picture names
// and the margin kinds the editor offers with each paper.
#include <string>

#include "platform/Types.h"

namespace scriptentry {

inline COLORREF ColorOf(BYTE red, BYTE green, BYTE blue) {
  return static_cast<COLORREF>(red) | static_cast<COLORREF>(green) << 8 |
         static_cast<COLORREF>(blue) << 16;
}

inline void SplitColor(COLORREF color, BYTE* red, BYTE* green, BYTE* blue) {
  *red = static_cast<BYTE>(color & 0xFF);
  *green = static_cast<BYTE>((color >> 8) & 0xFF);
  *blue = static_cast<BYTE>((color >> 16) & 0xFF);
}

// A quarter turn forward of a rotation or direction 0..3; other values stay.
inline int TurnedForward(int value) { return value >= 0 && value <= 3 ? (value + 1) % 4 : value; }

// The margin kinds the editor offers with a paper id.
inline bool IsOfferedMargin(int paper, int margin) {
  switch (paper) {
    case 1: return margin == 0 || margin == 1;
    case 2: return margin == 1;
    case 6: case 7: case 8: case 9: case 10: case 11: return margin == 3 || margin == 4;
    case 22: case 23: return margin == 0 || margin == 6;
    default: return margin == 0 || margin == 1 || margin == 2 || margin == 5;
  }
}

// "Image" and at least three digits: the name of a picture in the companion folder.
inline std::string PictureName(const std::string& companion, int number, const char* extension) {
  std::string digits = std::to_string(number);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return companion + "\\Image" + digits + extension;
}

}  // namespace scriptentry
