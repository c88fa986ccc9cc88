// Two instances for one user that do not see each other (each runtime folder has its own
// single-instance lock) but share the temporary folder. The first runs in this test process
// with a document of pictures open; the others are programs in processes of their own. However
// another instance starts and ends, the first's working copies stay, and its next save writes
// every picture. What an instance killed before its end left is removed by a later start.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QDialog>
#include <QLocalSocket>
#include <QLockFile>
#include <QMessageBox>
#include <QTimer>

#include <signal.h>

#include "platform/Codepage.h"
#include "tests/common/LookAlikeCharacters.h"
#include "tests/flows/InstanceProcesses.h"

namespace {

namespace stdfs = std::filesystem;

class TwoInstances : public InstancesFlow {
 protected:
  // The next modal window is closed; a message box's text is kept in texts.
  void CloseNextModal(std::vector<std::string>* texts) {
    WhenModal([texts](QWidget* modal) {
      if (auto* box = qobject_cast<QMessageBox*>(modal)) texts->push_back(box->text().toStdString());
      static_cast<QDialog*>(modal)->reject();
    });
  }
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
  // A path as a second start hands it over: Windows form, spelled as on disk, in UTF-8.
  static std::string HandOverBytes(const std::string& native) { return fs::FromNativePath(native); }
  // Waits until program has made count working copies not among before, or has ended; what
  // it made.
  static std::set<std::string> CopiesMadeBy(QProcess* program, const std::set<std::string>& before,
                                            std::size_t count) {
    std::set<std::string> made;
    const bool came = QTest::qWaitFor([&] {
      made = instances::WorkingCopiesBesides(before);
      return made.size() >= count || program->state() == QProcess::NotRunning;
    }, 60000);
    EXPECT_TRUE(came) << "no working copies within the limit";
    return made;
  }
  // What program says on standard output until it ends; ended tells whether it did within the
  // limit (its events and this process's run meanwhile).
  static QByteArray SaidUntilItEnds(QProcess* program, bool* ended) {
    QByteArray said;
    *ended = QTest::qWaitFor([&] {
      said += program->readAllStandardOutput();
      return program->state() == QProcess::NotRunning;
    }, 120000);
    return said + program->readAllStandardOutput();
  }
  // A close-box instance of runtime once it has got to its main loop; null when it never did.
  QProcess* StartReadyInstance(const std::string& runtime) {
    QProcess* program = StartInstance(ZUF_CLOSE_BOX_EDITOR_EXE, runtime);
    QByteArray said;
    const bool ready = QTest::qWaitFor([&] {
      said += program->readAllStandardOutput();
      return said.contains("ready\n");
    }, 60000);
    return ready ? program : nullptr;
  }
  // The running instance opened the document (made its count working copies), then is closed
  // and ends cleanly.
  static void ExpectOpenedAndClose(QProcess* first, const std::set<std::string>& before, std::size_t count) {
    const std::set<std::string> copies = CopiesMadeBy(first, before, count);
    ASSERT_EQ(first->state(), QProcess::Running) << "the first instance ended";
    EXPECT_EQ(copies.size(), count) << "the document opened nowhere";
    first->write("close\n");
    ExpectCleanEnd(first);
  }
  // The recent files the last instance to end wrote (Windows form).
  static std::set<std::string> RecentFiles() {
    const settings::UserSettings store(CZUFEditorApp::kRegistryKey, CZUFEditorApp::kAppTitle);
    std::set<std::string> recent;
    for (int n = 1; n <= CZUFEditorApp::kMaxRecentFiles; ++n) {
      const std::string file = store.GetString("RecentUsedFile", "RecentUsedFile" + std::to_string(n), "");
      if (!file.empty()) recent.insert(file);
    }
    return recent;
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
  // The removal runs once the later start's window shows.
  EXPECT_TRUE(QTest::qWaitFor([&left] { return instances::MissingFiles(left).size() == left.size(); }, 60000))
      << "the killed instance's working copies stayed";
  // The folder itself goes last, a little after its files.
  for (const std::string& folder : leftFolders) {
    if (folder != first) {
      EXPECT_TRUE(QTest::qWaitFor([&folder] { return !stdfs::exists(stdfs::symlink_status(folder)); }, 60000))
          << "the killed instance's folder stayed";
    }
  }
  EXPECT_EQ(instances::MissingFiles(copies), std::vector<std::string>{}) << "the live instance's working copies went";
  ASSERT_EQ(kill(static_cast<pid_t>(later->processId()), SIGTERM), 0);
  ExpectCleanEnd(later);
  EXPECT_EQ(instances::InstanceFolders(), std::set<std::string>{first});
  EXPECT_EQ(instances::MissingFiles(copies), std::vector<std::string>{});
}

// Two starts at the same moment with one runtime folder, one given a document (two
// double-clicks): whichever wins the lock, the document opens, also while the winner has
// hundreds of ended instances' folders to remove.
TEST_F(TwoInstances, TwoStartsAtOnceOpenTheDocumentEveryTime) {
  const std::string document = zuftest::TempFolder() + "/raced.zuk";
  SaveDocumentWithPictures(document, 2);
  if (HasFatalFailure()) return;
  const std::string runtime = instances::MakeRuntimeFolder("runtime-race");
  constexpr int kRounds = 5;
  for (const int ended : {0, 300}) {
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE(testing::Message() << ended << " ended folders, round " << round);
      instances::PlantEndedFolders(ended);
      const std::set<std::string> before = instances::WorkingCopiesThere();
      // One right after the other, in either order.
      const bool documentFirst = round % 2 == 1;
      const QStringList withDocument{QString::fromStdString(document)};
      QProcess* a = StartInstance(ZUF_CLOSE_BOX_EDITOR_EXE, runtime, documentFirst ? withDocument : QStringList());
      QProcess* b = StartInstance(ZUF_CLOSE_BOX_EDITOR_EXE, runtime, documentFirst ? QStringList() : withDocument);
      ASSERT_TRUE(QTest::qWaitFor([a, b] {
        return a->state() == QProcess::NotRunning || b->state() == QProcess::NotRunning;
      }, 60000)) << "neither start ended as the second";
      QProcess* second = a->state() == QProcess::NotRunning ? a : b;
      QProcess* first = second == a ? b : a;
      ExpectCleanEnd(second);
      ExpectOpenedAndClose(first, before, 2);
      EXPECT_TRUE(instances::IsEmptyFolder(runtime)) << "left in the runtime folder: " << instances::Listing(runtime);
      if (HasFailure()) return;
    }
  }
}

// The lock's holder ends without ever serving the hand-over (it died in its start, or it was
// only a lock): the second start, waiting meanwhile, runs as the first and opens its document.
TEST_F(TwoInstances, ASecondStartRunsAsTheFirstWhenTheLockComesFreeWhileItWaits) {
  const std::string document = zuftest::TempFolder() + "/waited.zuk";
  SaveDocumentWithPictures(document, 1);
  if (HasFatalFailure()) return;
  const std::string runtime = instances::MakeRuntimeFolder("runtime-waited");
  auto holder = std::make_unique<QLockFile>(QString::fromStdString(runtime + "/TORVANEX"));
  ASSERT_TRUE(holder->tryLock(0));
  instances::OpenWatch looked(runtime + "/TORVANEX");
  const std::set<std::string> before = instances::WorkingCopiesThere();
  QProcess* second = StartInstance(ZUF_CLOSE_BOX_EDITOR_EXE, runtime, {QString::fromStdString(document)});
  ASSERT_TRUE(QTest::qWaitFor([&] { return looked.Seen() || second->state() == QProcess::NotRunning; }, 60000))
      << "the second start never looked at the lock";
  holder.reset();
  const std::set<std::string> copies = CopiesMadeBy(second, before, 1);
  ASSERT_EQ(second->state(), QProcess::Running) << "the second start ended without opening its document";
  EXPECT_EQ(copies.size(), 1u);
  second->write("close\n");
  ExpectCleanEnd(second);
  EXPECT_TRUE(instances::IsEmptyFolder(runtime)) << "left in the runtime folder: " << instances::Listing(runtime);
}

// A document in a folder and of a name typed with a look-alike whose code reads back as its twin
// (〜 as ～): the second start hands it over in the twin's form, and the running instance opens
// the file on disk and keeps it on its recent list.
TEST_F(TwoInstances, ADocumentNamedWithALookAlikeIsHandedOverAndOpens) {
  const std::string runtime = instances::MakeRuntimeFolder("runtime-look");
  std::set<std::string> handed;
  for (const zuftest::LookAlike& lookAlike : zuftest::kLookAlikes) {
    if (std::string(lookAlike.readBack) != lookAlike.textForm) continue;  // ¥ and ‾: no twin
    const std::string c = lookAlike.character;
    SCOPED_TRACE(c);
    const std::string folder = zuftest::TempFolder() + "/x" + c + "100";
    const std::string document = folder + "/d" + c + ".zuk";
    stdfs::create_directories(folder);
    // A save that fails says so in a box: it is closed, so that the test fails instead of waiting.
    const auto saving = std::make_shared<bool>(true);
    WhenModal([saving](QWidget* box) {
      if (*saving) static_cast<QDialog*>(box)->reject();
    });
    SaveDocumentWithPictures(document, 1);
    *saving = false;
    if (HasFatalFailure()) return;
    const std::set<std::string> before = instances::WorkingCopiesThere();
    QProcess* first = StartInstance(ZUF_CLOSE_BOX_EDITOR_EXE, runtime);
    ASSERT_TRUE(QTest::qWaitFor([&] { return instances::Serves(runtime) || first->state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(first->state(), QProcess::Running) << "the first instance ended";
    QProcess* second = StartInstance(ZUF_CLOSE_BOX_EDITOR_EXE, runtime, {QString::fromStdString(document)});
    bool ended = false;
    const std::vector<std::string> said = instances::MessagesSaid(SaidUntilItEnds(second, &ended));
    ASSERT_TRUE(ended);
    EXPECT_TRUE(said.empty()) << said.front();
    ExpectCleanEnd(second);
    ExpectOpenedAndClose(first, before, 1);
    // Listed as it is spelled on disk.
    const std::string listed = fs::FromNativePath(zuftest::TempFolder()) + "\\x" + c + "100\\d" + c + ".zuk";
    EXPECT_EQ(RecentFiles().count(listed), 1u) << "not on the recent list";
    EXPECT_EQ(fs::ToNativePath(listed), document);
    handed.insert(listed);
    if (HasFailure()) return;
  }
}

// A document the second start cannot hand over opens nowhere, and the start says which one, in
// the form the user's file manager names it, and why: nobody serves the hand-over while the lock
// stays held, or the path is longer than it carries (the running instance is still activated).
TEST_F(TwoInstances, ASecondStartThatCannotHandOverItsDocumentNamesIt) {
  const struct {
    const char* why;
    const char* name;
    bool served;
    const char* saying;  // a part of the text that tells why
  } cases[] = {
      {"nobody serves", "\xE5\x86\x99\xE7\x9C\x9F.zuk", false, "\xE5\xBF\x9C\xE7\xAD\x94"},  // 写真.zuk, 応答
      // Longer than any hand-over carries (and than the system opens): never cut to another file.
      {"a path too long", nullptr, true, "\xE9\x95\xB7\xE3\x81\x99\xE3\x81\x8E"},  // 長すぎ
  };
  std::string tooLong;
  while (tooLong.size() <= SingleInstance::kMaxPathBytes) tooLong += std::string(200, 'l') + "/";
  tooLong += "x.zuk";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string document = zuftest::TempFolder() + "/" + (c.name ? c.name : tooLong);
    if (c.name) zuftest::WriteNativeFile(document, "");
    // In a thread of its own, so that it answers this thread's start.
    zuftest::FirstInAThread holder(c.served);
    ASSERT_TRUE(holder.IsUp());
    std::vector<std::string> texts;
    CloseNextModal(&texts);
    EXPECT_FALSE(Launch(false, false, {document})) << "the second start ran";
    ASSERT_EQ(texts.size(), 1u) << "the second start ended without a word";
    EXPECT_NE(texts[0].find(document), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find(c.saying), std::string::npos) << texts[0];
    EXPECT_EQ(Frame(), nullptr);
    End();
    if (c.served) {
      EXPECT_EQ(holder.Received(), std::vector<std::string>{""}) << "the running instance was not activated";
    }
  }
}

// Every name the first start opens from its own command line, a second start hands over as it
// holds it, in UTF-8: names without a code-page-932 form (café, a yen sign, whose code reads back
// as a separator) and names whose case alone tells them from a twin beside them.
TEST_F(TwoInstances, ASecondStartHandsOverEveryNameAFirstStartOpens) {
  const char* const names[] = {"caf\xC3\xA9.zuk", "x\302\245100.zuk", "PHOTO.zuk", "\xE5\x86\x99\xE7\x9C\x9F.zuk"};
  zuftest::WriteNativeFile(zuftest::TempFolder() + "/Photo.zuk", "");
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::string document = zuftest::TempFolder() + "/" + name;
    zuftest::WriteNativeFile(document, "");
    zuftest::FirstInAThread holder(true);
    ASSERT_TRUE(holder.IsUp());
    std::vector<std::string> texts;
    CloseNextModal(&texts);
    EXPECT_FALSE(Launch(false, false, {document})) << "the second start ran";
    EXPECT_TRUE(texts.empty()) << texts.front();
    EXPECT_EQ(holder.Received(), std::vector<std::string>{fs::FromNativePath(document)});
    End();
  }
}

// A document handed over while the first instance still starts, outside its modal windows (as
// it shows its main window), is neither lost nor opened before the start's own: its sender is
// asked to wait, and it opens once the start is done and is answered taken once it is open. A
// start that ends before it is done leaves it to its sender, without an answer, so that the
// sender runs as the first. (One handed over at a modal window of the start is not taken: see
// HandOverAtStartFlowTest.cpp.)
TEST_F(TwoInstances, ADocumentHandedOverDuringTheStartOpensOnceTheStartIsDone) {
  const std::string own = zuftest::TempFolder() + "/own.zuk";
  const std::string handed = zuftest::TempFolder() + "/handed.zuk";
  SaveDocumentWithPictures(own, 1);
  SaveDocumentWithPictures(handed, 2);
  if (HasFatalFailure()) return;
  const std::string socket = instances::SocketOf(zuftest::TempFolder() + "/runtime");
  const struct {
    const char* when;
    bool ownDocument;
    bool startEnds;  // the session ends before the start is done
    const char* answers;
  } cases[] = {
      {"after the start's own document opened", true, false, "wrt"},
      {"with the start's new document", false, false, "wrt"},
      {"when the start ends before it is done", true, true, "w"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    std::optional<zuftest::HandOverSender> sender;
    std::string answers;
    // Without the logo and the wizard no modal window comes up in this start: its first events
    // are those of its main window's showing.
    QTimer first;
    first.setSingleShot(true);
    QObject::connect(&first, &QTimer::timeout, [&] {
      sender.emplace(socket, HandOverBytes(handed));
      answers += sender->NextAnswer();
      if (c.startEnds) App().EndSessionWithoutQuestions();
    });
    first.start(0);
    const BOOL started =
        Launch(false, false, c.ownDocument ? std::vector<std::string>{own} : std::vector<std::string>{});
    ASSERT_TRUE(sender.has_value()) << "the start ran no events";
    EXPECT_EQ(started, c.startEnds ? FALSE : TRUE);
    if (c.startEnds) {
      End();
      // Only the main loop clears the toolkit's mark that every event loop is to end, which later
      // modal windows need cleared.
      EXPECT_TRUE(RunUntilQuit([] { QCoreApplication::exit(0); }));
    }
    bool openWhenTaken = false;
    while (const char answer = sender->NextAnswer()) {
      answers += answer;
      if (answer == SingleInstance::kTakenAnswer)
        openWhenTaken = Doc() && Doc()->GetPathName() == fs::FromNativePath(handed);
    }
    EXPECT_EQ(answers, c.answers) << "w: asked to wait, r: about to open, t: taken";
    EXPECT_FALSE(sender->Connected());
    if (c.startEnds) continue;
    EXPECT_TRUE(openWhenTaken) << "taken before the document was open";
    EXPECT_TRUE(QTest::qWaitFor([this, &handed] {
      return Doc() && Doc()->GetPathName() == fs::FromNativePath(handed);
    }, 60000)) << "the handed document did not open; open: " << (Doc() ? Doc()->GetPathName() : "nothing");
    EXPECT_EQ(instances::WorkingCopies(Layout()).size(), 2u);
    Leave();
  }
}

// A document handed over to a first at its start's wizard does not wait behind it, which waits
// for the user: the sender is told at once that it was not taken (and names it), and the
// first, still at its wizard, ends as ever (a logout's SIGTERM, a kill) without having opened it.
TEST_F(TwoInstances, ADocumentHandedOverAtTheWizardIsLeftToItsSenderAtOnce) {
  const std::string document = zuftest::TempFolder() + "/behind.zuk";
  SaveDocumentWithPictures(document, 1);
  if (HasFatalFailure()) return;
  Store("ShowNewWizardOnStartUp", 1);
  const struct {
    const char* how;
    int signal;
  } ends[] = {{"SIGTERM", SIGTERM}, {"SIGKILL", SIGKILL}};
  int n = 0;
  for (const auto& e : ends) {
    SCOPED_TRACE(e.how);
    const std::string runtime = instances::MakeRuntimeFolder("runtime-behind-" + std::to_string(++n));
    QProcess* first = StartInstance(ZUF_EDITOR_EXE, runtime);
    // Only at a modal window, here the wizard, is an activation taken at once while the start
    // is not done.
    bool atWizard = false;
    ASSERT_TRUE(QTest::qWaitFor([&] {
      if (!instances::Serves(runtime)) return first->state() == QProcess::NotRunning;
      zuftest::HandOverSender probe(instances::SocketOf(runtime), "");
      atWizard = probe.NextAnswer() == SingleInstance::kTakenAnswer;
      return atWizard || first->state() == QProcess::NotRunning;
    }, 60000)) << "the first never got to its wizard";
    ASSERT_TRUE(atWizard) << "the first ended";
    instances::OpenWatch watch(document);
    zuftest::HandOverSender sender(instances::SocketOf(runtime), HandOverBytes(document));
    EXPECT_EQ(sender.NextAnswer(), SingleInstance::kNotTakenAnswer) << "the document waits behind the wizard";
    EXPECT_EQ(sender.NextAnswer(), 0) << "more answers came";
    EXPECT_FALSE(sender.Connected());
    ASSERT_EQ(kill(static_cast<pid_t>(first->processId()), e.signal), 0);
    ASSERT_TRUE(QTest::qWaitFor([first] { return first->state() == QProcess::NotRunning; }, 60000));
    EXPECT_FALSE(watch.Seen()) << "the first opened the document it did not take";
  }
}

// An idle first answers a handed-over file once its open has ended: taken once the document is
// open (also a path longer than the old 259-byte block, handed over whole), and when it cannot be
// opened the first names the file and why, and tells the sender it has.
TEST_F(TwoInstances, AHandedOverFileIsAnsweredOnceItsOpenHasEnded) {
  const std::string longFolder =
      zuftest::TempFolder() + "/" + std::string(120, 'd') + "/" + std::string(120, 'e');
  stdfs::create_directories(longFolder);
  const std::string document = zuftest::TempFolder() + "/handed.zuk";
  const std::string deep = longFolder + "/deep.zuk";
  SaveDocumentWithPictures(document, 1);
  SaveDocumentWithPictures(deep, 1);
  if (HasFatalFailure()) return;
  ASSERT_GT(fs::FromNativePath(deep).size(), 259u);
  const std::string picture = zuftest::TempFolder() + "/handed.zuk.pictures/photo0.jpg";
  const std::string damaged = zuftest::TempFolder() + "/damaged.zuk";
  zuftest::WriteNativeFile(damaged, "no frame");
  const std::string folder = zuftest::TempFolder() + "/folder.zuk";
  stdfs::create_directories(folder);
  const struct {
    const char* what;
    std::string file;
    bool opens;
  } cases[] = {
      {"a frame", document, true},
      {"a frame whose path is longer than 259 bytes", deep, true},
      {"a missing file", zuftest::TempFolder() + "/missing.zuk", false},
      {"a folder", folder, false},
      {"a picture", picture, false},
      {"a damaged frame", damaged, false},
  };
  ASSERT_TRUE(Launch(false, false));
  const std::string socket = instances::SocketOf(zuftest::TempFolder() + "/runtime");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> texts;
    if (!c.opens) {
      WhenModal([&texts](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) texts.push_back(box->text().toStdString());
        static_cast<QDialog*>(modal)->reject();
      });
    }
    zuftest::HandOverSender sender(socket, HandOverBytes(c.file));
    std::string answers;
    bool openWhenTaken = false;
    while (const char answer = sender.NextAnswer()) {
      answers += answer;
      if (answer == SingleInstance::kTakenAnswer)
        openWhenTaken = Doc() && Doc()->GetPathName() == fs::FromNativePath(c.file);
    }
    if (c.opens) {
      EXPECT_EQ(answers, "rt") << "r: about to open, t: taken";
      EXPECT_TRUE(openWhenTaken) << "taken before the document was open";
      continue;
    }
    EXPECT_EQ(answers, "rf") << "r: about to open, f: the failure named by the first";
    ASSERT_EQ(texts.size(), 1u) << "the first said nothing";
    EXPECT_NE(texts[0].find(c.file), std::string::npos) << "the message does not name the file: " << texts[0];
  }
  Leave();
}

// A second start whose limit passed just as the first asked it to confirm has named the document
// as not opened: it ends the connection instead of confirming, and the first never opens it.
TEST_F(TwoInstances, ADocumentItsSenderGaveUpOnNeverOpens) {
  const std::string document = zuftest::TempFolder() + "/late.zuk";
  SaveDocumentWithPictures(document, 1);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(Launch(false, false));
  const std::string runtime = zuftest::TempFolder() + "/runtime";
  const std::string sockets = instances::SocketFolderOf(runtime);
  {
    zuftest::HandOverSender late(instances::SocketOf(runtime), HandOverBytes(document), false);
    EXPECT_EQ(late.NextAnswer(), SingleInstance::kReadyAnswer) << "answered before the sender confirmed";
  }
  // The first has let the connection go.
  ASSERT_TRUE(QTest::qWaitFor([&sockets] { return instances::SocketsBoundIn(sockets) == 1; }, 60000));
  IdleOnce();
  EXPECT_EQ(Frame()->GetPendingPath(), "");
  EXPECT_NE(Doc()->GetPathName(), fs::FromNativePath(document)) << "a document its sender gave up on opened";
  Leave();
}

// Local clients that connect and never send a whole message are let go once the answer limit
// has passed: the first holds no descriptor for them, and still answers a hand-over.
TEST_F(TwoInstances, ConnectionsThatNeverFinishAMessageAreDropped) {
  Store("ShowOpeningOnStartUp", 0);
  Store("ShowNewWizardOnStartUp", 0);
  const std::string runtime = instances::MakeRuntimeFolder("runtime-silent");
  QProcess* first = StartReadyInstance(runtime);
  ASSERT_NE(first, nullptr) << "the first instance never got to its main loop";
  const std::string fds = "/proc/" + std::to_string(first->processId()) + "/fd";
  const auto descriptors = [&fds] {
    std::error_code ec;
    return std::distance(stdfs::directory_iterator(fds, ec), stdfs::directory_iterator());
  };
  const auto idle = descriptors();
  constexpr int kClients = 40;
  std::vector<std::unique_ptr<QLocalSocket>> clients;
  for (int i = 0; i < kClients; ++i) {
    auto client = std::make_unique<QLocalSocket>();
    client->connectToServer(QString::fromStdString(instances::SocketOf(runtime)));
    ASSERT_TRUE(client->waitForConnected(5000));
    // Half of them send the start of a message.
    if (i % 2) client->write("activate\n/home");
    client->flush();
    clients.push_back(std::move(client));
  }
  // The first has taken every connection: a descriptor each.
  ASSERT_TRUE(QTest::qWaitFor([&] { return descriptors() >= idle + kClients; }, 60000))
      << "the first did not take the connections: " << descriptors() - idle;
  EXPECT_TRUE(QTest::qWaitFor([&] {
    for (const auto& client : clients)
      if (client->state() == QLocalSocket::ConnectedState) return false;
    return true;
  }, 90000)) << "silent connections were held";
  EXPECT_TRUE(QTest::qWaitFor([&] { return descriptors() <= idle; }, 60000))
      << descriptors() - idle << " descriptors more than before";
  zuftest::HandOverSender activation(instances::SocketOf(runtime), "");
  EXPECT_EQ(activation.NextAnswer(), SingleInstance::kTakenAnswer);
  first->write("close\n");
  ExpectCleanEnd(first);
}

// The first instance dies while it opens a handed-over document (its message about the frame it
// had to mend waits for the user), the hand-over unanswered: nobody took the document, so the
// second start, which waits for the answer, runs as the first once the lock is free and opens
// the document itself.
TEST_F(TwoInstances, ADocumentHandedToAFirstThatDiesBeforeItAnsweredOpensInTheSecond) {
  const std::string document = zuftest::TempFolder() + "/handed.zuk";
  SaveDocumentWithPictures(document, 2);
  if (HasFatalFailure()) return;
  // One of its pictures is gone: the open mends the frame and says so.
  const std::string companion = zuftest::TempFolder() + "/handed";
  std::vector<stdfs::path> pictures;
  for (const auto& e : stdfs::directory_iterator(companion))
    if (e.path().filename() != "THUMB.USF") pictures.push_back(e.path());
  ASSERT_EQ(pictures.size(), 2u) << instances::Listing(companion);
  stdfs::remove(pictures.front());
  const std::string runtime = instances::MakeRuntimeFolder("runtime-died");
  QProcess* first = StartInstance(ZUF_EDITOR_EXE, runtime);
  ASSERT_TRUE(QTest::qWaitFor([&] { return instances::Serves(runtime) || first->state() == QProcess::NotRunning; }, 60000))
      << "the first instance never served its hand-over";
  std::set<std::string> before = instances::WorkingCopiesThere();
  QProcess* second = StartInstance(ZUF_CLOSE_BOX_EDITOR_EXE, runtime, {QString::fromStdString(document)});
  // The first has made the working copy of the picture that is there: it is opening the
  // document, whose message then waits for the user, and has not answered.
  const std::set<std::string> firsts = CopiesMadeBy(first, before, 1);
  ASSERT_EQ(firsts.size(), 1u) << "the first instance did not open the document";
  ASSERT_EQ(second->state(), QProcess::Running) << "the second start did not wait for the answer";
  before.insert(firsts.begin(), firsts.end());
  ASSERT_EQ(kill(static_cast<pid_t>(first->processId()), SIGKILL), 0);
  ASSERT_TRUE(QTest::qWaitFor([first] { return first->state() == QProcess::NotRunning; }, 60000));
  const std::set<std::string> copies = CopiesMadeBy(second, before, 1);
  ASSERT_EQ(second->state(), QProcess::Running) << "the second start ended; its document opened nowhere";
  EXPECT_EQ(copies.size(), 1u) << "the second start did not open its document";
  second->write("close\n");
  ExpectCleanEnd(second);
}

// A user selects several frame files in a file manager and opens them: five starts at once, each
// with a document. One runs; every other start's document opens in it, or that start names the
// document it could not hand over.
TEST_F(TwoInstances, FiveStartsAtOnceEachOpenTheirDocumentOrNameIt) {
  constexpr int kStarts = 5;
  std::vector<std::string> documents;
  for (int i = 0; i < kStarts; ++i) {
    documents.push_back(zuftest::TempFolder() + "/five-" + std::to_string(i) + ".zuk");
    SaveDocumentWithPictures(documents.back(), 1);
    if (HasFatalFailure()) return;
  }
  const std::string runtime = instances::MakeRuntimeFolder("runtime-five");
  std::vector<QProcess*> starts;
  for (const std::string& d : documents)
    starts.push_back(StartInstance(ZUF_CLOSE_BOX_EDITOR_EXE, runtime, {QString::fromStdString(d)}));
  std::vector<QByteArray> said(kStarts);
  const auto listen = [&] {
    int running = 0;
    for (int i = 0; i < kStarts; ++i) {
      said[i] += starts[i]->readAllStandardOutput();
      running += starts[i]->state() == QProcess::NotRunning ? 0 : 1;
    }
    return running;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return listen() <= 1; }, 120000)) << "more than one start runs";
  int firstAt = -1;
  for (int i = 0; i < kStarts; ++i) {
    if (starts[i]->state() != QProcess::NotRunning) {
      firstAt = i;
    } else {
      ExpectCleanEnd(starts[i]);
    }
  }
  ASSERT_GE(firstAt, 0) << "every start ended";
  starts[firstAt]->write("close\n");
  ExpectCleanEnd(starts[firstAt]);
  listen();
  const std::set<std::string> opened = RecentFiles();
  for (int i = 0; i < kStarts; ++i) {
    SCOPED_TRACE(documents[i]);
    bool named = false;
    for (const std::string& message : instances::MessagesSaid(said[i]))
      named = named || message.find(documents[i]) != std::string::npos;
    const bool open = opened.count(fs::FromNativePath(documents[i])) > 0;
    EXPECT_TRUE(open || named) << "the document opened nowhere, and its start said nothing";
    EXPECT_FALSE(open && named) << "the document opened, yet its start said it did not";
    if (i == firstAt) {
      EXPECT_TRUE(open) << "the running start's own document did not open";
    }
  }
}

// A second start while the running instance shows a dialog (here the open dialog): the
// instance takes nothing then, and the second start names its document and why, so the user
// can open it again once the dialog is closed.
TEST_F(TwoInstances, ASecondStartWhileTheFirstShowsADialogNamesItsDocument) {
  const std::string document = zuftest::TempFolder() + "/later.zuk";
  SaveDocumentWithPictures(document, 1);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(Launch(false, false));
  QByteArray said;
  bool ended = false;
  WhenModal([&](QWidget* dialog) {
    QProcess* second = StartInstance(ZUF_CLOSE_BOX_EDITOR_EXE, zuftest::TempFolder() + "/runtime",
                                     {QString::fromStdString(document)});
    said = SaidUntilItEnds(second, &ended);
    static_cast<QDialog*>(dialog)->reject();
  });
  ChooseMenuCommand(kCmdFileOpen);
  ASSERT_TRUE(ended) << "the second start did not end while the dialog was up";
  const std::vector<std::string> messages = instances::MessagesSaid(said);
  ASSERT_EQ(messages.size(), 1u) << "the second start ended without a word";
  EXPECT_NE(messages[0].find(document), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0"), std::string::npos)
      << messages[0];  // ダイアログ
  IdleOnce();
  EXPECT_NE(Doc()->GetPathName(), fs::FromNativePath(document)) << "a document said not taken opened";
  EXPECT_EQ(Frame()->GetPendingPath(), "");
  Leave();
}

// A frozen running instance (stopped) never answers: the second start names its document in the
// text that says the editor does not answer, and the instance, going on later, does not open
// what the second start said it could not.
TEST_F(TwoInstances, ASecondStartNamesItsDocumentWhenTheFirstIsFrozen) {
  const std::string document = zuftest::TempFolder() + "/frozen.zuk";
  SaveDocumentWithPictures(document, 1);
  if (HasFatalFailure()) return;
  const std::string runtime = instances::MakeRuntimeFolder("runtime-frozen");
  QProcess* first = StartReadyInstance(runtime);
  ASSERT_NE(first, nullptr) << "the first instance never got to its main loop";
  const pid_t frozen = static_cast<pid_t>(first->processId());
  ASSERT_EQ(kill(frozen, SIGSTOP), 0);
  QProcess* second = StartInstance(ZUF_CLOSE_BOX_EDITOR_EXE, runtime, {QString::fromStdString(document)});
  bool ended = false;
  const QByteArray said = SaidUntilItEnds(second, &ended);
  ASSERT_EQ(kill(frozen, SIGCONT), 0);
  ASSERT_TRUE(ended) << "the second start waited on";
  ExpectCleanEnd(second);
  const std::vector<std::string> messages = instances::MessagesSaid(said);
  ASSERT_EQ(messages.size(), 1u) << "the second start ended without a word";
  EXPECT_NE(messages[0].find(document), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("\xE5\xBF\x9C\xE7\xAD\x94"), std::string::npos) << messages[0];  // 応答
  first->write("close\n");
  ExpectCleanEnd(first);
  EXPECT_EQ(RecentFiles().count(fs::FromNativePath(document)), 0u)
      << "the document the second start named opened after all";
}

// What killed instances left goes while the start's first window is up (the logo, the wizard):
// a user who ends the program there leaves none of it behind.
TEST_F(TwoInstances, EndedInstancesFoldersGoWhileTheStartsFirstWindowIsUp) {
  const struct {
    const char* window;
    bool logo;
  } starts[] = {{"the logo", true}, {"the wizard", false}};
  for (const auto& s : starts) {
    SCOPED_TRACE(s.window);
    const std::vector<std::string> ended = instances::PlantEndedFolders(30, 3);
    bool goneMeanwhile = false;
    WhenModal([&](QWidget* window) {
      goneMeanwhile = QTest::qWaitFor([&ended] { return instances::CountExisting(ended) == 0; }, 60000);
      if (!s.logo) {
        FinishWizard(window);
      } else if (window->isVisible()) {
        QTest::mouseClick(window, Qt::LeftButton);
      }
    });
    ASSERT_TRUE(Launch(s.logo, !s.logo));
    EXPECT_TRUE(goneMeanwhile) << instances::CountExisting(ended) << " ended folders were left while it was up";
    Leave();
  }
}

}  // namespace
