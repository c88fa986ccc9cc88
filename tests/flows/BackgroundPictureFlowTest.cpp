// A background picture placed with its tool and the mouse: the picture chooser opens on the
// folder remembered for backgrounds (or, when that lies deeper than a path can go, on the
// nearest folder above it, whose tree line says why), the picture is picked from its list with
// a click, and the page gets a background item showing that picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QTreeWidget>

#include "Script/LocalizeScript.h"
#include "dialogs/FolderTreeCtrl.h"
#include "dialogs/ImageListCtrl.h"
#include "dialogs/SelectImageDialog.h"
#include "foundation/Paths.h"
#include "layout/BackgroundImageFrameItem.h"
#include "platform/Fs.h"
#include "tests/flows/FlowFixture.h"

namespace {

// Both tests write real pictures to the temp folder, store the folder in the user settings and
// only then launch the program, so the chooser starts from that value. A handler registered before
// the drag works the modal chooser while the drag is still in progress, and copies what it sees
// into locals. The checks follow once the chooser has closed. One test covers two picture formats
// in a folder of normal depth, the other a folder that is too deep.
class BackgroundPicture : public FlowFixture {
 protected:
  // Also runs when an ASSERT has returned early, so a failed test still leaves the program. After
  // a full pass Leave has already been called by the test.
  void TearDown() override { Leave(); }
};

TEST_F(BackgroundPicture, TheToolPlacesThePicturePickedInTheChooser) {
  const struct {
    const char* file;
    const char* format;
  } pictures[] = {{"sky.jpg", "JPEG"}, {"sea.bmp", "BMP"}};
  // Each format gets its own folder and its own launch, so the list can be expected to hold
  // exactly one picture each time.
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.file);
    // A picture of its own, alone in a folder the chooser opens on.
    const std::string folder = zuftest::TempFolder() + "/pictures-" + p.format;
    std::filesystem::create_directories(folder);
    const std::string picture = folder + "/" + p.file;
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    ASSERT_TRUE(image.save(QString::fromStdString(picture), p.format));
    {
      settings::UserSettings store(CZUFEditorApp::kRegistryKey, CZUFEditorApp::kAppTitle);
      ASSERT_TRUE(store.SetString("App Info", "LoadImageFolderForBkFrame", fs::FromNativePath(folder)));
    }
    ASSERT_TRUE(Launch(false, false));
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    const int before = ItemCount();

    std::string listed;
    bool picked = false;
    // Registered before the tool is used, because Drag does not return until the chooser is
    // closed. An unexpected window or list leaves the locals unset and is rejected, so the checks
    // below fail instead.
    WhenModal([&](QWidget* modal) {
      auto* chooser = dynamic_cast<CSelectImageDialog*>(modal);
      if (chooser && chooser->m_list && chooser->m_list->count() == 1) {
        QListWidget* list = chooser->m_list;
        listed = list->item(0)->text().toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        // Read while the chooser is still open and before OK, so this tests the click alone.
        picked = chooser->GetImagePath() == fs::FromNativePath(picture);
        ClickDialogButton(chooser, IDOK);
      }
      if (modal->isVisible()) static_cast<QDialog*>(modal)->reject();  // never hang the run
    });
    ClickToolButton(kCmdToolBackground);
    Drag(PagePoint(0.1, 0.1), PagePoint(0.6, 0.5));
    EXPECT_EQ(listed, p.file) << "the chooser did not list the folder's one picture";
    EXPECT_TRUE(picked) << "the click in the list did not pick the picture";

    ASSERT_EQ(ItemCount(), before + 1) << "the tool made no item";
    // The count check above guarantees that the list is not empty and that its last entry is the
    // new item.
    auto* background = dynamic_cast<CBackgroundImageFrameItem*>(Layout()->m_itemList.back().get());
    ASSERT_NE(background, nullptr) << "the new item is no background picture";
    EXPECT_EQ(background->GetImagePath(), fs::FromNativePath(picture));
    EXPECT_EQ(background->m_name, p.file);
    const SIZE size = background->GetImageSize();
    EXPECT_EQ(size.cx, 640);
    EXPECT_EQ(size.cy, 480);
    // Fitted to the picture: the item keeps the picture's proportions.
    const RECT r = background->GetRect(FALSE);
    // The drag covers half the page's width and two fifths of its height, so the ratio must come
    // from the picture. The margin allows for whole-number sides: 400 by 295 gives 1.356 and
    // passes against 1.333, 400 by 290 gives 1.379 and fails.
    EXPECT_NEAR(static_cast<double>(r.right - r.left) / (r.bottom - r.top), 640.0 / 480.0, 0.03);
    EXPECT_TRUE(Doc()->IsModified());
    Leave();
  }
}

TEST_F(BackgroundPicture, AFolderTooDeepForAPathOpensTheChooserAboveItWithALineSayingWhy) {
  // The remembered folder lies one byte deeper than a path can go; its parent holds a picture.
  std::string folder = zuftest::TempFolder() + "/deep";
  while (fs::FromNativePath(folder).size() + 61 < 259) folder += "/" + std::string(60, 'd');
  folder += "/" + std::string(259 - fs::FromNativePath(folder).size() - 1, 'e');
  const std::string above = folder;
  folder += "/x";
  ASSERT_EQ(fs::FromNativePath(above).size(), 259u);
  ASSERT_EQ(fs::FromNativePath(folder).size(), 261u);
  std::filesystem::create_directories(folder);
  const std::string picture = above + "/near.jpg";
  QImage image(320, 240, QImage::Format_RGB32);
  image.fill(QColor(200, 80, 40));
  ASSERT_TRUE(image.save(QString::fromStdString(picture), "JPEG"));
  // A different name from the one above, so the listed name tells which folder the chooser really
  // opened.
  ASSERT_TRUE(image.save(QString::fromStdString(folder + "/far.jpg"), "JPEG"));
  {
    settings::UserSettings store(CZUFEditorApp::kRegistryKey, CZUFEditorApp::kAppTitle);
    ASSERT_TRUE(store.SetString("App Info", "LoadImageFolderForBkFrame", fs::FromNativePath(folder)));
  }
  ASSERT_TRUE(Launch(false, false));
  Frame()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));

  std::string opened, listed, line;
  int lineId = 0;
  WhenModal([&](QWidget* modal) {
    auto* chooser = dynamic_cast<CSelectImageDialog*>(modal);
    if (chooser && chooser->m_tree && chooser->m_list) {
      // Lets pending events run before the tree is read.
      QApplication::processEvents();
      opened = chooser->m_tree->GetSelectedPath();
      if (QTreeWidgetItem* current = chooser->m_tree->currentItem(); current && current->childCount()) {
        // The explaining line is expected as the last child of the selected folder. Without
        // children lineId stays 0 and line stays empty.
        QTreeWidgetItem* last = current->child(current->childCount() - 1);
        lineId = CFolderTreeCtrl::GetNoteTextId(last);
        line = last->text(0).toStdString();
      }
      // Optional: skipped when the variable is unset or empty. Taken before the click, so it shows
      // the chooser as it opened.
      if (const char* shots = std::getenv("ZUF_SCREENSHOT_DIR"); shots && *shots) {
        QDir().mkpath(shots);
        chooser->grab().save(QString(shots) + "/program-picture-chooser-too-deep.png");
      }
      QListWidget* list = chooser->m_list;
      if (list->count() == 1) {
        listed = list->item(0)->text().toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        ClickDialogButton(chooser, IDOK);
      }
    }
    if (modal->isVisible()) static_cast<QDialog*>(modal)->reject();  // never hang the run
  });
  ClickToolButton(kCmdToolBackground);
  Drag(PagePoint(0.1, 0.1), PagePoint(0.6, 0.5));

  std::string text;
  CLocalizeScript script;
  // The expected wording comes from the program's own text table, so rewording it does not break
  // the test.
  ASSERT_TRUE(script.GetCaption(kPathTooLongTextId, &text));
  EXPECT_EQ(opened, fs::FromNativePath(above));
  EXPECT_EQ(lineId, kPathTooLongTextId);
  EXPECT_EQ(line, text);
  EXPECT_EQ(listed, "near.jpg");
  auto* background = dynamic_cast<CBackgroundImageFrameItem*>(Layout()->m_itemList.back().get());
  ASSERT_NE(background, nullptr) << "no picture was placed";
  EXPECT_EQ(background->GetImagePath(), fs::FromNativePath(picture));
  Leave();
}

}  // namespace
