#include "platform/settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/fs.h"
#include "tests/common/TempFolder.h"

TEST(Settings, UserValuesRoundTripIntoTheConfigFolder) {
  settings::UserSettings store("Morva", "Frame Editor");
  EXPECT_EQ(store.GetInt("App Info", "Zoom", 7), 7);  // nothing stored yet
  EXPECT_EQ(store.GetString("App Info", "Folder", "none"), "none");

  ASSERT_TRUE(store.SetInt("App Info", "Zoom", -3));
  ASSERT_TRUE(store.SetString("App Info", "Folder", "Z:\\home\\写真"));
  const BYTE rect[] = {0x00, 0x7F, 0xFF, 0x10};
  ASSERT_TRUE(store.SetBinary("App Info", "Rect", rect, sizeof rect));

  settings::UserSettings again("Morva", "Frame Editor");
  EXPECT_EQ(again.GetInt("App Info", "Zoom", 0), -3);
  EXPECT_EQ(again.GetString("app info", "FOLDER", ""), "Z:\\home\\写真");
  std::vector<BYTE> back;
  ASSERT_TRUE(again.GetBinary("App Info", "Rect", &back));
  EXPECT_EQ(back, std::vector<BYTE>(rect, rect + sizeof rect));
  EXPECT_FALSE(again.GetBinary("App Info", "Zoom", &back));  // "-3" is not binary text

  const std::string native = zuftest::TempFolder() + "/config/Morva/Frame Editor.ini";
  struct stat st;
  ASSERT_EQ(stat(native.c_str(), &st), 0);
  struct stat dir;
  ASSERT_EQ(stat((zuftest::TempFolder() + "/config/Morva").c_str(), &dir), 0);
  EXPECT_EQ(dir.st_mode & 0077, 0u);  // the settings folder is private

  ASSERT_TRUE(again.Delete("App Info", "Zoom"));
  EXPECT_EQ(again.GetInt("App Info", "Zoom", 11), 11);
}

TEST(Settings, MachineValuesAreReadFromTheSystemConfigFolder) {
  zuftest::WriteNativeFile(zuftest::TempFolder() + "/etc-xdg/Morva/machine.ini",
                           "[Software\\MORVA\\Sablewick]\r\nZUFFolder=Z:\\srv\\frames\r\n"
                           "Count=12\r\n");
  std::string folder;
  ASSERT_TRUE(settings::GetMachineString("Morva", "software\\morva\\sablewick", "ZUFFolder",
                                         &folder));
  EXPECT_EQ(folder, "Z:\\srv\\frames");
  DWORD count = 0;
  ASSERT_TRUE(settings::GetMachineDword("Morva", "Software\\MORVA\\Sablewick", "Count", &count));
  EXPECT_EQ(count, 12u);
  EXPECT_FALSE(settings::GetMachineString("Morva", "Software\\Other", "ZUFFolder", &folder));
}

TEST(Settings, MissingParentsOfTheConfigFolderAreMadePrivate) {
  const std::string home = zuftest::TempFolder() + "/new/deeper/config";
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  settings::UserSettings store("Morva", "Frame Editor");
  ASSERT_TRUE(store.SetInt("App Info", "Zoom", 5));
  EXPECT_EQ(store.GetInt("App Info", "Zoom", 0), 5);
  for (const std::string& level : {zuftest::TempFolder() + "/new", home, home + "/Morva"}) {
    struct stat st;
    ASSERT_EQ(stat(level.c_str(), &st), 0) << level;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << level;
  }
  // A file where a folder should be fails the save instead of passing.
  zuftest::WriteNativeFile(zuftest::TempFolder() + "/blocked", "");
  setenv("XDG_CONFIG_HOME", (zuftest::TempFolder() + "/blocked/config").c_str(), 1);
  EXPECT_FALSE(settings::UserSettings("Morva", "Frame Editor").SetInt("App Info", "Zoom", 5));
}
