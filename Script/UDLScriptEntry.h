#pragma once
// One draw line of a single-frame script as a record. Only the sub-record of the entry's type
// means anything; a new entry is all zero. The record is plain data: entry arrays are zeroed
// heap blocks handed from owner to owner.
#include <type_traits>

#include "Script/LayoutScriptHeader.h"
#include "Script/ScriptField.h"
#include "platform/Types.h"

enum : INT {
  kEntryPicture = 0,  // DrawPicture
  kEntryLine = 1,     // DrawLine
  kEntryStrings = 2,  // DrawStrings
  kEntryChar = 3,     // DrawChar, the document script's own kind
};

struct UDLPictureRecord {
  char file[ScriptPathFieldSize(kScriptPathBytes)];
  INT frameNumber;  // 0 background or frame picture, 1 and above the inserted-photo frame
  INT left;
  INT top;
  INT right;
  INT bottom;     // -1: no bottom given
  INT rotation;   // 0 to 3 quarter turns, 4 automatic
  INT placement;  // 0 to 2
  INT pictureCode;  // 0 to 8
};

struct UDLLineRecord {
  INT left;
  INT top;
  INT right;
  INT bottom;
  INT width;
  BYTE red;
  BYTE green;
  BYTE blue;
};

struct UDLStringsRecord {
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
};

struct UDLScriptEntry {
  INT type;
  UDLPictureRecord picture;
  UDLLineRecord line;
  UDLStringsRecord strings;
};

static_assert(std::is_trivially_copyable_v<UDLScriptEntry> && std::is_standard_layout_v<UDLScriptEntry>,
              "entry arrays are zeroed heap blocks");
