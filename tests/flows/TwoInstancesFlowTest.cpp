// Two instances for one user that do not see each other (each runtime folder has its own
// single-instance lock) but share the temporary folder. The first runs in this test process
// with a document of pictures open; the others are programs in processes of their own. However
// another instance starts and ends, the first's working copies stay, and its next save writes
// every picture. What an instance killed before its end left is removed by a later start.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <QDialog>

#include <signal.h>

#include "tests/flows/InstanceProcesses.h"

namespace {

namespace stdfs = std::filesystem;

class TwoInstances : public InstancesFlow {
 protected:
  // The first instance: this process's program with the document open; its working copies.
  std::vector<std::string> LaunchFirst(const std::string& document, std::size_t pictures) {
    EXPECT_TRUE(Launch(false, false, {document}));
    if (!Doc()) return {};
    const std::vector<std::string> copies = instances::WorkingCopies(Layout());
    EXPECT_EQ(copies.size(), pictures) << "the document did not open with its pictures";
    EXPECT_TRUE(instances::MissingFiles(copies).empty());
    return copies;
  }
  // The instance folder the working copies lie in.
  static std::string FolderOf(const std::string& copy) {
    return stdfs::path(copy).parent_path().parent_path().string();
  }
};

TEST_F(TwoInstances, ASecondInstancesEndByAnyRoadLeavesTheFirstsWorkingCopiesAndItsSaveWritesThePictures) {
  constexpr int kPictures = 15;
  const std::string document = zuftest::TempFolder() + "/fifteen.zuk";
  SaveDocumentWithPictures(document, kPictures);
  if (HasFatalFailure()) return;
  const std::vector<std::string> copies = LaunchFirst(document, kPictures);
  ASSERT_FALSE(copies.empty());
  // A change for the save to write: a line drawn on the page.
  ClickToolButton(kCmdToolLine);
  Drag(PagePoint(0.1, 0.9), PagePoint(0.7, 0.9));
  ASSERT_EQ(ItemCount(), kPictures + 1);
  ASSERT_TRUE(Doc()->IsModified());

  const std::string runtime = zuftest::TempFolder() + "/runtime";
  const struct {
    const char* road;
    bool ownRuntime;  // false: the first's runtime folder, so the start hands over to it
    bool closeBox;    // true: the close box, else SIGTERM
  } roads[] = {
      {"a second start handing over to the first", false, false},
      {"a second instance ended by SIGTERM", true, false},
      {"another second instance ended by its close box", true, true},
  };
  int n = 0;
  for (const auto& r : roads) {
    SCOPED_TRACE(r.road);
    const std::string own = instances::MakeRuntimeFolder("runtime-" + std::to_string(++n));
    QProcess* second = nullptr;
    if (!r.ownRuntime) {
      // It finds the first's lock, hands over and ends by itself.
      second = StartInstance(ZUF_EDITOR_EXE, runtime);
    } else if (r.closeBox) {
      second = StartInstance(ZUF_CLOSE_BOX_EDITOR_EXE, own);
      QByteArray said;
      ASSERT_TRUE(QTest::qWaitFor([&] {
        said += second->readAllStandardOutput();
        return said.contains("ready\n");
      }, 60000)) << "the second instance never got to its main loop";
      EXPECT_EQ(instances::InstanceFolders().size(), 2u) << "the second instance has no folder of its own";
      second->write("close\n");
    } else {
      second = StartInstance(ZUF_EDITOR_EXE, own);
      ASSERT_TRUE(QTest::qWaitFor([&own] { return instances::Serves(own); }, 60000))
          << "the second instance never served its hand-over";
      ASSERT_EQ(kill(static_cast<pid_t>(second->processId()), SIGTERM), 0);
    }
    ExpectCleanEnd(second);
    EXPECT_EQ(instances::MissingFiles(copies), std::vector<std::string>{}) << "the first's working copies went";
    EXPECT_EQ(instances::InstanceFolders(), std::set<std::string>{FolderOf(copies[0])})
        << "the second instance's folder stayed, or the first's went";
    if (r.ownRuntime) {
      EXPECT_TRUE(instances::IsEmptyFolder(own)) << "left in the runtime folder: " << instances::Listing(own);
    }
  }

  // Ctrl+S's command, as the user gives it; a message would be an error.
  std::vector<std::string> shown;
  WhenModal([&shown](QWidget* message) {
    shown.push_back(message->metaObject()->className());
    static_cast<QDialog*>(message)->reject();
  });
  ChooseMenuCommand(kCmdFileSave);
  EXPECT_EQ(shown, std::vector<std::string>{}) << "the save showed a message";
  EXPECT_FALSE(Doc()->IsModified()) << "the save failed";
  int saved = 0;
  for (const auto& e : stdfs::directory_iterator(zuftest::TempFolder() + "/fifteen")) {
    const std::string name = e.path().filename().string();
    if (name.rfind("Image", 0) != 0) continue;
    ++saved;
    const std::string bytes = zuftest::ReadNativeFile(e.path().string());
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8") << name << " is no picture";
  }
  EXPECT_EQ(saved, kPictures) << "the companion folder does not hold the pictures";
}

TEST_F(TwoInstances, AKilledInstancesFolderGoesAtALaterStartAndALiveInstancesFolderStays) {
  const std::string document = zuftest::TempFolder() + "/three.zuk";
  SaveDocumentWithPictures(document, 3);
  if (HasFatalFailure()) return;
  const std::vector<std::string> copies = LaunchFirst(document, 3);
  ASSERT_FALSE(copies.empty());
  const std::string first = FolderOf(copies[0]);

  const std::set<std::string> live(copies.begin(), copies.end());
  const std::string killedRuntime = instances::MakeRuntimeFolder("runtime-killed");
  QProcess* killed = StartInstance(ZUF_EDITOR_EXE, killedRuntime, {QString::fromStdString(document)});
  std::set<std::string> left;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    left = instances::WorkingCopiesBesides(live);
    return left.size() >= 3;
  }, 60000)) << "the killed instance never held its own working copies";
  ASSERT_EQ(kill(static_cast<pid_t>(killed->processId()), SIGKILL), 0);
  ASSERT_TRUE(QTest::qWaitFor([killed] { return killed->state() == QProcess::NotRunning; }, 60000));
  EXPECT_EQ(killed->exitStatus(), QProcess::CrashExit);
  ASSERT_EQ(instances::MissingFiles(left), std::vector<std::string>{}) << "nothing was left to remove";
  const std::set<std::string> leftFolders = instances::InstanceFolders();

  const std::string laterRuntime = instances::MakeRuntimeFolder("runtime-later");
  QProcess* later = StartInstance(ZUF_EDITOR_EXE, laterRuntime);
  ASSERT_TRUE(QTest::qWaitFor([&laterRuntime] { return instances::Serves(laterRuntime); }, 60000))
      << "the later instance never served its hand-over";
  EXPECT_EQ(instances::MissingFiles(left).size(), left.size()) << "the killed instance's working copies stayed";
  for (const std::string& folder : leftFolders) {
    if (folder != first) {
      EXPECT_FALSE(stdfs::exists(folder)) << "the killed instance's folder stayed";
    }
  }
  EXPECT_EQ(instances::MissingFiles(copies), std::vector<std::string>{}) << "the live instance's working copies went";
  ASSERT_EQ(kill(static_cast<pid_t>(later->processId()), SIGTERM), 0);
  ExpectCleanEnd(later);
  EXPECT_EQ(instances::InstanceFolders(), std::set<std::string>{first});
  EXPECT_EQ(instances::MissingFiles(copies), std::vector<std::string>{});
}

}  // namespace
