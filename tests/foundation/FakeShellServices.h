#pragma once
// A recording stand-in for the application shell: answers with a path and a font the test sets,
// counts the path calls, and installs itself for its lifetime.
#include <string>

#include "foundation/ShellServices.h"

class FakeShellServices : public ShellServices {
 public:
  explicit FakeShellServices(std::string localizePath = "") : localizePath_(std::move(localizePath)) {
    previous_ = GetShellServices();
    SetShellServices(this);
  }
  ~FakeShellServices() override { SetShellServices(previous_); }
  FakeShellServices(const FakeShellServices&) = delete;
  FakeShellServices& operator=(const FakeShellServices&) = delete;

  std::string GetLocalizeFilePath() override {
    ++localizePathCalls;
    return localizePath_;
  }

  HFONT GetUIFont() override { return uiFont; }

  int localizePathCalls = 0;
  HFONT uiFont = nullptr;  // the font the test made; the test owns it

 private:
  std::string localizePath_;
  ShellServices* previous_ = nullptr;
};
