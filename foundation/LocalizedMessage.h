#pragma once
// The program's message box: a text of the localization file under caption text 161, escaped
// line breaks expanded, through the installed modal services.
#include <string>
#include <vector>

#include "foundation/MessageFormat.h"
#include "platform/Types.h"
#include "platform/Window.h"

constexpr int kMessageCaptionId = 161;

// Shows text textId with caption 161 and the box type (buttons, icon, default button); the
// button pressed, or 0 when nothing could be shown. With args the text is a format filled by
// FormatLocalizedText. A missing text shows an empty box, as a missing caption shows none.
int LocalizedMessageBox(int textId, UINT type, const std::vector<FormatArg>* args = nullptr,
                        Window* owner = nullptr);

// The view's message: the same box, without an answer.
void ShowLocalizedMessage(int textId, UINT boxFlags);

// Text textId filled with args and its line breaks expanded, as a box would show it; for a line
// that one message gives another. "" when the file has no such text.
std::string LocalizedText(int textId, const std::vector<FormatArg>& args);
