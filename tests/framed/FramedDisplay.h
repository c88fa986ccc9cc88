#pragma once
// A display of the suite's own whose windows get real frames: an X server in memory (Xvfb) with
// a window manager that draws title bars and borders (openbox), both started for the run and
// ended with it. Where either program is missing or does not come up, the display is not
// available and says why.
#include <sys/types.h>

#include <string>

namespace zuftest {

class FramedDisplay {
 public:
  FramedDisplay() = default;
  ~FramedDisplay() { Stop(); }
  FramedDisplay(const FramedDisplay&) = delete;
  FramedDisplay& operator=(const FramedDisplay&) = delete;

  // Starts the server on the first free display number, then the window manager on it, and
  // waits until the manager runs. False with Why() when it could not.
  bool Start();
  // Ends the window manager, then the server.
  void Stop();

  bool Available() const { return !name_.empty(); }
  // ":<number>", the value of DISPLAY; empty when not available.
  const std::string& Name() const { return name_; }
  const std::string& Why() const { return why_; }

 private:
  pid_t server_ = -1;
  pid_t manager_ = -1;
  std::string folder_;
  std::string name_;
  std::string why_;
};

}  // namespace zuftest
