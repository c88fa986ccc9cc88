/*
 * Exercises the file wrapper on real files in its two modes, then the free functions for
 * existence, folders and dates. The second constructor argument keeps a handle open from
 * construction on, and the third opens for writing. Without a kept handle a read still works by
 * path but has no position, while seeking and writing fail. With one, reads, writes and seeks
 * share a single position. Results are also read back through a separate helper, so the wrapper is
 * not checked only against itself.
 */
#include "package/ZUF_FileUtil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include "package/FileSystemUtil.h"
#include "package/ResultCodes.h"
#include "tests/package/PackageTestHelpers.h"

namespace {

using pkgtest::Native;
using pkgtest::Win;

TEST(ZUF_FileUtil, ShortReadReportsWhatItGot) {
  zuftest::WriteNativeFile(Native("four.bin"), "abcd");
  ZUF_FileUtil file(Win("four.bin").c_str(), false, false);
  char buf[10] = {};
  // Starts at a value no read here can give, so the count must really be written even though the
  // read fails.
  unsigned got = 99;
  EXPECT_EQ(file.Read(10, buf, &got), SDKERR_FILE_IO);
  EXPECT_EQ(got, 4u);
  // The four bytes that were there are delivered despite the error code.
  EXPECT_EQ(std::string(buf, 4), "abcd");
  EXPECT_EQ(file.Read(10, nullptr, &got), SDKERR_INVALID_ARGUMENT);
  // Not kept open: every read starts at the beginning.
  EXPECT_EQ(file.Read(2, buf, nullptr), SDKERR_OK);
  EXPECT_EQ(file.Read(2, buf, nullptr), SDKERR_OK);
  EXPECT_EQ(std::string(buf, 2), "ab");
  int size = -1;
  EXPECT_EQ(file.GetSize(&size), SDKERR_OK);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(file.Seek(1), SDKERR_FILE_IO);  // no handle
  EXPECT_EQ(file.Write(1, "x", &got), SDKERR_FILE_IO);
}

TEST(ZUF_FileUtil, MissingFile) {
  ZUF_FileUtil file(Win("none.bin").c_str(), false, false);
  int size = -1;
  // A missing file is not an error for the size: it reports success and 0, so a caller must ask
  // Exists() to tell it from an empty file.
  EXPECT_EQ(file.GetSize(&size), SDKERR_OK);
  EXPECT_EQ(size, 0);
  char buf[1];
  unsigned got = 9;
  EXPECT_EQ(file.Read(1, buf, &got), SDKERR_FILE_IO);
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(file.Exists());
}

TEST(ZUF_FileUtil, KeptOpenSeeksReadsAndWrites) {
  zuftest::WriteNativeFile(Native("data.bin"), "0123456789");
  {
    ZUF_FileUtil file(Win("data.bin").c_str(), true, false);
    ASSERT_TRUE(file.IsOpen());
    char buf[3] = {};
    ASSERT_EQ(file.Seek(4), SDKERR_OK);
    ASSERT_EQ(file.Read(3, buf, nullptr), SDKERR_OK);
    EXPECT_EQ(std::string(buf, 3), "456");
    // The first read moved the position from 4 to 7, so this one continues there without another
    // seek.
    ASSERT_EQ(file.Read(3, buf, nullptr), SDKERR_OK);
    EXPECT_EQ(std::string(buf, 3), "789");
    EXPECT_EQ(file.Seek(-1), SDKERR_FILE_IO);
    EXPECT_EQ(file.Write(1, "x", nullptr), SDKERR_FILE_IO);  // opened for reading
  }
  {
    ZUF_FileUtil file(Win("new.bin").c_str(), true, true);
    ASSERT_TRUE(file.IsOpen());
    unsigned put = 0;
    ASSERT_EQ(file.Write(3, "abc", &put), SDKERR_OK);
    EXPECT_EQ(put, 3u);
    // Seeking past the end is allowed. The file holds 3 bytes, so writing at 5 leaves a gap at 3
    // and 4 that reads back as zeros.
    ASSERT_EQ(file.Seek(5), SDKERR_OK);
    ASSERT_EQ(file.Write(1, "z", &put), SDKERR_OK);
    ASSERT_EQ(file.Seek(1), SDKERR_OK);
    ASSERT_EQ(file.Write(1, "B", &put), SDKERR_OK);
    int size = 0;
    EXPECT_EQ(file.GetSize(&size), SDKERR_OK);
    // The write at 1 replaced a byte in the middle, so the size stays at the furthest byte
    // written, index 5, plus one.
    EXPECT_EQ(size, 6);
    EXPECT_TRUE(file.CloseFileHandle());
  }
  EXPECT_EQ(zuftest::ReadNativeFile(Native("new.bin")), std::string("aBc\0\0z", 6));
  // Opening for writing replaces an existing file.
  { ZUF_FileUtil file(Win("data.bin").c_str(), true, true); }
  EXPECT_EQ(zuftest::ReadNativeFile(Native("data.bin")), "");
}

TEST(FileSystemUtil, ExistenceFoldersAndDates) {
  zuftest::WriteNativeFile(Native("d/PIC.JPG"), "x");
  EXPECT_TRUE(PathExists(Win("d/PIC.JPG").c_str()));
  EXPECT_FALSE(PathExists(Win("d/pic.jpg").c_str()));  // another spelling is another file
  // A pattern names no file, even when something matches it.
  EXPECT_FALSE(PathExists(Win("d/*.jpg").c_str()));
  EXPECT_FALSE(PathExists(Win("d/PIC.JP?").c_str()));
  EXPECT_FALSE(ZUF_FileUtil(Win("d/*").c_str(), false, false).Exists());
  EXPECT_FALSE(PathExists(Win("d/*.png").c_str()));
  EXPECT_TRUE(IsFolder(Win("d").c_str()));
  EXPECT_FALSE(IsFolder(Win("d/PIC.JPG").c_str()));
  EXPECT_EQ(CreateFolder(Win("d/e").c_str()), SDKERR_OK);
  // Creating a folder that already exists is an error, not a silent success.
  EXPECT_EQ(CreateFolder(Win("d/e").c_str()), SDKERR_FILE_IO);
  EXPECT_TRUE(RemoveFolder(Win("d/e").c_str()));

  // 2021-03-07 (a Sunday) 04:05:06 UTC.
  struct utimbuf times = {1615089906, 1615089906};
  // Sets a fixed time so that the expected fields do not depend on when the test runs.
  ASSERT_EQ(utime(Native("d/PIC.JPG").c_str(), &times), 0);
  FileDate date;
  ASSERT_TRUE(GetFileDate(Win("d/PIC.JPG").c_str(), &date, 1));
  EXPECT_EQ(date.year, 2021);
  EXPECT_EQ(date.month, 3);
  EXPECT_EQ(date.day, 7);
  EXPECT_EQ(date.hour, 4);
  EXPECT_EQ(date.minute, 5);
  EXPECT_EQ(date.second, 6);
  // Days of the week count from 1 for Sunday, not from 0 as in the C library's tm_wday.
  EXPECT_EQ(date.dayOfWeek, 1);
  EXPECT_FALSE(GetFileDate("", &date, 1));
  EXPECT_FALSE(GetFileDate(Win("d/none").c_str(), &date, 1));
  EXPECT_TRUE(DeleteFilePath(Win("d/PIC.JPG").c_str()));
  EXPECT_FALSE(PathExists(Win("d/PIC.JPG").c_str()));
}

}  // namespace
