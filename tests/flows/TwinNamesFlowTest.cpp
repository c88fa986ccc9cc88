// Frames whose names differ only by a look-alike that a code-page-932 file cannot tell apart
// (〜 as the input method types it, ～ as frames from elsewhere carry it). A name is what it is
// called on disk: Save As asks before it writes over a frame under another spelling, a new
// frame's companion folder and everything the program shows take the frame file's spelling,
// and two twins side by side stay two frames, in this process and handed over to another.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "Script/LocalizeScript.h"
#include "dialogs/SelectSaveDialog.h"
#include "layout/InsertImageFrameItem.h"
#include "platform/Fs.h"
#include "tests/flows/InstanceProcesses.h"

namespace {

namespace stdfs = std::filesystem;

constexpr int kDocumentChoice = 215;
constexpr int kOverwriteQuestion = 205;
constexpr int kSaveFailedNamedText = 291;

const std::string kTyped = "\u301C";   // what the input method types
const std::string kStored = "\uFF5E";  // what a code-page-932 file holds

std::string Caption(int textId) {
  std::string text;
  EXPECT_TRUE(CLocalizeScript().GetCaption(textId, &text));
  return text;
}

// Every file below folder (relative path -> bytes): what a save may not change.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : stdfs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[stdfs::relative(entry.path(), folder).string()] = zuftest::ReadNativeFile(entry.path().string());
    }
  }
  return files;
}

class TwinNames : public InstancesFlow {
 protected:
  void TearDown() override { Leave(); }

  // A photo frame with a picture of its own on the page.
  void AddPhotoFrame() {
    const std::string picture = zuftest::TempFolder() + "/photo.jpg";
    QImage image(240, 180, QImage::Format_RGB32);
    image.fill(QColor(200, 90, 40));
    ASSERT_TRUE(image.save(QString::fromStdString(picture), "JPEG"));
    auto frame = std::make_unique<CInsertImageFrameItem>();
    const RECT r{100, 100, 350, 450};
    frame->SetRect(&r);
    frame->SetFrameNumber(1);
    ASSERT_EQ(frame->LoadImageFile(fs::FromNativePath(picture)), CImageFrameItem::kLoadOk);
    frame->SetHidden(FALSE);
    ASSERT_TRUE(Layout()->AddItem(0, frame.release()));
  }

  // File > Save As, a document script, the native path typed into the file chooser. Each
  // message box shown meanwhile is kept in messages and answered with answer (a QMessageBox
  // button); a chooser shown again is cancelled.
  void SaveAs(const std::string& nativePath, QMessageBox::StandardButton answer,
              std::vector<std::string>* messages) {
    const auto finished = std::make_shared<bool>(false);
    WhenModal([this, nativePath, answer, messages, finished](QWidget* modal) {
      auto* chooser = dynamic_cast<CSelectSaveDialog*>(modal);
      ASSERT_NE(chooser, nullptr) << "the save chooser did not open";
      const std::vector<int>& choices = chooser->GetChoices();
      const auto at = std::find(choices.begin(), choices.end(), kDocumentChoice);
      ASSERT_NE(at, choices.end()) << "no document-script choice";
      chooser->GetDlgItemAs<QComboBox>(CSelectSaveDialog::kListId)->setCurrentIndex(static_cast<int>(at - choices.begin()));
      WhenModal([this, nativePath, answer, messages, finished](QWidget* fileModal) {
        auto* files = qobject_cast<QFileDialog*>(fileModal);
        ASSERT_NE(files, nullptr) << "the file chooser did not open";
        auto* name = files->findChild<QLineEdit*>("fileNameEdit");
        auto* box = files->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_TRUE(name && box);
        for (auto* view : files->findChildren<QAbstractItemView*>()) view->clearSelection();
        name->setText(QString::fromStdString(nativePath));
        AnswerMessages(answer, messages, finished);
        QTest::mouseClick(box->button(QDialogButtonBox::Save), Qt::LeftButton);
      });
      ClickDialogButton(chooser, IDYES);
    });
    ChooseMenuCommand(kCmdFileSaveAs);
    *finished = true;
  }

  // Keeps and answers each message box until the save is finished; a file chooser is cancelled.
  // One shown later is closed unkept, so that a test fails instead of waiting.
  void AnswerMessages(QMessageBox::StandardButton answer, std::vector<std::string>* messages,
                      std::shared_ptr<bool> finished) {
    WhenModal([this, answer, messages, finished](QWidget* modal) {
      if (*finished) {
        static_cast<QDialog*>(modal)->reject();
        return;
      }
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (!box) {
        static_cast<QDialog*>(modal)->reject();
        return;
      }
      messages->push_back(box->text().toStdString());
      AnswerMessages(answer, messages, finished);
      QAbstractButton* button = box->button(answer);
      if (button) button->click();
      else box->reject();
    });
  }

  std::string Title() { return Frame()->windowTitle().toStdString(); }

  // A store of its own for the instances to come, which start without logo and wizard.
  void StartAfresh() {
    stdfs::remove(StoreFile());
    Store("ShowOpeningOnStartUp", 0);
    Store("ShowNewWizardOnStartUp", 0);
  }
};

// A frame there as 写真～.zuk; Save As typed 写真〜.zuk asks first. No keeps the old frame and
// its companion folder as they were; Yes writes the frame under its name on disk, never a
// second one beside it.
TEST_F(TwinNames, SaveAsOverAFrameSpelledWithALookAlikeAsksAndNoKeepsIt) {
  const struct {
    const char* what;
    QMessageBox::StandardButton answer;
  } answers[] = {{"No", QMessageBox::No}, {"Yes", QMessageBox::Yes}};
  int n = 0;
  for (const auto& a : answers) {
    SCOPED_TRACE(a.what);
    const std::string folder = zuftest::TempFolder() + "/ask" + std::to_string(n++);
    const std::string old = folder + "/写真" + kStored + ".zuk";
    stdfs::create_directories(folder);
    SaveDocumentWithPictures(old, 1);
    if (HasFatalFailure()) return;
    const std::map<std::string, std::string> before = FilesBelow(folder);
    ASSERT_EQ(before.count("写真" + kStored + "/Image000.jpg"), 1u) << "no companion picture";

    ASSERT_TRUE(Launch(false, false));
    std::vector<std::string> messages;
    SaveAs(folder + "/写真" + kTyped + ".zuk", a.answer, &messages);
    // The question names the file it would replace, as the disk spells it.
    ASSERT_EQ(messages.size(), 1u);
    const std::string question = Caption(kOverwriteQuestion);
    EXPECT_EQ(messages[0].rfind(question.substr(0, question.find('\n')), 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find(old), std::string::npos) << messages[0];
    EXPECT_FALSE(stdfs::exists(folder + "/写真" + kTyped + ".zuk")) << "a second frame beside it";
    EXPECT_FALSE(stdfs::exists(folder + "/写真" + kTyped)) << "a second companion folder beside it";
    if (a.answer == QMessageBox::No) {
      EXPECT_EQ(FilesBelow(folder), before) << "the old frame changed";
      EXPECT_NE(Doc()->GetPathName(), fs::FromNativePath(old));
    } else {
      EXPECT_NE(FilesBelow(folder), before) << "nothing was saved";
      EXPECT_EQ(Doc()->GetPathName(), fs::FromNativePath(old));
      EXPECT_NE(Title().find("写真" + kStored + ".zuk"), std::string::npos) << Title();
      EXPECT_FALSE(stdfs::exists(folder + "/写真" + kStored + "/Image000.jpg")) << "the old picture stayed";
    }
    Leave();
  }
}

// A new frame typed 春〜夏.zuk: its companion folder is 春〜夏, the title shows 春〜夏.zuk, and
// the recent list and the settings file hold it so; another instance it is handed to opens it
// with its picture.
TEST_F(TwinNames, ANewFramesCompanionFolderAndNameTakeItsSpellingOnDisk) {
  const std::string folder = zuftest::TempFolder() + "/new";
  stdfs::create_directories(folder);
  const std::string frame = folder + "/春" + kTyped + "夏.zuk";
  ASSERT_TRUE(Launch(false, false));
  AddPhotoFrame();
  if (HasFatalFailure()) return;
  std::vector<std::string> messages;
  SaveAs(frame, QMessageBox::Cancel, &messages);
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_TRUE(stdfs::is_regular_file(frame));
  EXPECT_TRUE(stdfs::is_regular_file(folder + "/春" + kTyped + "夏/Image000.jpg")) << "no companion folder as typed";
  EXPECT_FALSE(stdfs::exists(folder + "/春" + kStored + "夏"));
  EXPECT_EQ(Doc()->GetPathName(), fs::FromNativePath(frame));
  EXPECT_NE(Title().find("春" + kTyped + "夏.zuk"), std::string::npos) << Title();
  ASSERT_FALSE(App().GetRecentFileList().empty());
  EXPECT_EQ(App().GetRecentFileList().front(), fs::FromNativePath(frame));
  Leave();
  EXPECT_EQ(StoredText("RecentUsedFile", "RecentUsedFile1"), fs::FromNativePath(frame));
  EXPECT_NE(zuftest::ReadNativeFile(StoreFile()).find("春" + kTyped + "夏.zuk"), std::string::npos)
      << "the settings file does not hold the name in UTF-8";

  // Handed over to an instance in a process of its own, which opens it with its picture.
  StartAfresh();
  const std::string runtime = instances::MakeRuntimeFolder("runtime-new");
  const std::set<std::string> before = instances::WorkingCopiesThere();
  QProcess* first = StartInstance(ZUF_CLOSE_BOX_EDITOR_EXE, runtime);
  ASSERT_TRUE(QTest::qWaitFor([&] { return instances::Serves(runtime) || first->state() == QProcess::NotRunning; }, 60000));
  ASSERT_EQ(first->state(), QProcess::Running) << "the first instance ended";
  QProcess* second = StartInstance(ZUF_CLOSE_BOX_EDITOR_EXE, runtime, {QString::fromStdString(frame)});
  ASSERT_TRUE(QTest::qWaitFor([&] { return second->state() == QProcess::NotRunning; }, 120000));
  const std::vector<std::string> said = instances::MessagesSaid(second->readAllStandardOutput());
  EXPECT_TRUE(said.empty()) << said.front();
  std::set<std::string> copies;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    copies = instances::WorkingCopiesBesides(before);
    return !copies.empty() || first->state() == QProcess::NotRunning;
  }, 60000));
  EXPECT_EQ(copies.size(), 1u) << "the frame opened without its picture";
  first->write("close\n");
  ExpectCleanEnd(first);
  EXPECT_EQ(StoredText("RecentUsedFile", "RecentUsedFile1"), fs::FromNativePath(frame));
}

// x〜.zuk and x～.zuk side by side, each with its companion folder. Each opens as itself and is
// listed so, also when handed over to another instance. The one whose script would name the
// other's companion folder (its own in the stored form) says so on Ctrl+S and changes nothing;
// the other saves.
TEST_F(TwinNames, TwoTwinsSideBySideStayTwoFrames) {
  const std::string folder = zuftest::TempFolder() + "/twins";
  const std::string aside = zuftest::TempFolder() + "/aside";
  stdfs::create_directories(folder);
  stdfs::create_directories(aside);
  const std::string typed = folder + "/x" + kTyped + ".zuk";
  const std::string stored = folder + "/x" + kStored + ".zuk";
  // The twin from elsewhere, then one made apart and copied in beside it by a file manager.
  SaveDocumentWithPictures(stored, 1);
  if (HasFatalFailure()) return;
  SaveDocumentWithPictures(aside + "/x" + kTyped + ".zuk", 1);
  if (HasFatalFailure()) return;
  stdfs::rename(aside + "/x" + kTyped + ".zuk", typed);
  stdfs::rename(aside + "/x" + kTyped, folder + "/x" + kTyped);
  const std::map<std::string, std::string> before = FilesBelow(folder);

  ASSERT_TRUE(Launch(false, false));
  const std::string typedPath = fs::FromNativePath(typed), storedPath = fs::FromNativePath(stored);
  ASSERT_NE(App().OpenDocumentFile(&typedPath), nullptr);
  EXPECT_EQ(Doc()->GetPathName(), fs::FromNativePath(typed));
  ASSERT_FALSE(App().GetRecentFileList().empty());
  EXPECT_EQ(App().GetRecentFileList().front(), fs::FromNativePath(typed));
  EXPECT_NE(Title().find("x" + kTyped + ".zuk"), std::string::npos) << Title();
  std::vector<std::string> messages;
  const auto finished = std::make_shared<bool>(false);
  AnswerMessages(QMessageBox::Ok, &messages, finished);
  Doc()->SetModifiedFlag(TRUE);
  ChooseMenuCommand(kCmdFileSave);
  *finished = true;
  ASSERT_EQ(messages.size(), 1u) << "the save said nothing";
  EXPECT_EQ(messages[0].find(Caption(kSaveFailedNamedText).substr(0, 20)), std::string::npos)
      << "a bare save failure: " << messages[0];
  EXPECT_NE(messages[0].find(typed), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("x" + kStored), std::string::npos) << messages[0];
  EXPECT_TRUE(Doc()->IsModified());
  EXPECT_EQ(FilesBelow(folder), before) << "the refused save changed files";

  // The twin whose name is its own stored form saves where it lies.
  Doc()->SetModifiedFlag(FALSE);
  ASSERT_NE(App().OpenDocumentFile(&storedPath), nullptr);
  EXPECT_EQ(Doc()->GetPathName(), fs::FromNativePath(stored));
  Doc()->SetModifiedFlag(TRUE);
  messages.clear();
  const auto saved = std::make_shared<bool>(false);
  AnswerMessages(QMessageBox::Ok, &messages, saved);
  ChooseMenuCommand(kCmdFileSave);
  *saved = true;
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_FALSE(Doc()->IsModified());
  EXPECT_EQ(zuftest::ReadNativeFile(typed), before.at("x" + kTyped + ".zuk")) << "the other twin changed";
  Leave();

  // Both stay listed, each as itself; handed over, the typed one opens as itself.
  std::set<std::string> listed;
  for (int i = 1; i <= 2; ++i) listed.insert(StoredText("RecentUsedFile", "RecentUsedFile" + std::to_string(i)));
  EXPECT_EQ(listed, (std::set<std::string>{fs::FromNativePath(typed), fs::FromNativePath(stored)}));
  StartAfresh();
  const std::string runtime = instances::MakeRuntimeFolder("runtime-twins");
  QProcess* first = StartInstance(ZUF_CLOSE_BOX_EDITOR_EXE, runtime);
  ASSERT_TRUE(QTest::qWaitFor([&] { return instances::Serves(runtime) || first->state() == QProcess::NotRunning; }, 60000));
  ASSERT_EQ(first->state(), QProcess::Running) << "the first instance ended";
  QProcess* second = StartInstance(ZUF_CLOSE_BOX_EDITOR_EXE, runtime, {QString::fromStdString(typed)});
  ASSERT_TRUE(QTest::qWaitFor([&] { return second->state() == QProcess::NotRunning; }, 120000));
  const std::vector<std::string> said = instances::MessagesSaid(second->readAllStandardOutput());
  EXPECT_TRUE(said.empty()) << said.front();
  first->write("close\n");
  ExpectCleanEnd(first);
  EXPECT_EQ(StoredText("RecentUsedFile", "RecentUsedFile1"), fs::FromNativePath(typed));
  EXPECT_EQ(StoredText("RecentUsedFile", "RecentUsedFile2"), "");
}

}  // namespace
