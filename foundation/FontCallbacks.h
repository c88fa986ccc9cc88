#pragma once
// Callbacks for the font enumeration (EnumFontFamiliesEx): does a font exist, does a TrueType
// font exist, and the sorted list of TrueType font names.
#include <list>
#include <string>

#include "platform/gdi/GdiTypes.h"

// data: BOOL* found, or 0. Sets it at the first font and stops.
int FontExistsProc(const ENUMLOGFONTEX* font, const TEXTMETRIC* metrics, DWORD fontType,
                   LPARAM data);
// data: BOOL* found, or 0. Fonts that are not TrueType go on; the first TrueType font sets it
// and stops.
int TrueTypeFontExistsProc(const ENUMLOGFONTEX* font, const TEXTMETRIC* metrics, DWORD fontType,
                           LPARAM data);
// data: std::list<std::string>*, or 0. Adds each TrueType font's full name (not empty, not a
// vertical "@" face) so that the list stays in ascending order without regard to case; a name
// already there (equal without regard to case) is not added again. Always goes on.
int CollectTrueTypeFontsProc(const ENUMLOGFONTEX* font, const TEXTMETRIC* metrics, DWORD fontType,
                             LPARAM data);

// The order the list keeps: the names' code page 932 forms (UTF-8 where a name has none),
// compared byte by byte with ASCII letters folded to lower case. <0, 0 or >0.
int CompareFontNames(const std::string& a, const std::string& b);
