#pragma once
// A recording stand-in for the application shell: answers with a path and a font the test sets,
// counts the path calls, and installs itself for its lifetime.
#include <string>

#include "foundation/FoundationServices.h"

class FakeFoundationServices : public FoundationServices {
 public:
  explicit FakeFoundationServices(std::string localizePath = "") : localizePath_(std::move(localizePath)) {
    previous_ = GetFoundationServices();
    SetFoundationServices(this);
  }
  ~FakeFoundationServices() override { SetFoundationServices(previous_); }
  FakeFoundationServices(const FakeFoundationServices&) = delete;
  FakeFoundationServices& operator=(const FakeFoundationServices&) = delete;

  std::string GetLocalizeFilePath() override {
    ++localizePathCalls;
    return localizePath_;
  }

  HFONT GetUIFont() override { return uiFont; }

  int localizePathCalls = 0;
  HFONT uiFont = nullptr;  // the font the test made; the test owns it

 private:
  std::string localizePath_;
  FoundationServices* previous_ = nullptr;
};
