#pragma once
// Paper keys of the frame files, paper ids and the names the user sees.
#include <string>

// The paper id of a key ("A4" -> 3), compared exactly and with case; -1 for any other text.
// Id 11 has no key and is never the answer.
int PaperIdFromName(const std::string& key);

// The display name of a paper id from the "PaperSizeString" list of the localization file, read
// afresh on every call; "" when the list has no entry with that id (and for -1).
std::string GetPaperSizeName(int paperId);
