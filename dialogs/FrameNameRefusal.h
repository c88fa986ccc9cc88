#pragma once
// The message the packaged-save and registration dialogs show for a frame name the document's
// name check refused.
#include <string>

#include "platform/Window.h"

// Text 13 for a positive code, 244 for -1 (the reserved prefix), and for -2 (a single-frame
// name in the camera-set pattern) text 207 filled with the name's eighth character; error icon.
// Nothing for 0.
void ShowFrameNameRefusal(int code, const std::string& name, Window* owner);
