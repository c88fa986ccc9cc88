#pragma once
// Text helpers shared by item names, the string renderer, the localization reader and the
// script readers. Texts are UTF-8; a character is one whole UTF-8 sequence.
#include <string>

#include "platform/Types.h"

// Occurrences of the character ch (a code point) in the text.
int CountChar(const std::string& text, int ch);
// Line feeds, plus 1 unless the text ends with one; "" has 1 line.
int CountLines(const std::string& text);
// Copies line number line (from 0; lines end at CR or LF) into the zero-filled buffer, cut so
// that it always stays terminated inside the buffer, never inside a character. FALSE when the
// line does not exist.
BOOL GetLineText(const std::string& text, int line, char* buffer, int size);
// The same line whole, with no buffer limit; FALSE (out cleared) when the line does not exist.
BOOL GetLineText(const std::string& text, int line, std::string* out);
// TRUE when every character is a digit, a minus sign first or, unless integerOnly, a point.
BOOL IsNumericString(const std::string* text, BOOL integerOnly);
BOOL IsNumericString(const std::string& text, BOOL integerOnly);
// A copy without its last character (a whole character, whatever its byte length).
std::string DeleteLastChar(const std::string& text);

// Each two-character escape (backslash n, r, t) becomes its control character, in place.
void UnescapeNewline(std::string* text);
void UnescapeReturn(std::string* text);
void UnescapeTab(std::string* text);

// The line cut before the first ";" outside double quotes (a quote after an odd run of '%' is
// part of the string).
std::string CutScriptComment(const std::string& line);
void CutScriptComment(std::string* line);
// Without one leading and then one trailing double quote, for texts longer than one character.
std::string StripQuotes(const std::string& text);
