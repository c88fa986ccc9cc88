/*
 * Runs the folder helpers against real files in a temporary folder. Each test lays out its files
 * with native paths, calls the helper with the Windows form of the same path, and looks at the
 * result on disk again through native paths. Much of it guards against losing data: links must not
 * lead a delete, a walk or a write to files outside the folder, and names that differ in case are
 * different files.
 */
#include "foundation/Folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/Fs.h"
#include "tests/common/TempFolder.h"

namespace {

std::string Win(const std::string& native) { return fs::FromNativePath(native); }
namespace stdfs = std::filesystem;

TEST(Folders, TellsFilesFromFolders) {
  const std::string base = zuftest::TempFolder();
  zuftest::WriteNativeFile(base + "/f.txt", "abc");
  const std::string w = Win(base);
  EXPECT_TRUE(FileExists(w + "\\f.txt"));
  EXPECT_FALSE(FileExists(w + "\\F.TXT"));  // another name
  EXPECT_FALSE(FileExists(w + "\\missing"));
  EXPECT_FALSE(FileExists(w));
  EXPECT_TRUE(FolderExists(w));
  EXPECT_TRUE(FolderExists(w + "\\"));
  EXPECT_FALSE(FolderExists(w + "\\f.txt"));
  EXPECT_EQ(GetFileLength(w + "\\f.txt"), 3u);
  // A missing file gives 0, just as an empty one does, so the length alone cannot tell a caller
  // whether the file exists.
  EXPECT_EQ(GetFileLength(w + "\\missing"), 0u);
  EXPECT_FALSE(IsReadOnlyFile(w + "\\f.txt"));
  chmod((base + "/f.txt").c_str(), 0444);
  EXPECT_TRUE(IsReadOnlyFile(w + "\\f.txt"));
  EXPECT_FALSE(IsReadOnlyFile(w + "\\missing"));
}

TEST(Folders, CreateFolderPathMakesEveryMissingLevel) {
  const std::string base = zuftest::TempFolder();
  const std::string w = Win(base);
  stdfs::create_directory(base + "/A");
  EXPECT_TRUE(CreateFolderPath(w + "\\A\\B\\C"));
  EXPECT_TRUE(stdfs::is_directory(base + "/A/B/C"));
  EXPECT_TRUE(CreateFolderPath(w + "\\a\\B"));  // a folder of its own beside A
  EXPECT_TRUE(stdfs::is_directory(base + "/a/B"));
  EXPECT_TRUE(CreateFolderPath(w + "\\A\\B\\C\\"));  // exists already
  zuftest::WriteNativeFile(base + "/file", "x");
  EXPECT_FALSE(CreateFolderPath(w + "\\file\\sub"));  // nothing could be created
  EXPECT_FALSE(CreateFolderPath(""));
}

// The victim folder lies beside the deleted one and is reachable from it only through links. A
// delete that went through either link would take keep.txt with it, so its bytes are read again
// after each delete.
TEST(Folders, DeleteFolderRemovesReadOnlyFilesAndNeverFollowsLinks) {
  const std::string base = zuftest::TempFolder();
  const std::string w = Win(base);
  zuftest::WriteNativeFile(base + "/victim/keep.txt", "victim");
  zuftest::WriteNativeFile(base + "/work/a.bmp", "a");
  zuftest::WriteNativeFile(base + "/work/sub/deep/b.bmp", "b");
  chmod((base + "/work/sub/deep/b.bmp").c_str(), 0444);
  stdfs::create_directory_symlink(base + "/victim", base + "/work/sub/link");
  stdfs::create_symlink(base + "/victim/keep.txt", base + "/work/filelink");

  // The only read-only file lies two levels down, in sub/deep, so this holds only if the search
  // goes into sub-folders.
  EXPECT_TRUE(FolderHasReadOnlyFile(w + "\\work"));
  EXPECT_TRUE(DeleteFolder(w + "\\work\\"));
  EXPECT_FALSE(stdfs::exists(base + "/work"));
  EXPECT_EQ(zuftest::ReadNativeFile(base + "/victim/keep.txt"), "victim");

  // A link in place of the folder goes as a link.
  stdfs::create_directory_symlink(base + "/victim", base + "/work2");
  EXPECT_TRUE(DeleteFolder(w + "\\work2\\"));
  // symlink_status looks at the link itself, where a plain exists would answer for the folder it
  // points to.
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(base + "/work2")));
  EXPECT_EQ(zuftest::ReadNativeFile(base + "/victim/keep.txt"), "victim");
  // A missing folder and a path that names a file both count as failure, and the file stays.
  EXPECT_FALSE(DeleteFolder(w + "\\missing"));
  EXPECT_FALSE(DeleteFolder(w + "\\victim\\keep.txt"));
}

TEST(Folders, WalksDoNotLookThroughLinks) {
  const std::string base = zuftest::TempFolder();
  const std::string w = Win(base);
  zuftest::WriteNativeFile(base + "/outside/ro.txt", "1234567890");
  chmod((base + "/outside/ro.txt").c_str(), 0444);
  // The sizes make a wrong walk show in the sum: a and b give 2 + 3 = 5, going into sub would add
  // 4, and following either link would add the 10 bytes of ro.txt.
  zuftest::WriteNativeFile(base + "/f/a", "12");
  zuftest::WriteNativeFile(base + "/f/b", "345");
  zuftest::WriteNativeFile(base + "/f/sub/c", "6789");
  stdfs::create_directory_symlink(base + "/outside", base + "/f/dirlink");
  stdfs::create_symlink(base + "/outside/ro.txt", base + "/f/filelink");
  EXPECT_EQ(GetFolderFilesSize(w + "\\f"), 5u);  // a and b: no sub-folder, no link
  // ro.txt is read-only but is reached only through links, so it does not count.
  EXPECT_FALSE(FolderHasReadOnlyFile(w + "\\f"));
  // Unlike the size, which leaves sub-folders out, the read-only search does go into sub and finds
  // this file.
  chmod((base + "/f/sub/c").c_str(), 0444);
  EXPECT_TRUE(FolderHasReadOnlyFile(w + "\\f\\"));
  EXPECT_EQ(GetFolderFilesSize(w + "\\missing"), 0u);
}

TEST(Folders, DeleteFolderContentsExceptKeepsTheListedPaths) {
  const std::string base = zuftest::TempFolder();
  const std::string w = Win(base);
  zuftest::WriteNativeFile(base + "/f/Keep.eff", "k");
  zuftest::WriteNativeFile(base + "/f/drop.eff", "d");
  zuftest::WriteNativeFile(base + "/f/KeepDir/x", "x");
  zuftest::WriteNativeFile(base + "/f/dropdir/y", "y");
  zuftest::WriteNativeFile(base + "/f/keep.EFF", "a twin only case tells apart");
  // The list holds full Windows paths, not bare names, and a listed folder is kept with what is in
  // it.
  const std::vector<std::string> keep{w + "\\f\\Keep.eff", w + "\\f\\KeepDir"};
  EXPECT_TRUE(DeleteFolderContentsExcept(w + "\\f\\", &keep));
  EXPECT_TRUE(stdfs::exists(base + "/f/Keep.eff"));
  EXPECT_TRUE(stdfs::exists(base + "/f/KeepDir/x"));
  EXPECT_FALSE(stdfs::exists(base + "/f/keep.EFF"));
  EXPECT_FALSE(stdfs::exists(base + "/f/drop.eff"));
  EXPECT_FALSE(stdfs::exists(base + "/f/dropdir"));
  // Without a list nothing is kept, yet the emptied folder itself stays.
  EXPECT_TRUE(DeleteFolderContentsExcept(w + "\\f", nullptr));
  EXPECT_TRUE(stdfs::is_empty(base + "/f"));
  EXPECT_FALSE(DeleteFolderContentsExcept(w + "\\missing", nullptr));
}

TEST(Folders, DeleteFileForceClearsReadOnly) {
  const std::string base = zuftest::TempFolder();
  zuftest::WriteNativeFile(base + "/ro", "x");
  chmod((base + "/ro").c_str(), 0444);
  // POSIX lets a file be unlinked whatever its own mode, so this refusal is a rule fs::DeleteFile
  // keeps, and the forced form exists to get past it.
  EXPECT_FALSE(fs::DeleteFile(Win(base) + "\\ro"));
  EXPECT_TRUE(DeleteFileForce(Win(base) + "\\ro"));
  EXPECT_FALSE(stdfs::exists(base + "/ro"));
  EXPECT_FALSE(DeleteFileForce(Win(base) + "\\ro"));
}

TEST(Folders, WriteBufferToFileWritesTruncatesAndRefuses) {
  const std::string base = zuftest::TempFolder();
  const std::string w = Win(base);
  // The old content is longer than the three new bytes, so a write that did not truncate would
  // leave a tail behind.
  zuftest::WriteNativeFile(base + "/out.bin", "a much longer old content");
  // The leading zero byte shows that the length passed in counts, not a string's end.
  const char data[] = {'\x00', '\x01', '\x02'};
  EXPECT_TRUE(WriteBufferToFile(w + "\\out.bin", data, 3));
  EXPECT_EQ(zuftest::ReadNativeFile(base + "/out.bin"), std::string(data, 3));
  EXPECT_FALSE(WriteBufferToFile("", data, 3));
  EXPECT_FALSE(WriteBufferToFile(w + "\\n.bin", nullptr, 3));
  // The missing parent folder is not made on the way; the write just fails.
  EXPECT_FALSE(WriteBufferToFile(w + "\\missing\\n.bin", data, 3));
  zuftest::WriteNativeFile(base + "/victim", "victim");
  stdfs::create_symlink(base + "/victim", base + "/link.bin");
  // A link at the target is refused rather than written through, which would have overwritten
  // victim.
  EXPECT_FALSE(WriteBufferToFile(w + "\\link.bin", data, 3));
  EXPECT_EQ(zuftest::ReadNativeFile(base + "/victim"), "victim");
}

}  // namespace
