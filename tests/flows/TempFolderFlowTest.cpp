// The program started on a saved frame of 15 photos while its temporary folder cannot take the
// photos' working copies (TMPDIR missing, refusing new files, full), and the same folder failing
// while the frame is open: the user reads why, naming the folder, the frame stays on the recent
// files, and after Ctrl+S the frame file and its companion folder are byte for byte as they were.
// Under a file size limit the program's own start is what keeps the limit's signal from ending
// it: this process leaves the signal as the program sets it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <csignal>

#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "layout/InsertImageFrameItem.h"
#include "platform/Fs.h"
#include "platform/Settings.h"
#include "tests/common/FileTree.h"
#include "tests/common/TempFolderTrouble.h"
#include "tests/flows/FlowFixture.h"

namespace {

constexpr int kPhotos = 15;
// Smaller than every photo, far larger than the settings the program writes meanwhile.
constexpr rlim_t kTinyFiles = 64 * 1024;

enum class Trouble { kMissing, kRefusing, kFileSizeLimit, kFullTmpfs };

const char* NameOf(Trouble trouble) {
  switch (trouble) {
    case Trouble::kMissing: return "TMPDIR missing";
    case Trouble::kRefusing: return "TMPDIR read-only";
    case Trouble::kFileSizeLimit: return "no room (file size limit)";
    case Trouble::kFullTmpfs: return "no room (full tmpfs)";
  }
  return "";
}

// What the user reads about the folder.
std::string Why(Trouble trouble, const std::string& folder) {
  switch (trouble) {
    case Trouble::kMissing: return "一時フォルダ「" + folder + "」が見つからないため、作業用のファイルを作れません。";
    case Trouble::kRefusing: return "一時フォルダ「" + folder + "」に書き込めないため、作業用のファイルを作れません。";
    // A file-size limit is told as what it is, not as a full folder.
    case Trouble::kFileSizeLimit:
      return "ファイルの大きさの上限を超えるため、フォルダ「" + folder + "」にファイルを書き込めません。";
    case Trouble::kFullTmpfs: break;
  }
  return "一時フォルダ「" + folder + "」がいっぱいのため、作業用のファイルを作れません。";
}

class TempFolderFlow : public FlowFixture {
 protected:
  // Whatever an earlier start in this process made of the file size signal goes: each test's own
  // start of the program must ignore it.
  TempFolderFlow() { std::signal(SIGXFSZ, SIG_DFL); }
  void TearDown() override {
    StopWatching();
    Leave();
    trouble_.reset();
  }

  std::string Folder() const { return zuftest::TempFolder() + "/frames"; }
  std::string DocumentPath() const { return Folder() + "/holiday.zuk"; }

  // The frame of kPhotos photos (noise, so each is far above kTinyFiles), saved by a run of its
  // own while all is well; the store is reset after, so later runs start as the user's would.
  void SaveFrame() {
    std::filesystem::create_directories(Folder() + "/photos");
    ASSERT_TRUE(Launch(false, false));
    std::mt19937 random(7);
    for (int i = 0; i < kPhotos; ++i) {
      QImage image(480, 360, QImage::Format_RGB32);
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, random() | 0xFF000000u);
      const std::string photo = Folder() + "/photos/photo" + std::to_string(i) + ".jpg";
      ASSERT_TRUE(image.save(QString::fromStdString(photo), "JPEG", 90));
      ASSERT_GT(std::filesystem::file_size(photo), kTinyFiles);
      auto frame = std::make_unique<CInsertImageFrameItem>();
      const LONG left = 100 + (i % 5) * 300, top = 100 + (i / 5) * 400;
      const RECT r{left, top, left + 250, top + 350};
      frame->SetRect(&r);
      frame->SetFrameNumber(i + 1);
      ASSERT_EQ(frame->LoadImageFile(fs::FromNativePath(photo)), CImageFrameItem::kLoadOk);
      frame->SetHidden(FALSE);
      ASSERT_TRUE(Layout()->AddItem(0, frame.release()));
    }
    ASSERT_TRUE(Doc()->OnSaveDocument(fs::FromNativePath(DocumentPath())));
    Leave();
    std::filesystem::remove_all(Folder() + "/photos");
    std::filesystem::remove(StoreFile());
    // The user has opened it before: it is on the recent files.
    settings::UserSettings store(CZUFEditorApp::kRegistryKey, CZUFEditorApp::kAppTitle);
    ASSERT_TRUE(
        store.SetString("RecentUsedFile", "RecentUsedFile1", fs::FromNativePath(DocumentPath())));
    saved_ = zuftest::FileTree(Folder());
    ASSERT_EQ(saved_.size(), static_cast<std::size_t>(kPhotos + 2)) << "the frame, its thumbnail, its photos";
  }

  // Makes the trouble (kept until the test ends); false with the reason printed when the
  // machine cannot make it. folder_ is then the folder TMPDIR names.
  bool MakeTrouble(Trouble trouble) {
    trouble_ = std::make_unique<TroubleState>();
    const std::string tmp = zuftest::TempFolder() + "/tmp-trouble";
    folder_ = tmp;
    switch (trouble) {
      case Trouble::kMissing:
        trouble_->tmpdir = std::make_unique<zuftest::TmpDirAs>(tmp);
        return true;
      case Trouble::kRefusing:
        trouble_->refusing = std::make_unique<zuftest::RefusingFolder>(tmp);
        if (!trouble_->refusing->Ready()) return Skip(trouble_->refusing->Why());
        trouble_->tmpdir = std::make_unique<zuftest::TmpDirAs>(tmp);
        return true;
      case Trouble::kFileSizeLimit:
        folder_ = zuftest::TempFolder() + "/tmp";
        trouble_->limit = std::make_unique<zuftest::FileSizeLimit>(
            kTinyFiles, zuftest::FileSizeLimit::kAsTheProgramSetsIt);
        return trouble_->limit->Ready() || Skip("no file size limit can be set");
      case Trouble::kFullTmpfs:
        trouble_->small = std::make_unique<zuftest::SmallFolder>(tmp, "size=96k");
        if (!trouble_->small->Ready()) return Skip(trouble_->small->Why());
        trouble_->tmpdir = std::make_unique<zuftest::TmpDirAs>(tmp);
        return true;
    }
    return false;
  }

  // From here on every modal window is closed (a message box's text kept, any other window
  // cancelled and its class named).
  void WatchModals() {
    StopWatching();
    shown_.clear();
    watch_ = new QTimer(qApp);
    QObject::connect(watch_, &QTimer::timeout, watch_, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible()) return;
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        shown_.push_back(box->text().toStdString());
      } else {
        shown_.push_back(std::string("window ") + modal->metaObject()->className());
      }
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    watch_->start(10);
  }
  void StopWatching() { delete watch_.data(); }

  // Ctrl+S on the main window as the user presses it.
  void PressCtrlS() {
    if (!Frame()->isActiveWindow()) {
      Frame()->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    }
    QTest::keyClick(Frame(), Qt::Key_S, Qt::ControlModifier);
  }

  std::string OpenRefused(Trouble trouble) const {
    return "フレームファイルを開けませんでした。\n" + DocumentPath() + "\n" + Why(trouble, folder_);
  }
  std::string SaveFailed(Trouble trouble) const {
    return "ファイルを保存できませんでした。\n" + DocumentPath() + "\n" + Why(trouble, folder_);
  }
  // The frame is sound: it stays on the recent files.
  bool OnRecentFiles() {
    const std::vector<std::string>& recent = App().GetRecentFileList();
    return std::count(recent.begin(), recent.end(), fs::FromNativePath(DocumentPath())) == 1;
  }

  struct TroubleState {
    std::unique_ptr<zuftest::RefusingFolder> refusing;
    std::unique_ptr<zuftest::SmallFolder> small;
    std::unique_ptr<zuftest::TmpDirAs> tmpdir;
    std::unique_ptr<zuftest::FileSizeLimit> limit;
    ~TroubleState() {
      limit.reset();
      tmpdir.reset();
      small.reset();
      refusing.reset();
    }
  };
  std::unique_ptr<TroubleState> trouble_;
  std::string folder_;
  std::map<std::string, std::string> saved_;
  QPointer<QTimer> watch_;
  std::vector<std::string> shown_;

 private:
  static bool Skip(const std::string& why) {
    std::cout << "[  SKIPPED ] " << why << "\n";
    return false;
  }
};

std::string ParamName(const testing::TestParamInfo<Trouble>& info) {
  switch (info.param) {
    case Trouble::kMissing: return "Missing";
    case Trouble::kRefusing: return "ReadOnly";
    case Trouble::kFileSizeLimit: return "FileSizeLimit";
    case Trouble::kFullTmpfs: return "FullTmpfs";
  }
  return "";
}

class TempFolderOnOpen : public TempFolderFlow, public testing::WithParamInterface<Trouble> {};

// The frame handed to the program at its start, as a double click in a file manager does.
TEST_P(TempFolderOnOpen, TheOpenSaysWhyAndCtrlSLeavesTheFrameAsItWas) {
  ASSERT_NO_FATAL_FAILURE(SaveFrame());
  if (!MakeTrouble(GetParam())) GTEST_SKIP() << "the machine cannot make " << NameOf(GetParam());
  WatchModals();
  ASSERT_TRUE(Launch(false, false, {DocumentPath()}));
  EXPECT_EQ(shown_, std::vector<std::string>{OpenRefused(GetParam())});
  EXPECT_TRUE(Doc()->GetPathName().empty()) << "the frame was opened without its photos";
  EXPECT_TRUE(OnRecentFiles());
  shown_.clear();
  ASSERT_NO_FATAL_FAILURE(PressCtrlS());
  // Nothing is saved over the frame: a new layout has no name to save under (the chooser asks).
  for (const std::string& s : shown_) EXPECT_EQ(s.rfind("window ", 0), 0u) << s;
  EXPECT_EQ(zuftest::FileTree(Folder()), saved_);
  StopWatching();
}

INSTANTIATE_TEST_SUITE_P(Troubles, TempFolderOnOpen,
                         testing::Values(Trouble::kMissing, Trouble::kRefusing, Trouble::kFileSizeLimit,
                                         Trouble::kFullTmpfs),
                         ParamName);

class TempFolderWhileOpen : public TempFolderFlow, public testing::WithParamInterface<Trouble> {};

// The folder goes or fills while the frame is open: Ctrl+S fails, says so after the frame's
// name, and leaves the frame's files byte for byte.
TEST_P(TempFolderWhileOpen, CtrlSSaysWhyAndLeavesTheFrameAsItWas) {
  ASSERT_NO_FATAL_FAILURE(SaveFrame());
  WatchModals();
  ASSERT_TRUE(Launch(false, false, {DocumentPath()}));
  ASSERT_EQ(shown_, std::vector<std::string>{});
  ASSERT_EQ(Doc()->GetPathName(), fs::FromNativePath(DocumentPath()));
  if (!MakeTrouble(GetParam())) GTEST_SKIP() << "the machine cannot make " << NameOf(GetParam());
  ASSERT_NO_FATAL_FAILURE(PressCtrlS());
  EXPECT_EQ(shown_, std::vector<std::string>{SaveFailed(GetParam())});
  EXPECT_EQ(zuftest::FileTree(Folder()), saved_);
  EXPECT_TRUE(OnRecentFiles());
  StopWatching();
  trouble_.reset();
  // Mended, the same keys save.
  shown_.clear();
  WatchModals();
  ASSERT_NO_FATAL_FAILURE(PressCtrlS());
  EXPECT_EQ(shown_, std::vector<std::string>{});
  StopWatching();
}

INSTANTIATE_TEST_SUITE_P(Troubles, TempFolderWhileOpen,
                         testing::Values(Trouble::kMissing, Trouble::kRefusing, Trouble::kFileSizeLimit,
                                         Trouble::kFullTmpfs),
                         ParamName);

}  // namespace
