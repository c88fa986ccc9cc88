// Twin names: frames whose names differ only in case (photo.zuk and Photo.zuk, two frames on a
// file system that tells case apart) or by a look-alike that a code-page-932 file cannot tell
// apart (〜 as the input method types it, ～ as frames from elsewhere carry it). A name the user
// gives is the file of that spelling: every road that opens one reads that frame with the
// pictures of the folder spelt as it, every save writes that frame and its own folder only, Save
// As asks before it writes over a frame and names it, and two twins side by side stay two frames,
// in this process and handed over to another.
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
#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "Script/LocalizeScript.h"
#include "dialogs/SelectExistsLayoutDialog.h"
#include "dialogs/SelectSaveDialog.h"
#include "layout/InsertImageFrameItem.h"
#include "platform/Fs.h"
#include "tests/flows/InstanceProcesses.h"

namespace {

namespace stdfs = std::filesystem;

constexpr int kDocumentChoice = 215;
constexpr int kOverwriteQuestion = 205;
constexpr int kSaveFailedNamedText = 291;
constexpr int kMissingText = 150;
// What an open says of a frame whose pictures are gone (moved without its folder).
constexpr int kAdjustedText = 169;
constexpr int kIndistinctNameText = 331;

const std::string kTyped = "\u301C";   // what the input method types
const std::string kStored = "\uFF5E";  // what a code-page-932 file holds
const std::string kTypedSeason = "\u6625" + kTyped + "\u590F";    // 春〜夏
const std::string kStoredSeason = "\u6625" + kStored + "\u590F";  // 春～夏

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

// The files of before that are gone or changed in after, and those after added: what was written.
std::set<std::string> Written(const std::map<std::string, std::string>& before,
                              const std::map<std::string, std::string>& after) {
  std::set<std::string> written;
  for (const auto& [name, bytes] : before) {
    const auto now = after.find(name);
    if (now == after.end() || now->second != bytes) written.insert(name);
  }
  for (const auto& [name, bytes] : after) {
    if (!before.count(name)) written.insert(name);
  }
  return written;
}

// A layout on disk: frames by name (without ".zuk"), each with its companion folder or without.
// A frame saved as savedAs and then renamed (only in case) keeps its folder of that name.
struct FrameOnDisk {
  std::string name;
  bool folder;
  std::string savedAs = "";
  const std::string& SavedAs() const { return savedAs.empty() ? name : savedAs; }
};
struct LayoutOnDisk {
  const char* what;
  std::vector<FrameOnDisk> frames;
};

const std::vector<LayoutOnDisk>& Layouts() {
  static const std::vector<LayoutOnDisk> layouts = {
      {"only photo.zuk", {{"photo", true}}},
      {"photo.zuk and Photo.zuk", {{"photo", true}, {"Photo", true}}},
      {"a frame without its folder beside a case twin's", {{"Photo", true}, {"photo", false}}},
      {"\u6625\u301C\u590F and \u6625\uFF5E\u590F", {{kTypedSeason, true}, {kStoredSeason, true}}},
      {"trip.zuk renamed Trip.zuk, its folder trip beside it", {{"Trip", true, "trip"}}},
  };
  return layouts;
}

// The names a road is given in a layout: each frame, and where case tells frames apart one
// that only case tells from them, which names no file there.
std::vector<std::string> NamesGiven(const LayoutOnDisk& layout) {
  std::vector<std::string> names;
  for (const FrameOnDisk& f : layout.frames) names.push_back(f.name);
  if (layout.frames.front().name != kTypedSeason) names.push_back("PHOTO");
  return names;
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

  // x〜.zuk and x～.zuk side by side in folder, each with its companion folder: the twin from
  // elsewhere, then one made apart and copied in beside it by a file manager.
  void MakeTwins(const std::string& folder) {
    const std::string aside = zuftest::TempFolder() + "/aside";
    stdfs::create_directories(folder);
    stdfs::create_directories(aside);
    SaveDocumentWithPictures(folder + "/x" + kStored + ".zuk", 1);
    if (HasFatalFailure()) return;
    SaveDocumentWithPictures(aside + "/x" + kTyped + ".zuk", 1);
    if (HasFatalFailure()) return;
    stdfs::rename(aside + "/x" + kTyped + ".zuk", folder + "/x" + kTyped + ".zuk");
    stdfs::rename(aside + "/x" + kTyped, folder + "/x" + kTyped);
  }

  // The Save As menu entry as the menu shows it, without its mnemonic and dots.
  std::string SaveAsEntry() {
    QString entry = Frame()->GetCommands()->Action(kCmdFileSaveAs)->text();
    entry.truncate(entry.indexOf("(&"));
    EXPECT_FALSE(entry.isEmpty());
    return entry.toStdString();
  }

  // The layout made in folder: each frame saved apart by a run of its own with one picture,
  // then moved in (with its folder, or alone) as a file manager moves it, under its name.
  void MakeLayout(const LayoutOnDisk& layout, const std::string& folder) {
    stdfs::create_directories(folder);
    int n = 0;
    for (const FrameOnDisk& f : layout.frames) {
      const std::string aside = folder + ".aside" + std::to_string(n++);
      stdfs::create_directories(aside);
      SaveDocumentWithPictures(aside + "/" + f.SavedAs() + ".zuk", 1);
      if (HasFatalFailure()) return;
      stdfs::rename(aside + "/" + f.SavedAs() + ".zuk", folder + "/" + f.name + ".zuk");
      if (f.folder) stdfs::rename(aside + "/" + f.SavedAs(), folder + "/" + f.SavedAs());
      ASSERT_TRUE(stdfs::is_regular_file(folder + "/" + f.name + ".zuk"));
    }
  }

  // The pictures the page shows, by the file each was read from (Windows form).
  std::vector<std::string> PicturesShown() {
    std::vector<std::string> pictures;
    for (int i = 0; CLayoutItem* item = Layout()->GetItemAt(i); ++i) {
      auto* picture = dynamic_cast<CImageFrameItem*>(item);
      if (picture && !picture->GetImagePath().empty()) pictures.push_back(picture->GetImagePath());
    }
    return pictures;
  }

  // One road's open of the native path; the messages it showed.
  std::vector<std::string> OpenBy(const std::string& road, const std::string& native) {
    std::vector<std::string> messages;
    const auto finished = std::make_shared<bool>(false);
    if (road == "File > Open") {
      WhenModal([this, native, &messages, finished](QWidget* modal) {
        auto* wizard = dynamic_cast<CNewWizard*>(modal);
        auto* page = wizard ? dynamic_cast<CSelectExistsLayoutDialog*>(wizard->GetActivePage()) : nullptr;
        if (!page) {
          ADD_FAILURE() << "File > Open did not show the page of existing frames";
          static_cast<QDialog*>(modal)->reject();
          return;
        }
        AnswerMessages(QMessageBox::Ok, &messages, finished);
        page->OpenLayoutFile(fs::FromNativePath(native));
      });
      ChooseMenuCommand(kCmdFileOpen);
      EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 60000));
    } else if (road == "a dropped file") {
      AnswerMessages(QMessageBox::Ok, &messages, finished);
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(QString::fromStdString(native))});
      QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      // As the window's event handler receives it: the toolkit's own delivery needs a drag.
      static_cast<QObject*>(Frame())->event(&drop);
    } else if (road == "a hand-over") {
      AnswerMessages(QMessageBox::Ok, &messages, finished);
      zuftest::HandOverSender sender(instances::SocketOf(zuftest::TempFolder() + "/runtime"),
                                     fs::FromNativePath(native));
      while (sender.NextAnswer()) {
      }
    } else {
      ADD_FAILURE() << "no road " << road;
    }
    IdleOnce();
    *finished = true;
    return messages;
  }

  // What an open of name in the layout must read: the frame of that spelling, with the picture
  // of the folder spelled as it, or of the folder it was saved with when renamed only in case
  // (none when that folder is missing); nothing when no frame is spelled so. Nothing on disk
  // changes.
  void ExpectOpened(const LayoutOnDisk& layout, const std::string& folder, const std::string& name,
                    const std::vector<std::string>& messages, const std::map<std::string, std::string>& before) {
    const std::string frame = fs::FromNativePath(folder + "/" + name + ".zuk");
    const FrameOnDisk* own = nullptr;
    for (const FrameOnDisk& f : layout.frames) {
      if (f.name == name) own = &f;
    }
    if (!own) {
      EXPECT_NE(Doc()->GetPathName(), frame) << "a frame spelled otherwise was opened for it";
      ASSERT_EQ(messages.size(), 1u) << "the missing frame was not told";
      EXPECT_NE(messages[0].find(Caption(kMissingText)), std::string::npos) << messages[0];
    } else {
      // A frame without its own folder opens with its pictures missing, as a frame moved alone.
      const std::vector<std::string> told = own->folder ? std::vector<std::string>{} : std::vector<std::string>{Caption(kAdjustedText)};
      EXPECT_EQ(messages, told);
      EXPECT_EQ(Doc()->GetPathName(), frame);
      const std::vector<std::string> pictures =
          own->folder ? std::vector<std::string>{fs::FromNativePath(folder + "/" + own->SavedAs() + "/Image000.jpg")}
                      : std::vector<std::string>{};
      EXPECT_EQ(PicturesShown(), pictures) << "pictures of another frame";
    }
    EXPECT_EQ(Written(before, FilesBelow(folder)), std::set<std::string>{}) << "an open wrote";
  }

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
  const std::string typed = folder + "/x" + kTyped + ".zuk";
  const std::string stored = folder + "/x" + kStored + ".zuk";
  MakeTwins(folder);
  if (HasFatalFailure()) return;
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
  // No chooser follows a plain save: the message names the menu entry that saves under another
  // name.
  EXPECT_NE(messages[0].find("\xEF\xBC\xBB" + SaveAsEntry() + "\xEF\xBC\xBD"), std::string::npos)
      << messages[0];  // ［...］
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

// Save As of the twin under its own name, the chooser's question about the existing file
// answered Yes: the refusal names both and asks for another name, as the chooser opens again
// (here cancelled); nothing changes.
TEST_F(TwinNames, SaveAsOfATwinUnderItsOwnNameAsksForAnotherName) {
  const std::string folder = zuftest::TempFolder() + "/twins";
  const std::string typed = folder + "/x" + kTyped + ".zuk";
  MakeTwins(folder);
  if (HasFatalFailure()) return;
  const std::map<std::string, std::string> before = FilesBelow(folder);
  ASSERT_TRUE(Launch(false, false, {typed}));
  ASSERT_EQ(Doc()->GetPathName(), fs::FromNativePath(typed));
  Doc()->SetModifiedFlag(TRUE);
  std::vector<std::string> messages;
  SaveAs(typed, QMessageBox::Yes, &messages);
  ASSERT_FALSE(messages.empty()) << "Save As said nothing";
  EXPECT_NE(messages.back().find(typed), std::string::npos) << messages.back();
  EXPECT_NE(messages.back().find("x" + kStored), std::string::npos) << messages.back();
  EXPECT_EQ(messages.back().find(SaveAsEntry()), std::string::npos)
      << "sends the user to the menu, though the chooser opens again: " << messages.back();
  EXPECT_TRUE(Doc()->IsModified());
  EXPECT_EQ(FilesBelow(folder), before) << "the refused Save As changed files";
}

// Each road opens the frame spelled as given, with the pictures of its own folder only, and a
// name no frame is spelled as opens nothing; no open writes.
TEST_F(TwinNames, EveryRoadOpensTheFrameSpelledAsGivenWithItsOwnPictures) {
  const char* const roads[] = {"the command line", "File > Open", "a dropped file", "a hand-over"};
  int n = 0;
  for (const LayoutOnDisk& layout : Layouts()) {
    SCOPED_TRACE(layout.what);
    const std::string folder = zuftest::TempFolder() + "/open" + std::to_string(n++);
    MakeLayout(layout, folder);
    if (HasFatalFailure()) return;
    const std::map<std::string, std::string> before = FilesBelow(folder);
    for (const std::string& name : NamesGiven(layout)) {
      SCOPED_TRACE(name);
      const std::string native = folder + "/" + name + ".zuk";
      for (const char* road : roads) {
        SCOPED_TRACE(road);
        // A run of its own for each road, so that what the road opens and says is its own.
        std::vector<std::string> messages;
        if (road == roads[0]) {
          const auto finished = std::make_shared<bool>(false);
          AnswerMessages(QMessageBox::Ok, &messages, finished);
          ASSERT_TRUE(Launch(false, false, {native}));
          IdleOnce();
          *finished = true;
        } else {
          ASSERT_TRUE(Launch(false, false));
          ASSERT_TRUE(PicturesShown().empty());
          messages = OpenBy(road, native);
        }
        ExpectOpened(layout, folder, name, messages, before);
        Leave();
        if (HasFatalFailure()) return;
      }
    }
  }
}

// A frame's save writes that frame and the folder spelled as it, nothing else: a frame without
// its folder makes its own, never writes into a case twin's; one whose files cannot tell its
// folder from a twin's (〜 where ～ lies beside) is refused and writes nothing.
TEST_F(TwinNames, ASaveWritesTheFrameAndItsOwnFolderOnly) {
  int n = 0;
  for (const LayoutOnDisk& layout : Layouts()) {
    SCOPED_TRACE(layout.what);
    for (const FrameOnDisk& f : layout.frames) {
      SCOPED_TRACE(f.name);
      const std::string folder = zuftest::TempFolder() + "/save" + std::to_string(n++);
      MakeLayout(layout, folder);
      if (HasFatalFailure()) return;
      const std::map<std::string, std::string> before = FilesBelow(folder);
      const std::string frame = fs::FromNativePath(folder + "/" + f.name + ".zuk");
      ASSERT_TRUE(Launch(false, false));
      std::vector<std::string> messages;
      const auto finished = std::make_shared<bool>(false);
      AnswerMessages(QMessageBox::Ok, &messages, finished);
      ASSERT_NE(App().OpenDocumentFile(&frame), nullptr);
      // A frame without its folder opens with its pictures missing, and says so.
      EXPECT_EQ(messages.size(), f.folder ? 0u : 1u) << "what the open said";
      messages.clear();
      Doc()->SetModifiedFlag(TRUE);
      ChooseMenuCommand(kCmdFileSave);
      *finished = true;
      const std::map<std::string, std::string> after = FilesBelow(folder);
      const bool refused = f.name == kTypedSeason;
      if (refused) {
        ASSERT_EQ(messages.size(), 1u) << "the refused save said nothing";
        EXPECT_NE(messages[0].find(kStoredSeason), std::string::npos) << messages[0];
        EXPECT_EQ(Written(before, after), std::set<std::string>{}) << "the refused save wrote";
      } else {
        EXPECT_TRUE(messages.empty()) << messages.front();
        for (const std::string& written : Written(before, after)) {
          EXPECT_TRUE(written == f.name + ".zuk" || written.rfind(f.name + "/", 0) == 0)
              << "the save wrote " << written;
        }
        EXPECT_EQ(after.count(f.name + "/THUMB.USF"), 1u) << "no folder of its own";
        // A frame that lost its folder has no picture left to write; one that kept it, or whose
        // folder differs from it only in case, keeps it.
        EXPECT_EQ(after.count(f.name + "/Image000.jpg"), f.folder ? 1u : 0u);
      }
      Leave();
    }
  }
}

// Save As a name is the file of that spelling: a name only case tells from frames there is a
// new frame with a folder of its own, asked nothing; the frame spelled so is asked about by the
// chooser and written with its own folder; one the frame files cannot tell from a twin beside it
// is refused. Only the file chosen and its folder are written.
TEST_F(TwinNames, SaveAsWritesTheFileOfTheSpellingChosen) {
  const struct {
    const char* layout;  // one of Layouts()
    std::string typed;
    int questions;       // the chooser's own, naming the file
    bool refused;
  } cases[] = {
      {"only photo.zuk", "PHOTO", 0, false},
      {"photo.zuk and Photo.zuk", "PHOTO", 0, false},
      {"a frame without its folder beside a case twin's", "photo", 1, false},
      {"\u6625\u301C\u590F and \u6625\uFF5E\u590F", kTypedSeason, 1, true},
      {"\u6625\u301C\u590F and \u6625\uFF5E\u590F", kStoredSeason, 1, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + ": " + c.typed);
    const LayoutOnDisk* layout = nullptr;
    for (const LayoutOnDisk& l : Layouts()) {
      if (std::string(l.what) == c.layout) layout = &l;
    }
    ASSERT_NE(layout, nullptr);
    const std::string folder = zuftest::TempFolder() + "/saveas" + std::to_string(n++);
    MakeLayout(*layout, folder);
    if (HasFatalFailure()) return;
    const std::map<std::string, std::string> before = FilesBelow(folder);
    ASSERT_TRUE(Launch(false, false));
    AddPhotoFrame();
    if (HasFatalFailure()) return;
    std::vector<std::string> messages;
    SaveAs(folder + "/" + c.typed + ".zuk", QMessageBox::Yes, &messages);
    const std::map<std::string, std::string> after = FilesBelow(folder);
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(c.questions + (c.refused ? 1 : 0)));
    for (int q = 0; q < c.questions; ++q) {
      EXPECT_NE(messages[q].find(c.typed + ".zuk"), std::string::npos) << "the question names no file: " << messages[q];
    }
    if (c.refused) {
      EXPECT_NE(messages.back().find(Caption(kIndistinctNameText).substr(0, 12)), std::string::npos) << messages.back();
      EXPECT_EQ(Written(before, after), std::set<std::string>{}) << "the refused save wrote";
    } else {
      EXPECT_EQ(Doc()->GetPathName(), fs::FromNativePath(folder + "/" + c.typed + ".zuk"));
      const std::set<std::string> written = Written(before, after);
      EXPECT_EQ(written.count(c.typed + ".zuk"), 1u);
      EXPECT_EQ(written.count(c.typed + "/Image000.jpg"), 1u);
      for (const std::string& w : written) {
        EXPECT_TRUE(w == c.typed + ".zuk" || w.rfind(c.typed + "/", 0) == 0) << "Save As wrote " << w;
      }
    }
    Leave();
  }
}

}  // namespace
