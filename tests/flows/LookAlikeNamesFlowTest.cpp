// Folders named with a character whose code-page-932 code reads back as another character (〜
// as ～, ¥ as '\'): a frame there opens and saves where it lies, but no road that keeps a path
// in code page 932 (the recent files, Save As) takes such a folder, as for any name without a
// code-page-932 form.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QAbstractItemView>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "Script/LocalizeScript.h"
#include "dialogs/SelectSaveDialog.h"
#include "layout/InsertImageFrameItem.h"
#include "platform/Fs.h"
#include "tests/common/LookAlikeCharacters.h"
#include "tests/flows/FlowFixture.h"

namespace {

constexpr int kDocumentChoice = 215;
constexpr int kBadNameText = 21;

class LookAlikeNames : public FlowFixture {
 protected:
  void TearDown() override { Leave(); }

  // A photo frame showing a picture of its own, on the page.
  void AddPhotoFrame() {
    const std::string picture = zuftest::TempFolder() + "/photo.jpg";
    QImage image(240, 180, QImage::Format_RGB32);
    image.fill(QColor(40, 160, 220));
    ASSERT_TRUE(image.save(QString::fromStdString(picture), "JPEG"));
    auto frame = std::make_unique<CInsertImageFrameItem>();
    const RECT r{100, 100, 350, 450};
    frame->SetRect(&r);
    frame->SetFrameNumber(1);
    ASSERT_EQ(frame->LoadImageFile(fs::FromNativePath(picture)), CImageFrameItem::kLoadOk);
    frame->SetHidden(FALSE);
    ASSERT_TRUE(Layout()->AddItem(0, frame.release()));
  }
  // The working copy of the page's one picture is there: the frame found its picture.
  bool ShowsItsPicture() {
    auto* frame = dynamic_cast<CImageFrameItem*>(Layout()->GetItemAt(0));
    return frame && !frame->GetWorkFilePath().empty() &&
           std::filesystem::is_regular_file(fs::ToNativePath(frame->GetWorkFilePath()));
  }

  // File > Save As, a document script, with the native path typed into the file chooser. The
  // message boxes shown meanwhile are kept in messages; a chooser asked again is cancelled.
  void SaveAsDocumentScript(const std::string& nativePath, std::vector<std::string>* messages) {
    WhenModal([this, nativePath, messages](QWidget* modal) {
      auto* chooser = dynamic_cast<CSelectSaveDialog*>(modal);
      ASSERT_NE(chooser, nullptr) << "the save chooser did not open";
      const std::vector<int>& choices = chooser->GetChoices();
      const auto at = std::find(choices.begin(), choices.end(), kDocumentChoice);
      ASSERT_NE(at, choices.end()) << "no document-script choice";
      chooser->GetDlgItemAs<QComboBox>(CSelectSaveDialog::kListId)->setCurrentIndex(static_cast<int>(at - choices.begin()));
      WhenModal([this, nativePath, messages](QWidget* fileModal) {
        auto* files = qobject_cast<QFileDialog*>(fileModal);
        ASSERT_NE(files, nullptr) << "the file chooser did not open";
        auto* name = files->findChild<QLineEdit*>("fileNameEdit");
        auto* box = files->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_TRUE(name && box);
        // The proposed name, an existing file here, is selected in the listing, and a selection
        // outweighs a typed name: it is cleared first.
        for (auto* view : files->findChildren<QAbstractItemView*>()) view->clearSelection();
        name->setText(QString::fromStdString(nativePath));
        // A refusal is a message over the program, then the chooser once more.
        WhenModal([this, messages](QWidget* message) {
          if (auto* shown = qobject_cast<QMessageBox*>(message)) messages->push_back(shown->text().toStdString());
          WhenModal([](QWidget* again) { static_cast<QDialog*>(again)->reject(); });
          static_cast<QDialog*>(message)->reject();
        });
        QTest::mouseClick(box->button(QDialogButtonBox::Save), Qt::LeftButton);
      });
      ClickDialogButton(chooser, IDYES);
    });
    ChooseMenuCommand(kCmdFileSaveAs);
  }
};

TEST_F(LookAlikeNames, AFrameInSuchAFolderOpensAndSavesThereButIsNotKeptNorSavedAsThere) {
  std::vector<std::string> folders;
  for (const zuftest::LookAlike& lookAlike : zuftest::kLookAlikes)
    folders.push_back(zuftest::TempFolder() + "/x" + lookAlike.character + "100");
  const std::string plain = zuftest::TempFolder() + "/plain";
  ASSERT_TRUE(Launch(false, false));
  AddPhotoFrame();
  if (HasFatalFailure()) return;
  for (const std::string& folder : folders) {
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(Doc()->OnSaveDocument(fs::FromNativePath(folder + "/MEMDOC.zuk"))) << folder;
  }
  std::filesystem::create_directories(plain);
  ASSERT_TRUE(Doc()->OnSaveDocument(fs::FromNativePath(plain + "/MEMDOC.zuk")));
  Leave();

  // The next start lists only what reaches its file.
  ASSERT_TRUE(Launch(false, false));
  EXPECT_EQ(App().GetRecentFileList(), std::vector<std::string>{fs::FromNativePath(plain + "/MEMDOC.zuk")});
  std::string badName;
  ASSERT_TRUE(CLocalizeScript().GetCaption(kBadNameText, &badName));
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    const std::string path = fs::FromNativePath(folder + "/MEMDOC.zuk");
    ASSERT_NE(App().OpenDocumentFile(&path), nullptr);
    EXPECT_EQ(Doc()->GetPathName(), path);
    EXPECT_TRUE(ShowsItsPicture());
    // Saved where it lies, it opens again with its picture.
    Doc()->SetModifiedFlag(TRUE);
    ChooseMenuCommand(kCmdFileSave);
    EXPECT_FALSE(Doc()->IsModified()) << "the save failed";
    ASSERT_NE(App().OpenDocumentFile(&path), nullptr);
    EXPECT_TRUE(ShowsItsPicture());
    // Save As refuses the folder as it refuses any name without a code-page-932 form.
    std::vector<std::string> messages;
    SaveAsDocumentScript(folder + "/OTHER.zuk", &messages);
    EXPECT_EQ(messages, std::vector<std::string>{badName});
    EXPECT_FALSE(std::filesystem::exists(folder + "/OTHER.zuk"));
    EXPECT_EQ(Doc()->GetPathName(), path);
  }
  std::vector<std::string> messages;
  SaveAsDocumentScript(plain + "/OTHER.zuk", &messages);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(std::filesystem::exists(plain + "/OTHER.zuk"));
  Leave();
  // What the store lists reaches its file.
  EXPECT_EQ(StoredText("RecentUsedFile", "RecentUsedFile1"), fs::FromNativePath(plain + "/OTHER.zuk"));
  for (int n = 2; n <= 10; ++n) {
    const std::string listed = StoredText("RecentUsedFile", "RecentUsedFile" + std::to_string(n));
    EXPECT_TRUE(listed.empty() || std::filesystem::is_regular_file(fs::ToNativePath(listed))) << listed;
  }
}

}  // namespace
