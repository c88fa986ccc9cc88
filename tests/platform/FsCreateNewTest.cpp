// Files that must be new: exclusive creation that never goes through a link, the no-replace
// commit, and the stamp that tells whether a file changed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/Fs.h"
#include "platform/FsStream.h"
#include "tests/common/TempFolder.h"

namespace {

// These tests set up and inspect files with plain POSIX calls and std::filesystem, and use fs only
// for the call under test, so a wrong answer from fs cannot hide behind itself. Native gives the
// path for the first kind of call and Win the same path for the second. The creation and commit
// tests put something in the way of a name, expect a refusal, and then look at the disk for side
// effects. The stamp test works through successive states of one file and compares them pairwise.
std::string Native(const std::string& name) { return zuftest::TempFolder() + "/" + name; }
std::string Win(const std::string& name) { return fs::FromNativePath(Native(name)); }

// Counts the direct entries of the temp folder, links and dot names included, so an unfinished
// file in it is counted whatever it is called.
std::size_t EntryCount() {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(zuftest::TempFolder()),
                                                std::filesystem::directory_iterator()));
}

TEST(FileCreateNew, RefusesWhateverIsAlreadyThere) {
  zuftest::WriteNativeFile(Native("taken"), "old");
  zuftest::WriteNativeFile(Native("victim"), "keep");
  ASSERT_EQ(symlink(Native("victim").c_str(), Native("link").c_str()), 0);
  // The dangling link is the harder case: its target does not exist, so a creation that followed
  // it would succeed and make "nowhere".
  ASSERT_EQ(symlink(Native("nowhere").c_str(), Native("dangling").c_str()), 0);
  for (const char* name : {"taken", "link", "dangling"}) {
    SCOPED_TRACE(name);
    fs::File file;
    EXPECT_FALSE(file.Open(Win(name), fs::File::kCreateNew));
  }
  EXPECT_EQ(zuftest::ReadNativeFile(Native("taken")), "old");
  EXPECT_EQ(zuftest::ReadNativeFile(Native("victim")), "keep");
  EXPECT_FALSE(std::filesystem::exists(Native("nowhere")));

  fs::File file;
  ASSERT_TRUE(file.Open(Win("fresh"), fs::File::kCreateNew));
  EXPECT_TRUE(file.Write("abc", 3));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(zuftest::ReadNativeFile(Native("fresh")), "abc");
}

TEST(AtomicReplaceCommitNew, NeverReplacesWhatAppearedMeanwhile) {
  {
    fs::AtomicReplace out;
    ASSERT_TRUE(out.Open(Win("new.bin")));
    ASSERT_TRUE(out.Write("package", 7));
    EXPECT_FALSE(std::filesystem::exists(Native("new.bin")));  // nothing shows before the commit
    EXPECT_TRUE(out.CommitNew());
  }
  EXPECT_EQ(zuftest::ReadNativeFile(Native("new.bin")), "package");

  struct Case {
    const char* why;
    bool asLink;
  };
  // The name is still free at Open and is taken only after Write, so the commit itself has to
  // notice.
  for (const Case& c : {Case{"a file made while writing", false}, Case{"a link made while writing", true}}) {
    SCOPED_TRACE(c.why);
    const std::string name = c.asLink ? "late-link" : "late-file";
    fs::AtomicReplace out;
    ASSERT_TRUE(out.Open(Win(name)));
    ASSERT_TRUE(out.Write("package", 7));
    if (c.asLink) {
      ASSERT_EQ(symlink(Native("nowhere").c_str(), Native(name).c_str()), 0);
    } else {
      zuftest::WriteNativeFile(Native(name), "someone else's");
    }
    // Counted with the rival entry already there and the unfinished file still open. The rival is
    // in both numbers, so exactly one entry may go.
    const std::size_t before = EntryCount();
    errno = 0;
    EXPECT_FALSE(out.CommitNew());
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(EntryCount(), before - 1);  // the unfinished file is gone
    if (!c.asLink) {
      EXPECT_EQ(zuftest::ReadNativeFile(Native(name)), "someone else's");
    }
    EXPECT_FALSE(std::filesystem::exists(Native("nowhere")));
  }

  // An existing target is never replaced, even when the write began over it.
  zuftest::WriteNativeFile(Native("existing"), "old");
  fs::AtomicReplace out;
  // Here the name is taken before Open. Open and Write still succeed, and the refusal comes only
  // at the commit.
  ASSERT_TRUE(out.Open(Win("existing")));
  ASSERT_TRUE(out.Write("new", 3));
  EXPECT_FALSE(out.CommitNew());
  EXPECT_EQ(zuftest::ReadNativeFile(Native("existing")), "old");
}

TEST(FileStamp, ChangesWithAnyWriteAndWithReplacement) {
  zuftest::WriteNativeFile(Native("s"), "0123456789");
  // Opens the file anew each time, so a stamp reflects what is on the disk and not the state of an
  // earlier File. The checks are EXPECT because ASSERT returns without a value, which a lambda
  // that returns a Stamp cannot do.
  const auto stampOf = [](const std::string& name) {
    fs::File file;
    fs::File::Stamp stamp;
    EXPECT_TRUE(file.Open(Win(name), fs::File::kRead));
    EXPECT_TRUE(file.GetStamp(&stamp));
    return stamp;
  };
  const fs::File::Stamp first = stampOf("s");
  EXPECT_EQ(first.size, 10u);
  EXPECT_TRUE(first == stampOf("s"));

  // Same length, other bytes, and a write time set back to hide it: the stamp still differs.
  {
    fs::File file;
    ASSERT_TRUE(file.Open(Win("s"), fs::File::kCreate));
    ASSERT_TRUE(file.Write("9876543210", 10));
  }
  // The first entry is the access time, left alone, and the second the write time. Integer
  // division drops the fraction: a stamp at 1700000000.5 s becomes 1699999999 s, between one and
  // two seconds earlier.
  const timespec times[2] = {{0, UTIME_OMIT},
                             {static_cast<time_t>(first.modifiedNs / 1000000000 - 1), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Native("s").c_str(), times, 0), 0);
  const fs::File::Stamp rewritten = stampOf("s");
  EXPECT_EQ(rewritten.size, 10u);
  EXPECT_FALSE(first == rewritten);

  // Writes the ten bytes the file already holds, so neither size nor contents can account for the
  // difference.
  ASSERT_TRUE(fs::OverwriteFile(Win("s"), "9876543210", 10));
  EXPECT_FALSE(rewritten == stampOf("s"));  // another inode
}

}  // namespace
