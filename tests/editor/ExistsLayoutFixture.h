#pragma once
// The existing-layout page and the layout open dialog on frame files our own savers write: a
// document on an A4 page with one background picture, saved as a single frame, a camera frame
// set or a packaged frame, in folders of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <QImage>

#include "Script/LocalizeScript.h"
#include "Script/UDLScript.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/Folders.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "platform/Fs.h"
#include "tests/editor/PictureDocumentFixture.h"
#include "tests/editor/PictureFixtures.h"

class ExistsLayoutFixture : public PictureDocumentFixture {
 protected:
  // A native folder of the test's, made when missing, in Windows form.
  static std::string Folder(const std::string& name) {
    const std::string native = zuftest::TempFolder() + "/" + name;
    std::filesystem::create_directories(native);
    return fs::FromNativePath(native);
  }
  void AddBackground() {
    if (background_) return;
    auto background = std::make_unique<CBackgroundImageFrameItem>();
    RECT r{50, 50, 1650, 1250};
    background->SetRect(&r);
    EXPECT_EQ(background->LoadImageFile(picturefixture::WriteGradientJpeg("b.jpg", 320, 240)), 0);
    background->SetHidden(FALSE);
    background_ = background.get();
    EXPECT_TRUE(Layout()->AddItem(0, background.release()));
  }
  // Saves the single-frame page as path with title.
  void SaveSingle(const std::string& path, const std::string& title) {
    AddBackground();
    ASSERT_TRUE(Doc()->SetLayoutTitle(title));
    ASSERT_TRUE(Doc()->OnSaveDocument(path)) << testing::PrintToString(BoxIds());
  }
  // Saves a camera frame set as path (".usm" or ".fdp") with title.
  void SaveCameraSet(const std::string& path, const std::string& title) {
    ASSERT_TRUE(Doc()->NewDSCFrame(0));
    ASSERT_TRUE(Doc()->SetLayoutTitle(title));
    ASSERT_TRUE(Doc()->OnSaveDocument(path)) << testing::PrintToString(BoxIds());
  }
  static std::string Caption(int id) {
    std::string text;
    CLocalizeScript script;
    if (!script.GetCaption(id, &text)) text.clear();
    return text;
  }
  static void Copy(const std::string& from, const std::string& to) {
    std::filesystem::copy_file(fs::ToNativePath(from), fs::ToNativePath(to),
                               std::filesystem::copy_options::overwrite_existing);
  }
  static bool IsWhite(QRgb c) { return qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255; }

  CBackgroundImageFrameItem* background_ = nullptr;
};
