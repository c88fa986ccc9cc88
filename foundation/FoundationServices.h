#pragma once
// What the foundation asks of the application shell. The shell installs its implementation
// (app/AppFoundationServices) at start-up; tests install the recording fake of
// tests/foundation. Without one, the answers are empty.
#include <string>

#include "platform/gdi/GdiTypes.h"

class FoundationServices {
 public:
  virtual ~FoundationServices() = default;
  // Full path of "Localize.ini" in the executable's folder (Windows form).
  virtual std::string GetLocalizeFilePath() = 0;
  // The user-interface font the dialogs are localized with (owned by the shell); null: the
  // system's font.
  virtual HFONT GetUIFont() { return nullptr; }
};

// The process-wide services (not owned); null clears them.
void SetFoundationServices(FoundationServices* services);
FoundationServices* GetFoundationServices();

// The installed services' localization file path, or "" when none are installed.
std::string GetLocalizeFilePath();
// The installed services' user-interface font, or null when none are installed.
HFONT GetUIFont();
