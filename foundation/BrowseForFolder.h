#pragma once
// The folder chooser as the dialogs call it.
#include <string>

#include "platform/Types.h"
#include "platform/Window.h"

// Lets the user choose an existing folder, titled with text 232, starting at startFolder (null
// or empty: the documents folder without its trailing backslash). A start folder longer than
// 259 bytes of code page 932 is first told to the user with text 293, and the picker opens on
// the nearest existing folder above it that fits. A chosen or typed folder past that limit is
// refused with text 293 and the picker stays open. out receives the chosen folder in Windows
// form and TRUE is returned; when the user cancels (or no chooser is installed) out receives
// the start folder as it was given, whatever its length, and the result is FALSE. Nothing for
// a null out.
BOOL BrowseForFolder(std::string* out, Window* owner, const char* startFolder);
