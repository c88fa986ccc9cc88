// A camera frame set registered in the frame folder, opened again and saved over itself, by
// Ctrl+S and by the close box's question (Save under the current name, Yes).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "dialogs/LayoutList.h"
#include "dialogs/SelectExistsLayoutDialog.h"
#include "dialogs/SelectStartDialog.h"
#include "tests/flows/SaveFlowFixture.h"

namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CameraSetResave : public SaveFlow {
 protected:
  std::string FrameFolder() const { return zuftest::TempFolder() + "/data/UDL"; }
  std::string SetPath() const { return FrameFolder() + "/CAMPUS_0.usm"; }

  // A portrait camera set registered as "CAMPUS_0"; the run ends.
  void RegisterSet() {
    ASSERT_TRUE(Launch(false, false));
    MakePage(CDSCPaperSettingDialog::kPortraitId);
    SaveThroughChooser(kRegisterShared, "CAMPUS");
    ASSERT_TRUE(messages_.empty()) << "the registration showed " << messages_.front();
    ASSERT_TRUE(std::filesystem::exists(SetPath()));
    Leave();
    messages_.clear();
  }

  // A start with the wizard: open an existing frame, the recent list's one row, Finish.
  void OpenFromRecentList() {
    bool listed = false;
    WhenModal([&listed](QWidget* modal) {
      auto* wizard = dynamic_cast<CNewWizard*>(modal);
      ASSERT_NE(wizard, nullptr) << "the wizard did not show";
      QTest::mouseClick(wizard->GetActivePage()->GetDlgItemWidget(CSelectStartDialog::kOpenFrameId),
                        Qt::LeftButton);
      QTest::mouseClick(wizard->GetDlgItemWidget(ID_WIZNEXT), Qt::LeftButton);
      auto* page = dynamic_cast<CSelectExistsLayoutDialog*>(wizard->GetActivePage());
      ASSERT_NE(page, nullptr) << "not the existing-frame page";
      auto* list = page->GetDlgItemAs<CLayoutList>(CSelectExistsLayoutDialog::kListId);
      ASSERT_NE(list, nullptr);
      listed = list->count() == 1;
      if (listed) list->setCurrentRow(0);
      QTest::mouseClick(wizard->GetDlgItemWidget(ID_WIZFINISH), Qt::LeftButton);
      if (wizard->isVisible()) wizard->reject();  // never hang the run
    });
    ASSERT_TRUE(Launch(false, true));
    ASSERT_TRUE(listed) << "the recent list does not hold the set alone";
    ASSERT_EQ(Doc()->GetPathName(), fs::FromNativePath(SetPath())) << "the set did not open";
  }

  void TearDown() override {
    StopWatchingMessages();
    SaveFlow::TearDown();
  }
  // The next modal window is closed, a message box's text kept in texts_.
  void CloseModalsKeepingTexts() {
    WhenModal([this](QWidget* modal) {
      if (auto* box = qobject_cast<QMessageBox*>(modal)) texts_.push_back(box->text().toStdString());
      if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
    });
  }
  // From here on every message box that comes up is closed and its text kept in texts_; other
  // windows are left to their answers.
  void WatchMessages() {
    StopWatchingMessages();
    texts_.clear();
    messageWatch_ = new QTimer(qApp);
    QObject::connect(messageWatch_, &QTimer::timeout, messageWatch_, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      texts_.push_back(box->text().toStdString());
      box->reject();
    });
    messageWatch_->start(10);
  }
  void StopWatchingMessages() { delete messageWatch_.data(); }
  void OpenAndClose(UINT command) {
    CloseModalsKeepingTexts();
    ChooseMenuCommand(command);
  }
  // The page's picture moved with the select tool: the set has changes to save.
  void MovePicture(double by) {
    ClickToolButton(kCmdToolSelect);
    Drag(PagePoint(0.3, 0.3), PagePoint(0.3 + by, 0.3 + by));
    ASSERT_TRUE(Doc()->IsModified()) << "the drag changed nothing";
  }

  // Ctrl+S on the main window as the user presses it; the texts of the messages it showed.
  std::vector<std::string> SaveWithCtrlS() {
    WatchMessages();
    if (!Frame()->isActiveWindow()) {
      Frame()->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(Frame()));
    }
    QTest::keyClick(Frame(), Qt::Key_S, Qt::ControlModifier);
    StopWatchingMessages();
    return texts_;
  }
  // The close box's question, once it comes, answered with the save under the current name and
  // Yes; the texts of the messages the save shows go to texts_.
  void AnswerCloseBoxWithSave(bool* asked) {
    WatchMessages();
    WhenModal([asked](QWidget* modal) {
      auto* chooser = dynamic_cast<CSelectSaveDialog*>(modal);
      ASSERT_NE(chooser, nullptr) << "the close box asked nothing";
      *asked = true;
      const std::vector<int>& offered = chooser->GetChoices();
      const auto at = std::find(offered.begin(), offered.end(), kSaveUnderCurrentName);
      ASSERT_NE(at, offered.end()) << "no save under the current name";
      chooser->GetDlgItemAs<QComboBox>(CSelectSaveDialog::kListId)
          ->setCurrentIndex(static_cast<int>(at - offered.begin()));
      ClickDialogButton(chooser, IDYES);
      if (chooser->isVisible()) chooser->reject();  // never hang the run
    });
  }

  QPointer<QTimer> messageWatch_;
  std::vector<std::string> texts_;
};

// The road of the report: a set registered by a fresh account, opened from the wizard's recent
// list, the picture tool clicked on the page, About, the manual and the environment dialog
// opened and closed, the picture dragged with the select tool; then both saves.
TEST_F(CameraSetResave, TheReportsStepsSaveTheRegisteredSetOnBothRoads) {
  ASSERT_TRUE(std::filesystem::is_empty(zuftest::TempFolder() + "/data"));
  ASSERT_NO_FATAL_FAILURE(RegisterSet());
  ASSERT_NO_FATAL_FAILURE(OpenFromRecentList());
  ClickToolButton(kCmdToolBackground);
  QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, PagePoint(0.5, 0.5));
  OpenAndClose(kCmdAppAbout);
  OpenAndClose(kCmdManual);
  OpenAndClose(kCmdEnvironment);
  MovePicture(0.1);

  // A page made stale before each save shows whether the save wrote the set again.
  const std::string page = FrameFolder() + "/CAMPUS00.usd";
  const auto rewritten = [&page] { return FileBytes(page).rfind("[HEADER]", 0) == 0; };
  zuftest::WriteNativeFile(page, "stale");
  EXPECT_EQ(SaveWithCtrlS(), std::vector<std::string>{});
  EXPECT_FALSE(Doc()->IsModified());
  EXPECT_TRUE(rewritten()) << "Ctrl+S did not write the set";

  MovePicture(-0.1);
  zuftest::WriteNativeFile(page, "stale");
  bool asked = false;
  AnswerCloseBoxWithSave(&asked);
  EXPECT_TRUE(RunUntilQuit([this] { Frame()->close(); })) << "the close box's save did not end the program";
  EXPECT_TRUE(asked);
  EXPECT_EQ(texts_, std::vector<std::string>{});
  End();
  EXPECT_TRUE(rewritten()) << "the close box's save did not write the set";
}

// A save that cannot put the set in place (a folder stands where one of its pages belongs)
// names the set's file in its message on both roads, and leaves the set as it was.
TEST_F(CameraSetResave, AFailedSaveNamesTheFileOnBothRoadsAndLeavesTheSetAsItWas) {
  std::filesystem::create_directories(FrameFolder());
  ASSERT_NO_FATAL_FAILURE(RegisterSet());
  std::vector<std::string> shown;
  ASSERT_TRUE(LaunchWith(SetPath(), &shown));
  ASSERT_EQ(Doc()->GetPathName(), fs::FromNativePath(SetPath())) << "the set did not open";
  std::string page;
  for (const auto& entry : std::filesystem::directory_iterator(FrameFolder()))
    if (entry.path().extension() == ".usd") page = std::max(page, entry.path().string());
  ASSERT_FALSE(page.empty()) << "the set has no pages";
  std::filesystem::remove(page);
  std::filesystem::create_directory(page);
  MovePicture(0.1);
  const std::string before = FileBytes(SetPath());
  const std::vector<std::string> expected{"ファイルを保存できませんでした。\n" + SetPath()};

  EXPECT_EQ(SaveWithCtrlS(), expected);
  EXPECT_TRUE(Doc()->IsModified());
  EXPECT_EQ(FileBytes(SetPath()), before);

  bool asked = false;
  AnswerCloseBoxWithSave(&asked);
  EXPECT_FALSE(Frame()->close()) << "the window closed without its changes saved";
  StopWatchingMessages();
  EXPECT_TRUE(asked);
  EXPECT_EQ(texts_, expected);
  EXPECT_TRUE(Doc()->IsModified());
  EXPECT_EQ(FileBytes(SetPath()), before);
}

}  // namespace
