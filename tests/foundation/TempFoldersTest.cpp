#include "foundation/TempFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "foundation/Folders.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"

namespace {

// "zuk" + one to four upper-case hex digits + ".tmp".
bool IsZukTempName(const std::string& name) {
  if (name.size() < 8 || name.size() > 11 || name.compare(0, 3, "zuk") != 0) return false;
  if (name.compare(name.size() - 4, 4, ".tmp") != 0) return false;
  for (std::size_t i = 3; i + 4 < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

std::string Win(const std::string& native) { return fs::FromNativePath(native); }
std::string PrivateRoot() { return zuftest::TempFolder() + "/tmp/zuf-" + std::to_string(geteuid()); }
namespace stdfs = std::filesystem;

using Getter = BOOL (*)(std::string*, BOOL);

TEST(TempFolders, KeepTheirNamesInsideThePrivateFolder) {
  const struct {
    Getter get;
    const char* name;
  } cases[] = {
      {GetTempImageFolder, "TRVXTempImage\\"},
      {GetTempSaveImageFolder, "TRVXTempSaveImage\\"},
      {GetTempClipFolder, "TRVXTempClip\\"},
      {GetTempDecodeFolder, "TRVXTempDecode"},
      {GetTempEncodeFolder, "TRVXTempEncode"},
      {GetTempPackageFolder, "TRVXTempPackage"},
      {GetTempInsertFrameImageFolder, "TRVXTempInsertFrameImage\\"},
      {GetTempSaveUSMFolder, "ZUFTempSaveUSM\\"},
  };
  const std::string root = Win(PrivateRoot());
  EXPECT_EQ(GetTempFolder(), root);  // no trailing backslash
  for (const auto& c : cases) {
    std::string out;
    ASSERT_TRUE(c.get(&out, FALSE));
    EXPECT_EQ(out, root + "\\" + c.name);
    EXPECT_FALSE(FolderExists(out)) << c.name;
    ASSERT_TRUE(c.get(&out, TRUE));
    EXPECT_TRUE(FolderExists(out)) << c.name;
  }
  struct stat st;
  ASSERT_EQ(lstat(PrivateRoot().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(TempFolders, TempFilesAreNewEmptyFilesNamedZuk) {
  const struct {
    const char* name;
    BOOL (*create)(std::string*, BOOL);
    Getter folder;
  } cases[] = {{"image", CreateTempImageFile, GetTempImageFolder},
               {"save image", CreateTempSaveImageFile, GetTempSaveImageFolder},
               {"clip", CreateTempClipFile, GetTempClipFolder}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string folder;
    ASSERT_TRUE(c.folder(&folder, FALSE));
    std::string file = "unchanged";
    EXPECT_FALSE(c.create(&file, FALSE));  // the folder is not there yet
    EXPECT_EQ(file, "unchanged");
    ASSERT_TRUE(c.create(&file, TRUE));
    ASSERT_EQ(file.rfind(folder, 0), 0u) << file;
    EXPECT_TRUE(IsZukTempName(file.substr(folder.size()))) << file;
    EXPECT_TRUE(FileExists(file));
    EXPECT_EQ(GetFileLength(file), 0u);
    std::string second;
    ASSERT_TRUE(c.create(&second, FALSE));
    EXPECT_NE(second, file);
  }
}

TEST(TempFolders, ALinkPlantedUnderAWorkFolderNameIsNeverFollowed) {
  const std::string victim = zuftest::TempFolder() + "/victim";
  zuftest::WriteNativeFile(victim + "/precious.jpg", "precious");
  // One link where a naive program would put the folder, one inside the private folder.
  stdfs::create_directory_symlink(victim, zuftest::TempFolder() + "/tmp/TRVXTempImage");
  stdfs::create_directories(PrivateRoot());
  stdfs::create_directory_symlink(victim, PrivateRoot() + "/TRVXTempImage");
  stdfs::create_directory_symlink(victim, PrivateRoot() + "/TRVXTempDecode");

  std::string image;
  ASSERT_TRUE(GetTempImageFolder(&image, TRUE));
  EXPECT_FALSE(stdfs::is_symlink(PrivateRoot() + "/TRVXTempImage"));
  EXPECT_TRUE(stdfs::is_directory(PrivateRoot() + "/TRVXTempImage"));
  std::string file;
  ASSERT_TRUE(CreateTempImageFile(&file, TRUE));
  EXPECT_EQ(fs::ToNativePath(file).rfind(PrivateRoot() + "/TRVXTempImage/", 0), 0u);
  // A link inside a work folder is removed as a link when the folder is deleted.
  stdfs::create_directory_symlink(victim, PrivateRoot() + "/TRVXTempImage/inner");
  EXPECT_TRUE(DeleteFolder(image));
  std::string decode;
  ASSERT_TRUE(GetTempDecodeFolder(&decode, FALSE));
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(PrivateRoot() + "/TRVXTempDecode")));
  EXPECT_FALSE(DeleteFolder(decode));

  EXPECT_EQ(zuftest::ReadNativeFile(victim + "/precious.jpg"), "precious");
  EXPECT_EQ(std::distance(stdfs::directory_iterator(victim), stdfs::directory_iterator()), 1);
}

TEST(TempFolders, AWorkFolderOfAnotherUserIsNotUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can leave another user's folder here";
  const std::string planted = PrivateRoot() + "/TRVXTempClip";
  stdfs::create_directories(planted);
  ASSERT_EQ(chown(planted.c_str(), 65534, 65534), 0);
  std::string clip = "unchanged";
  EXPECT_FALSE(GetTempClipFolder(&clip, TRUE));
  EXPECT_FALSE(GetTempClipFolder(&clip, FALSE));
  EXPECT_EQ(clip, "unchanged");
  std::string file;
  EXPECT_FALSE(CreateTempClipFile(&file, TRUE));
  EXPECT_TRUE(stdfs::is_empty(planted));
  // The user's own folders go on working.
  EXPECT_TRUE(GetTempImageFolder(&file, TRUE));
}

}  // namespace
