// A save cut off before each of its file-system steps in turn, as a crash, a logout that does not
// wait or a power cut ends the program: the program saves in a process of its own (the
// save-cut stand-in, harness/SaveCutEditor.cpp), is killed before the step, and is started again
// on the frame. The frame must then be its old save or its new one, byte for byte and name for
// name, the user told once which, and nothing of the save left beside the frame.
// The start after the cut is a run of the program in this process (FlowFixture) where it runs
// as the same user: it shares nothing with the killed run but the disk.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QProcess>
#include <QProcessEnvironment>
#include <QMessageBox>

#include "foundation/FrameSave.h"
#include "foundation/InterruptedSaves.h"
#include "foundation/SaveJournal.h"
#include "platform/FsRecordFile.h"
#include "platform/FsWriteFailure.h"
#include "tests/common/FileTree.h"
#include "tests/common/NobodyUser.h"
#include "tests/common/TempFolder.h"
#include "tests/editor/PictureFixtures.h"
#include "tests/flows/FlowFixture.h"
#include "tests/flows/LoopFileSystem.h"
#include "tests/flows/SaveCutPage.h"
#include "tests/flows/SaveCutRuns.h"

#ifdef ZUF_SAVE_CUT_EDITOR_EXE

namespace {

using savecut::Entries;
using savecut::CutRun;

struct Kind {
  const char* kind;   // the stand-in's word for it
  const char* frame;  // the frame file's name
  int pictures;
};
// A document with four photos (one deleted by the save), the frames the photo-printing
// application reads (a single frame, a camera set) and a packaged frame.
const Kind kKinds[] = {
    {"zuk", "frame.zuk", 4},
    {"usd", "frame.usd", 3},
    {"usm", "CUTSET_0.usm", 1},
    {"fdp", "frame.fdp", 3},
};

// Put back to the old save, or found as it was (a save cut before it changed anything).
constexpr const char* kHoldsOld = "保存を始める前の内容";
constexpr const char* kHoldsNew = "保存後の内容に仕上げました。";

class SaveCut : public FlowFixture {
 protected:
  // How the frame is opened after a cut, with the data folder the cut run had: the page and
  // the messages, as the stand-in tells them.
  using Opener = std::function<CutRun(const std::string& frame, const std::string& data)>;

  // The program started here on the frame; every message box read out and confirmed.
  CutRun OpenHere(const std::string& frame, const std::string& data) {
    const char* was = getenv("XDG_DATA_HOME");
    const bool had = was != nullptr;
    const std::string kept = had ? was : "";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    CutRun run;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&run] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible() || box->buttons().isEmpty()) return;
      run.lines.push_back("message: " + box->text().replace('\n', "\\n").toStdString());
      box->buttons().front()->click();
    });
    reader.start(10);
    if (Launch(false, false, {frame})) {
      IdleOnce();
      for (const std::string& item : savecut::PageItems(Doc())) run.lines.push_back("item: " + item);
      if (Doc()) Doc()->SetModifiedFlag(FALSE);
    } else {
      run.lines.push_back("start: 0");
    }
    End();
    if (had) {
      setenv("XDG_DATA_HOME", kept.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    return run;
  }
  Opener InThisProcess() {
    return [this](const std::string& frame, const std::string& data) { return OpenHere(frame, data); };
  }

  // The photos, each a gradient of its own size, so every picture file differs.
  std::vector<std::string> Photos(const std::string& folder, int count) {
    std::vector<std::string> photos;
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) {
      const std::string name = "photo" + std::to_string(i) + ".jpg";
      const std::string made = fs::ToNativePath(picturefixture::WriteGradientJpeg(name, 320 + 16 * i, 240 + 8 * i));
      const std::string native = folder + "/" + name;
      std::filesystem::copy_file(made, native);
      std::filesystem::remove(made);
      photos.push_back(native);
    }
    return photos;
  }

  // The frame made and saved once, then saved again with a picture deleted, cut before each
  // step; what each cut left checked. A kill leaves what a flush leaves, so a cut before a
  // flush is the cut before the step after it and is not made again.
  // With a disk, the cut is a power cut of the disk the frame lies on, which is then mounted
  // again as the next boot finds it; there a cut before each flush counts.
  void CheckEveryCut(const savecut::Runner& runner, const Opener& open, const std::string& root, const Kind& kind,
                     zuftest::LoopFileSystem* disk = nullptr) {
    SCOPED_TRACE(kind.frame);
    const std::vector<std::string> photos = Photos(root + "/photos", kind.pictures);
    const std::string old = root + "/old";
    std::filesystem::create_directories(old);
    runner.Prepare(root);
    QStringList make{"--make", kind.kind, QString::fromStdString(old + "/" + kind.frame)};
    for (const std::string& photo : photos) make << QString::fromStdString(photo);
    const CutRun made = runner.Start(make, root + "/data-make", 0);
    ASSERT_EQ(made.Said("saved"), "1") << made.Output();
    ASSERT_TRUE(made.Messages().empty()) << made.Output();
    const Entries before = savecut::Tree(old);
    const std::vector<std::string> oldPage = open(old + "/" + kind.frame, root + "/data-old").Items();

    // The save uncut: the new save, and how many steps it takes.
    const std::string whole = root + "/whole";
    savecut::CopyFolder(old, whole);
    runner.Prepare(whole);
    const CutRun uncut = runner.Start({"--cut", QString::fromStdString(whole + "/" + kind.frame)}, root + "/data-whole", 0);
    ASSERT_EQ(uncut.Said("saved"), "1") << uncut.Output();
    const Entries after = savecut::Tree(whole);
    ASSERT_NE(after, before) << "the save changed nothing";
    const std::vector<std::string> newPage = open(whole + "/" + kind.frame, root + "/data-whole").Items();
    ASSERT_NE(newPage, oldPage);
    const int steps = uncut.Steps();
    ASSERT_GT(steps, 2);
    // Until the save has written its first bytes (where the next start finds it) there is
    // nothing to tell; after a power cut, until they are on the disk, there may be nothing.
    const int firstWrite = uncut.FirstStep("write");
    EXPECT_GT(firstWrite, 0) << uncut.Output();
    const int quiet = disk ? uncut.FirstStep("sync", firstWrite) : firstWrite;

    int asOld = 0, asNew = 0, cuts = 0;
    for (int step = 1; step <= steps; ++step) {
      if (!disk && uncut.StepKind(step) == "sync") continue;
      ++cuts;
      SCOPED_TRACE("cut before step " + std::to_string(step) + " of " + std::to_string(steps));
      const std::string folder = root + "/cut" + std::to_string(step);
      savecut::CopyFolder(old, folder);
      runner.Prepare(folder);
      const std::string data = "data-cut" + std::to_string(step);
      const std::string frame = folder + "/" + kind.frame;
      if (disk) {
        ASSERT_TRUE(disk->Sync());
      }
      const CutRun cut = runner.Start({"--cut", QString::fromStdString(frame)}, root + "/" + data, step);
      ASSERT_TRUE(cut.killed) << "not cut: " << cut.Output();
      ASSERT_EQ(cut.Steps(), step) << cut.Output();
      ASSERT_TRUE(cut.Said("shutdown").empty()) << "the disk could not be stopped";
      if (disk) {
        ASSERT_TRUE(disk->Remount()) << std::strerror(errno);
      }
      const CutRun opened = open(frame, root + "/" + data);
      const Entries now = savecut::Tree(folder);
      const bool isOld = now == before && opened.Items() == oldPage;
      const bool isNew = savecut::SameSave(now, after) && opened.Items() == newPage;
      EXPECT_TRUE(isOld || isNew) << "neither save: " << savecut::Difference(now, before, after) << "\n"
                                  << opened.Output();
      asOld += isOld;
      asNew += isNew && !isOld;
      std::vector<std::string> told;
      const std::vector<std::string> messages = opened.Messages();
      if (step > quiet || (step > firstWrite && !messages.empty()))
        told.push_back(std::string(isNew && !isOld ? kHoldsNew : kHoldsOld));
      EXPECT_EQ(messages.size(), told.size()) << opened.Output();
      for (std::size_t i = 0; i < messages.size() && i < told.size(); ++i) {
        EXPECT_NE(messages[i].find(told[i]), std::string::npos) << messages[i];
        EXPECT_NE(messages[i].find(frame), std::string::npos) << "the frame is not named: " << messages[i];
      }
      EXPECT_TRUE(savecut::ListedSaves(root + "/" + data).empty()) << "the start left its list of saves";
      runner.Forget(folder);
    }
    std::printf("[   CUTS   ] %s: %d steps, %d cuts, %d gave the old save, %d the new one\n", kind.frame, steps,
                cuts, asOld, asNew);
  }
};

class SaveCutOfEveryKind : public SaveCut, public testing::WithParamInterface<Kind> {};

TEST_P(SaveCutOfEveryKind, ASaveCutBeforeAnyOfItsStepsLeavesTheOldOrTheNewSaveAndTellsWhich) {
  const savecut::Runner runner;
  CheckEveryCut(runner, InThisProcess(), zuftest::TempFolder() + "/" + GetParam().kind, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Kinds, SaveCutOfEveryKind, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<Kind>& info) { return std::string(info.param.kind); });

// Two runs on one frame: while one is in the middle of its save (held before its first rename),
// the program started on the frame does not read it as if it were whole: after a short wait it
// says which frame another program is saving and changes nothing; the first run then ends its
// save whole, no picture lost.
TEST_F(SaveCut, AFrameAnotherRunIsSavingIsNotOpenedAndThatSaveEndsWhole) {
  const savecut::Runner runner;
  const std::string root = zuftest::TempFolder() + "/busy";
  const Kind& kind = kKinds[0];
  const std::vector<std::string> photos = Photos(root + "/photos", kind.pictures);
  const std::string old = root + "/old";
  std::filesystem::create_directories(old);
  QStringList make{"--make", kind.kind, QString::fromStdString(old + "/" + kind.frame)};
  for (const std::string& photo : photos) make << QString::fromStdString(photo);
  ASSERT_EQ(runner.Start(make, root + "/data-make", 0).Said("saved"), "1");
  const std::string whole = root + "/whole";
  savecut::CopyFolder(old, whole);
  const CutRun uncut = runner.Start({"--cut", QString::fromStdString(whole + "/" + kind.frame)}, root + "/data-whole", 0);
  ASSERT_EQ(uncut.Said("saved"), "1") << uncut.Output();
  const Entries after = savecut::Tree(whole);
  // Held once its journal is made, before the first old picture goes aside.
  int hold = 0;
  for (int n = uncut.FirstStep("rename"); n > 0 && hold == 0; n = uncut.FirstStep("rename", n)) {
    if (uncut.With("step")[n - 1].find(".old/") != std::string::npos) hold = n;
  }
  ASSERT_GT(hold, 0) << uncut.Output();

  const std::string folder = root + "/held";
  savecut::CopyFolder(old, folder);
  const std::string frame = folder + "/" + kind.frame;
  QProcess first;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_DATA_HOME", QString::fromStdString(root + "/data-first"));
  env.insert("ZUF_SAVE_CUT_AT", "0");
  env.insert("ZUF_SAVE_HOLD_AT", QString::number(hold));
  // A run of another session: the start here is no second instance that hands the frame over.
  const std::string runtime = root + "/runtime-first";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
  first.setProcessEnvironment(env);
  first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  first.start(QString::fromStdString(ZUF_SAVE_CUT_EDITOR_EXE), {"--cut", QString::fromStdString(frame)});
  ASSERT_TRUE(first.waitForStarted(30000));
  std::string said;
  while (said.find("held: 1") == std::string::npos) {
    ASSERT_TRUE(first.waitForReadyRead(300000)) << "the save was not held: " << said;
    said += first.readAllStandardOutput().toStdString();
  }
  const Entries during = savecut::Tree(folder);
  const CutRun second = OpenHere(frame, root + "/data-second");
  const std::vector<std::string> messages = second.Messages();
  ASSERT_EQ(messages.size(), 1u) << second.Output();
  EXPECT_NE(messages[0].find("ほかのプログラムが保存している途中です"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find(frame), std::string::npos) << messages[0];
  EXPECT_EQ(savecut::Tree(folder), during);

  first.write("\n");
  first.closeWriteChannel();
  ASSERT_TRUE(first.waitForFinished(300000));
  said += first.readAllStandardOutput().toStdString();
  EXPECT_NE(said.find("saved: 1"), std::string::npos) << said;
  const Entries now = savecut::Tree(folder);
  EXPECT_TRUE(savecut::SameSave(now, after)) << savecut::Difference(now, during, after);
}

// The same as a user who is not root, whose files the program may not pass over on its rights:
// the start after the cut is that user's too.
TEST_F(SaveCut, ASaveCutAsAUserWhoIsNotRootLeavesTheOldOrTheNewSave) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  const zuftest::SharedTmpFolder shared;
  ASSERT_TRUE(shared.Ready());
  const savecut::Runner runner(shared);
  ASSERT_TRUE(runner.Ready()) << "the program cannot be given to the nobody user";
  const Opener asThatUser = [&runner](const std::string& frame, const std::string& data) {
    return runner.Start({"--open", QString::fromStdString(frame)}, data, 0);
  };
  CheckEveryCut(runner, asThatUser, runner.Root() + "/zuk", kKinds[0]);
}

// A power cut: the disk stops where it is, everything not flushed to it lost, and the next
// boot mounts it again; for a document and for a camera set, whose flushes differ. Where the
// machine gives no loop device or no ext4, nothing is tested.
class PowerCut : public SaveCut, public testing::WithParamInterface<Kind> {};

TEST_P(PowerCut, BeforeAnyStepOfASaveLeavesTheOldOrTheNewSave) {
  zuftest::LoopFileSystem disk(zuftest::TempFolder());
  if (!disk.Ready()) GTEST_SKIP() << "no file system to cut the power of: " << disk.Why();
  savecut::Runner runner;
  runner.SetEnvironment("ZUF_SAVE_CUT_SHUTDOWN", disk.Path());
  CheckEveryCut(runner, InThisProcess(), disk.Path() + "/" + GetParam().kind, GetParam(), &disk);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PowerCut, testing::Values(kKinds[0], kKinds[2]),
                         [](const testing::TestParamInfo<Kind>& info) { return std::string(info.param.kind); });

// A memory card mounted through FUSE (exFAT): no no-replace rename (EINVAL), no hard links
// (EPERM). The save works there, and a cut before any of its steps leaves the old or the new
// save. Where the machine mounts no such card, nothing is tested.
TEST_F(SaveCut, OnACardMountedThroughFuseASaveCutBeforeAnyStepLeavesTheOldOrTheNewSave) {
  zuftest::LoopFileSystem card(zuftest::TempFolder(), zuftest::LoopFileSystem::kExfatThroughFuse);
  if (!card.Ready()) GTEST_SKIP() << "no card to mount through FUSE: " << card.Why();
  const savecut::Runner runner;
  CheckEveryCut(runner, InThisProcess(), card.Path() + "/zuk", kKinds[0]);
}

// A card does not tell case apart: names are compared as it compares them. The kept aside of an
// earlier cut save is not taken for a file a planted journal moves in under another case, and a
// run that opens or saves "FRAME.ZUK" while another saves "frame.zuk" finds that save under way.
TEST_F(SaveCut, OnACardMountedThroughFuseNamesAreComparedAsTheCardComparesThem) {
  zuftest::LoopFileSystem card(zuftest::TempFolder(), zuftest::LoopFileSystem::kExfatThroughFuse);
  if (!card.Ready()) GTEST_SKIP() << "no card to mount through FUSE: " << card.Why();
  const std::string frames = card.Path() + "/frames";
  const std::string id = "0badc0de";
  const std::string kept = frames + "/page/" + savejournal::AsideName("99999999");
  zuftest::WriteNativeFile(frames + "/page.zuk", "the frame");
  zuftest::WriteNativeFile(frames + "/page/Image001.jpg", "the picture");
  zuftest::WriteNativeFile(kept + "/Image001.jpg", "the old picture an earlier recovery kept");
  zuftest::WriteNativeFile(frames + "/" + savejournal::StagingName(id) + "/page.zuk.zufnew", "staged");
  std::filesystem::create_directories(fs::ToNativePath(savejournal::ListFolder()));
  const std::string upper = ".ZUFSAVE-99999999.OLD";
  for (const bool identities : {false, true}) {
    SCOPED_TRACE(identities ? "recorded as staged" : "of the older shape");
    const std::string journal = frames + "/" + savejournal::JournalName("page.zuk", id);
    std::filesystem::remove(journal);
    {
      savejournal::Journal plan;
      plan.ready = true;
      plan.newIdentity = "9 0000000000000009";
      plan.moves.push_back({savejournal::StagingName(id) + "\\page\\" + upper, "page\\" + upper});
      fs::RecordFile file;
      ASSERT_TRUE(file.Create(fs::FromNativePath(journal),
                              savejournal::BeginRecord("page.zuk", savejournal::FrameIdentity(fs::FromNativePath(frames + "/page.zuk")))));
      if (identities) {
        ASSERT_TRUE(file.Append("identities\nfile " + savejournal::StagingName(id) + "\\page\\" + upper + "\t" +
                                savejournal::EntryIdentity(fs::FromNativePath(kept)) + "\n"));
      }
      ASSERT_TRUE(file.Append(savejournal::PlanRecord(plan)));
    }
    const auto before = zuftest::EntryListing(card.Path());
    RecoverListedSaves();
    RecoverFrameSaves(fs::FromNativePath(frames + "/page.zuk"));
    auto after = zuftest::EntryListing(card.Path());
    const std::string journalName = "frames/" + savejournal::JournalName("page.zuk", id);
    after.erase(journalName);
    auto wanted = before;
    wanted.erase(journalName);
    EXPECT_EQ(after, wanted);
    EXPECT_EQ(zuftest::ReadNativeFile(kept + "/Image001.jpg"), "the old picture an earlier recovery kept");
  }

  // Two runs: one holds its save of "frame.zuk"; the other opens and saves "FRAME.ZUK".
  zuftest::WriteNativeFile(frames + "/frame.zuk", "the frame");
  const std::string lower = fs::FromNativePath(frames + "/frame.zuk");
  const std::string other = fs::FromNativePath(frames + "/FRAME.ZUK");
  FrameSave first(lower);
  first.Begin();
  const auto during = zuftest::EntryListing(card.Path());
  const std::vector<InterruptedSave> opened = RecoverFrameSaves(other, 50);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].outcome, InterruptedSave::kBusy);
  {
    FrameSave second(other);
    try {
      second.Begin();
      ADD_FAILURE() << "a second save began while the first ran";
    } catch (const fs::WriteFailure& failure) {
      EXPECT_EQ(failure.error, EALREADY);
    }
  }
  EXPECT_EQ(zuftest::EntryListing(card.Path()), during);
}

}  // namespace

#endif
