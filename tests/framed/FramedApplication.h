#pragma once
// Whether the suite's application runs on a display whose windows get frames, and why not.
#include <gtest/gtest.h>

#include <string>

namespace zuftest {

bool FramedDisplayAvailable();
std::string FramedDisplayMissing();

}  // namespace zuftest

// Skips the test where no framed display could be started.
#define ZUF_REQUIRE_FRAMED_DISPLAY()                                                   \
  do {                                                                                 \
    if (!zuftest::FramedDisplayAvailable())                                            \
      GTEST_SKIP() << "no display with a window manager: " << zuftest::FramedDisplayMissing(); \
  } while (0)
