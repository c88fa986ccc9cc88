#pragma once
// What the shell asks of the desktop beyond the modal services: window-frame metrics, the beep
// and the input state of this moment. The shell installs QtDesktopServices at start-up; tests
// install a recording fake. Without one installed the metrics are 0, the beep is silent and no
// button or key is down, with the cursor at 0, 0.
#include "platform/Types.h"

// The buttons and keys held down at one moment, and the cursor in screen coordinates.
struct InputState {
  bool leftButton = false;
  bool rightButton = false;
  bool shift = false;
  bool control = false;
  POINT cursor{0, 0};
};

class DesktopServices {
 public:
  virtual ~DesktopServices() = default;
  // Height in pixels of the small caption of a tool window's frame.
  virtual int GetSmallCaptionHeight() = 0;
  // Height in pixels of the sizing border at the top and bottom of a resizable frame.
  virtual int GetSizingFrameHeight() = 0;
  // The desktop's beep for a box type (MB_OK: the default beep; MB_ICON...: that sound).
  virtual void MessageBeep(UINT type) = 0;
  // Read now, not taken from the last input message.
  virtual InputState GetLiveInputState() = 0;
};

// The process-wide services (not owned); null clears them.
void SetDesktopServices(DesktopServices* services);
DesktopServices* GetDesktopServices();

// The installed services' answers, or the answers of a desktop-less run (above).
int GetSmallCaptionHeight();
int GetSizingFrameHeight();
void MessageBeep(UINT type);
InputState GetLiveInputState();
