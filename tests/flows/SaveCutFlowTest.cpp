// A save cut off before each of its file-system steps in turn, as a crash, a logout that does not
// wait or a power cut ends the program: the program saves in a process of its own (the
// save-cut stand-in, harness/SaveCutEditor.cpp), is killed before the step, and is started again
// on the frame. The frame must then be its old save or its new one, byte for byte and name for
// name, the user told once which, and nothing of the save left beside the frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/NobodyUser.h"
#include "tests/common/TempFolder.h"
#include "tests/editor/PictureFixtures.h"
#include "tests/flows/LoopFileSystem.h"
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

constexpr const char* kHoldsOld = "その保存を始める前の内容に戻しました。";
constexpr const char* kHoldsNew = "保存後の内容に仕上げました。";

class SaveCut : public testing::Test {
 protected:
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

  // For each kind: the frame made and saved once, then saved again with a picture deleted,
  // cut before each step; what each cut left checked.
  // With a disk, the cut is a power cut of the disk the frame lies on, which is then mounted
  // again as the next boot finds it.
  void CheckEveryCut(const savecut::Runner& runner, const std::string& root, const Kind& kind,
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
    const std::vector<std::string> oldPage = runner.Open(root, old, kind.frame, "data-old").Items();

    // The save uncut: the new save, and how many steps it takes.
    const std::string whole = root + "/whole";
    savecut::CopyFolder(old, whole);
    runner.Prepare(whole);
    const CutRun uncut = runner.Start({"--cut", QString::fromStdString(whole + "/" + kind.frame)}, root + "/data-whole", 0);
    ASSERT_EQ(uncut.Said("saved"), "1") << uncut.Output();
    const Entries after = savecut::Tree(whole);
    ASSERT_NE(after, before) << "the save changed nothing";
    const std::vector<std::string> newPage = runner.Open(root, whole, kind.frame, "data-whole").Items();
    ASSERT_NE(newPage, oldPage);
    const int steps = uncut.Steps();
    ASSERT_GT(steps, 2);
    // Until the save has written its first bytes (where the next start finds it) there is
    // nothing to tell; after a power cut, until they are on the disk, there may be nothing.
    const int firstWrite = uncut.FirstStep("write");
    EXPECT_GT(firstWrite, 0) << uncut.Output();
    const int quiet = disk ? uncut.FirstStep("sync", firstWrite) : firstWrite;

    int asOld = 0, asNew = 0;
    for (int step = 1; step <= steps; ++step) {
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
      const CutRun opened = runner.Open(root, folder, kind.frame, data);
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
    std::printf("[   CUTS   ] %s: %d steps, %d cuts gave the old save, %d the new one\n", kind.frame, steps, asOld,
                asNew);
  }
};

TEST_F(SaveCut, ASaveCutBeforeAnyOfItsStepsLeavesTheOldOrTheNewSaveAndTellsWhich) {
  const savecut::Runner runner;
  for (const Kind& kind : kKinds) {
    const std::string root = zuftest::TempFolder() + "/" + kind.kind;
    CheckEveryCut(runner, root, kind);
    if (HasFatalFailure()) return;
  }
}

// The same as a user who is not root, whose files the program may not pass over on its rights.
TEST_F(SaveCut, ASaveCutAsAUserWhoIsNotRootLeavesTheOldOrTheNewSave) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  const zuftest::SharedTmpFolder shared;
  ASSERT_TRUE(shared.Ready());
  const savecut::Runner runner(shared);
  ASSERT_TRUE(runner.Ready()) << "the program cannot be given to the nobody user";
  CheckEveryCut(runner, runner.Root() + "/zuk", kKinds[0]);
}

// A power cut: the disk stops where it is, everything not flushed to it lost, and the next
// boot mounts it again. Where the machine gives no loop device or no ext4, nothing is tested.
TEST_F(SaveCut, APowerCutBeforeAnyStepOfASaveLeavesTheOldOrTheNewSave) {
  zuftest::LoopFileSystem disk(zuftest::TempFolder());
  if (!disk.Ready()) GTEST_SKIP() << "no file system to cut the power of: " << disk.Why();
  savecut::Runner runner;
  runner.SetEnvironment("ZUF_SAVE_CUT_SHUTDOWN", disk.Path());
  for (const Kind& kind : {kKinds[0], kKinds[2]}) {
    CheckEveryCut(runner, disk.Path() + "/" + kind.kind, kind, &disk);
    if (HasFatalFailure()) return;
  }
}

}  // namespace

#endif
