// The flows drive the program's own windows: one QApplication for the whole run, made before
// any test, as main() makes it before the program.
#include <gtest/gtest.h>

#include <QApplication>

namespace {

class QtApplicationEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "flows_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
};

testing::Environment* const kQtEnvironment =
    testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace
