#pragma once
// The clipboard's plain text.
#include <string>

// The clipboard's text (UTF-8) up to its first NUL, or "" when the clipboard holds none.
std::string GetClipboardText();
