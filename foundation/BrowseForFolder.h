#pragma once
// The folder chooser as the dialogs call it.
#include <string>

#include "platform/Types.h"
#include "platform/Window.h"

// Lets the user choose an existing folder, titled with text 232, starting at startFolder (null
// or empty: the documents folder without its trailing backslash; at most 259 bytes of its
// CP932 form are used, and a longer one is first told to the user with text 293, since the
// picker cannot open on it). out receives the chosen folder in Windows form and TRUE is returned;
// when the user cancels (or no chooser is installed) out receives the start folder and the
// result is FALSE. Nothing for a null out.
BOOL BrowseForFolder(std::string* out, Window* owner, const char* startFolder);
