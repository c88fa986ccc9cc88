#pragma once
// A document test's world: the shipped localization file (or one the test writes), an
// application with default settings, recorded message boxes, and the user's store and
// temporary folders inside the test's own folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "tests/common/AnotherUser.h"
#include "tests/common/TempFolder.h"
#include "tests/foundation/FakeFoundationServices.h"
#include "tests/foundation/FakeModalServices.h"

class DocumentFixture : public testing::Test {
 protected:
  DocumentFixture()
      : shell_(std::make_unique<FakeFoundationServices>(
            fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res/Localize.ini"))),
        previousApp_(GetZUFEditorApp()) {
    SetZUFEditorApp(&app_);
  }
  ~DocumentFixture() override { SetZUFEditorApp(previousApp_); }

  // Replaces the localization file with text (UTF-8, CR LF), after the shipped one's when asked.
  void UseLocalizeFile(const std::string& extra, bool afterShipped = true) {
    const std::string shipped =
        afterShipped ? zuftest::ReadNativeFile(std::string(ZUF_SOURCE_ROOT) + "/res/Localize.ini") : "";
    std::string bytes;
    ASSERT_TRUE(cp932::FromUtf8(extra, &bytes));
    const std::string native = zuftest::TempFolder() + "/Localize.ini";
    zuftest::WriteNativeFile(native, shipped + bytes);
    shell_.reset();  // the old fake puts back what it found, so it goes first
    shell_ = std::make_unique<FakeFoundationServices>(fs::FromNativePath(native));
  }

  // The shipped localization file with "EditableFrameType" set to type, read by the application.
  void UseEditableFrameType(int type) {
    std::string text = zuftest::ReadNativeFile(std::string(ZUF_SOURCE_ROOT) + "/res/Localize.ini");
    const std::string key = "EditableFrameType=0";
    const std::size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, key.size(), "EditableFrameType=" + std::to_string(type));
    const std::string native = zuftest::TempFolder() + "/Localize.ini";
    zuftest::WriteNativeFile(native, text);
    shell_.reset();
    shell_ = std::make_unique<FakeFoundationServices>(fs::FromNativePath(native));
    app_.LoadUISettings(fs::FromNativePath(native));
  }

  // The shipped files (the localization file, the program's pictures) copied into folder
  // (native), which a part of the test run as the nobody user may enter, and read from there by
  // every part: the checkout itself may lie where that user cannot reach it, and the texts of
  // its boxes would come out empty.
  virtual void UseShippedFilesIn(const std::string& folder) {
    const std::string res = zuftest::CopyForEveryone(std::string(ZUF_SOURCE_ROOT) + "/res", folder);
    ASSERT_FALSE(res.empty()) << "cannot copy the shipped files into " << folder;
    shell_.reset();  // the old fake puts back what it found, so it goes first
    shell_ = std::make_unique<FakeFoundationServices>(fs::FromNativePath(res + "/Localize.ini"));
  }

  // The text ids of the boxes shown so far.
  std::vector<int> BoxIds() const {
    std::vector<int> ids;
    for (const RecordedBox& box : modal_.boxes) ids.push_back(box.textId);
    return ids;
  }

  std::unique_ptr<FakeFoundationServices> shell_;
  FakeModalServices modal_;
  CZUFEditorApp app_;

 private:
  CZUFEditorApp* previousApp_;
};
