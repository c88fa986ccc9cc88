#pragma once
// The desktop services over Qt. The window system decides a frame's size only when it decorates
// a shown window, so the metrics are read from the frame of a shown top-level window (a tool
// window first, since the small caption is a tool window's); before any window is shown they
// are the style's title-bar height and frame width.
//
// The live input state takes the modifiers and the cursor from the window system at the call;
// the mouse buttons are those of the last mouse event the program received, which is what Qt
// knows (the timers that ask are running while a button is held inside the program).
#include "app/DesktopServices.h"

class QtDesktopServices : public DesktopServices {
 public:
  int GetSmallCaptionHeight() override;
  int GetSizingFrameHeight() override;
  // Every type sounds the desktop's one beep.
  void MessageBeep(UINT type) override;
  InputState GetLiveInputState() override;
};
