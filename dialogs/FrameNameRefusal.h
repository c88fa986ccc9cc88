#pragma once
// The message the packaged-save and registration dialogs show for a frame name the document's
// name check refused.
#include <string>

#include "platform/Window.h"

// Text 13 for a positive code, 244 for -1 (the reserved prefix), and for -2 (a single-frame
// name in the camera-set pattern) text 207 filled with the name's eighth character; error icon.
// Nothing for 0.
void ShowFrameNameRefusal(int code, const std::string& name, Window* owner);

// The registration dialog's message for a name its check refused with a positive code: the name
// typed, the length it must have (at most 8 characters, exactly 6 for a camera frame set) and
// the characters it may hold (text 149, runs of three or more shown as "A～Z"), so that the user
// can mend it. Other codes as ShowFrameNameRefusal.
void ShowRegistrationNameRefusal(int code, const std::string& typed, bool cameraSet, Window* owner);

// The characters of text, runs of three or more consecutive ones shown as first～last, joined
// by "、": "ABC…Z0…9_" gives "A～Z、0～9、_".
std::string CharacterRanges(const std::string& characters);
