// The session ended from outside: the signals a service manager or a logout (SIGTERM), a closed
// terminal (SIGHUP) and Ctrl+C (SIGINT) send, and the desktop session's request to commit the
// data. The program leaves by its one road out: settings and recent files written, its own work
// folder removed and another instance's kept, the runtime folder as it was found, status 0;
// nobody is asked anything, and unsaved changes are written nowhere.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QDialog>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSessionManager>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include "app/SingleInstance.h"
#include "foundation/TempFolders.h"
#include "platform/Fs.h"
#include "tests/common/SignalDisposition.h"
#include "tests/common/TempFolderTrouble.h"
#include "tests/common/WaitUntil.h"
#include "tests/flows/FlowFixture.h"
#include "tests/flows/InstanceProcesses.h"

namespace {

class SessionEnd : public InstancesFlow {
 protected:
  // This process's work folder with a file in it, as a run that decoded pictures has it; native.
  static std::string MakeWorkFolder() {
    std::string folder;
    EXPECT_TRUE(GetTempImageFolder(&folder, TRUE));
    const std::string native = fs::ToNativePath(folder);
    zuftest::WriteNativeFile(native + "/decoded.bmp", "BM");
    return native;
  }
  // A frame drawn on the page: the document has a change.
  void Change() {
    ClickToolButton(kCmdToolFrame);
    Drag(PagePoint(0.2, 0.2), PagePoint(0.6, 0.5));
    ASSERT_EQ(ItemCount(), 1);
    ASSERT_TRUE(Doc()->IsModified());
  }

 private:
  // The program in this process takes the signals only where the run did not ignore them.
  zuftest::SessionSignalsAtDefault m_signals;
};

// The built program, in a process of its own, ended by each signal as it runs.
TEST_F(SessionEnd, EachEndingSignalWritesTheSettingsAndRecentFilesAndRemovesItsWorkFolderAndLock) {
  const std::string document = zuftest::TempFolder() + "/opened.zuk";
  SaveDocumentWithPictures(document, 1);
  if (HasFatalFailure()) return;
  const std::string runtime = zuftest::TempFolder() + "/runtime";
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(testing::Message() << "signal " << signal);
    std::filesystem::remove(StoreFile());
    Store("ShowOpeningOnStartUp", 0);
    Store("ShowNewWizardOnStartUp", 0);
    // Another instance's, which the program's end must leave alone.
    const std::string work = MakeWorkFolder();
    const std::set<std::string> before = instances::WorkingCopiesThere();
    EXPECT_TRUE(instances::IsEmptyFolder(runtime)) << "the last run left: " << instances::Listing(runtime);

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    // Whatever this test run was started with, the program starts with the signals as a
    // session gives them.
    program.setChildProcessModifier([] {
      for (const int s : {SIGTERM, SIGHUP, SIGINT}) ::signal(s, SIG_DFL);
    });
    program.start(ZUF_EDITOR_EXE, {QString::fromStdString(document)});
    ASSERT_TRUE(program.waitForStarted(30000));
    // The hand-over is served once the program has taken the signals.
    ASSERT_TRUE(QTest::qWaitFor([] { return zuftest::IsServed(SingleInstance::SocketPath()); }, 60000))
        << "the program never served the hand-over";
    // The working copy of the document's picture, in its own work folder.
    std::set<std::string> own;
    ASSERT_TRUE(QTest::qWaitFor([&] {
      own = instances::WorkingCopiesBesides(before);
      return !own.empty();
    }, 60000)) << "the program made no working copy";
    ASSERT_EQ(kill(static_cast<pid_t>(program.processId()), signal), 0);
    ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "the signal killed the program";
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(Stored("ShowToolBoxWindow"), 1) << "the settings were not written";
    EXPECT_EQ(StoredText("RecentUsedFile", "RecentUsedFile1"), fs::FromNativePath(document))
        << "the recent files were not written";
    EXPECT_FALSE(std::filesystem::exists(SingleInstance::LockPath())) << "the lock file stayed";
    EXPECT_FALSE(std::filesystem::exists(SingleInstance::SocketPath()))
        << "the hand-over socket stayed";
    EXPECT_EQ(instances::WorkingCopiesBesides(before), std::set<std::string>{}) << "its working copies stayed";
    EXPECT_EQ(instances::InstanceFolders().size(), 1u) << "not this process's instance folder alone is left";
    EXPECT_TRUE(std::filesystem::exists(work + "/decoded.bmp")) << "another instance's work folder went";
    EXPECT_TRUE(instances::IsEmptyFolder(runtime)) << "left in the runtime folder: " << instances::Listing(runtime);
  }
}

// The built program ended by each signal while its settings file takes no write (a read-only
// file, a read-only folder, a full disk), with a change of that run (the frame it opened is a
// new recent file): it ends, status 0, asking nothing; standard error names the file and why.
// The next start tells the user once; the start after it says nothing.
TEST_F(SessionEnd, ASignalEndsARunWhoseSettingsTakeNoWriteAndTheNextStartTellsItOnce) {
  const std::string document = zuftest::TempFolder() + "/opened.zuk";
  SaveDocumentWithPictures(document, 1);
  if (HasFatalFailure()) return;
  const std::string folder = zuftest::TempFolder() + "/config/Morva";
  enum Trouble { kReadOnlyFile, kReadOnlyFolder, kFullDisk };
  const struct {
    const char* what;
    Trouble trouble;
  } troubles[] = {{"a read-only file", kReadOnlyFile}, {"a read-only folder", kReadOnlyFolder}, {"a full disk", kFullDisk}};
  std::string skipped;
  int n = 0;
  for (const auto& t : troubles) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
      SCOPED_TRACE(testing::Message() << t.what << ", signal " << signal);
      std::filesystem::remove_all(zuftest::TempFolder() + "/state");
      std::filesystem::remove_all(folder);
      std::filesystem::create_directories(folder);
      std::unique_ptr<zuftest::SmallFolder> small;
      if (t.trouble == kFullDisk) {
        small = std::make_unique<zuftest::SmallFolder>(folder);
        if (!small->Ready()) {
          skipped += std::string(t.what) + ": " + small->Why() + "; ";
          break;
        }
      }
      Store("ShowOpeningOnStartUp", 0);
      Store("ShowNewWizardOnStartUp", 0);
      const std::string stored = zuftest::ReadNativeFile(StoreFile());
      std::unique_ptr<zuftest::ReadOnlyFolder> readOnly;
      if (t.trouble == kReadOnlyFile) {
        ASSERT_TRUE(fs::SetReadOnly(fs::FromNativePath(StoreFile()), true));
      } else if (t.trouble == kReadOnlyFolder) {
        readOnly = std::make_unique<zuftest::ReadOnlyFolder>(folder);
        if (!readOnly->Ready()) {
          skipped += std::string(t.what) + ": " + readOnly->Why() + "; ";
          break;
        }
      } else {
        ASSERT_TRUE(zuftest::FillUp(folder));
      }

      const std::string runtime = instances::MakeRuntimeFolder("runtime-trouble-" + std::to_string(++n));
      const std::set<std::string> before = instances::WorkingCopiesThere();
      QProcess program;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("QT_QPA_PLATFORM", "offscreen");
      env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
      program.setProcessEnvironment(env);
      program.setChildProcessModifier([] {
        for (const int s : {SIGTERM, SIGHUP, SIGINT}) ::signal(s, SIG_DFL);
      });
      program.start(ZUF_EDITOR_EXE, {QString::fromStdString(document)});
      ASSERT_TRUE(program.waitForStarted(30000));
      ASSERT_TRUE(QTest::qWaitFor([&runtime] { return instances::Serves(runtime); }, 60000))
          << "the program never served the hand-over";
      ASSERT_TRUE(QTest::qWaitFor([&] { return !instances::WorkingCopiesBesides(before).empty(); }, 60000))
          << "the program did not open the frame";
      ASSERT_EQ(kill(static_cast<pid_t>(program.processId()), signal), 0);
      const bool ended = program.waitForFinished(60000);
      if (!ended) {
        program.kill();
        program.waitForFinished(30000);
      }
      ASSERT_TRUE(ended) << "the program did not end: a question waits";
      EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "the signal killed the program";
      EXPECT_EQ(program.exitCode(), 0);
      const std::string said = program.readAllStandardError().toStdString();
      EXPECT_NE(said.find("not saved: " + StoreFile() + ": "), std::string::npos) << said;
      EXPECT_EQ(zuftest::ReadNativeFile(StoreFile()), stored) << "the file changed";

      // The next start tells it, once, whatever the trouble is now.
      for (const int start : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "start " << start << " after the signal");
        QProcess* next = StartInstance(ZUF_CLOSE_BOX_EDITOR_EXE, runtime);
        QByteArray out;
        ASSERT_TRUE(QTest::qWaitFor([&] {
          out += next->readAllStandardOutput();
          return out.contains("ready\n") || next->state() == QProcess::NotRunning;
        }, 60000)) << "the next start neither ran nor ended";
        ASSERT_TRUE(out.contains("ready\n")) << out.toStdString();
        next->write("close\n");
        ExpectCleanEnd(next);
        out += next->readAllStandardOutput();
        const std::vector<std::string> messages = instances::MessagesSaid(out);
        if (start == 1) {
          ASSERT_EQ(messages.size(), 1u) << out.toStdString();
          EXPECT_NE(messages[0].find("前回変更した設定"), std::string::npos) << messages[0];
          EXPECT_NE(messages[0].find(StoreFile() + "\n"), std::string::npos) << messages[0];
        } else {
          EXPECT_EQ(messages, std::vector<std::string>{}) << "told again";
        }
      }
      readOnly.reset();
      small.reset();
      if (t.trouble == kReadOnlyFile) fs::SetReadOnly(fs::FromNativePath(StoreFile()), false);
      if (HasFailure()) return;
    }
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// The program of this process takes the signal with a change unsaved: in the main loop, and
// while the save question of Exit waits for an answer nobody will give.
TEST_F(SessionEnd, ASignalEndsTheRunWithoutAQuestionAndWritesTheChangesNowhere) {
  const struct {
    const char* when;
    bool duringQuestion;
  } cases[] = {{"in the main loop", false}, {"while the save question is open", true}};
  const std::string document = zuftest::TempFolder() + "/changed.zuk";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    std::filesystem::remove(StoreFile());
    ASSERT_TRUE(Launch(false, false));
    ASSERT_TRUE(instances::SignalTaken(SIGTERM)) << "the program does not take SIGTERM";
    ASSERT_TRUE(Doc()->OnSaveDocument(fs::FromNativePath(document)));
    const std::string saved = zuftest::ReadNativeFile(document);
    ASSERT_FALSE(saved.empty());
    Change();
    Frame()->move(50, 40);
    QCoreApplication::processEvents();
    const QRect main = Frame()->frameGeometry();

    int questions = 0;
    bool ended = false;
    if (c.duringQuestion) {
      WhenModal([&questions](QWidget*) {
        ++questions;
        raise(SIGTERM);
      });
      ended = RunUntilQuit([this] { ChooseMenuCommand(kCmdAppExit); });
    } else {
      // A question would be an error; answered, so the run goes on to the checks.
      WhenModal([&questions](QWidget* modal) {
        ++questions;
        static_cast<QDialog*>(modal)->reject();
      });
      ended = RunUntilQuit([] { raise(SIGTERM); });
    }
    EXPECT_TRUE(ended) << "the signal did not end the run";
    EXPECT_EQ(questions, c.duringQuestion ? 1 : 0);
    EXPECT_EQ(End(), 0);
    EXPECT_FALSE(instances::SignalTaken(SIGTERM)) << "the signal stayed taken after the shutdown";
    EXPECT_EQ(zuftest::ReadNativeFile(document), saved) << "the changes were written";
    EXPECT_EQ(Stored("MainWindowX"), main.x()) << "the settings were not written";
    EXPECT_EQ(StoredText("RecentUsedFile", "RecentUsedFile1"), fs::FromNativePath(document));
    const std::string runtime = zuftest::TempFolder() + "/runtime";
    EXPECT_TRUE(instances::IsEmptyFolder(runtime)) << "left in the runtime folder: " << instances::Listing(runtime);
  }
}

// A signal while the opening logo is up ends the start-up; the shutdown still writes the
// settings.
TEST_F(SessionEnd, ASignalDuringTheStartUpEndsItAndTheSettingsAreWritten) {
  bool raised = false;
  WhenModal([&raised](QWidget* logo) {
    if (instances::SignalTaken(SIGTERM)) {
      raised = true;
      raise(SIGTERM);
    } else {
      QTest::mouseClick(logo, Qt::LeftButton);
    }
  });
  EXPECT_FALSE(Launch(true, false)) << "the start-up went on";
  EXPECT_TRUE(raised) << "the program does not take SIGTERM";
  EXPECT_EQ(Frame(), nullptr) << "a main window was made after the signal";
  EXPECT_EQ(End(), 0);
  EXPECT_EQ(Stored("ShowToolBoxWindow"), 1) << "the settings were not written";
  const std::string runtime = zuftest::TempFolder() + "/runtime";
  EXPECT_TRUE(instances::IsEmptyFolder(runtime)) << "left in the runtime folder: " << instances::Listing(runtime);
  // Only the main loop clears the toolkit's mark that every event loop is to end; later tests'
  // modal windows need it cleared, as the program's own next run would have it.
  EXPECT_TRUE(RunUntilQuit([] { QCoreApplication::exit(0); }));
}

// The desktop session's commit request, emitted with the toolkit's own session manager. The
// offscreen platform's manager never grants interaction, so this is the request of a session
// that ends without asking: nothing is asked, and the changes stay, for the session may still go
// on. (The asking branch is QueryEndSession, driven in StartAndExit.)
TEST_F(SessionEnd, TheSessionsCommitRequestWithoutInteractionAsksNothingAndKeepsTheChanges) {
  ASSERT_TRUE(Launch(false, false));
  auto* manager = qApp->findChild<QSessionManager*>();
  ASSERT_NE(manager, nullptr) << "the toolkit made no session manager";
  ASSERT_FALSE(manager->allowsInteraction())
      << "this platform grants interaction: the test must answer the question then";
  Change();
  int questions = 0;
  WhenModal([&questions](QWidget* modal) {
    ++questions;
    static_cast<QDialog*>(modal)->reject();
  });
  emit qApp->commitDataRequest(*manager);
  IdleOnce();
  EXPECT_EQ(questions, 0);
  EXPECT_TRUE(Doc()->IsModified()) << "the changes were given up";
  EXPECT_TRUE(Frame()->isVisible());
  Leave();
}

// A signal as soon as the program holds its single-instance lock, while hundreds of ended
// instances' folders wait for their removal: the run ends by its one road out, status 0, and
// the runtime folder is left as it was found.
TEST_F(SessionEnd, ASignalAsSoonAsTheProgramHoldsItsLockEndsTheRunByItsOneRoadOut) {
  const std::string runtime = instances::MakeRuntimeFolder("runtime-early");
  instances::PlantEndedFolders(500, 4);
  const std::set<std::string> before = instances::InstanceFolders();
  QProcess* program = StartInstance(ZUF_EDITOR_EXE, runtime);
  const std::string lock = runtime + "/TORVANEX";
  // Looked for without this process's events: the program must not get ahead of the look.
  ASSERT_TRUE(zuftest::WaitUntil([&lock] { return std::filesystem::exists(lock); }))
      << "the program never took its lock";
  ASSERT_EQ(kill(static_cast<pid_t>(program->processId()), SIGTERM), 0);
  ExpectCleanEnd(program);
  EXPECT_TRUE(instances::IsEmptyFolder(runtime)) << "left in the runtime folder: " << instances::Listing(runtime);
  for (const std::string& folder : instances::InstanceFolders())
    EXPECT_TRUE(before.count(folder)) << "the program's own folder stayed: " << folder;
}

// Another process holds the temporary folder's own lock (a stuck process, a planted lock), from
// before the start or from while the program runs: the start goes on (its document opens with
// its working copies) without removing the ended folders, and a signal still ends the run,
// which removes the program's own folder.
TEST_F(SessionEnd, ALockHeldOnTheTemporaryFolderHoldsUpNeitherTheStartNorTheEnd) {
  const std::string document = zuftest::TempFolder() + "/held.zuk";
  SaveDocumentWithPictures(document, 1);
  if (HasFatalFailure()) return;
  const struct {
    const char* when;
    bool beforeTheStart;
  } cases[] = {{"held before the start", true}, {"taken while the program runs", false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    const std::string runtime = instances::MakeRuntimeFolder("runtime-held-" + std::to_string(++n));
    const std::vector<std::string> ended = instances::PlantEndedFolders(3);
    const int lockFd = open((instances::SharedTempFolder() + "/instances.lock").c_str(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lockFd, 0);
    if (c.beforeTheStart) {
      ASSERT_EQ(flock(lockFd, LOCK_EX), 0);
    }
    const std::set<std::string> before = instances::WorkingCopiesThere();
    QProcess* program = StartInstance(ZUF_CLOSE_BOX_EDITOR_EXE, runtime, {QString::fromStdString(document)});
    QByteArray said;
    ASSERT_TRUE(QTest::qWaitFor([&] {
      said += program->readAllStandardOutput();
      return said.contains("ready\n") || program->state() == QProcess::NotRunning;
    }, 60000)) << "the start did not go on";
    ASSERT_TRUE(said.contains("ready\n")) << "the program ended in its start";
    EXPECT_EQ(instances::WorkingCopiesBesides(before).size(), 1u) << "the document opened without its picture";
    if (!c.beforeTheStart) {
      ASSERT_EQ(flock(lockFd, LOCK_EX), 0);
    } else {
      EXPECT_EQ(instances::CountExisting(ended), 3) << "ended folders were removed without the lock";
    }
    ASSERT_EQ(kill(static_cast<pid_t>(program->processId()), SIGTERM), 0);
    ExpectCleanEnd(program);
    EXPECT_EQ(instances::WorkingCopiesBesides(before), std::set<std::string>{}) << "its working copies stayed";
    EXPECT_TRUE(instances::IsEmptyFolder(runtime)) << "left in the runtime folder: " << instances::Listing(runtime);
    close(lockFd);
    if (HasFailure()) return;
  }
}

}  // namespace
