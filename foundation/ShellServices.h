#pragma once
// What the foundation asks of the application shell. The shell installs its implementation at
// start-up; tests install a recording fake. Without one, the answers are empty.
#include <string>

class ShellServices {
 public:
  virtual ~ShellServices() = default;
  // Full path of "Localize.ini" in the executable's folder (Windows form).
  virtual std::string GetLocalizeFilePath() = 0;
};

// The process-wide services (not owned); null clears them.
void SetShellServices(ShellServices* services);
ShellServices* GetShellServices();

// The installed services' localization file path, or "" when none are installed.
std::string GetLocalizeFilePath();
