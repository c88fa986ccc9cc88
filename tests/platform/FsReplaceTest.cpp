#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "platform/Fs.h"
#include "tests/common/AnotherUser.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/TempFolder.h"

namespace {

std::string Win(const std::string& native) { return fs::FromNativePath(native); }

std::size_t EntryCount(const std::string& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                std::filesystem::directory_iterator()));
}

// A folder of its own holding one file with the given bytes; answers the file's native path.
std::string FolderWithFile(const std::string& name, const std::string& bytes,
                           const std::string& base = zuftest::TempFolder()) {
  const std::string folder = base + "/" + name;
  std::filesystem::create_directories(folder);
  zuftest::WriteNativeFile(folder + "/f.bin", bytes);
  return folder + "/f.bin";
}

TEST(AtomicReplace, CommitReplacesAndAnythingElseLeavesTheOldFile) {
  const std::string file = FolderWithFile("a", "old");
  const std::string folder = std::filesystem::path(file).parent_path();
  chmod(file.c_str(), 0640);
  {
    fs::AtomicReplace out;
    ASSERT_TRUE(out.Open(Win(file)));
    ASSERT_TRUE(out.Write("new", 3));
    EXPECT_EQ(zuftest::ReadNativeFile(file), "old");  // nothing shows before the commit
    EXPECT_EQ(EntryCount(folder), 2u);                // the new file beside it
  }  // destroyed without a commit
  EXPECT_EQ(zuftest::ReadNativeFile(file), "old");
  EXPECT_EQ(EntryCount(folder), 1u);

  fs::AtomicReplace out;
  ASSERT_TRUE(out.Open(Win(file)));
  ASSERT_TRUE(out.Write("dropped", 7));
  out.Drop();
  EXPECT_FALSE(out.Write("x", 1));
  EXPECT_FALSE(out.Commit());
  EXPECT_EQ(zuftest::ReadNativeFile(file), "old");

  ASSERT_TRUE(out.Open(Win(file)));
  const std::string big(300000, 'b');  // past the gathering buffer
  ASSERT_TRUE(out.Write("a", 1));
  ASSERT_TRUE(out.Write(big.data(), big.size()));
  ASSERT_TRUE(out.Commit());
  EXPECT_FALSE(out.IsOpen());
  EXPECT_EQ(zuftest::ReadNativeFile(file), "a" + big);
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);  // the replacement keeps the mode
  EXPECT_EQ(EntryCount(folder), 1u);

  // A new file is made the same way.
  ASSERT_TRUE(out.Open(Win(folder + "/new.bin")));
  ASSERT_TRUE(out.Commit());
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/new.bin"));
}

TEST(AtomicReplace, LinksAreRefusedOrFollowedAsAsked) {
  const std::string file = FolderWithFile("l", "target");
  const std::string folder = std::filesystem::path(file).parent_path();
  const std::string link = folder + "/link";
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  fs::AtomicReplace out;
  EXPECT_FALSE(out.Open(Win(link)));
  EXPECT_FALSE(fs::OverwriteFile(Win(link), "x", 1));
  EXPECT_EQ(zuftest::ReadNativeFile(file), "target");

  // Settings files: the link stays and the file it names gets the bytes.
  ASSERT_TRUE(fs::WriteFileBytes(Win(link), "through"));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(zuftest::ReadNativeFile(file), "through");

  // A dangling link fails the save instead of passing silently.
  const std::string dangling = folder + "/dangling";
  ASSERT_EQ(symlink((folder + "/gone/x.ini").c_str(), dangling.c_str()), 0);
  EXPECT_FALSE(fs::WriteFileBytes(Win(dangling), "lost"));
  EXPECT_FALSE(out.Open(Win(dangling), fs::AtomicReplace::kFollowLinks));
  EXPECT_EQ(EntryCount(folder), 3u);
}

TEST(AtomicReplace, RefusesWhatIsNotAWritableRegularFile) {
  const std::string file = FolderWithFile("r", "keep");
  const std::string folder = std::filesystem::path(file).parent_path();
  ASSERT_TRUE(fs::SetReadOnly(Win(file), true));
  fs::AtomicReplace out;
  EXPECT_FALSE(out.Open(Win(file)));  // by the mode bits, also for root
  EXPECT_FALSE(out.Open(Win(folder)));
  EXPECT_FALSE(out.Open(Win(folder + "/missing/x")));
  EXPECT_EQ(zuftest::ReadNativeFile(file), "keep");
}

TEST(AtomicReplace, CopyOntoAFileReplacesItWhole) {
  const std::string target = FolderWithFile("c", "old target");
  const std::string source = zuftest::TempFolder() + "/source.bin";
  zuftest::WriteNativeFile(source, "copied bytes");
  EXPECT_FALSE(fs::CopyFile(Win(source), Win(target), true));
  EXPECT_EQ(zuftest::ReadNativeFile(target), "old target");
  ASSERT_TRUE(fs::CopyFile(Win(source), Win(target), false));
  EXPECT_EQ(zuftest::ReadNativeFile(target), "copied bytes");
  EXPECT_EQ(EntryCount(std::filesystem::path(target).parent_path()), 1u);
}

// A scratch write (no waiting for the disk) still ends as a replacement or a new file: the
// bytes under the target's name, its mode kept, nothing left beside it.
TEST(AtomicReplace, WritesThatSkipTheDiskFlushEndAsAnyOther) {
  for (const bool flush : {true, false}) {
    SCOPED_TRACE(flush ? "flushed" : "scratch");
    const std::string name = flush ? "flushed" : "scratch";
    const std::string file = FolderWithFile(name, "old");
    const std::string folder = std::filesystem::path(file).parent_path();
    chmod(file.c_str(), 0640);
    fs::AtomicReplace out;
    out.SetFlushToDisk(flush);
    ASSERT_TRUE(out.Open(Win(file)));
    ASSERT_TRUE(out.Write("new", 3));
    ASSERT_TRUE(out.Commit());
    EXPECT_EQ(zuftest::ReadNativeFile(file), "new");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_TRUE(out.Open(Win(folder + "/fresh.bin")));
    ASSERT_TRUE(out.Write("x", 1));
    ASSERT_TRUE(out.CommitNew());
    EXPECT_EQ(zuftest::ReadNativeFile(folder + "/fresh.bin"), "x");

    const std::string source = zuftest::TempFolder() + "/" + name + ".src";
    zuftest::WriteNativeFile(source, "copied bytes");
    ASSERT_TRUE(fs::CopyFile(Win(source), Win(file), false, flush));  // onto a file
    EXPECT_EQ(zuftest::ReadNativeFile(file), "copied bytes");
    ASSERT_TRUE(fs::CopyFile(Win(source), Win(folder + "/copy.bin"), true, flush));  // a new one
    EXPECT_EQ(zuftest::ReadNativeFile(folder + "/copy.bin"), "copied bytes");
    EXPECT_EQ(EntryCount(folder), 3u);
  }
}

// Parts written at their places in any order make the file, the gathered writes before them
// included; nothing shows before the commit, and a drop leaves the old file.
TEST(AtomicReplace, PartsWrittenAtTheirPlacesMakeTheFile) {
  const std::string file = FolderWithFile("at", "old");
  const std::string big(100000, 'm');  // past the gathering buffer
  fs::AtomicReplace out;
  ASSERT_TRUE(out.Open(Win(file)));
  ASSERT_TRUE(out.Write("head", 4));
  ASSERT_TRUE(out.WriteAt(4 + big.size(), "tail", 4));
  ASSERT_TRUE(out.WriteAt(4, big.data(), big.size()));
  ASSERT_TRUE(out.WriteAt(1, "E", 1));
  EXPECT_EQ(zuftest::ReadNativeFile(file), "old");
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(zuftest::ReadNativeFile(file), "hEad" + big + "tail");

  ASSERT_TRUE(out.Open(Win(file)));
  ASSERT_TRUE(out.WriteAt(0, "dropped", 7));
  out.Drop();
  EXPECT_FALSE(out.WriteAt(0, "x", 1));
  EXPECT_EQ(zuftest::ReadNativeFile(file), "hEad" + big + "tail");
}

// In a child: the folder refuses new files to the (possibly changed) user, the file itself may
// be written. Root is turned into the nobody user first, since root may create anything.
bool LockFolderAgainstNewFiles(const std::string& folder, const std::string& file) {
  if (geteuid() == 0) {
    if (chown(folder.c_str(), zuftest::kNobody, zuftest::kNobody) != 0 ||
        chown(file.c_str(), zuftest::kNobody, zuftest::kNobody) != 0)
      return false;
    if (chmod(folder.c_str(), 0555) != 0) return false;
    return zuftest::BecomeNobody();
  }
  return chmod(folder.c_str(), 0555) == 0;
}

TEST(AtomicReplace, AFolderThatRefusesNewFilesIsWrittenInPlaceAndRestoredOnFailure) {
  const zuftest::FolderForNobody reach;
  ASSERT_TRUE(reach.Ready()) << reach.Why();
  const std::string old = "the old content, thirty-five bytes";
  struct Case {
    const char* why;
    std::string bytes;
    rlim_t limit;  // RLIM_INFINITY: no fault
    bool saved;
  } cases[] = {
      {"shorter content", "short", RLIM_INFINITY, true},
      {"longer content", std::string(5000, 'L'), RLIM_INFINITY, true},
      {"a size limit past the old length", std::string(5000, 'L'), 100, false},
      {"a size limit inside the old length", std::string(5000, 'L'), 10, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string file = FolderWithFile("inplace" + std::to_string(n++), old, reach.Path());
    const std::string folder = std::filesystem::path(file).parent_path();
    const int code = zuftest::RunInChild([&] {
      if (!LockFolderAgainstNewFiles(folder, file)) return 100;
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{c.limit, c.limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 101;
      fs::AtomicReplace out;
      if (!out.Open(Win(file))) return 102;
      const bool saved = out.Write(c.bytes.data(), c.bytes.size()) && out.Commit();
      return saved ? 0 : 1;
    });
    EXPECT_EQ(code, c.saved ? 0 : 1);
    EXPECT_EQ(zuftest::ReadNativeFile(file), c.saved ? c.bytes : old);
    EXPECT_EQ(EntryCount(folder), 1u);
  }
  // Parts at their places: the file ends where the furthest one does, and a write given up
  // puts the old bytes back.
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "parts committed" : "parts dropped");
    const std::string file = FolderWithFile("inplace" + std::to_string(n++), old, reach.Path());
    const std::string folder = std::filesystem::path(file).parent_path();
    const int code = zuftest::RunInChild([&] {
      if (!LockFolderAgainstNewFiles(folder, file)) return 100;
      fs::AtomicReplace out;
      if (!out.Open(Win(file))) return 102;
      if (!out.WriteAt(6, "second", 6) || !out.Write("first", 5) || !out.WriteAt(5, " ", 1))
        return 1;
      if (!commit) {
        out.Drop();
        return 0;
      }
      return out.Commit() ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(zuftest::ReadNativeFile(file), commit ? "first second" : old);
    EXPECT_EQ(EntryCount(folder), 1u);
  }
}

}  // namespace
