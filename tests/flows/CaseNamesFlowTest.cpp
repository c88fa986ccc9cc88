// Frames on a file system that tells case apart, where photo.zuk and Photo.zuk are two frames:
// every road that opens a name the user chose (the command line, File > Open, a dropped file, a
// hand-over) reads the file of that spelling with the pictures of the folder spelled as it, and
// every save writes that frame and its own folder only. Each case is a layout on disk crossed
// with a road; what the road reads is checked by the page's pictures, what it writes by every
// file below the layout's folder, byte for byte.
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
constexpr int kMissingText = 150;
constexpr int kIndistinctNameText = 331;

const std::string kTyped = "\u6625\u301C\u590F";   // 春〜夏, as the input method types it
const std::string kStored = "\u6625\uFF5E\u590F";  // 春～夏, as a code-page-932 file holds it

std::string Caption(int textId) {
  std::string text;
  EXPECT_TRUE(CLocalizeScript().GetCaption(textId, &text));
  return text;
}

// Every file below folder (relative path -> bytes).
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
struct Frame {
  std::string name;
  bool folder;
};
struct LayoutOnDisk {
  const char* what;
  std::vector<Frame> frames;
};

const std::vector<LayoutOnDisk>& Layouts() {
  static const std::vector<LayoutOnDisk> layouts = {
      {"only photo.zuk", {{"photo", true}}},
      {"photo.zuk and Photo.zuk", {{"photo", true}, {"Photo", true}}},
      {"a frame without its folder beside a case twin's", {{"Photo", true}, {"photo", false}}},
      {"\u6625\u301C\u590F and \u6625\uFF5E\u590F", {{kTyped, true}, {kStored, true}}},
  };
  return layouts;
}

// The names a road is given in a layout: each frame, and where case tells frames apart one
// that only case tells from them, which names no file there.
std::vector<std::string> NamesGiven(const LayoutOnDisk& layout) {
  std::vector<std::string> names;
  for (const Frame& f : layout.frames) names.push_back(f.name);
  if (layout.frames.front().name != kTyped) names.push_back("PHOTO");
  return names;
}

class CaseNames : public InstancesFlow {
 protected:
  void TearDown() override { Leave(); }

  // The layout made in folder: each frame saved apart by a run of its own with one picture,
  // then moved in (with its folder, or alone) as a file manager moves it.
  void MakeLayout(const LayoutOnDisk& layout, const std::string& folder) {
    stdfs::create_directories(folder);
    int n = 0;
    for (const Frame& f : layout.frames) {
      const std::string aside = folder + ".aside" + std::to_string(n++);
      stdfs::create_directories(aside);
      SaveDocumentWithPictures(aside + "/" + f.name + ".zuk", 1);
      if (HasFatalFailure()) return;
      stdfs::rename(aside + "/" + f.name + ".zuk", folder + "/" + f.name + ".zuk");
      if (f.folder) stdfs::rename(aside + "/" + f.name, folder + "/" + f.name);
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

  // Keeps the text of each message box shown until *finished, answered with answer; a modal
  // window of another kind (a file chooser shown again) is cancelled.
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
      QCoreApplication::sendEvent(Frame(), &drop);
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
  // of the folder spelled as it (none when that folder is missing); nothing when no frame is
  // spelled so. Nothing on disk changes.
  void ExpectOpened(const LayoutOnDisk& layout, const std::string& folder, const std::string& name,
                    const std::vector<std::string>& messages, const std::map<std::string, std::string>& before) {
    const std::string frame = fs::FromNativePath(folder + "/" + name + ".zuk");
    const Frame* own = nullptr;
    for (const Frame& f : layout.frames) {
      if (f.name == name) own = &f;
    }
    if (!own) {
      EXPECT_NE(Doc()->GetPathName(), frame) << "a frame spelled otherwise was opened for it";
      ASSERT_EQ(messages.size(), 1u) << "the missing frame was not told";
      EXPECT_NE(messages[0].find(Caption(kMissingText)), std::string::npos) << messages[0];
    } else {
      EXPECT_TRUE(messages.empty()) << messages.front();
      EXPECT_EQ(Doc()->GetPathName(), frame);
      const std::vector<std::string> pictures =
          own->folder ? std::vector<std::string>{fs::FromNativePath(folder + "/" + name + "/Image000.jpg")}
                      : std::vector<std::string>{};
      EXPECT_EQ(PicturesShown(), pictures) << "pictures of another frame";
    }
    EXPECT_EQ(Written(before, FilesBelow(folder)), std::set<std::string>{}) << "an open wrote";
  }

  // File > Save As with a document script, the native path typed into the file chooser; every
  // message box shown meanwhile is kept and answered with answer.
  std::vector<std::string> SaveAs(const std::string& nativePath, QMessageBox::StandardButton answer) {
    std::vector<std::string> messages;
    const auto finished = std::make_shared<bool>(false);
    WhenModal([this, nativePath, answer, &messages, finished](QWidget* modal) {
      auto* chooser = dynamic_cast<CSelectSaveDialog*>(modal);
      ASSERT_NE(chooser, nullptr) << "the save chooser did not open";
      const std::vector<int>& choices = chooser->GetChoices();
      const auto at = std::find(choices.begin(), choices.end(), kDocumentChoice);
      ASSERT_NE(at, choices.end()) << "no document-script choice";
      chooser->GetDlgItemAs<QComboBox>(CSelectSaveDialog::kListId)->setCurrentIndex(static_cast<int>(at - choices.begin()));
      WhenModal([this, nativePath, answer, &messages, finished](QWidget* fileModal) {
        auto* files = qobject_cast<QFileDialog*>(fileModal);
        ASSERT_NE(files, nullptr) << "the file chooser did not open";
        auto* name = files->findChild<QLineEdit*>("fileNameEdit");
        auto* box = files->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_TRUE(name && box);
        for (auto* view : files->findChildren<QAbstractItemView*>()) view->clearSelection();
        name->setText(QString::fromStdString(nativePath));
        AnswerMessages(answer, &messages, finished);
        QTest::mouseClick(box->button(QDialogButtonBox::Save), Qt::LeftButton);
      });
      ClickDialogButton(chooser, IDYES);
    });
    ChooseMenuCommand(kCmdFileSaveAs);
    *finished = true;
    return messages;
  }

  // A new page with a photo frame showing a picture of its own.
  void NewPageWithAPicture() {
    const std::string picture = zuftest::TempFolder() + "/new.jpg";
    QImage image(240, 180, QImage::Format_RGB32);
    image.fill(QColor(30, 160, 90));
    ASSERT_TRUE(image.save(QString::fromStdString(picture), "JPEG"));
    auto frame = std::make_unique<CInsertImageFrameItem>();
    const RECT r{100, 100, 350, 450};
    frame->SetRect(&r);
    frame->SetFrameNumber(1);
    ASSERT_EQ(frame->LoadImageFile(fs::FromNativePath(picture)), CImageFrameItem::kLoadOk);
    frame->SetHidden(FALSE);
    ASSERT_TRUE(Layout()->AddItem(0, frame.release()));
  }
};

// Each road opens the frame spelled as given, with the pictures of its own folder only, and a
// name no frame is spelled as opens nothing; no open writes.
TEST_F(CaseNames, EveryRoadOpensTheFrameSpelledAsGivenWithItsOwnPictures) {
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
      {
        SCOPED_TRACE(roads[0]);
        std::vector<std::string> messages;
        const auto finished = std::make_shared<bool>(false);
        AnswerMessages(QMessageBox::Ok, &messages, finished);
        ASSERT_TRUE(Launch(false, false, {native}));
        IdleOnce();
        *finished = true;
        ExpectOpened(layout, folder, name, messages, before);
        Leave();
      }
      ASSERT_TRUE(Launch(false, false));
      for (const char* road : {roads[1], roads[2], roads[3]}) {
        SCOPED_TRACE(road);
        // A new page before each road, so that what the road opens is its own.
        Doc()->SetModifiedFlag(FALSE);
        ASSERT_NE(App().OpenDocumentFile(nullptr), nullptr);
        Doc()->SetPathName("", FALSE);
        ASSERT_TRUE(PicturesShown().empty());
        const std::vector<std::string> messages = OpenBy(road, native);
        ExpectOpened(layout, folder, name, messages, before);
        if (HasFatalFailure()) return;
      }
      Leave();
    }
  }
}

// A frame's save writes that frame and the folder spelled as it, nothing else: a frame without
// its folder makes its own, never writes into a case twin's; one whose files cannot tell its
// folder from a twin's (〜 where ～ lies beside) is refused and writes nothing.
TEST_F(CaseNames, ASaveWritesTheFrameAndItsOwnFolderOnly) {
  int n = 0;
  for (const LayoutOnDisk& layout : Layouts()) {
    SCOPED_TRACE(layout.what);
    for (const Frame& f : layout.frames) {
      SCOPED_TRACE(f.name);
      const std::string folder = zuftest::TempFolder() + "/save" + std::to_string(n++);
      MakeLayout(layout, folder);
      if (HasFatalFailure()) return;
      const std::map<std::string, std::string> before = FilesBelow(folder);
      const std::string frame = fs::FromNativePath(folder + "/" + f.name + ".zuk");
      ASSERT_TRUE(Launch(false, false));
      ASSERT_NE(App().OpenDocumentFile(&frame), nullptr);
      std::vector<std::string> messages;
      const auto finished = std::make_shared<bool>(false);
      AnswerMessages(QMessageBox::Ok, &messages, finished);
      Doc()->SetModifiedFlag(TRUE);
      ChooseMenuCommand(kCmdFileSave);
      *finished = true;
      const std::map<std::string, std::string> after = FilesBelow(folder);
      const bool refused = f.name == kTyped;
      if (refused) {
        ASSERT_EQ(messages.size(), 1u) << "the refused save said nothing";
        EXPECT_NE(messages[0].find(kStored), std::string::npos) << messages[0];
        EXPECT_EQ(Written(before, after), std::set<std::string>{}) << "the refused save wrote";
      } else {
        EXPECT_TRUE(messages.empty()) << messages.front();
        for (const std::string& written : Written(before, after)) {
          EXPECT_TRUE(written == f.name + ".zuk" || written.rfind(f.name + "/", 0) == 0)
              << "the save wrote " << written;
        }
        EXPECT_EQ(after.count(f.name + "/THUMB.USF"), 1u) << "no folder of its own";
        // A frame that lost its folder has no picture left to write; one that kept it keeps it.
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
TEST_F(CaseNames, SaveAsWritesTheFileOfTheSpellingChosen) {
  const struct {
    const char* layout;  // one of Layouts()
    std::string typed;
    int questions;       // the chooser's own, naming the file
    bool refused;
  } cases[] = {
      {"only photo.zuk", "PHOTO", 0, false},
      {"photo.zuk and Photo.zuk", "PHOTO", 0, false},
      {"a frame without its folder beside a case twin's", "photo", 1, false},
      {"\u6625\u301C\u590F and \u6625\uFF5E\u590F", kTyped, 1, true},
      {"\u6625\u301C\u590F and \u6625\uFF5E\u590F", kStored, 1, false},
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
    NewPageWithAPicture();
    if (HasFatalFailure()) return;
    const std::vector<std::string> messages = SaveAs(folder + "/" + c.typed + ".zuk", QMessageBox::Yes);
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
