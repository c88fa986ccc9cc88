/*
 * Checks fs::File on real files in the test's temporary folder: first what it writes and reads,
 * then what it declines to open. Paths are built in native form and go through fs::FromNativePath
 * before Open, while the zuftest helpers take the native form directly and so check contents
 * without the class under test.
 */
#include "platform/FsStream.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/Fs.h"
#include "tests/common/TempFolder.h"

TEST(FsStream, WritesAndReadsInPieces) {
  const std::string path = fs::FromNativePath(zuftest::TempFolder() + "/Piece.bin");
  fs::File out;
  ASSERT_TRUE(out.Open(path, fs::File::kCreate));
  ASSERT_TRUE(out.Write("hello ", 6));
  ASSERT_TRUE(out.Write("world", 5));
  ASSERT_TRUE(out.Seek(0));
  // Overwrites one byte in place: "hello world" becomes "Jello world", and the size stays 6 + 5 =
  // 11.
  ASSERT_TRUE(out.Write("J", 1));
  std::uint64_t size = 0;
  ASSERT_TRUE(out.Size(&size));
  EXPECT_EQ(size, 11u);
  ASSERT_TRUE(out.Close());

  fs::File in;
  ASSERT_TRUE(in.Open(path, fs::File::kRead));
  char buf[8] = {};
  std::size_t got = 0;
  ASSERT_TRUE(in.Seek(6));
  ASSERT_TRUE(in.Read(buf, sizeof buf, &got));
  EXPECT_EQ(got, 5u);  // a short read at the end is no failure
  EXPECT_EQ(std::string(buf, got), "world");
  ASSERT_TRUE(in.Seek(0));
  ASSERT_TRUE(in.Read(buf, 5, &got));
  EXPECT_EQ(std::string(buf, got), "Jello");
  EXPECT_FALSE(in.Write("x", 1));  // opened for reading only
}

TEST(FsStream, RefusesLinksReadOnlyFilesAndFolders) {
  const std::string dir = zuftest::TempFolder();
  zuftest::WriteNativeFile(dir + "/target.txt", "keep");
  ASSERT_EQ(symlink((dir + "/target.txt").c_str(), (dir + "/link.txt").c_str()), 0);
  fs::File f;
  EXPECT_FALSE(f.Open(fs::FromNativePath(dir + "/link.txt"), fs::File::kCreate));
  // kCreate on a link must fail before anything is truncated through it.
  EXPECT_EQ(zuftest::ReadNativeFile(dir + "/target.txt"), "keep");

  zuftest::WriteNativeFile(dir + "/ro.txt", "ro");
  ASSERT_EQ(chmod((dir + "/ro.txt").c_str(), 0444), 0);
  // Root passes permission checks, so under root this holds only if Open looks at the mode bits
  // itself.
  EXPECT_FALSE(f.Open(fs::FromNativePath(dir + "/ro.txt"), fs::File::kCreate));
  EXPECT_EQ(zuftest::ReadNativeFile(dir + "/ro.txt"), "ro");

  EXPECT_FALSE(f.Open(fs::FromNativePath(dir), fs::File::kRead));
  EXPECT_FALSE(f.Open(fs::FromNativePath(dir + "/missing"), fs::File::kRead));
  EXPECT_FALSE(f.IsOpen());
}
