#pragma once
// A localization file and the shell and desktop fakes for the dialog tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"
#include "tests/foundation/FakeModalServices.h"
#include "tests/foundation/FakeFoundationServices.h"

class DialogFixture : public testing::Test {
 protected:
  void WriteIni(const char* text) {
    std::string bytes;
    ASSERT_TRUE(cp932::FromUtf8(text, &bytes));
    zuftest::WriteNativeFile(zuftest::TempFolder() + "/Localize.ini", bytes);
    path_ = fs::FromNativePath(zuftest::TempFolder()) + "\\Localize.ini";
    shell_.reset();  // the old fake puts back what it found, so it goes first
    shell_ = std::make_unique<FakeFoundationServices>(path_);
  }

  std::string path_;
  std::unique_ptr<FakeFoundationServices> shell_;
  FakeModalServices modal_;
};
