#pragma once
// A recording stand-in for the desktop's metrics, beep and input state: answers as the test
// says, counts the beeps, and installs itself for its lifetime.
#include <vector>

#include "app/DesktopServices.h"

class FakeDesktopServices : public DesktopServices {
 public:
  FakeDesktopServices() : previous_(GetDesktopServices()) { SetDesktopServices(this); }
  ~FakeDesktopServices() override { SetDesktopServices(previous_); }
  FakeDesktopServices(const FakeDesktopServices&) = delete;
  FakeDesktopServices& operator=(const FakeDesktopServices&) = delete;

  int GetSmallCaptionHeight() override { return smallCaptionHeight; }
  int GetSizingFrameHeight() override { return sizingFrameHeight; }
  void MessageBeep(UINT type) override { beeps.push_back(type); }
  InputState GetLiveInputState() override {
    ++inputStateCalls;
    return input;
  }

  // Answers.
  int smallCaptionHeight = 17;
  int sizingFrameHeight = 4;
  InputState input;

  // Records.
  std::vector<UINT> beeps;
  int inputStateCalls = 0;

 private:
  DesktopServices* previous_;
};
