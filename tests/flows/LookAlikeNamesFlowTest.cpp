// Folders and files named with a character whose code-page-932 code reads back as another
// character. The input method types 〜 where the files hold ～: such a name is kept as spelled
// on disk on every road that keeps a path, the frame files hold its twin's form, which finds the
// file again; a new name goes to disk as typed. ¥ and ‾ read back as '\' and '~', other names: a frame there opens and
// saves where it lies, but Save As refuses it, saying why.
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
constexpr int kUnholdableNameText = 330;

bool HasTwin(const zuftest::LookAlike& lookAlike) { return std::string(lookAlike.readBack) == lookAlike.textForm; }

class LookAlikeNames : public FlowFixture {
 protected:
  void TearDown() override { Leave(); }

  // A photo frame showing a picture of its own (native path), on the page.
  void AddPhotoFrame(const std::string& picture = zuftest::TempFolder() + "/photo.jpg") {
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

  // The frame at path opens with its picture; Ctrl+S writes it where it lies, and it opens again
  // with its picture.
  void OpenSaveAndOpenAgain(const std::string& path) {
    ASSERT_NE(App().OpenDocumentFile(&path), nullptr);
    EXPECT_EQ(Doc()->GetPathName(), path);
    EXPECT_TRUE(ShowsItsPicture());
    Doc()->SetModifiedFlag(TRUE);
    ChooseMenuCommand(kCmdFileSave);
    EXPECT_FALSE(Doc()->IsModified()) << "the save failed";
    ASSERT_NE(App().OpenDocumentFile(&path), nullptr);
    EXPECT_TRUE(ShowsItsPicture());
  }

  // File > Save As, a document script, with the native path typed into the file chooser. The
  // message boxes shown meanwhile are kept in messages; a chooser asked again is cancelled.
  void SaveAsDocumentScript(const std::string& nativePath, std::vector<std::string>* messages) {
    // A save that is not refused leaves the message's watcher waiting: it answers nothing later.
    const auto finished = std::make_shared<bool>(false);
    WhenModal([this, nativePath, messages, finished](QWidget* modal) {
      auto* chooser = dynamic_cast<CSelectSaveDialog*>(modal);
      ASSERT_NE(chooser, nullptr) << "the save chooser did not open";
      const std::vector<int>& choices = chooser->GetChoices();
      const auto at = std::find(choices.begin(), choices.end(), kDocumentChoice);
      ASSERT_NE(at, choices.end()) << "no document-script choice";
      chooser->GetDlgItemAs<QComboBox>(CSelectSaveDialog::kListId)->setCurrentIndex(static_cast<int>(at - choices.begin()));
      WhenModal([this, nativePath, messages, finished](QWidget* fileModal) {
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
        WhenModal([this, messages, finished](QWidget* message) {
          if (*finished) return;
          if (auto* shown = qobject_cast<QMessageBox*>(message)) messages->push_back(shown->text().toStdString());
          WhenModal([](QWidget* again) { static_cast<QDialog*>(again)->reject(); });
          static_cast<QDialog*>(message)->reject();
        });
        QTest::mouseClick(box->button(QDialogButtonBox::Save), Qt::LeftButton);
      });
      ClickDialogButton(chooser, IDYES);
    });
    ChooseMenuCommand(kCmdFileSaveAs);
    *finished = true;
  }
};

TEST_F(LookAlikeNames, AFrameNamedWithALookAlikeThatHasATwinIsKeptAsOnDiskOnEveryRoadAndFoundAgain) {
  struct Named {
    std::string c, kept, folder;
  };
  std::vector<Named> named;
  for (const zuftest::LookAlike& lookAlike : zuftest::kLookAlikes) {
    if (!HasTwin(lookAlike)) continue;
    named.push_back({lookAlike.character, lookAlike.readBack,
                     zuftest::TempFolder() + "/x" + std::string(lookAlike.character) + "100"});
  }
  for (const Named& n : named) std::filesystem::create_directories(n.folder);
  ASSERT_TRUE(Launch(false, false));
  // The picture's path in the saved scripts is kept so too.
  AddPhotoFrame(named.back().folder + "/p" + named.back().c + ".jpg");
  if (HasFatalFailure()) return;
  // A save that fails says so in a box: it is closed, so that the test fails instead of waiting.
  const auto saving = std::make_shared<bool>(true);
  WhenModal([saving](QWidget* box) {
    if (*saving) static_cast<QDialog*>(box)->reject();
  });
  for (const Named& n : named) {
    // A new name, in the form it was typed.
    ASSERT_TRUE(Doc()->OnSaveDocument(fs::FromNativePath(n.folder + "/M" + n.c + ".zuk"))) << n.folder;
    EXPECT_TRUE(std::filesystem::is_regular_file(n.folder + "/M" + n.c + ".zuk")) << "not saved as typed";
    App().AddRecentFile(fs::FromNativePath(n.folder + "/M" + n.c + ".zuk"));
  }
  *saving = false;
  App().SetLoadLayoutFolder(fs::FromNativePath(named.front().folder).c_str());
  Leave();

  // The store keeps each as spelled on disk; the next start lists them all, and each reaches
  // its file.
  const std::string keptFolder = fs::FromNativePath(zuftest::TempFolder()) + "\\x" + named.front().c + "100";
  EXPECT_EQ(StoredText("App Info", "LoadLayoutFolder"), keptFolder);
  EXPECT_EQ(fs::ToNativePath(keptFolder), named.front().folder);
  ASSERT_TRUE(Launch(false, false));
  EXPECT_EQ(App().GetLoadLayoutFolder(), keptFolder);
  const std::vector<std::string> recent = App().GetRecentFileList();
  EXPECT_EQ(recent.size(), named.size());
  for (const Named& n : named) {
    SCOPED_TRACE(n.c);
    const std::string path = fs::FromNativePath(n.folder + "/M" + n.c + ".zuk");
    EXPECT_EQ(path, fs::FromNativePath(zuftest::TempFolder()) + "\\x" + n.c + "100\\M" + n.c + ".zuk");
    EXPECT_NE(std::find(recent.begin(), recent.end(), path), recent.end()) << "not on the recent list";
    EXPECT_EQ(fs::ToNativePath(path), n.folder + "/M" + n.c + ".zuk");
    OpenSaveAndOpenAgain(path);
    if (HasFatalFailure()) return;
    EXPECT_FALSE(std::filesystem::exists(n.folder + "/M" + n.kept + ".zuk")) << "saved beside it";
    // Save As a new name, typed with the look-alike, in the folder.
    std::vector<std::string> messages;
    SaveAsDocumentScript(n.folder + "/O" + n.c + ".zuk", &messages);
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_TRUE(std::filesystem::is_regular_file(n.folder + "/O" + n.c + ".zuk")) << "not saved as typed";
    EXPECT_FALSE(std::filesystem::exists(n.folder + "/O" + n.kept + ".zuk"));
    const std::string other = fs::FromNativePath(n.folder + "/O" + n.c + ".zuk");
    EXPECT_EQ(Doc()->GetPathName(), other);
    ASSERT_NE(App().OpenDocumentFile(&other), nullptr);
    EXPECT_TRUE(ShowsItsPicture());
  }
  Leave();
  // What the store lists reaches its file.
  for (int n = 1; n <= 10; ++n) {
    const std::string listed = StoredText("RecentUsedFile", "RecentUsedFile" + std::to_string(n));
    EXPECT_TRUE(listed.empty() || std::filesystem::is_regular_file(fs::ToNativePath(listed))) << listed;
  }
}

TEST_F(LookAlikeNames, AFrameInAFolderNamedWithAYenSignOrOverlineOpensAndSavesThereButIsNotSavedAsThere) {
  std::vector<std::string> folders;
  for (const zuftest::LookAlike& lookAlike : zuftest::kLookAlikes)
    if (!HasTwin(lookAlike)) folders.push_back(zuftest::TempFolder() + "/x" + lookAlike.character + "100");
  ASSERT_EQ(folders.size(), 2u);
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
  std::string unholdable;
  ASSERT_TRUE(CLocalizeScript().GetCaption(kUnholdableNameText, &unholdable));
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    const std::string path = fs::FromNativePath(folder + "/MEMDOC.zuk");
    OpenSaveAndOpenAgain(path);
    if (HasFatalFailure()) return;
    // Save As refuses the folder, saying that the name holds a character the files cannot.
    std::vector<std::string> messages;
    SaveAsDocumentScript(folder + "/OTHER.zuk", &messages);
    EXPECT_EQ(messages, std::vector<std::string>{unholdable});
    EXPECT_FALSE(std::filesystem::exists(folder + "/OTHER.zuk"));
    EXPECT_EQ(Doc()->GetPathName(), path);
  }
  // So is a file name without a code-page form in a plain folder.
  std::vector<std::string> messages;
  SaveAsDocumentScript(plain + "/caf\xC3\xA9.zuk", &messages);
  EXPECT_EQ(messages, std::vector<std::string>{unholdable});
  messages.clear();
  SaveAsDocumentScript(plain + "/OTHER.zuk", &messages);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(std::filesystem::exists(plain + "/OTHER.zuk"));
  Leave();
  EXPECT_EQ(StoredText("RecentUsedFile", "RecentUsedFile1"), fs::FromNativePath(plain + "/OTHER.zuk"));
}

}  // namespace
