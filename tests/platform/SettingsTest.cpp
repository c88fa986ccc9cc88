#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/Codepage.h"
#include "platform/Fs.h"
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

TEST(Settings, TextsReadBackExactlyAndIntegersOnlyFromWholeNumbers) {
  settings::UserSettings store("Morva", "Frame Editor");
  const char* const texts[] = {" leading", "trailing ", "\"quoted\"", "\"", "a \"b\" c", "",
                               "Z:\\写真\\ "};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(store.SetString("App Info", "Text", text));
    EXPECT_EQ(store.GetString("App Info", "Text", "?"), text);
  }

  struct Case {
    const char* stored;
    int read;
  };
  const Case cases[] = {
      {"42", 42},          {"-32768", -32768},      {" 7 ", -1},        {"abc", -1},
      {"12abc", -1},       {"0x10", -1},            {"", -1},           {"2147483647", 2147483647},
      {"2147483648", -1},  {"-2147483649", -1},     {"+5", -1},         {"1.5", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(store.SetString("App Info", "Number", c.stored));
    EXPECT_EQ(store.GetInt("App Info", "Number", -1), c.read);
  }
}

TEST(Settings, SeveralValuesAreWrittenAllOrNone) {
  settings::UserSettings store("Morva", "Frame Editor");
  ASSERT_TRUE(store.SetStrings({{"App Info", "A", "1"}, {"Recent", "B", " two "}, {"App Info", "C", "3"}}));
  EXPECT_EQ(store.GetInt("App Info", "A", 0), 1);
  EXPECT_EQ(store.GetString("Recent", "B", ""), " two ");
  EXPECT_EQ(store.GetInt("App Info", "C", 0), 3);

  const std::string native = zuftest::TempFolder() + "/config/Morva/Frame Editor.ini";
  const std::string before = zuftest::ReadNativeFile(native);
  EXPECT_FALSE(store.SetStrings({{"App Info", "A", "9"}, {"App Info", "C", "café"}}));
  EXPECT_FALSE(store.SetStrings({{"App Info", "A", "9"}, {"App Info", "C", "line\nbreak"}}));
  EXPECT_EQ(zuftest::ReadNativeFile(native), before);

  EXPECT_TRUE(settings::IsStorableText("Z:\\写真"));
  EXPECT_FALSE(settings::IsStorableText("café"));
  EXPECT_FALSE(settings::IsStorableText("a\rb"));
}

TEST(Settings, MachineKeysListTheirDirectSubkeysOnce) {
  zuftest::WriteNativeFile(zuftest::TempFolder() + "/etc-xdg/Morva/machine.ini",
                           "[Software\\MORVA\\Sablewick\\B]\r\nZUFFolder=Z:\\b\r\n"
                           "[Software\\MORVA\\Sablewick\\A\\Deeper]\r\n"
                           "[software\\morva\\sablewick\\b\\Other]\r\n"
                           "[Software\\MORVA\\SablewickX\\C]\r\n"
                           "[Software\\MORVA\\Empty]\r\n");
  std::vector<std::string> subkeys{"stale"};
  ASSERT_TRUE(settings::GetMachineSubkeys("Morva", "Software\\MORVA\\Sablewick", &subkeys));
  EXPECT_EQ(subkeys, (std::vector<std::string>{"B", "A"}));
  ASSERT_TRUE(settings::GetMachineSubkeys("Morva", "SOFTWARE\\morva", &subkeys));
  EXPECT_EQ(subkeys, (std::vector<std::string>{"Sablewick", "SablewickX", "Empty"}));
  ASSERT_TRUE(settings::GetMachineSubkeys("Morva", "Software\\MORVA\\Empty", &subkeys));
  EXPECT_TRUE(subkeys.empty());
  EXPECT_FALSE(settings::GetMachineSubkeys("Morva", "Software\\MORVA\\Missing", &subkeys));
  EXPECT_FALSE(settings::GetMachineSubkeys("Other", "Software", &subkeys));
  EXPECT_FALSE(settings::GetMachineSubkeys("Morva", "Software", nullptr));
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

// The user's file is UTF-8, names as spelled on disk; a text editor's byte-order mark reads as
// UTF-8; an older file in code page 932 reads as it did and is written back in UTF-8 at once,
// every key in it kept.
TEST(Settings, TheUserFileIsUtf8AndAnOlderCodePageFileIsTakenOverWhole) {
  const std::string native = zuftest::TempFolder() + "/config/Morva/Frame Editor.ini";
  settings::UserSettings store("Morva", "Frame Editor");
  ASSERT_TRUE(store.SetString("App Info", "Folder", "Z:\\写真\u301C"));
  EXPECT_EQ(zuftest::ReadNativeFile(native), "[App Info]\r\nFolder=Z:\\写真\u301C\r\n");
  EXPECT_EQ(store.GetString("App Info", "Folder", ""), "Z:\\写真\u301C");

  struct Key {
    const char* section;
    const char* entry;
    const char* text;
  };
  const Key keys[] = {
      {"App Info", "LoadLayoutFolder", "Z:\\home\\写真\uFF5E"},
      {"App Info", "Unit", "1"},
      {"RecentUsedFile", "RecentUsedFile1", "Z:\\home\\春\uFF5E夏.zuk"},
      {"RecentUsedFile", "RecentUsedFile2", "Z:\\home\\表.zuk"},
      {"窓", "位置", " 空白 "},
  };
  std::string utf8, section;
  for (const Key& k : keys) {
    const std::string text = k.text;
    const bool blank = text.front() == ' ';
    if (section != k.section) utf8 += std::string("[") + k.section + "]\r\n";
    section = k.section;
    utf8 += std::string(k.entry) + "=" + (blank ? "\"" + text + "\"" : text) + "\r\n";
  }
  const struct {
    const char* what;
    std::string bytes;
    std::string after;  // the file once read
  } files[] = {
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + utf8, "\xEF\xBB\xBF" + utf8},
      {"UTF-8", utf8, utf8},
      {"code page 932", [&] {
         std::string cp;
         EXPECT_TRUE(cp932::FromUtf8(utf8, &cp));
         return cp;
       }(), utf8},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    zuftest::WriteNativeFile(native, f.bytes);
    settings::UserSettings again("Morva", "Frame Editor");
    for (const Key& k : keys) EXPECT_EQ(again.GetString(k.section, k.entry, "?"), k.text) << k.entry;
    EXPECT_EQ(zuftest::ReadNativeFile(native), f.after);
    // A value set afterwards joins the others in UTF-8.
    ASSERT_TRUE(again.SetString("App Info", "Last", "写真\u301C"));
    const std::string written = zuftest::ReadNativeFile(native);
    EXPECT_NE(written.find("Last=写真\u301C\r\n"), std::string::npos) << written;
    for (const Key& k : keys) EXPECT_EQ(again.GetString(k.section, k.entry, "?"), k.text) << k.entry;
  }
}
