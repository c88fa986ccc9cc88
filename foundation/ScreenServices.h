#pragma once
// What the foundation asks of the screen: its colour depth. Tests install a recording fake that
// answers as the test says; without one installed the real screen is asked.
class ScreenServices {
 public:
  virtual ~ScreenServices() = default;
  // Bits per pixel of the primary screen.
  virtual int GetScreenColorDepth() = 0;
};

// The process-wide services (not owned); null clears them.
void SetScreenServices(ScreenServices* services);
ScreenServices* GetScreenServices();
