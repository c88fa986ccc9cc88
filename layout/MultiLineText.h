#pragma once
// The archive form of a text that may hold several lines separated by CR LF (item names, string
// texts): a 32-bit line count n (CountLines: line feeds, plus one unless the text ends with
// one), a 32-bit flag (1 when the text ends with a line feed), then n lines, each its bytes up to
// the next LF, without the CRs that end it, followed by one LF. Lines of any length are kept
// whole. A text read writes back to the same bytes and reads back to the same text, however
// often it goes round.
#include <string>

#include "platform/Types.h"

class CArchive;

// FALSE, with nothing written, when the archive is loading or a character has no CP932 form.
BOOL WriteMultiLineText(CArchive& archive, const std::string& text);
// The lines joined with CR LF, and CR LF after the last one when the flag is 1. FALSE, with text
// unchanged, when the count is not positive or larger than the bytes left (every line takes at
// least its LF), or a line cannot be read.
BOOL ReadMultiLineText(CArchive& archive, std::string* text);
// The text as a write and a read give it back: each line without the CRs that end it, the lines
// joined by CR LF, and CR LF after the last when the text ends with a line feed. A text taken
// in this form (a dialog may end its lines with a bare LF) keeps it through copy, paste and save.
std::string MultiLineTextForm(const std::string& text);
