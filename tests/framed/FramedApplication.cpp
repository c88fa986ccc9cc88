// The one QApplication of the suite, on a display of its own whose window manager frames the
// windows; where that display cannot be had, an off-screen one, and the suite's tests skip.
#include "tests/framed/FramedApplication.h"

#include <cstdlib>

#include <QApplication>

#include "tests/framed/FramedDisplay.h"

namespace zuftest {

namespace {

FramedDisplay& Display() {
  static FramedDisplay display;
  return display;
}

class FramedApplicationEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    if (Display().Start()) {
      setenv("DISPLAY", Display().Name().c_str(), 1);
      setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    static int argc = 1;
    static char name[] = "framed_tests";
    static char* argv[] = {name, nullptr};
    application_ = new QApplication(argc, argv);
  }
  void TearDown() override {
    // The connection goes before its server.
    delete application_;
    application_ = nullptr;
    Display().Stop();
  }

 private:
  QApplication* application_ = nullptr;
};

testing::Environment* const kFramedEnvironment =
    testing::AddGlobalTestEnvironment(new FramedApplicationEnvironment);

}  // namespace

bool FramedDisplayAvailable() { return Display().Available(); }
std::string FramedDisplayMissing() { return Display().Why(); }

}  // namespace zuftest
