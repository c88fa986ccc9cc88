#pragma once
// A stand-in for the screen: answers the colour depth the test sets, counts the questions, and
// installs itself for its lifetime.
#include "foundation/ScreenServices.h"

class FakeScreenServices : public ScreenServices {
 public:
  explicit FakeScreenServices(int depth) : depth_(depth), previous_(GetScreenServices()) {
    SetScreenServices(this);
  }
  ~FakeScreenServices() override { SetScreenServices(previous_); }
  FakeScreenServices(const FakeScreenServices&) = delete;
  FakeScreenServices& operator=(const FakeScreenServices&) = delete;

  int GetScreenColorDepth() override {
    ++depthCalls;
    return depth_;
  }

  int depthCalls = 0;

 private:
  int depth_;
  ScreenServices* previous_;
};
