#pragma once
// The confirmation of a field whose text goes into a frame file: a character that code page 932
// cannot hold is refused there, while the user can still mend it, not at the next save.
#include <string>

class CDialog;

// True when the text can be held. Otherwise a message names the first character that cannot,
// the field takes the focus with that character selected, its text stays as typed, and the
// answer is false (the dialog stays open).
bool AcceptHoldableText(CDialog* dialog, int controlId, const std::string& text);
