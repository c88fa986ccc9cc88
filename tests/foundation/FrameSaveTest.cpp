// A save of a frame with one commit (FrameSave), cut off before each of its steps in a child
// process, and put right by the next start or the next open (InterruptedSaves): the frame is
// its old save or its new one, byte for byte and name for name, the user is told once, and no
// helper stays. Then what cannot be put right: another user's cut-off save.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/FrameSave.h"
#include "foundation/FrameSaveClaim.h"
#include "foundation/InterruptedSaves.h"
#include "foundation/SaveJournal.h"
#include "platform/Fs.h"
#include "platform/FsRecordFile.h"
#include "platform/FsWriteFailure.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/NobodyUser.h"
#include "tests/common/FileTree.h"
#include "tests/common/TempFolder.h"
#include "tests/common/UmaskScope.h"

// A file system without the no-replace rename and without hard links (a card mounted through
// FUSE answers them EINVAL and EPERM), while g_noLinks is set: the program's calls land here.
namespace {
bool g_noLinks = false;
int g_refused = 0;
}  // namespace

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) __THROW {
  if (g_noLinks) {
    ++g_refused;
    errno = EINVAL;
    return -1;
  }
  using Real = int (*)(int, const char*, int, const char*, unsigned);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "renameat2"));
  return real(fromFolder, from, toFolder, to, flags);
}

extern "C" int link(const char* from, const char* to) __THROW {
  if (g_noLinks) {
    ++g_refused;
    errno = EPERM;
    return -1;
  }
  using Real = int (*)(const char*, const char*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "link"));
  return real(from, to);
}

namespace {

std::string Win(const std::string& native) { return fs::FromNativePath(native); }

// What a folder holds, name for name: files with their mode and bytes, folders, links.
using Tree = std::map<std::string, std::string>;

Tree Snapshot(const std::string& folder) { return zuftest::EntryListing(folder); }

void Lay(const std::string& folder, const Tree& tree) {
  zuftest::RemoveTree(folder);
  std::filesystem::create_directories(folder);
  for (const auto& [name, what] : tree) {
    const std::string path = folder + "/" + name;
    if (what == "folder") {
      std::filesystem::create_directories(path);
    } else if (what.rfind("link ", 0) == 0) {
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      ASSERT_EQ(symlink(what.substr(5).c_str(), path.c_str()), 0);
    } else {
      const std::size_t space = what.find(' ', 5);
      zuftest::WriteNativeFile(path, what.substr(space + 1));
      ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(std::stoi(what.substr(5, space - 5)))), 0);
    }
  }
}

// The mode a file newly made gets under this process's umask (0644 under 022, 0600 under 077).
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A file as a save or the user makes it: the umask's mode.
std::string File(const std::string& bytes) { return "file " + std::to_string(NewFileMode()) + " " + bytes; }

bool HoldsHelper(const Tree& tree) {
  for (const auto& [name, what] : tree) {
    if (savejournal::IsSaveHelperName(std::filesystem::path(name).filename().string())) return true;
  }
  return false;
}

// A save of the frame "page.zuk" in folder that makes what wanted holds, as the savers do: the
// frame file and its companion folder's files staged, the old files of the companion folder set
// aside, the new ones moved in, the frame file replaced.
void SaveAs(const std::string& folder, const Tree& wanted) {
  FrameSave save(Win(folder + "/page.zuk"));
  save.Begin();
  const std::string staging = fs::ToNativePath(save.Staging());
  const std::string companion = folder + "/page";
  std::vector<std::string> fresh;
  for (const auto& [name, what] : wanted) {
    if (name == "page.zuk" && what.rfind("file", 0) == 0) {
      std::ofstream(fs::ToNativePath(save.StagedFrame()), std::ios::binary) << what.substr(9);
    } else if (name.rfind("page/", 0) == 0 && what.rfind("file", 0) == 0 && name != "page/notes.txt") {
      if (fresh.empty()) fs::CreateDirectory(Win(staging + "/page"), 0700);
      std::ofstream(staging + "/" + name, std::ios::binary) << what.substr(9);
      fresh.push_back(name.substr(5));
    } else if (name == "kept/page.zuk") {
      std::ofstream(fs::ToNativePath(save.StagedFrame()), std::ios::binary) << what.substr(9);
    }
  }
  if (!fresh.empty()) {
    if (!std::filesystem::exists(companion)) {
      save.MakeFolder(Win(companion));
    } else {
      const std::string aside = save.AsideFolderIn(Win(companion));
      std::vector<std::string> old;
      for (const auto& e : std::filesystem::directory_iterator(companion))
        if (e.path().filename() != "notes.txt") old.push_back(e.path().filename());
      std::sort(old.begin(), old.end());
      for (const std::string& name : old) save.SetAside(Win(companion + "/" + name), aside);
    }
    for (const std::string& name : fresh) save.MoveIn(Win(staging + "/page/" + name), Win(companion + "/" + name));
  }
  save.Apply();
  save.Commit();
}

int g_cutAt = 0;
int g_steps = 0;

// The save in a child process, killed before its step cutAt (0: never); the child's count of
// steps, or -1.
int SaveInChild(const std::string& folder, const Tree& wanted, int cutAt) {
  return zuftest::RunInChild([&] {
    g_cutAt = cutAt;
    g_steps = 0;
    fs::SetStepSeam([](const char*, const char*) {
      if (++g_steps == g_cutAt) _exit(200);
    });
    SaveAs(folder, wanted);
    return g_steps < 200 ? g_steps : 199;
  });
}

// Whether a later run has something to find: an entry in the list of saves under way, or a
// journal beside the frame, with its first record.
bool Pending(const std::string& folder) {
  const std::string list = fs::ToNativePath(savejournal::ListFolder());
  const auto anyWritten = [](const std::string& where, bool journalsOnly) {
    if (!std::filesystem::exists(where)) return false;
    for (const auto& e : std::filesystem::directory_iterator(where)) {
      savejournal::HelperName helper;
      const bool journal = savejournal::ParseHelperName(e.path().filename(), &helper) &&
                           helper.kind != savejournal::HelperName::kStaging &&
                           helper.kind != savejournal::HelperName::kAside;
      if ((journal || !journalsOnly) && e.is_regular_file() && e.file_size() > 0) return true;
    }
    return false;
  };
  return anyWritten(list, false) || anyWritten(folder, true);
}

struct Case {
  const char* why;
  Tree old, wanted;
};

// The cases as made under the umask in force now: a test may set its own.
const std::vector<Case>& Cases() {
  static std::map<mode_t, std::vector<Case>> byMode;
  const mode_t mode = NewFileMode();
  auto made = byMode.find(mode);
  if (made != byMode.end()) return made->second;
  return byMode.emplace(mode, std::vector<Case>{
      {"a page over its old save",
       // The frame file keeps its mode, whatever the umask.
       {{"page.zuk", "file 420 old frame"},
        {"page", "folder"},
        {"page/Image001.jpg", File("old 1")},
        {"page/Image002.eff", File("old 2")},
        {"page/THUMB.USF", File("old thumb")},
        {"page/notes.txt", File("the user's")},
        {"other.zuk", File("another frame")}},
       {{"page.zuk", "file 420 new frame"},
        {"page", "folder"},
        {"page/Image001.jpg", File("new 1")},
        {"page/Image003.jpg", File("new 3")},
        {"page/THUMB.USF", File("new thumb")},
        {"page/notes.txt", File("the user's")},
        {"other.zuk", File("another frame")}}},
      {"a page's first save",
       {{"other.zuk", File("another frame")}},
       {{"page.zuk", File("new frame")},
        {"page", "folder"},
        {"page/Image001.jpg", File("new 1")},
        {"page/THUMB.USF", File("new thumb")},
        {"other.zuk", File("another frame")}}},
      {"a frame file that is a link",
       {{"page.zuk", "link kept/page.zuk"}, {"kept", "folder"}, {"kept/page.zuk", "file 384 old frame"}},
       {{"page.zuk", "link kept/page.zuk"}, {"kept", "folder"}, {"kept/page.zuk", "file 384 new frame"}}},
  }).first->second;
}

enum class Way { kStartThenOpen, kOpenThenStart };

// The list of saves under way, which a first save makes, made beforehand: each save takes the
// same steps then.
void MakeList() { std::filesystem::create_directories(fs::ToNativePath(savejournal::ListFolder())); }

TEST(FrameSaveCut, EveryCutLeavesTheOldOrTheNewSaveToldOnceAndNoHelper) {
  const std::string folder = zuftest::TempFolder() + "/frames";
  MakeList();
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.why);
    Lay(folder, c.old);
    const int steps = SaveInChild(folder, c.wanted, 0);
    ASSERT_GT(steps, 5);
    ASSERT_EQ(Snapshot(folder), c.wanted);
    ASSERT_TRUE(RecoverListedSaves().empty());
    ASSERT_TRUE(RecoverFrameSaves(Win(folder + "/page.zuk")).empty());
    int oldSeen = 0, newSeen = 0;
    for (int cut = 1; cut <= steps; ++cut) {
      for (const Way way : {Way::kStartThenOpen, Way::kOpenThenStart}) {
        SCOPED_TRACE("cut before step " + std::to_string(cut) +
                     (way == Way::kStartThenOpen ? ", the next start" : ", the next open"));
        Lay(folder, c.old);
        ASSERT_EQ(SaveInChild(folder, c.wanted, cut), 200);
        const bool pending = Pending(folder);
        std::vector<InterruptedSave> first, second;
        if (way == Way::kStartThenOpen) {
          first = RecoverListedSaves();
          second = RecoverFrameSaves(Win(folder + "/page.zuk"));
        } else {
          first = RecoverFrameSaves(Win(folder + "/page.zuk"));
          second = RecoverListedSaves();
        }
        const Tree after = Snapshot(folder);
        const bool isOld = after == c.old;
        const bool isNew = after == c.wanted;
        EXPECT_TRUE(isOld || isNew) << testing::PrintToString(after);
        EXPECT_FALSE(HoldsHelper(after)) << testing::PrintToString(after);
        EXPECT_FALSE(Pending(folder));
        oldSeen += isOld;
        newSeen += isNew;
        std::vector<InterruptedSave> told = first;
        told.insert(told.end(), second.begin(), second.end());
        ASSERT_EQ(told.size(), pending ? 1u : 0u);
        if (told.empty()) continue;
        EXPECT_EQ(told[0].frame, Win(folder + "/page.zuk"));
        const InterruptedSave::Outcome wanted = isNew                   ? InterruptedSave::kNewSave
                                                : c.old.count("page.zuk") ? InterruptedSave::kOldSave
                                                                          : InterruptedSave::kNeverSaved;
        // A save cut before it moved anything is told as found unchanged, never as put back.
        if (wanted == InterruptedSave::kOldSave && told[0].outcome == InterruptedSave::kUnchanged) continue;
        EXPECT_EQ(told[0].outcome, wanted);
      }
    }
    // The commit lies between the first step and the last.
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen, 0);
  }
}

// A save that a later one of the same frame overtook (the frame file is neither what the cut-off
// save began from nor what it staged) leaves that later save alone, and loses no old file: each
// goes back where its place is free, the rest stay set aside, named once, never removed.
TEST(FrameSaveCut, ASaveOvertakenByALaterOneLeavesThatOneAloneAndLosesNoOldFile) {
  const std::string folder = zuftest::TempFolder() + "/overtaken";
  MakeList();
  const Case& c = Cases()[0];
  Lay(folder, c.old);
  const int steps = SaveInChild(folder, c.wanted, 0);
  // Cut before the commit: the last steps are the replace, its folder's flush and the removals.
  int cut = steps;
  for (; cut > 0; --cut) {
    Lay(folder, c.old);
    ASSERT_EQ(SaveInChild(folder, c.wanted, cut), 200);
    if (Snapshot(folder).at("page.zuk") == c.old.at("page.zuk") && Pending(folder)) break;
  }
  ASSERT_GT(cut, 0);
  // The frame saved again by another program since, its pictures as they stand now.
  zuftest::WriteNativeFile(folder + "/page.zuk", "saved since");
  Tree since = Snapshot(folder);
  for (auto it = since.begin(); it != since.end();) {
    it = it->first.find(".zufsave-") != std::string::npos ? since.erase(it) : std::next(it);
  }
  const std::vector<InterruptedSave> told = RecoverFrameSaves(Win(folder + "/page.zuk"));
  const Tree now = Snapshot(folder);
  for (const auto& [name, what] : since) EXPECT_EQ(now.count(name) ? now.at(name) : "gone", what) << name;
  std::string aside;
  for (const auto& [name, what] : now) {
    if (name.find(".zufsave-") != std::string::npos && what == "folder") aside = name;
  }
  ASSERT_FALSE(aside.empty()) << testing::PrintToString(now);
  for (const auto& [name, what] : c.old) {
    if (name.rfind("page/", 0) != 0 || name == "page/notes.txt") continue;
    const std::string kept = aside + "/" + name.substr(5);
    EXPECT_TRUE(now.count(kept) ? now.at(kept) == what : now.at(name) == what) << name << " was lost";
  }
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].outcome, InterruptedSave::kKept);
  EXPECT_EQ(told[0].leftover, Win(folder + "/" + aside));
  // Named once: the next open tells nothing and changes nothing.
  EXPECT_TRUE(RecoverFrameSaves(Win(folder + "/page.zuk")).empty());
  EXPECT_EQ(Snapshot(folder), now);
}

// The cut that leaves the old pictures of Cases()[0] set aside and, with newIn, the new ones in
// their places too, the frame file not yet replaced; 0 when no cut does.
int CutWithOldFilesAside(const std::string& folder, bool newIn) {
  const Case& c = Cases()[0];
  const int steps = SaveInChild(folder, c.wanted, 0);
  for (int cut = 1; cut <= steps; ++cut) {
    Lay(folder, c.old);
    if (SaveInChild(folder, c.wanted, cut) != 200) return 0;
    const Tree now = Snapshot(folder);
    if (now.at("page.zuk") != c.old.at("page.zuk")) return 0;
    bool aside = true, in = true, none = true;
    for (const char* name : {"Image001.jpg", "Image002.eff", "THUMB.USF"}) {
      bool found = false;
      for (const auto& [path, what] : now) {
        found = found || (path.find(".zufsave-") != std::string::npos && path.find(".old/") != std::string::npos &&
                          path.substr(path.rfind('/') + 1) == name && what == c.old.at(std::string("page/") + name));
      }
      aside = aside && found;
    }
    for (const char* name : {"page/Image001.jpg", "page/Image003.jpg", "page/THUMB.USF"}) {
      in = in && now.count(name) && now.at(name) == c.wanted.at(name);
      none = none && !now.count(name);
    }
    if (aside && (newIn ? in : none)) return cut;
  }
  return 0;
}

// Every old picture of the page is at its place or set aside in the companion folder (of the
// frame as it is named now), with its old bytes.
void ExpectNoOldPictureLost(const Tree& tree, const std::string& companion) {
  for (const char* name : {"Image001.jpg", "Image002.eff", "THUMB.USF"}) {
    const std::string& old = Cases()[0].old.at(std::string("page/") + name);
    bool found = false;
    for (const auto& [path, what] : tree) {
      found = found || (path.rfind(companion + "/", 0) == 0 && path.substr(path.rfind('/') + 1) == name && what == old);
    }
    EXPECT_TRUE(found) << name << " of the old save is lost: " << testing::PrintToString(tree);
  }
}

std::string JournalIn(const std::string& folder) {
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    savejournal::HelperName helper;
    if (savejournal::ParseHelperName(e.path().filename(), &helper) && helper.kind == savejournal::HelperName::kJournal)
      return e.path();
  }
  return "";
}

// A save cut once the old pictures are set aside, whose journal is then damaged, cut short or
// removed, or whose frame and folder are renamed before the next start: no old picture is lost.
// Where their places are free they go back, else they stay set aside and the folder is named
// once; nothing the save set aside is removed.
TEST(FrameSaveCut, AJournalLostOrAFrameRenamedAfterTheAsideLosesNoPicture) {
  const std::string folder = zuftest::TempFolder() + "/lost";
  MakeList();
  const struct {
    const char* why;
    std::function<void(const std::string& journal)> change;
    bool renamed;
  } rows[] = {
      {"one byte of the plan damaged", [](const std::string& j) {
         std::string bytes = zuftest::ReadNativeFile(j);
         bytes[bytes.size() - 20] ^= 0x20;
         zuftest::WriteNativeFile(j, bytes);
       }, false},
      {"one byte of the beginning damaged", [](const std::string& j) {
         std::string bytes = zuftest::ReadNativeFile(j);
         bytes[40] ^= 0x20;
         zuftest::WriteNativeFile(j, bytes);
       }, false},
      {"the journal cut short", [](const std::string& j) { std::filesystem::resize_file(j, std::filesystem::file_size(j) - 7); }, false},
      {"the journal removed", [](const std::string& j) { std::filesystem::remove(j); }, false},
      {"the frame and its folder renamed", [](const std::string&) {}, true},
  };
  for (const bool newIn : {false, true}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.why) + (newIn ? ", the new pictures in" : ", before the new pictures came in"));
      zuftest::RemoveTree(fs::ToNativePath(savejournal::ParentOf(savejournal::ListFolder())));
      MakeList();
      const int cut = CutWithOldFilesAside(folder, newIn);
      ASSERT_GT(cut, 0);
      const std::string journal = JournalIn(folder);
      ASSERT_FALSE(journal.empty());
      row.change(journal);
      std::string frame = folder + "/page.zuk", companion = "page";
      if (row.renamed) {
        std::filesystem::rename(folder + "/page.zuk", folder + "/trip.zuk");
        std::filesystem::rename(folder + "/page", folder + "/trip");
        frame = folder + "/trip.zuk";
        companion = "trip";
      }
      std::vector<InterruptedSave> told = RecoverListedSaves();
      for (int open = 0; open < 2; ++open) {
        const std::vector<InterruptedSave> more = RecoverFrameSaves(Win(frame));
        told.insert(told.end(), more.begin(), more.end());
      }
      const Tree after = Snapshot(folder);
      ExpectNoOldPictureLost(after, companion);
      EXPECT_EQ(zuftest::ReadNativeFile(frame), "old frame");
      if (!newIn) {
        // Every place was free: the page is its old save again, nothing of the cut save left.
        Tree old = Cases()[0].old;
        if (row.renamed) {
          old["trip.zuk"] = old.at("page.zuk");
          old.erase("page.zuk");
          for (auto it = old.begin(); it != old.end();) {
            if (it->first.rfind("page", 0) == 0) {
              old["trip" + it->first.substr(4)] = it->second;
              it = old.erase(it);
            } else {
              ++it;
            }
          }
        }
        // A journal that cannot be read proves nothing the save's: its staging folder stays as
        // it is, and is named.
        const bool unreadable = std::string(row.why) == "one byte of the beginning damaged";
        Tree left = after;
        int helpers = 0;
        for (auto it = left.begin(); it != left.end();) {
          const bool helper = unreadable && it->first.find(".zufsave-") != std::string::npos &&
                              it->first.find(".old") == std::string::npos;
          helpers += helper;
          it = helper ? left.erase(it) : std::next(it);
        }
        EXPECT_EQ(left, old);
        EXPECT_EQ(helpers > 0, unreadable);
        ASSERT_FALSE(told.empty());
        int named = 0;
        for (const InterruptedSave& t : told) {
          EXPECT_NE(t.outcome, InterruptedSave::kLeftover);
          named += t.outcome == InterruptedSave::kUnproven || t.outcome == InterruptedSave::kPutBack;
        }
        if (unreadable) {
          EXPECT_GT(named, 0);
        }
      } else {
        // The new pictures hold the places: the old ones stay aside, the folder named once.
        int kept = 0;
        for (const InterruptedSave& t : told) {
          if (t.outcome == InterruptedSave::kKept) {
            ++kept;
            EXPECT_NE(t.leftover.find(".zufsave-"), std::string::npos);
          }
        }
        EXPECT_EQ(kept, 1) << told.size();
      }
    }
  }
}

int g_heldFd = -1;     // the child tells through it that its save is held
int g_releaseFd = -1;  // and waits on it to go on
const char* g_holdStep = nullptr;
std::string g_holdBelow;

// A save of Cases()[0] in a child process, held before its first step of the kind holdStep on a
// path below holdBelow until the test lets it go.
class HeldSave {
 public:
  HeldSave(const std::string& folder, const char* holdStep, const std::string& holdBelow) {
    int held[2], release[2];
    if (pipe(held) != 0 || pipe(release) != 0) return;
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      close(held[0]);
      close(release[1]);
      g_heldFd = held[1];
      g_releaseFd = release[0];
      g_holdStep = holdStep;
      g_holdBelow = holdBelow;
      fs::SetStepSeam([](const char* step, const char* native) {
        if (g_heldFd < 0 || std::string(step) != g_holdStep || std::string(native).rfind(g_holdBelow, 0) != 0) return;
        char c = 'h';
        if (write(g_heldFd, &c, 1) != 1 || read(g_releaseFd, &c, 1) != 1) _exit(201);
        close(g_heldFd);
        g_heldFd = -1;
      });
      try {
        SaveAs(folder, Cases()[0].wanted);
      } catch (...) {
        _exit(202);
      }
      _exit(0);
    }
    close(held[1]);
    close(release[0]);
    held_ = held[0];
    release_ = release[1];
  }
  ~HeldSave() { Finish(); }
  // Waits until the child's save is held; false when it ended first.
  bool Held() {
    char c = 0;
    return pid_ > 0 && read(held_, &c, 1) == 1;
  }
  // Lets the save go on; its exit code.
  int Finish() {
    if (pid_ <= 0) return -1;
    char c = 'g';
    (void)!write(release_, &c, 1);
    close(release_);
    close(held_);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return code_;
  }
  int Code() const { return code_; }

 private:
  pid_t pid_ = -1;
  int held_ = -1, release_ = -1;
  int code_ = -1;
};

// Two runs on one frame: while one is in the middle of its save, the other neither reads the
// frame as if it were whole nor saves it, changes nothing, and says another program is saving;
// the first then ends its save, and no picture is lost.
TEST(FrameSaveCut, ASaveUnderWayInAnotherRunIsWaitedForAndLeftWhole) {
  const std::string folder = zuftest::TempFolder() + "/two";
  MakeList();
  const struct {
    const char* why;
    const char* step;
    std::string below;
  } holds[] = {
      {"held before its first move-in", "rename", folder + "/page/Image001.jpg"},
      {"held before its replace", "replace", folder + "/page.zuk"},
  };
  for (const auto& hold : holds) {
    SCOPED_TRACE(hold.why);
    Lay(folder, Cases()[0].old);
    HeldSave first(folder, hold.step, hold.below);
    ASSERT_TRUE(first.Held());
    const Tree during = Snapshot(folder);
    // Readers outside the editor see one frame: the staged one matches no frame pattern.
    for (const auto& [name, what] : during) {
      const bool frameNamed = name.size() > 4 && name.compare(name.size() - 4, 4, ".zuk") == 0;
      EXPECT_TRUE(!frameNamed || name == "page.zuk" || name == "other.zuk") << name;
    }
    // The open and the save of the second run: a short wait, then the answer, nothing changed.
    const std::vector<InterruptedSave> opened = RecoverFrameSaves(Win(folder + "/page.zuk"), 50);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].outcome, InterruptedSave::kBusy);
    EXPECT_EQ(opened[0].frame, Win(folder + "/page.zuk"));
    EXPECT_TRUE(RecoverListedSaves().empty());
    EXPECT_EQ(Snapshot(folder), during);
    {
      FrameSave second(Win(folder + "/page.zuk"));
      try {
        second.Begin();
        ADD_FAILURE() << "a second save began while the first ran";
      } catch (const fs::WriteFailure& failure) {
        EXPECT_EQ(failure.error, EALREADY);
        EXPECT_EQ(failure.path, Win(folder + "/page.zuk"));
      }
    }
    EXPECT_EQ(Snapshot(folder), during);
    // The editor's save road: claimed, then the one listing tells the other run's save.
    {
      FrameSaveClaim claim(Win(folder + "/page.zuk"));
      ASSERT_FALSE(claim.Id().empty());
      const std::vector<InterruptedSave> saved =
          RecoverFrameSaves(Win(folder + "/page.zuk"), 50, {}, claim.Id());
      ASSERT_EQ(saved.size(), 1u);
      EXPECT_EQ(saved[0].outcome, InterruptedSave::kBusy);
    }
    EXPECT_EQ(Snapshot(folder), during);
    ASSERT_EQ(first.Finish(), 0);
    EXPECT_EQ(Snapshot(folder), Cases()[0].wanted);
    EXPECT_TRUE(RecoverFrameSaves(Win(folder + "/page.zuk")).empty());
  }
}

int g_journalsMade = 0;

// A save claimed ahead of its steps (the editor's save road): the save of the claimed frame
// takes the claim's journal over and makes none of its own; the claim's own listing neither
// waits for it nor puts it right; a claim no save takes, or one the frame outgrew, leaves
// nothing; another frame's claim does not hold a save up.
TEST(FrameSaveClaim, ASaveTakesItsClaimOverAndNoClaimIsLeft) {
  const std::string folder = zuftest::TempFolder() + "/claimed";
  MakeList();
  const std::string list = fs::ToNativePath(savejournal::ListFolder());
  const Case& c = Cases()[0];
  const struct {
    const char* why;
    const char* claimed;   // the frame claimed
    bool save;             // the save of page.zuk runs while the claim is held
    bool frameChanged;     // page.zuk changes between the claim and the save
    int journalsMade;      // by the save
  } rows[] = {
      {"the claimed frame's save", "page.zuk", true, false, 0},
      {"a claim no save takes", "page.zuk", false, false, 0},
      {"the frame changed after the claim", "page.zuk", true, true, 1},
      {"another frame's claim", "other.zuk", true, false, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    Lay(folder, c.old);
    Tree wanted = row.save ? c.wanted : c.old;
    {
      FrameSaveClaim claim(Win(folder + "/" + row.claimed));
      const std::string id = claim.Id();
      ASSERT_FALSE(id.empty());
      // The claim is the journal and the list entry alone.
      Tree claimed = c.old;
      const std::string journal = savejournal::JournalName(row.claimed, id);
      ASSERT_TRUE(Snapshot(folder).count(journal));
      claimed[journal] = Snapshot(folder)[journal];
      EXPECT_EQ(Snapshot(folder), claimed);
      EXPECT_TRUE(std::filesystem::exists(list + "/" + id));
      EXPECT_TRUE(RecoverFrameSaves(Win(folder + "/" + row.claimed), 50, {}, id).empty());
      EXPECT_EQ(Snapshot(folder), claimed);
      if (row.frameChanged) {
        std::ofstream(folder + "/page.zuk", std::ios::binary) << "changed frame";
        wanted["page.zuk"] = c.wanted.at("page.zuk");
      }
      if (row.save) {
        g_journalsMade = 0;
        fs::SetStepSeam([](const char* step, const char* native) {
          const std::string name = std::filesystem::path(native).filename().string();
          if (std::string(step) == "create" && name.find(".zufsave-") != std::string::npos &&
              name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0)
            ++g_journalsMade;
        });
        try {
          SaveAs(folder, c.wanted);
        } catch (const fs::WriteFailure& failure) {
          ADD_FAILURE() << "the save failed: " << failure.error;
        }
        fs::SetStepSeam(nullptr);
        EXPECT_EQ(g_journalsMade, row.journalsMade);
        EXPECT_EQ(claim.Id().empty(), std::string(row.claimed) == "page.zuk");
      }
    }
    EXPECT_EQ(Snapshot(folder), wanted);
    EXPECT_TRUE(std::filesystem::is_empty(list));
  }
}

// A save held under way in a folder all may write, and the nobody user's open of its frame:
// told as a save under way, never as a journal refused or a folder that may not be written,
// and nothing changes; then the save ends whole.
void ExpectAnotherUserFindsTheSaveUnderWay() {
  zuftest::SharedTmpFolder shared;
  ASSERT_TRUE(shared.Ready());
  const std::string folder = shared.Folder() + "/frames";
  Lay(folder, Cases()[0].old);
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  HeldSave first(folder, "replace", folder + "/page.zuk");
  ASSERT_TRUE(first.Held());
  const Tree during = Snapshot(folder);
  {
    const zuftest::AsNobody nobody(shared);
    ASSERT_TRUE(nobody.Ready());
    const std::vector<InterruptedSave> opened = RecoverFrameSaves(Win(folder + "/page.zuk"), 50);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].outcome, InterruptedSave::kBusy);
  }
  EXPECT_EQ(Snapshot(folder), during);
  ASSERT_EQ(first.Finish(), 0);
  EXPECT_EQ(Snapshot(folder), Cases()[0].wanted);
}

// Another user finds the save under way too.
TEST(FrameSaveCut, AnotherUserFindsASaveUnderWayAndChangesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  MakeList();
  ExpectAnotherUserFindsTheSaveUnderWay();
}

// Whatever the saving user's umask, the journal is readable by all: another user's run tells
// the save under way (never a journal of another user's refused) and changes nothing.
TEST(FrameSaveCut, UnderAUmaskOf077AnotherUserStillFindsTheSaveUnderWay) {
  const zuftest::UmaskScope umask(077);
  const std::string folder = zuftest::TempFolder() + "/umask";
  MakeList();
  Lay(folder, Cases()[0].old);
  {
    FrameSave save(Win(folder + "/page.zuk"));
    save.Begin();
    int journals = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      savejournal::HelperName helper;
      if (!savejournal::ParseHelperName(e.path().filename(), &helper) || helper.kind != savejournal::HelperName::kJournal)
        continue;
      ++journals;
      struct stat st;
      ASSERT_EQ(lstat(e.path().c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0644u) << e.path();
    }
    EXPECT_EQ(journals, 1);
  }
  if (geteuid() != 0) return;  // becoming another user needs root
  ExpectAnotherUserFindsTheSaveUnderWay();
}

// On a file system without the no-replace rename and hard links, a save still never takes
// over a name in use: it saves whole, every cut of it is put right, and a name in use is
// refused as such.
TEST(FrameSaveCut, ASaveWithoutTheNoReplaceRenameAndLinksWorksAndCutsArePutRight) {
  const std::string folder = zuftest::TempFolder() + "/nolinks";
  MakeList();
  g_noLinks = true;
  g_refused = 0;
  // Every cut falls between each claim of a name and its rename too; a new picture whose bytes
  // are the old one's is no reason to take the old one for a copy of it.
  const Case plain = Cases()[0];
  Case alike = plain;
  alike.wanted["page/Image001.jpg"] = alike.old.at("page/Image001.jpg");
  const Case* cases[] = {&plain, &alike};
  for (const Case* c : cases) {
    SCOPED_TRACE(c == &alike ? "a new picture alike the old one" : "every picture new");
    Lay(folder, c->old);
    const int steps = SaveInChild(folder, c->wanted, 0);
    ASSERT_GT(steps, 5);
    EXPECT_EQ(Snapshot(folder), c->wanted);
    for (int cut = 1; cut <= steps; ++cut) {
      SCOPED_TRACE("cut before step " + std::to_string(cut));
      Lay(folder, c->old);
      ASSERT_EQ(SaveInChild(folder, c->wanted, cut), 200);
      RecoverListedSaves();
      RecoverFrameSaves(Win(folder + "/page.zuk"));
      const Tree after = Snapshot(folder);
      EXPECT_TRUE(after == c->old || after == c->wanted) << testing::PrintToString(after);
    }
  }
  // A name in use: the real cause, and nothing taken over.
  zuftest::WriteNativeFile(folder + "/a.txt", "a");
  zuftest::WriteNativeFile(folder + "/b.txt", "b");
  errno = 0;
  EXPECT_FALSE(fs::MoveFile(Win(folder + "/a.txt"), Win(folder + "/b.txt")));
  EXPECT_EQ(errno, EEXIST);
  fs::RecordFile record;
  errno = 0;
  EXPECT_FALSE(record.Create(Win(folder + "/b.txt"), "record"));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(zuftest::ReadNativeFile(folder + "/a.txt"), "a");
  EXPECT_EQ(zuftest::ReadNativeFile(folder + "/b.txt"), "b");
  g_noLinks = false;
  EXPECT_GT(g_refused, 0);
}

// Another user's save cut off in a folder both may write: its journal is not obeyed, which the
// user is told (never passed over), and it does not keep this user's save out.
TEST(FrameSaveCut, AnotherUsersCutOffSaveIsNamedAndDoesNotBlockASave) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  zuftest::SharedTmpFolder shared;
  ASSERT_TRUE(shared.Ready());
  const std::string folder = shared.Folder() + "/frames";
  MakeList();
  const Case& c = Cases()[0];
  Lay(folder, c.old);
  // Root's save, cut once its old files are set aside.
  const int steps = SaveInChild(folder, c.wanted, 0);
  Lay(folder, c.old);
  ASSERT_EQ(SaveInChild(folder, c.wanted, steps - 4), 200);
  ASSERT_TRUE(HoldsHelper(Snapshot(folder)));
  // Everyone may write the folder and the frame's files, as in a shared one.
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  ASSERT_EQ(chmod((folder + "/page").c_str(), 0777), 0);
  for (const char* name : {"page.zuk", "page/notes.txt"}) ASSERT_EQ(chmod((folder + "/" + name).c_str(), 0666), 0);
  const Tree before = Snapshot(folder);
  {
    const zuftest::AsNobody nobody(shared);
    ASSERT_TRUE(nobody.Ready());
    const std::vector<InterruptedSave> told = RecoverFrameSaves(Win(folder + "/page.zuk"));
    ASSERT_EQ(told.size(), 1u);
    for (const InterruptedSave& t : told) {
      EXPECT_EQ(t.outcome, InterruptedSave::kRefused);
      EXPECT_EQ(t.frame, Win(folder + "/page.zuk"));
      EXPECT_NE(t.leftover.find(".zufsave-"), std::string::npos) << t.leftover;
      EXPECT_EQ(t.refusal, static_cast<int>(savejournal::Refusal::kOwner));
    }
    const Tree mine = {{"mine.zuk", File("mine")}};
    FrameSave save(Win(folder + "/mine.zuk"));
    ASSERT_NO_THROW(save.Begin());
    std::ofstream(fs::ToNativePath(save.StagedFrame()), std::ios::binary) << "mine";
    ASSERT_NO_THROW(save.Apply());
    ASSERT_NO_THROW(save.Commit());
  }
  EXPECT_EQ(zuftest::ReadNativeFile(folder + "/mine.zuk"), "mine");
  // Another user's journal is never obeyed: nothing of root's save moved or went.
  Tree after = Snapshot(folder);
  after.erase("mine.zuk");
  EXPECT_EQ(after, before);
  // Root, whose save it was, puts it right.
  const std::vector<InterruptedSave> told = RecoverFrameSaves(Win(folder + "/page.zuk"));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].outcome, InterruptedSave::kLeftover);
  EXPECT_FALSE(HoldsHelper(Snapshot(folder)));
}

TEST(SaveJournal, TellsASavesHelpersFromTheUsersFiles) {
  const struct {
    const char* name;
    bool helper;
  } cases[] = {
      {".page.zuk.zufsave-0123abcd", true},
      {".page.zuk.zufsave-0123abcd.part", true},
      {".zufsave-0123abcd", true},
      {".zufsave-0123abcd.old", true},
      {".zufsave-0123abcd.new", true},
      {"~save12.tmp", true},
      {"~old999.tmp", true},
      {"~save1000.tmp", true},
      {".zufsave-0123abcg", false},
      {".zufsave-0123abc", false},
      {".zufsave-0123abcd.jpg", false},
      {"zufsave-0123abcd", false},
      {"~save.tmp", false},
      {"~savex.tmp", false},
      {"Image001.jpg", false},
      {"page.zuk", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(savejournal::IsSaveHelperName(c.name), c.helper);
  }
}

}  // namespace
