#pragma once
// A test with the program's own artwork as the resource and cursor provider and the shipped
// localization file as the foundation's, for its lifetime (the providers it found come back
// after it).
#include <gtest/gtest.h>

#include <string>

#include "dialogs/ArtworkResources.h"
#include "platform/Fs.h"
#include "tests/foundation/FakeFoundationServices.h"

class ArtworkFixture : public testing::Test {
 protected:
  ArtworkFixture()
      : artwork_(Resources()),
        shell_(fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res/Localize.ini")),
        previousResources_(GetResourceProvider()),
        previousCursors_(GetCursorProvider()) {
    SetResourceProvider(&artwork_);
    SetCursorProvider(&artwork_);
  }
  ~ArtworkFixture() override {
    SetCursorProvider(previousCursors_);
    SetResourceProvider(previousResources_);
  }

  // The source tree's resource folder, in Windows form.
  static std::string Resources() { return fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res"); }

  ArtworkResourceProvider artwork_;
  FakeFoundationServices shell_;

 private:
  ResourceProvider* previousResources_;
  CursorProvider* previousCursors_;
};
