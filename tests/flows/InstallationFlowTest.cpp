// The installed program's own files: saving into a frame folder that does not exist yet, and
// the program started without its localization file or its resource folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <QDialog>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>

#include "app/EditorCommandIds.h"
#include "platform/Fs.h"
#include "tests/flows/FlowFixture.h"

namespace {

using Installation = FlowFixture;

TEST_F(Installation, AFrameIsRegisteredIntoAFrameFolderNotMadeYet) {
  ASSERT_TRUE(Launch(false, false));
  ClickToolButton(kCmdToolFrame);
  Drag(PagePoint(0.2, 0.2), PagePoint(0.6, 0.5));
  ASSERT_EQ(ItemCount(), 1);
  // A fresh account: not even the frame folder's parent exists.
  const std::string folder = zuftest::TempFolder() + "/data/sibling/Frame";
  ASSERT_FALSE(std::filesystem::exists(zuftest::TempFolder() + "/data/sibling"));
  const std::string target = fs::FromNativePath(folder + "/first.usd");
  // A failure shows its message; it is recorded and closed, so that the run goes on.
  std::string message;
  WhenModal([&message](QWidget* box) {
    message = box->windowTitle().toStdString() + ": " + box->findChild<QLabel*>()->text().toStdString();
    static_cast<QDialog*>(box)->reject();
  });
  EXPECT_TRUE(Doc()->OnSaveDocument(target));
  EXPECT_EQ(message, "");
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/first.usd"));
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/first/THUMB.USF"));
  Doc()->SetModifiedFlag(FALSE);
  EXPECT_TRUE(RunUntilQuit([this] { ChooseMenuCommand(kCmdAppExit); }));
}

// The program copied into a folder of its own, started and stopped again once it has said on
// standard error what it missed (its message box then waits for the user).
std::string StandardErrorOfCopy(const std::string& folder) {
  const std::string program = folder + "/ZUFEditor";
  std::filesystem::copy_file(ZUF_EDITOR_EXE, program);
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  run.setProcessEnvironment(env);
  run.start(QString::fromStdString(program), {});
  if (!run.waitForStarted(5000)) return "<not started>";
  std::string text;
  for (int i = 0; i < 600 && text.find('\n') == std::string::npos; ++i) {
    run.waitForReadyRead(100);
    text += run.readAllStandardError().toStdString();
    if (run.state() == QProcess::NotRunning) break;
  }
  run.kill();
  run.waitForFinished(5000);
  return text;
}

TEST_F(Installation, AMissingLocalizationFileOrResourceFolderIsNamedOnStandardError) {
  const std::string bare = zuftest::TempFolder() + "/bare";
  std::filesystem::create_directories(bare);
  const std::string withoutLocalization = StandardErrorOfCopy(bare);
  EXPECT_NE(withoutLocalization.find(bare + "/Localize.ini"), std::string::npos) << withoutLocalization;

  const std::string noRes = zuftest::TempFolder() + "/nores";
  std::filesystem::create_directories(noRes);
  std::filesystem::copy_file(std::string(ZUF_FLOWS_PROGRAM_FOLDER) + "/Localize.ini", noRes + "/Localize.ini");
  const std::string withoutResources = StandardErrorOfCopy(noRes);
  EXPECT_NE(withoutResources.find(noRes + "/res"), std::string::npos) << withoutResources;
}

}  // namespace
