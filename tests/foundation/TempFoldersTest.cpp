#include "foundation/TempFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "foundation/Folders.h"
#include "foundation/Paths.h"
#include "platform/Fs.h"
#include "platform/FsInstance.h"
#include "tests/common/LiveChild.h"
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
// This process's own folder in it, native.
std::string InstanceFolder() {
  std::string folder;
  EXPECT_TRUE(fs::GetInstanceTempPath(&folder));
  std::string native = fs::ToNativePath(folder);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return native;
}
namespace stdfs = std::filesystem;

using Getter = BOOL (*)(std::string*, BOOL);

TEST(TempFolders, KeepTheirNamesInsideThePrivateFolder) {
  const struct {
    Getter get;
    const char* name;
    bool shared;  // else in the instance's own folder
  } cases[] = {
      {GetTempImageFolder, "TRVXTempImage\\", false},
      {GetTempSaveImageFolder, "TRVXTempSaveImage\\", false},
      {GetTempClipFolder, "TRVXTempClip\\", true},
      {GetTempDecodeFolder, "TRVXTempDecode", false},
      {GetTempEncodeFolder, "TRVXTempEncode", false},
      {GetTempPackageFolder, "TRVXTempPackage", false},
      {GetTempSaveUSMFolder, "ZUFTempSaveUSM\\", false},
      {GetTempPackageListFolder, "TRVXTempPackageList", false},
      {GetTempPackagePreviewFolder, "TRVXTempPackagePreview", false},
  };
  const std::string root = Win(PrivateRoot());
  EXPECT_EQ(GetTempFolder(), root);  // no trailing backslash
  const std::string instance = InstanceFolder();
  ASSERT_EQ(instance.rfind(PrivateRoot() + "/instance-", 0), 0u) << instance;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    ASSERT_TRUE(c.get(&out, FALSE));
    EXPECT_EQ(out, (c.shared ? root : Win(instance)) + "\\" + c.name);
    EXPECT_FALSE(FolderExists(out));
    ASSERT_TRUE(c.get(&out, TRUE));
    EXPECT_TRUE(FolderExists(out));
  }
  for (const std::string& folder : {PrivateRoot(), instance}) {
    struct stat st;
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
}

// The picture the settings keep is user data: it lies in the program's own data folder, so an
// emptied temporary folder leaves it; a copy found where earlier versions kept it is taken over
// once, and only a whole copy ends the old folder.
TEST(TempFolders, TheKeptPictureLiesInTheDataFolderAndTakesOverTheOldCopyOnce) {
  const std::string kept = zuftest::TempFolder() + "/data/Morva/TORVANEX2.2/TRVXTempInsertFrameImage";
  const std::string old = PrivateRoot() + "/TRVXTempInsertFrameImage";
  stdfs::create_directories(old);
  zuftest::WriteNativeFile(old + "/frame.jpg", "picture");
  std::string out;
  ASSERT_TRUE(GetTempInsertFrameImageFolder(&out, FALSE));
  EXPECT_EQ(out, Win(kept) + "\\");
  EXPECT_EQ(zuftest::ReadNativeFile(kept + "/frame.jpg"), "picture");
  EXPECT_FALSE(stdfs::exists(old)) << "the old copy would be taken over again";

  // The temporary folder emptied (a restart of the machine): the picture stays.
  stdfs::remove_all(old);
  ASSERT_TRUE(GetTempInsertFrameImageFolder(&out, TRUE));
  EXPECT_EQ(zuftest::ReadNativeFile(kept + "/frame.jpg"), "picture");
  // An old folder that turns up once the new one is there is not taken again.
  stdfs::create_directories(old);
  zuftest::WriteNativeFile(old + "/other.jpg", "older");
  ASSERT_TRUE(GetTempInsertFrameImageFolder(&out, FALSE));
  EXPECT_FALSE(stdfs::exists(kept + "/other.jpg"));
  stdfs::remove_all(old);
  stdfs::remove_all(kept);
}

// A copy made in one instance pastes in another: the clip folder is the same for both; the
// working copies lie apart. An instance's end takes its own folder only; a later start takes
// what a killed instance left.
TEST(TempFolders, InstancesShareTheClipFolderAndKeepTheirWorkFoldersApart) {
  std::string image, clip, kept;
  ASSERT_TRUE(CreateTempImageFile(&image, TRUE));
  ASSERT_TRUE(GetTempClipFolder(&clip, TRUE));
  ASSERT_TRUE(GetTempInsertFrameImageFolder(&kept, TRUE));
  zuftest::WriteNativeFile(fs::ToNativePath(kept + "frame.jpg"), "picture");
  const auto other = [] {
    std::string copy, clipFile;
    if (!CreateTempImageFile(&copy, TRUE) || !CreateTempClipFile(&clipFile, TRUE)) return std::string();
    return copy + "|" + clipFile;
  };
  zuftest::LiveChild live(other), killed(other);
  const auto copyOf = [](const zuftest::LiveChild& c) { return c.Answer().substr(0, c.Answer().find('|')); };
  const auto clipOf = [](const zuftest::LiveChild& c) { return c.Answer().substr(c.Answer().find('|') + 1); };
  ASSERT_FALSE(live.Answer().empty());
  ASSERT_FALSE(killed.Answer().empty());
  EXPECT_NE(GetFolderPart(copyOf(live)), GetFolderPart(image));
  EXPECT_EQ(GetFolderPart(clipOf(live)) + "\\", clip);
  EXPECT_FALSE(GetOwnTempClipFile(clipOf(live)).empty()) << "another instance's copy would not paste";

  DeleteInstanceWorkFolders();
  EXPECT_FALSE(FileExists(image)) << "the end left its working copy";
  EXPECT_TRUE(FileExists(copyOf(live))) << "the end took another instance's working copy";
  EXPECT_TRUE(FileExists(copyOf(killed)));
  EXPECT_TRUE(FileExists(clipOf(live))) << "the end took the shared clip folder";
  EXPECT_TRUE(FileExists(kept + "frame.jpg")) << "the end took the picture the settings keep";

  EXPECT_EQ(killed.Kill(), -1);
  DeleteEndedInstancesWorkFolders();
  EXPECT_FALSE(FileExists(copyOf(killed))) << "what the killed instance left stayed";
  EXPECT_FALSE(FolderExists(GetFolderPart(copyOf(killed))));
  EXPECT_TRUE(FileExists(clipOf(killed))) << "the start took the clip folder";
  EXPECT_TRUE(FileExists(copyOf(live))) << "the start took a live instance's working copy";
  EXPECT_TRUE(FileExists(kept + "frame.jpg"));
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
  // One link where a naive program would put the folder, others inside the private folders.
  const std::string instance = InstanceFolder();
  stdfs::create_directory_symlink(victim, zuftest::TempFolder() + "/tmp/TRVXTempImage");
  stdfs::create_directory_symlink(victim, PrivateRoot() + "/TRVXTempImage");
  stdfs::create_directory_symlink(victim, instance + "/TRVXTempImage");
  stdfs::create_directory_symlink(victim, instance + "/TRVXTempDecode");
  stdfs::create_directory_symlink(victim, PrivateRoot() + "/TRVXTempClip");

  std::string image;
  ASSERT_TRUE(GetTempImageFolder(&image, TRUE));
  EXPECT_FALSE(stdfs::is_symlink(instance + "/TRVXTempImage"));
  EXPECT_TRUE(stdfs::is_directory(instance + "/TRVXTempImage"));
  std::string file;
  ASSERT_TRUE(CreateTempImageFile(&file, TRUE));
  EXPECT_EQ(fs::ToNativePath(file).rfind(instance + "/TRVXTempImage/", 0), 0u);
  std::string clip;
  ASSERT_TRUE(CreateTempClipFile(&clip, TRUE));
  EXPECT_FALSE(stdfs::is_symlink(PrivateRoot() + "/TRVXTempClip"));
  EXPECT_EQ(fs::ToNativePath(clip).rfind(PrivateRoot() + "/TRVXTempClip/", 0), 0u);
  // A link inside a work folder is removed as a link when the folder is deleted.
  stdfs::create_directory_symlink(victim, instance + "/TRVXTempImage/inner");
  EXPECT_TRUE(DeleteFolder(image));
  std::string decode;
  ASSERT_TRUE(GetTempDecodeFolder(&decode, FALSE));
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(instance + "/TRVXTempDecode")));
  EXPECT_FALSE(DeleteFolder(decode));
  // And when the instance's end deletes its folder.
  stdfs::create_directory_symlink(victim, instance + "/TRVXTempDecode");
  DeleteInstanceWorkFolders();
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(instance)));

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
