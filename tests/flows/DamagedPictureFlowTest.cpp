// A photo cut in the middle of its data, picked in the picture chooser for a photo frame (the
// apply-picture command) and for a new background (the background tool): the message names the
// file as the user's file manager does, and the page keeps what it had.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include <QImage>
#include <QListWidget>
#include <QMessageBox>

#include "dialogs/ImageListCtrl.h"
#include "dialogs/SelectImageDialog.h"
#include "layout/InsertImageFrameItem.h"
#include "platform/Fs.h"
#include "platform/Settings.h"
#include "tests/flows/FlowFixture.h"

namespace {

class DamagedPicture : public FlowFixture {
 protected:
  void TearDown() override { Leave(); }

  // The one picture of a folder of its own: a photo whose second half is gone.
  static std::string WriteCutPhoto(const std::string& folder) {
    std::filesystem::create_directories(folder);
    QImage image(640, 480, QImage::Format_RGB32);
    std::mt19937 random(3);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, random() | 0xFF000000u);
    const std::string photo = folder + "/cut.jpg";
    EXPECT_TRUE(image.save(QString::fromStdString(photo), "JPEG"));
    const std::string bytes = zuftest::ReadNativeFile(photo);
    zuftest::WriteNativeFile(photo, bytes.substr(0, bytes.size() / 2));
    return photo;
  }

  // The chooser, once up, picks the folder's one picture with a click and OK; the message box
  // that follows is closed and its text kept in message_.
  void PickTheOnePicture() {
    WhenModal([this](QWidget* modal) {
      auto* chooser = dynamic_cast<CSelectImageDialog*>(modal);
      if (chooser && chooser->m_list && chooser->m_list->count() == 1) {
        QListWidget* list = chooser->m_list;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        WhenModal([this](QWidget* next) {
          if (auto* box = qobject_cast<QMessageBox*>(next)) message_ = box->text().toStdString();
          if (next->isVisible()) static_cast<QDialog*>(next)->reject();
        });
        ClickDialogButton(chooser, IDOK);
      }
      if (modal->isVisible()) static_cast<QDialog*>(modal)->reject();  // never hang the run
    });
  }

  static std::string Named(const std::string& photo) {
    return "ファイルを読み込めませんでした。\n" + photo + "\nファイルが壊れているか、対応していない形式です。";
  }

  std::string message_;
};

TEST_F(DamagedPicture, APhotoCutInItsDataIsNamedForAPhotoFrameAndForABackground) {
  const std::string forFrames = WriteCutPhoto(zuftest::TempFolder() + "/frame-pictures");
  const std::string forBackgrounds = WriteCutPhoto(zuftest::TempFolder() + "/background-pictures");
  {
    settings::UserSettings store(CZUFEditorApp::kRegistryKey, CZUFEditorApp::kAppTitle);
    ASSERT_TRUE(store.SetString("App Info", "LoadImageFolderForInsertFrame",
                                fs::FromNativePath(zuftest::TempFolder() + "/frame-pictures")));
    ASSERT_TRUE(store.SetString("App Info", "LoadImageFolderForBkFrame",
                                fs::FromNativePath(zuftest::TempFolder() + "/background-pictures")));
  }
  ASSERT_TRUE(Launch(false, false));
  Frame()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));

  // A photo frame drawn with its tool, then the picture command on it.
  ClickToolButton(kCmdToolFrame);
  Drag(PagePoint(0.2, 0.2), PagePoint(0.5, 0.45));
  ASSERT_EQ(ItemCount(), 1) << "the tool made no frame";
  auto* frame = dynamic_cast<CInsertImageFrameItem*>(Layout()->m_itemList.front().get());
  ASSERT_NE(frame, nullptr);
  frame->SetSelected(TRUE);
  PickTheOnePicture();
  ChooseMenuCommand(kCmdApplyPicture);
  EXPECT_EQ(message_, Named(forFrames));
  EXPECT_TRUE(frame->GetImagePath().empty()) << "the frame took the damaged photo";

  // A background placed with its tool.
  message_.clear();
  PickTheOnePicture();
  ClickToolButton(kCmdToolBackground);
  Drag(PagePoint(0.1, 0.5), PagePoint(0.6, 0.9));
  EXPECT_EQ(message_, Named(forBackgrounds));
  EXPECT_EQ(ItemCount(), 1) << "a background was made of the damaged photo";
}

}  // namespace
