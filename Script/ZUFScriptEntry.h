#pragma once
// One draw line of a document script as a record: the single-frame kinds with the used range of
// pictures and the visibility of every item, and the plain text item. Only the sub-record of the
// entry's type means anything; a new entry is all zero. Entry arrays are zeroed heap blocks.
#include <type_traits>

#include "Script/LayoutScriptHeader.h"
#include "Script/ScriptField.h"
#include "Script/UDLScriptEntry.h"
#include "platform/Types.h"

constexpr int kScriptCharTextBytes = 259;  // a plain text item's text

struct ZUFPictureRecord {
  char file[ScriptPathFieldSize(kScriptPathBytes)];
  INT frameNumber;
  INT left;
  INT top;
  INT right;
  INT bottom;       // -1: no bottom given
  INT rotation;     // 0 to 3 quarter turns, 4 automatic
  INT placement;    // 0 to 2
  INT pictureCode;  // 0 to 8
  // The used part of the picture in its full-size pixels; all 0 for the whole picture.
  INT rangeLeft;
  INT rangeTop;
  INT rangeRight;
  INT rangeBottom;
  INT visible;
};

struct ZUFLineRecord {
  INT left;
  INT top;
  INT right;
  INT bottom;
  INT width;
  BYTE red;
  BYTE green;
  BYTE blue;
  BYTE visible;
};

struct ZUFStringsRecord {
  char file[ScriptFieldSize(kScriptPathBytes)];
  INT frameNumber;
  char macroText[ScriptFieldSize(kScriptMacroTextBytes)];
  INT left;
  INT top;
  INT right;
  INT bottom;
  INT direction;  // 0 to 3
  char fontName[ScriptFieldSize(kScriptFontNameBytes)];
  INT fontSize;  // 0 or 1
  BYTE red;
  BYTE green;
  BYTE blue;
  BYTE visible;
};

struct ZUFCharRecord {
  char fontFace[ScriptFieldSize(kScriptFontNameBytes)];  // without a leading "@"
  char text[ScriptFieldSize(kScriptCharTextBytes)];      // line breaks are CR LF
  INT left;
  INT top;
  INT right;
  INT bottom;
  INT direction;  // 0 to 3
  INT reserved;
  BYTE textRed;
  BYTE textGreen;
  BYTE textBlue;
  BYTE shadowRed;
  BYTE shadowGreen;
  BYTE shadowBlue;
  BYTE backRed;
  BYTE backGreen;
  BYTE backBlue;
  INT transparent;  // 1: no background fill
  INT shadowX;      // the shadow offset; 0 and 0 without shadow
  INT shadowY;
  INT fontHeight;   // as a font record holds it
  INT style;        // 0 to 3: bit 0 bold, bit 1 italic
  INT vertical;     // 0 or 1
  BYTE charSet;
  BYTE visible;
};

struct ZUFScriptEntry {
  INT type;  // kEntryPicture, kEntryLine, kEntryStrings or kEntryChar
  ZUFPictureRecord picture;
  ZUFLineRecord line;
  ZUFStringsRecord strings;
  ZUFCharRecord chars;
};

static_assert(std::is_trivially_copyable_v<ZUFScriptEntry> && std::is_standard_layout_v<ZUFScriptEntry>,
              "entry arrays are zeroed heap blocks");

