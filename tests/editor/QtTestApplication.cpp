// The widget tests and the flows need one QApplication, made before any test (and before
// anything could make a plain GUI application object instead).
#include <gtest/gtest.h>

#include <QApplication>

namespace {

class QtApplicationEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "zuf_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
};

testing::Environment* const kQtEnvironment =
    testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace
