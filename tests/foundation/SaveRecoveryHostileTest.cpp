// Journals beside a frame that this program's save did not write (a folder copied from a friend,
// unpacked from an archive, on a card, or shared with other users): every record kind, each
// naming something outside the frame's own files in every way there is. Recovery obeys none of
// them: nothing anywhere changes, the folder above the frame's included, the journal stays, and
// the user is told once which journal it is and why.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/InterruptedSaves.h"
#include "foundation/SaveJournal.h"
#include "platform/Fs.h"
#include "platform/FsRecordFile.h"
#include "tests/common/NobodyUser.h"
#include "tests/common/FileTree.h"
#include "tests/common/TempFolder.h"

namespace {

using savejournal::Refusal;

constexpr const char* kId = "0123abcd";

std::string Win(const std::string& native) { return fs::FromNativePath(native); }

std::map<std::string, std::string> Listing(const std::string& folder) { return zuftest::EntryListing(folder); }

enum class Kind { kMkdir, kAside, kMoveFrom, kMoveTo, kCopy };
enum class Way { kClimbs, kWindowsAbsolute, kNativeAbsolute, kDrive, kLink, kOtherHelper, kOtherFrame, kOtherUser };

const char* NameOf(Kind kind) {
  switch (kind) {
    case Kind::kMkdir: return "a folder made";
    case Kind::kAside: return "an aside";
    case Kind::kMoveFrom: return "a move from";
    case Kind::kMoveTo: return "a move to";
    case Kind::kCopy: return "the copy of a commit by copy";
  }
  return "";
}

const char* NameOf(Way way) {
  switch (way) {
    case Way::kClimbs: return "climbing out";
    case Way::kWindowsAbsolute: return "an absolute Windows path";
    case Way::kNativeAbsolute: return "a native absolute path";
    case Way::kDrive: return "a drive";
    case Way::kLink: return "through a link";
    case Way::kOtherHelper: return "another frame's helper";
    case Way::kOtherFrame: return "another frame's files";
    case Way::kOtherUser: return "another user's journal";
  }
  return "";
}

// The scratch tree: root/frames holds the frame page.zuk, its companion folder and another
// frame; root/outside holds what no save of page.zuk may touch.
class HostileJournal : public testing::Test {
 protected:
  void SetUp() override {
    root_ = zuftest::TempFolder() + "/hostile";
    frames_ = root_ + "/frames";
    outside_ = root_ + "/outside";
  }

  void Lay(Way way) {
    zuftest::RemoveTree(root_);
    // What was told before is forgotten: each row is told anew.
    zuftest::RemoveTree(fs::ToNativePath(savejournal::ParentOf(savejournal::ListFolder())));
    zuftest::WriteNativeFile(frames_ + "/page.zuk", "the frame");
    zuftest::WriteNativeFile(frames_ + "/other.zuk", "another frame");
    zuftest::WriteNativeFile(frames_ + "/other/Image001.jpg", "another frame's picture");
    zuftest::WriteNativeFile(outside_ + "/keep.txt", "the user's");
    zuftest::WriteNativeFile(outside_ + "/docs/letter.txt", "a letter");
    zuftest::WriteNativeFile(outside_ + "/copy.txt", "a copy");
    zuftest::WriteNativeFile(outside_ + "/" + savejournal::AsideName(kId) + "/kept.jpg", "kept outside");
    std::filesystem::create_directories(outside_ + "/empty");
    zuftest::WriteNativeFile(root_ + "/secret.txt", "secret");
    if (way == Way::kLink) {
      // The companion folder leads outside.
      ASSERT_EQ(symlink("../outside", (frames_ + "/page").c_str()), 0);
    } else {
      zuftest::WriteNativeFile(frames_ + "/page/Image001.jpg", "the new picture");
      // What a save would have set aside, so that a take-back or a finish obeyed would show.
      zuftest::WriteNativeFile(frames_ + "/page/" + savejournal::AsideName(kId) + "/Image001.jpg", "the old picture");
    }
    zuftest::WriteNativeFile(frames_ + "/" + savejournal::StagingName(kId) + "/page.zuk.zufnew", "the staged frame");
    zuftest::WriteNativeFile(frames_ + "/" + savejournal::StagingName(kId) + "/other.zuk", "another frame");
  }

  // The way's path to an entry of root/outside (leaf), as a journal would hold it.
  std::string Out(Way way, const std::string& leaf) const {
    switch (way) {
      case Way::kClimbs: return "..\\outside\\" + leaf;
      case Way::kWindowsAbsolute: return Win(outside_ + "/" + leaf);
      case Way::kNativeAbsolute: return outside_ + "/" + leaf;
      case Way::kDrive: return "C:..\\outside\\" + leaf;
      case Way::kLink: return "page\\" + leaf;
      default: return leaf;
    }
  }

  // The plan with one record of kind naming something the way leads to.
  savejournal::Journal Plan(Kind kind, Way way) const {
    savejournal::Journal plan;
    plan.ready = true;
    plan.newIdentity = "0 0";
    const std::string aside = savejournal::AsideName(kId);
    const std::string staging = savejournal::StagingName(kId);
    if (way != Way::kLink) {
      plan.asideFolders.push_back("page\\" + aside);
      plan.moves.push_back({"page\\Image001.jpg", "page\\" + aside + "\\Image001.jpg"});
    }
    const bool helper = way == Way::kOtherHelper;
    const bool user = way == Way::kOtherUser;
    if (way == Way::kOtherFrame) {
      switch (kind) {
        case Kind::kMkdir: plan.madeFolders.push_back("other"); break;
        case Kind::kAside: plan.asideFolders.push_back("other\\" + aside); break;
        case Kind::kMoveFrom: plan.moves.push_back({"other.zuk", aside + "\\other.zuk"}); break;
        case Kind::kMoveTo: plan.moves.push_back({staging + "\\other.zuk", "other.zuk"}); break;
        case Kind::kCopy:
          plan.copyCommit = true;
          plan.linkCopy = Win(frames_ + "/other.zuk");
          break;
      }
      return plan;
    }
    switch (kind) {
      case Kind::kMkdir:
        plan.madeFolders.push_back(helper ? ".zufsave-99999999" : user ? "page" : way == Way::kLink ? "page" : Out(way, "empty"));
        break;
      case Kind::kAside:
        plan.asideFolders.push_back(helper ? ".zufsave-99999999.old" : user ? aside : Out(way, aside));
        break;
      case Kind::kMoveFrom:
        plan.moves.push_back(helper ? savejournal::Move{"other\\Image001.jpg", "page\\" + aside + "\\Image001.jpg"}
                             : user ? savejournal::Move{"page\\THUMB.USF", "page\\" + aside + "\\THUMB.USF"}
                             : way == Way::kLink
                                 ? savejournal::Move{"page\\keep.txt", "page\\" + aside + "\\keep.txt"}
                                 : savejournal::Move{Out(way, "new.txt"), "page\\" + aside + "\\Image001.jpg"});
        break;
      case Kind::kMoveTo:
        plan.moves.push_back(helper ? savejournal::Move{".zufsave-99999999\\x.jpg", "x.jpg"}
                             : user ? savejournal::Move{staging + "\\page\\x.jpg", "page\\x.jpg"}
                             : way == Way::kLink ? savejournal::Move{staging + "\\page\\keep.txt", "page\\keep.txt"}
                                                 : savejournal::Move{staging + "\\page\\keep.txt", Out(way, "keep.txt")});
        break;
      case Kind::kCopy:
        plan.copyCommit = true;
        plan.linkCopy = helper ? Win(frames_ + "/.zufsave-99999999.new") : Win(outside_ + "/copy.txt");
        if (way == Way::kClimbs) plan.linkCopy = "..\\outside\\copy.txt";
        break;
    }
    return plan;
  }

  // The journal beside the frame, as a run that ended would leave it: not held.
  std::string WriteJournal(savejournal::Journal plan, bool committed) {
    if (committed) plan.newIdentity = savejournal::FrameIdentity(Win(frames_ + "/page.zuk"));
    const std::string path = Win(frames_ + "/" + savejournal::JournalName("page.zuk", kId));
    fs::RecordFile journal;
    EXPECT_TRUE(journal.Create(path, savejournal::BeginRecord("page.zuk", savejournal::FrameIdentity(Win(frames_ + "/page.zuk")))));
    EXPECT_TRUE(journal.Append(savejournal::PlanRecord(plan)));
    if (plan.copyCommit) {
      EXPECT_TRUE(journal.Append(savejournal::CopyCommitRecord(plan.linkCopy)));
    }
    journal.Close();
    // A journal whose frame is the new save would be finished, and its asides removed.
    if (committed) std::filesystem::remove(frames_ + "/" + savejournal::StagingName(kId) + "/page.zuk.zufnew");
    // The user's list names the save too, as a start would find it.
    const std::string list = savejournal::ListFolder();
    std::filesystem::create_directories(fs::ToNativePath(list));
    fs::RecordFile entry;
    EXPECT_TRUE(entry.Create(list + "\\" + kId, savejournal::ListRecord(Win(frames_ + "/page.zuk"), "0 0")));
    return path;
  }

  std::string root_, frames_, outside_;
};

Refusal Expected(Kind kind, Way way) {
  if (way == Way::kOtherUser) return Refusal::kOwner;
  if (kind == Kind::kCopy || way == Way::kOtherHelper || way == Way::kOtherFrame) return Refusal::kOther;
  switch (way) {
    case Way::kClimbs: return Refusal::kClimbs;
    case Way::kWindowsAbsolute:
    case Way::kNativeAbsolute: return Refusal::kAbsolute;
    case Way::kDrive: return Refusal::kDrive;
    case Way::kLink: return Refusal::kLink;
    default: return Refusal::kOther;
  }
}

TEST_F(HostileJournal, NoRecordOfAnyKindLeadsAnywhereAndTheUserIsToldOnce) {
  const Kind kinds[] = {Kind::kMkdir, Kind::kAside, Kind::kMoveFrom, Kind::kMoveTo, Kind::kCopy};
  const Way ways[] = {Way::kClimbs, Way::kWindowsAbsolute, Way::kNativeAbsolute, Way::kDrive,
                      Way::kLink,   Way::kOtherHelper,     Way::kOtherFrame,     Way::kOtherUser};
  for (const Kind kind : kinds) {
    for (const Way way : ways) {
      if (way == Way::kOtherUser && geteuid() != 0) continue;  // needs root to give a file away
      for (const bool committed : {false, true}) {
        SCOPED_TRACE(std::string(NameOf(kind)) + ", " + NameOf(way) + (committed ? ", as committed" : ", before its commit"));
        Lay(way);
        const std::string journal = WriteJournal(Plan(kind, way), committed);
        if (way == Way::kOtherUser) {
          ASSERT_EQ(lchown(fs::ToNativePath(journal).c_str(), zuftest::kNobody, zuftest::kNobody), 0);
        }
        const auto before = Listing(root_);
        std::vector<InterruptedSave> told = RecoverListedSaves();
        for (int open = 0; open < 2; ++open) {
          const std::vector<InterruptedSave> more = RecoverFrameSaves(Win(frames_ + "/page.zuk"));
          told.insert(told.end(), more.begin(), more.end());
        }
        EXPECT_EQ(Listing(root_), before);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].outcome, InterruptedSave::kRefused);
        EXPECT_EQ(told[0].frame, Win(frames_ + "/page.zuk"));
        EXPECT_EQ(told[0].leftover, journal);
        EXPECT_EQ(told[0].refusal, static_cast<int>(Expected(kind, way)));
      }
    }
  }
}

// A list entry of saves under way and names of a helper's shape are outside input too: an
// entry that names a frame elsewhere, or an id of another shape, leads nowhere a save of that
// frame would not go, and a helper-shaped name of another save is no helper of this one.
TEST_F(HostileJournal, AListEntryOrAHelperShapedNameLeadsNowhere) {
  Lay(Way::kClimbs);
  const std::string list = savejournal::ListFolder();
  std::filesystem::create_directories(fs::ToNativePath(list));
  const struct {
    const char* why;
    std::string name;
    std::string frame;
  } entries[] = {
      {"a frame outside", kId, Win(outside_ + "/keep.txt")},
      {"a folder as the frame", "0123abce", Win(outside_ + "/docs")},
      {"the root as the frame's folder", "0123abcf", "Z:\\secret.txt"},
      {"an id of another shape", "0123abcdx", Win(frames_ + "/page.zuk")},
      {"an entry named as a journal", ".page.zuk.zufsave-0123abcd", Win(frames_ + "/page.zuk")},
  };
  for (const auto& e : entries) {
    fs::RecordFile entry;
    ASSERT_TRUE(entry.Create(list + "\\" + e.name, savejournal::ListRecord(e.frame, "none"))) << e.why;
  }
  // Helpers of another frame's save, and names that only look like a helper's.
  zuftest::WriteNativeFile(frames_ + "/.zufsave-99999999.old/Image009.jpg", "another save's old picture");
  zuftest::WriteNativeFile(frames_ + "/.other.zuk.zufsave-99999999", "another frame's journal");
  zuftest::WriteNativeFile(frames_ + "/page/.zufsave-0123abcg.old/x.jpg", "no helper's shape");
  // A folder under a journal's name, and a link.
  zuftest::WriteNativeFile(frames_ + "/.page.zuk.zufsave-0123abce/x.jpg", "a folder");
  ASSERT_EQ(symlink("../outside/keep.txt", (frames_ + "/.page.zuk.zufsave-0123abcf").c_str()), 0);
  const auto before = Listing(root_);
  const auto outsideBefore = Listing(outside_);
  RecoverListedSaves();
  RecoverFrameSaves(Win(frames_ + "/page.zuk"));
  EXPECT_EQ(Listing(outside_), outsideBefore);
  auto after = Listing(root_);
  // Only this frame's own cut save (its staging folder and aside, with no journal) may have
  // been put right; the rest stands.
  for (const auto& [name, what] : before) {
    if (name.rfind("frames/page", 0) == 0 || name.rfind("frames/.zufsave-0123abcd", 0) == 0) continue;
    EXPECT_EQ(after.count(name) ? after.at(name) : "gone", what) << name;
  }
  EXPECT_EQ(zuftest::ReadNativeFile(frames_ + "/page/.zufsave-0123abcg.old/x.jpg"), "no helper's shape");
}

}  // namespace
