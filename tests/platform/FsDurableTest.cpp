// The one step of a save (ReplaceWith) and the file of records a save writes down as it goes
// (RecordFile): what each leaves on the disk, in which order it flushes, and what a cut-off
// record reads back as.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Fs.h"
#include "platform/FsRecordFile.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/TempFolder.h"

namespace {

// The tests judge fs by what is on the disk afterwards and by the steps it reports while it works.
// For the steps, a test prepares its files, then creates a RecordedSteps, then makes the call to
// be watched, so that the list holds that call alone. The RecordFile tests write a journal, let go
// of it, and take it again, from damaged bytes or from a child process. Paths are built natively
// and pass through Win only on their way into fs, which is why the recorded paths can be compared
// with native ones.
std::string Win(const std::string& native) { return fs::FromNativePath(native); }

// Empties the folder first, because a loop over cases asks for the same name again and must not
// find the files of the case before.
std::string FreshFolder(const std::string& name) {
  const std::string folder = zuftest::TempFolder() + "/" + name;
  zuftest::RemoveTree(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// Every step the file system is asked to take, while it lives.
std::vector<std::pair<std::string, std::string>>* g_steps = nullptr;
// Only one may live at a time: a second would point g_steps at its own list, and its destructor
// would unhook the seam for both.
class RecordedSteps {
 public:
  RecordedSteps() {
    // Set before the seam is installed, so that the first step reported already finds a list. The
    // callback captures nothing and reaches the list only through this pointer.
    g_steps = &steps;
    fs::SetStepSeam([](const char* step, const char* path) { g_steps->emplace_back(step, path); });
  }
  ~RecordedSteps() {
    // Unhooked before the pointer is cleared, since a step reported in between would go through a
    // null pointer.
    fs::SetStepSeam(nullptr);
    g_steps = nullptr;
  }
  std::vector<std::pair<std::string, std::string>> steps;
};

TEST(ReplaceWith, TakesTheTargetsPlaceKeepingItsModeOrChangesNothing) {
  enum Target { kRegular, kMissing, kLink, kReadOnly, kFolder };
  const struct Case {
    const char* why;
    Target target;
    int error;  // 0: replaced
  } cases[] = {
      {"a regular file", kRegular, 0},
      {"no file yet", kMissing, 0},
      {"a link is never replaced by a file", kLink, ELOOP},
      {"a read-only file", kReadOnly, EACCES},
      {"a folder", kFolder, EACCES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string folder = FreshFolder("replace");
    // Staged file and target share a folder and so a file system, which a rename needs.
    const std::string staged = folder + "/.staged";
    const std::string target = folder + "/frame.zuk";
    zuftest::WriteNativeFile(staged, "new");
    // Differs from the 0640 given to a regular target, so the final mode shows whose it is: 0640
    // is the old target's, 0600 the staged file's own.
    ASSERT_EQ(chmod(staged.c_str(), 0600), 0);
    if (c.target == kRegular || c.target == kReadOnly) {
      zuftest::WriteNativeFile(target, "old");
      ASSERT_EQ(chmod(target.c_str(), c.target == kReadOnly ? 0444 : 0640), 0);
    } else if (c.target == kLink) {
      zuftest::WriteNativeFile(folder + "/elsewhere", "old");
      // The link is relative and resolves inside the folder. Its target holds "old", so a write
      // that went through the link would show there.
      ASSERT_EQ(symlink("elsewhere", target.c_str()), 0);
    } else if (c.target == kFolder) {
      std::filesystem::create_directory(target);
    }
    errno = 0;
    const bool replaced = fs::ReplaceWith(Win(staged), Win(target));
    EXPECT_EQ(replaced, c.error == 0);
    if (c.error) {
      EXPECT_EQ(errno, c.error);
      // A refusal must cost nothing: the staged file is still in place with its bytes.
      EXPECT_EQ(zuftest::ReadNativeFile(staged), "new");
      if (c.target == kLink) {
        EXPECT_EQ(zuftest::ReadNativeFile(folder + "/elsewhere"), "old");
      }
      if (c.target == kReadOnly) {
        EXPECT_EQ(zuftest::ReadNativeFile(target), "old");
      }
      continue;
    }
    EXPECT_FALSE(std::filesystem::exists(staged));
    EXPECT_EQ(zuftest::ReadNativeFile(target), "new");
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(st.st_mode & 07777, c.target == kRegular ? 0640u : 0600u);
  }
}

// The new file is on the disk before it takes the old one's place, and the folder's new entry
// after: a power cut at any moment leaves the old file or the whole new one.
TEST(ReplaceWith, FlushesTheFileBeforeTheRenameAndTheFolderAfter) {
  const std::string folder = FreshFolder("order");
  zuftest::WriteNativeFile(folder + "/.staged", "new");
  zuftest::WriteNativeFile(folder + "/frame.zuk", "old");
  RecordedSteps recorded;
  ASSERT_TRUE(fs::ReplaceWith(Win(folder + "/.staged"), Win(folder + "/frame.zuk")));
  // The list is compared as a whole, so a flush too many fails the test just as a missing or
  // misplaced one does.
  const std::vector<std::pair<std::string, std::string>> wanted = {
      {"sync", folder + "/.staged"}, {"replace", folder + "/frame.zuk"}, {"sync", folder}};
  EXPECT_EQ(recorded.steps, wanted);
}

TEST(ReplaceWith, AWorkingCopyIsReplacedAlikeButNotFlushed) {
  const std::string folder = FreshFolder("unflushed");
  zuftest::WriteNativeFile(folder + "/.staged", "new");
  zuftest::WriteNativeFile(folder + "/frame.zuk", "old");
  RecordedSteps recorded;
  // The last argument, false, leaves out both flushes, of the file and of the folder. The
  // replacement itself is unchanged.
  ASSERT_TRUE(fs::ReplaceWith(Win(folder + "/.staged"), Win(folder + "/frame.zuk"), false));
  EXPECT_EQ(zuftest::ReadNativeFile(folder + "/frame.zuk"), "new");
  const std::vector<std::pair<std::string, std::string>> wanted = {{"replace", folder + "/frame.zuk"}};
  EXPECT_EQ(recorded.steps, wanted);
}

// A save flushes its staging folder whole once it is staged: the files written into it meanwhile
// do not wait for the disk, and nothing else is spared a flush, whatever the process holds.
TEST(StagingFolder, SparesOnlyTheFilesBelowASavesStagingFolder) {
  const std::string root = FreshFolder("deferred");
  // What counts is a folder above the file, directly or further up, named ".zufsave-" plus exactly
  // eight hex digits. 0123abcd fits, 0123abc has seven, 0123abcg ends in a letter that is not hex,
  // and 0123abcd.old runs on after the eighth.
  const struct Case {
    const char* why;
    std::string file;
    bool flushed;
  } cases[] = {
      {"a file in the folder", root + "/.zufsave-0123abcd/frame.zuk", false},
      {"a file in a folder below it", root + "/.zufsave-0123abcd/frame/THUMB.USF", false},
      {"a folder whose name only begins alike", root + "/.zufsave-0123abcd.old/frame.zuk", true},
      {"a folder with a digit short", root + "/.zufsave-0123abc/frame.zuk", true},
      {"a folder with a letter that is no digit", root + "/.zufsave-0123abcg/frame.zuk", true},
      {"a file of the folder's own name", root + "/.zufsave-01234567", true},
      {"the folder it is in", root + "/frame.zuk", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Made before the recorder exists and without fs, so creating the folders adds no steps.
    std::filesystem::create_directories(std::filesystem::path(c.file).parent_path());
    // The predicate and the behaviour of WriteFileBytes are held to the same column of the table,
    // so that they cannot drift apart.
    EXPECT_EQ(fs::IsBelowStagingFolder(Win(c.file)), !c.flushed);
    RecordedSteps recorded;
    ASSERT_TRUE(fs::WriteFileBytes(Win(c.file), "bytes"));
    EXPECT_EQ(zuftest::ReadNativeFile(c.file), "bytes");
    const bool synced = std::any_of(recorded.steps.begin(), recorded.steps.end(),
                                    [](const auto& step) { return step.first == "sync"; });
    EXPECT_EQ(synced, c.flushed);
  }
}

TEST(SyncTree, FlushesEveryFileAndFolderBelowTheFolderLast) {
  const std::string folder = FreshFolder("tree");
  zuftest::WriteNativeFile(folder + "/a/b.jpg", "b");
  zuftest::WriteNativeFile(folder + "/c.jpg", "c");
  // The link must add nothing to the list, neither its own path nor a second flush of c.jpg.
  ASSERT_EQ(symlink("c.jpg", (folder + "/link").c_str()), 0);
  RecordedSteps recorded;
  ASSERT_TRUE(fs::SyncTree(Win(folder)));
  std::vector<std::string> synced;
  for (const auto& [step, path] : recorded.steps) {
    EXPECT_EQ(step, "sync");
    synced.push_back(path);
  }
  // Fatal, because back() and end() - 1 below are undefined on an empty list.
  ASSERT_FALSE(synced.empty());
  EXPECT_EQ(synced.back(), folder);
  // The last entry, the folder itself, is checked above. The rest is sorted because the order
  // among siblings does not matter here.
  std::vector<std::string> sorted(synced.begin(), synced.end() - 1);
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{folder + "/a", folder + "/a/b.jpg", folder + "/c.jpg"}));
  // A folder comes after what it holds.
  const auto at = [&](const std::string& p) { return std::find(synced.begin(), synced.end(), p) - synced.begin(); };
  // Compares positions in the unsorted list. A path that is not in it would get the end position,
  // but the comparison above already reports that.
  EXPECT_LT(at(folder + "/a/b.jpg"), at(folder + "/a"));
}

TEST(RecordFile, ReadsBackEveryWholeRecordAndNoneAfterADamagedOne) {
  const std::string folder = FreshFolder("records");
  const std::string path = folder + "/journal";
  // The records hold a newline, a null byte, 0xff and nothing at all, so none of these may end or
  // break a record. The length 8 is given because a string built from the bare literal would stop
  // at the null.
  const std::vector<std::string> records = {"begin\nframe.zuk", std::string("bytes\0\n\xff", 8), ""};
  {
    // The block ends this object's life, and its hold on the file, before the bytes are read and
    // rewritten natively.
    fs::RecordFile file;
    ASSERT_TRUE(file.Create(Win(path), records[0]));
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    ASSERT_TRUE(file.Append(records[1]));
    ASSERT_TRUE(file.Append(records[2]));
    EXPECT_EQ(file.Read(), records);
  }
  const std::string whole = zuftest::ReadNativeFile(path);
  // The search starts at 2 to pass the mark that opens the first record.
  const std::size_t second = whole.find("ZR", 2);
  ASSERT_NE(second, std::string::npos);
  // Finds the newline that ends the second record's head and skips that record's bytes as well, so
  // the search begins behind them and cannot take anything in them for a mark.
  const std::size_t third = whole.find("ZR", whole.find('\n', second + 1) + 1 + records[1].size());
  ASSERT_NE(third, std::string::npos);
  const struct Case {
    const char* why;
    std::string bytes;
    // Counted from the start of the file. With a byte of the second record changed only 1 is kept,
    // although the third is undamaged.
    std::size_t kept;
  } cases[] = {
      {"cut inside the second record's bytes", whole.substr(0, second + 30), 1},
      {"cut inside the second record's head", whole.substr(0, second + 5), 1},
      {"cut before the third's last newline", whole.substr(0, whole.size() - 1), 2},
      {"a byte of the second changed",
       [&] {
         // Flipping one bit changes the byte whatever its value and leaves the length alone, so
         // only a check of the contents can notice.
         std::string b = whole;
         b[third - 3] = static_cast<char>(b[third - 3] ^ 0x20);
         return b;
       }(),
       1},
      {"whole", whole, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    zuftest::WriteNativeFile(path, c.bytes);
    fs::RecordFile file;
    // Taking a damaged file succeeds. The damage shows only in how many records Read gives back.
    ASSERT_TRUE(file.Take(Win(path)));
    EXPECT_EQ(file.Read(), std::vector<std::string>(records.begin(), records.begin() + c.kept));
  }
}

// A reader asks for no more records than its kind holds, and a file grown far past them (2 GB,
// sparse) gives them without being read further.
TEST(RecordFile, ReadsNoMoreRecordsThanAsked) {
  const std::string folder = FreshFolder("capped");
  const std::string path = folder + "/journal";
  {
    fs::RecordFile file;
    ASSERT_TRUE(file.Create(Win(path), "one"));
    ASSERT_TRUE(file.Append("two"));
    ASSERT_TRUE(file.Append("three"));
  }
  // Extends the file to 2 * 1073741824 = 2147483648 bytes with a hole that reads as zeros. The
  // shift is done in off_t because the result is one more than a 32-bit int can hold.
  ASSERT_EQ(truncate(path.c_str(), off_t{2} << 30), 0);
  fs::RecordFile file;
  ASSERT_TRUE(file.Take(Win(path)));
  // Each Read starts again at the first record, so a capped one does not shorten the next. A cap
  // of 0 means no records, not no limit.
  EXPECT_EQ(file.Read(2), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(file.Read(), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_TRUE(file.Read(0).empty());
}

// A file held by a running job is not taken by another; once the job is gone, however it ended,
// it is.
TEST(RecordFile, IsHeldWhileItsJobRunsAndFreeOnceItEnds) {
  const std::string folder = FreshFolder("held");
  const std::string path = folder + "/journal";
  fs::RecordFile job;
  ASSERT_TRUE(job.Create(Win(path), "begin"));
  fs::RecordFile again;
  // Create refuses because the name exists, which is a different error from the one Take gives
  // below for a file that is held.
  EXPECT_FALSE(again.Create(Win(path), "other"));
  EXPECT_EQ(errno, EEXIST);
  // Another process, as a later run would be.
  EXPECT_EQ(zuftest::RunInChild([&] {
              // Only the exit code comes back from the child, so both conditions are folded into
              // it: 0 if Take failed for the expected reason, 1 otherwise.
              fs::RecordFile other;
              return !other.Take(Win(path)) && errno == EWOULDBLOCK ? 0 : 1;
            }),
            0);
  // Close gives up the hold but leaves the file and its records, which the next child takes and
  // reads.
  job.Close();
  EXPECT_EQ(zuftest::RunInChild([&] {
              fs::RecordFile other;
              return other.Take(Win(path)) && other.Read() == std::vector<std::string>{"begin"} ? 0 : 1;
            }),
            0);
  // The same object can take the file again after Close, since the child's hold ended with the
  // child. Remove then deletes the file while it is held.
  ASSERT_TRUE(job.Take(Win(path)));
  ASSERT_TRUE(job.Remove());
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
