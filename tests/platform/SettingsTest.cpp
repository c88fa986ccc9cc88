/*
 * Checks that per-user settings survive a trip through an ini file, and that machine-wide values
 * are read from a second ini file under etc-xdg. The tests either write through UserSettings and
 * inspect the bytes on disk, or plant bytes first and read them through the store. A new
 * UserSettings with the same two names plays the next start of the program, because a store goes
 * on answering from the text it has already read. The later tests follow an older file through
 * TakeOverOlderFile, which copies it aside before rewriting it with the mark.
 */
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "platform/Profile.h"
#include "tests/common/TempFolder.h"

TEST(Settings, UserValuesRoundTripIntoTheConfigFolder) {
  settings::UserSettings store("Morva", "Frame Editor");
  EXPECT_EQ(store.GetInt("App Info", "Zoom", 7), 7);  // nothing stored yet
  EXPECT_EQ(store.GetString("App Info", "Folder", "none"), "none");

  ASSERT_TRUE(store.SetInt("App Info", "Zoom", -3));
  ASSERT_TRUE(store.SetString("App Info", "Folder", "Z:\\home\\写真"));
  // A zero byte and 0xFF are included because text handling tends to cut at the one and mistake
  // the sign of the other.
  const BYTE rect[] = {0x00, 0x7F, 0xFF, 0x10};
  ASSERT_TRUE(store.SetBinary("App Info", "Rect", rect, sizeof rect));

  // Only the file links this store with the first, so whatever it reads was on disk once the
  // setters returned.
  settings::UserSettings again("Morva", "Frame Editor");
  EXPECT_EQ(again.GetInt("App Info", "Zoom", 0), -3);
  // Stored as "App Info" and "Folder": section and key are found whatever the case of their
  // letters.
  EXPECT_EQ(again.GetString("app info", "FOLDER", ""), "Z:\\home\\写真");
  std::vector<BYTE> back;
  ASSERT_TRUE(again.GetBinary("App Info", "Rect", &back));
  EXPECT_EQ(back, std::vector<BYTE>(rect, rect + sizeof rect));
  EXPECT_FALSE(again.GetBinary("App Info", "Zoom", &back));  // "-3" is not binary text

  // The first name becomes a folder, the second the file in it. stat asks the system directly and
  // so needs the native path.
  const std::string native = zuftest::TempFolder() + "/config/Morva/Frame Editor.ini";
  struct stat st;
  ASSERT_EQ(stat(native.c_str(), &st), 0);
  struct stat dir;
  ASSERT_EQ(stat((zuftest::TempFolder() + "/config/Morva").c_str(), &dir), 0);
  // 0077 picks out the rights of group and others: 0700 leaves 0, while 0755 would leave 0055 and
  // fail.
  EXPECT_EQ(dir.st_mode & 0077, 0u);  // the settings folder is private

  ASSERT_TRUE(again.Delete("App Info", "Zoom"));
  // The default is neither the deleted -3 nor a default used before, so 11 can only come from this
  // call.
  EXPECT_EQ(again.GetInt("App Info", "Zoom", 11), 11);
}

TEST(Settings, MachineValuesAreReadFromTheSystemConfigFolder) {
  // The key path is one section name, backslashes included, while the first argument of the
  // getters picks the folder.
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
  // ZUFFolder does exist, but under another section, so a lookup by value name alone would wrongly
  // succeed here.
  EXPECT_FALSE(settings::GetMachineString("Morva", "Software\\Other", "ZUFFolder", &folder));
}

TEST(Settings, TextsReadBackExactlyAndIntegersOnlyFromWholeNumbers) {
  settings::UserSettings store("Morva", "Frame Editor");
  // Ini readers commonly trim blanks at the ends and strip a pair of quotes. Each text here is one
  // that such a reader could change, or is empty.
  const char* const texts[] = {" leading", "trailing ", "\"quoted\"", "\"", "a \"b\" c", "",
                               "Z:\\写真\\ "};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(store.SetString("App Info", "Text", text));
    // "?" is none of the texts, so a stored empty text is told apart from a missing one.
    EXPECT_EQ(store.GetString("App Info", "Text", "?"), text);
  }

  struct Case {
    const char* stored;
    int read;
  };
  // A read of -1 means the default was given. 2147483647 is the highest int and is read;
  // 2147483648 is one above it and gives the default, neither wrapped nor clamped. Blanks, a plus
  // sign, a hex prefix, a fraction or trailing letters also refuse the whole text.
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
  // A=9 could be stored and comes first, so a store that wrote value by value would leave it
  // behind. The refusal comes from the second value: é, which code page 932 lacks, and in the next
  // call a line break, which would split the ini line.
  EXPECT_FALSE(store.SetStrings({{"App Info", "A", "9"}, {"App Info", "C", "café"}}));
  EXPECT_FALSE(store.SetStrings({{"App Info", "A", "9"}, {"App Info", "C", "line\nbreak"}}));
  // Comparing the whole file also catches a rewrite that changed only its layout.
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
  // The old entry must vanish: the call replaces the list and does not append to it.
  std::vector<std::string> subkeys{"stale"};
  ASSERT_TRUE(settings::GetMachineSubkeys("Morva", "Software\\MORVA\\Sablewick", &subkeys));
  // Order and spelling follow the first mention. B comes from the first section, and "b\Other"
  // adds nothing because case is ignored. "A\Deeper" yields only A, and SablewickX is no child,
  // since the parent's name must end at a backslash.
  EXPECT_EQ(subkeys, (std::vector<std::string>{"B", "A"}));
  ASSERT_TRUE(settings::GetMachineSubkeys("Morva", "SOFTWARE\\morva", &subkeys));
  // No section is named exactly Sablewick; it counts as a subkey because longer paths run through
  // it.
  EXPECT_EQ(subkeys, (std::vector<std::string>{"Sablewick", "SablewickX", "Empty"}));
  // A key that exists without subkeys succeeds with an empty list, whereas the missing key below
  // fails.
  ASSERT_TRUE(settings::GetMachineSubkeys("Morva", "Software\\MORVA\\Empty", &subkeys));
  EXPECT_TRUE(subkeys.empty());
  EXPECT_FALSE(settings::GetMachineSubkeys("Morva", "Software\\MORVA\\Missing", &subkeys));
  EXPECT_FALSE(settings::GetMachineSubkeys("Other", "Software", &subkeys));
  EXPECT_FALSE(settings::GetMachineSubkeys("Morva", "Software", nullptr));
}

TEST(Settings, MissingParentsOfTheConfigFolderAreMadePrivate) {
  const std::string home = zuftest::TempFolder() + "/new/deeper/config";
  // Set before the store is made, so the new folder holds whenever the store looks the variable
  // up. The final 1 replaces a value already set.
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  settings::UserSettings store("Morva", "Frame Editor");
  ASSERT_TRUE(store.SetInt("App Info", "Zoom", 5));
  EXPECT_EQ(store.GetInt("App Info", "Zoom", 0), 5);
  for (const std::string& level : {zuftest::TempFolder() + "/new", home, home + "/Morva"}) {
    struct stat st;
    ASSERT_EQ(stat(level.c_str(), &st), 0) << level;
    // The mask drops the file-type bits of st_mode. Equality is stricter than the check for group
    // and others alone: the owner must also have all three rights.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << level;
  }
  // A file where a folder should be fails the save instead of passing.
  zuftest::WriteNativeFile(zuftest::TempFolder() + "/blocked", "");
  setenv("XDG_CONFIG_HOME", (zuftest::TempFolder() + "/blocked/config").c_str(), 1);
  EXPECT_FALSE(settings::UserSettings("Morva", "Frame Editor").SetInt("App Info", "Zoom", 5));
}

// The user's file is UTF-8 and carries its mark, a byte-order mark, from the first save on. A
// file without it is an older one: UTF-8 when it is valid UTF-8 and holds a character beyond
// ASCII (the last version wrote that), else code page 932, whose Japanese names are seldom
// valid UTF-8 as a whole. Reading never changes the file; the start-up's take-over keeps the
// older file beside the new one, once, named for its encoding, every key kept.
TEST(Settings, AnOlderFileIsToldByTheMarkAndItsBytesAndTakenOverOnce) {
  const std::string folder = zuftest::TempFolder() + "/config/Morva/";
  const std::string native = folder + "Frame Editor.ini";
  {
    settings::UserSettings store("Morva", "Frame Editor");
    // U+301C is a telling character: code page 932 as Windows maps it gives U+FF5E for its wave
    // dash, so a detour through that code page would not bring U+301C back.
    ASSERT_TRUE(store.SetString("App Info", "Folder", "Z:\\写真\u301C"));
    EXPECT_EQ(zuftest::ReadNativeFile(native), "\xEF\xBB\xBF[App Info]\r\nFolder=Z:\\写真\u301C\r\n");
    ASSERT_TRUE(store.SetString("App Info", "Unit", "2"));
    EXPECT_EQ(zuftest::ReadNativeFile(native), "\xEF\xBB\xBF[App Info]\r\nFolder=Z:\\写真\u301C\r\nUnit=2\r\n");
    EXPECT_FALSE(store.TakeOverOlderFile().written);
  }

  // EXPECT_TRUE is used because ASSERT_TRUE returns without a value, which a lambda returning a
  // string cannot do. Inside, cp932:: still means the namespace, as a name before :: is never
  // looked up as a variable.
  const auto cp932 = [](const std::string& utf8) {
    std::string bytes;
    EXPECT_TRUE(cp932::FromUtf8(utf8, &bytes)) << utf8;
    return bytes;
  };
  const auto utf8File = [](const std::string& value) {
    return "[App Info]\r\nLoadLayoutFolder=" + value + "\r\nUnit=1\r\n[RecentUsedFile]\r\nRecentUsedFile1=" + value +
           "\\a.zuk\r\n";
  };
  // ﾃｽ becomes the bytes C3 BD, which UTF-8 reads as ý. 春 becomes 8F 74, and no UTF-8 character
  // starts with 8F, so that one name settles the whole file.
  const std::string kept = "[App Info]\r\nLoadLayoutFolder=Z:\\home\\\uFF83\uFF7D\r\nUnit=1\r\n"
                           "[RecentUsedFile]\r\nRecentUsedFile1=Z:\\home\\\uFF90\uFF76.zuk\r\n"
                           "RecentUsedFile2=Z:\\home\\\uFF86\uFF7A\\春\uFF5E夏.zuk\r\n[窓]\r\n位置=\" 空白 \"\r\n";
  // ASCII gives the same bytes in both encodings; such a file is reported as kCp932 and taken over
  // like the others.
  const std::string plain = "[App Info]\r\nLoadLayoutFolder=Z:\\home\\a\r\n";
  using Encoding = settings::UserSettings::Encoding;
  // Being readable as code page 932 proves little: 写真 in UTF-8 is E5 86 99 E7 9C 9F, which also
  // pairs up as three two-byte characters. In the row with Bad=, the expected text lacks that
  // line, so it survives only in the kept copy.
  const struct {
    const char* what;
    std::string bytes;
    Encoding read;
    std::string text;  // the file's text in UTF-8, as read
  } files[] = {
      // Half-width katakana whose code-page-932 bytes are valid UTF-8: ﾃｽ (ý), ﾐｶ (ж), ﾆｺ (ƺ); the
      // file as a whole is not.
      {"code page 932, names valid in UTF-8 too", cp932(kept), Encoding::kCp932, kept},
      {"code page 932, ASCII only", plain, Encoding::kCp932, plain},
      {"code page 932, a line that is none", cp932(kept) + "Bad=\x80\r\n", Encoding::kCp932, kept},
      {"UTF-8 with the mark", "\xEF\xBB\xBF" + kept, Encoding::kMarked, kept},
      // The last version's files: UTF-8 without the mark, whether or not code page 932 reads it.
      {"UTF-8 without the mark, no code page 932", utf8File("Z:\\\u00C0"), Encoding::kUtf8, utf8File("Z:\\\u00C0")},
      {"UTF-8 without the mark, 写真", utf8File("Z:\\home\\taro\\写真"), Encoding::kUtf8, utf8File("Z:\\home\\taro\\写真")},
      {"UTF-8 without the mark, ピクチャ", utf8File("Z:\\home\\taro\\ピクチャ"), Encoding::kUtf8,
       utf8File("Z:\\home\\taro\\ピクチャ")},
      {"UTF-8 without the mark, 音楽", utf8File("Z:\\home\\taro\\音楽"), Encoding::kUtf8, utf8File("Z:\\home\\taro\\音楽")},
      {"UTF-8 without the mark, 印刷", utf8File("Z:\\home\\taro\\印刷"), Encoding::kUtf8, utf8File("Z:\\home\\taro\\印刷")},
      {"UTF-8 without the mark, café", utf8File("Z:\\home\\taro\\café"), Encoding::kUtf8, utf8File("Z:\\home\\taro\\café")},
      {"UTF-8 without the mark, 2026年", utf8File("Z:\\home\\taro\\写真\\2026年"), Encoding::kUtf8,
       utf8File("Z:\\home\\taro\\写真\\2026年")},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    // A copy left by the previous round would push this round's copy to a numbered name and fail
    // the checks below.
    for (const char* copy : {"Frame Editor.cp932.ini", "Frame Editor.utf8.ini"}) std::filesystem::remove(folder + copy);
    zuftest::WriteNativeFile(native, f.bytes);
    // Sections and keys to compare come from parsing the expected text, so Get finds each name it
    // is asked for.
    const profile::ProfileText want(f.text, profile::Encoding::kUtf8);
    const auto expectRead = [&want](const settings::UserSettings& store) {
      for (const std::string& section : want.SectionNames()) {
        for (const std::string& key : want.KeyNames(section)) {
          EXPECT_EQ(store.GetString(section, key, "?"), *want.Get(section, key)) << section << " " << key;
        }
      }
    };
    settings::UserSettings store("Morva", "Frame Editor");
    expectRead(store);
    EXPECT_EQ(zuftest::ReadNativeFile(native), f.bytes) << "a read changed the file";
    const settings::UserSettings::TakeOver takeOver = store.TakeOverOlderFile();
    EXPECT_EQ(takeOver.read, f.read);
    EXPECT_EQ(takeOver.written, f.read != Encoding::kMarked);
    EXPECT_FALSE(takeOver.failure.Failed());
    // The store that did the take-over must go on giving the same values, not just one opened
    // later.
    expectRead(store);
    // A marked file falls to the cp932 name here, and the branch below expects no such copy.
    const std::string copy = folder + (f.read == Encoding::kUtf8 ? "Frame Editor.utf8.ini" : "Frame Editor.cp932.ini");
    if (f.read != Encoding::kMarked) {
      EXPECT_EQ(takeOver.kept, fs::FromNativePath(copy));
      EXPECT_EQ(zuftest::ReadNativeFile(copy), f.bytes) << "the older file is not kept as it was";
      EXPECT_EQ(zuftest::ReadNativeFile(native), "\xEF\xBB\xBF" + f.text);
    } else {
      EXPECT_FALSE(std::filesystem::exists(copy));
      EXPECT_EQ(zuftest::ReadNativeFile(native), f.bytes);
    }
    // Once: the file taken over is a file with the mark.
    settings::UserSettings again("Morva", "Frame Editor");
    EXPECT_FALSE(again.TakeOverOlderFile().written);
    expectRead(again);
    // A value set afterwards joins the others in UTF-8.
    ASSERT_TRUE(again.SetString("App Info", "Last", "写真\u301C"));
    const std::string written = zuftest::ReadNativeFile(native);
    // rfind with position 0 tests only the start of the text, so the mark must come first.
    EXPECT_EQ(written.rfind("\xEF\xBB\xBF", 0), 0u) << written;
    EXPECT_NE(written.find("Last=写真\u301C\r\n"), std::string::npos) << written;
    expectRead(again);
  }
}

// A kept copy is never replaced: a later take-over of other bytes keeps its file under the next
// free number. A settings file that takes no write (here a read-only one) stays as it was, and
// the failure names it and its cause; the copy made for it is the one the next start finds, so
// no start makes another.
TEST(Settings, KeptCopiesAreNeverReplacedNorMadeAgainForAFileThatTakesNoWrite) {
  const std::string folder = zuftest::TempFolder() + "/config/Morva/";
  const std::string native = folder + "Frame Editor.ini";
  const std::string first = "[App Info]\r\nLoadLayoutFolder=Z:\\写真\r\n";
  const std::string second = "[App Info]\r\nLoadLayoutFolder=Z:\\音楽\r\n";
  zuftest::WriteNativeFile(native, first);
  ASSERT_EQ(settings::UserSettings("Morva", "Frame Editor").TakeOverOlderFile().kept,
            fs::FromNativePath(folder + "Frame Editor.utf8.ini"));

  // Unmarked bytes again, as if an older program had written the file after the take-over.
  zuftest::WriteNativeFile(native, second);
  settings::UserSettings::TakeOver takeOver = settings::UserSettings("Morva", "Frame Editor").TakeOverOlderFile();
  EXPECT_TRUE(takeOver.written);
  EXPECT_EQ(takeOver.kept, fs::FromNativePath(folder + "Frame Editor.utf8.2.ini"));
  EXPECT_EQ(zuftest::ReadNativeFile(folder + "Frame Editor.utf8.ini"), first);
  EXPECT_EQ(zuftest::ReadNativeFile(folder + "Frame Editor.utf8.2.ini"), second);

  const std::string third = "[App Info]\r\nLoadLayoutFolder=Z:\\印刷\r\n";
  zuftest::WriteNativeFile(native, third);
  // Only the file refuses writing; its folder still accepts the new copy, so the copying succeeds
  // and the rewriting fails.
  ASSERT_TRUE(fs::SetReadOnly(fs::FromNativePath(native), true));
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    settings::UserSettings store("Morva", "Frame Editor");
    takeOver = store.TakeOverOlderFile();
    EXPECT_FALSE(takeOver.written);
    // Start 1 finds other bytes in the first two copies and makes number 3. Start 2 finds its own
    // bytes there and reports that copy instead of making number 4.
    EXPECT_EQ(takeOver.keptBefore, start == 2);
    EXPECT_EQ(takeOver.kept, fs::FromNativePath(folder + "Frame Editor.utf8.3.ini"));
    EXPECT_EQ(takeOver.failure.path, fs::FromNativePath(native));
    EXPECT_EQ(takeOver.failure.error, EACCES);
    EXPECT_EQ(zuftest::ReadNativeFile(native), third);
    // The failed take-over costs no values: the unmarked file is still read as UTF-8.
    EXPECT_EQ(store.GetString("App Info", "LoadLayoutFolder", ""), "Z:\\印刷");
    EXPECT_FALSE(std::filesystem::exists(folder + "Frame Editor.utf8.4.ini"));
    // A change that cannot be written says which file and why.
    EXPECT_FALSE(store.SetString("App Info", "Unit", "2"));
    EXPECT_EQ(store.LastWriteFailure().path, fs::FromNativePath(native));
    EXPECT_EQ(store.LastWriteFailure().error, EACCES);
    EXPECT_FALSE(std::filesystem::exists(folder + "Frame Editor.utf8.4.ini"));
  }
  EXPECT_EQ(zuftest::ReadNativeFile(folder + "Frame Editor.utf8.3.ini"), third);
  ASSERT_TRUE(fs::SetReadOnly(fs::FromNativePath(native), false));
}

// The file is read once: what another program writes after that is not read, yet a change
// starts from the file as it is then and keeps what the other wrote.
TEST(Settings, TheFileIsReadOnceAndAChangeKeepsWhatAnotherWroteMeanwhile) {
  const std::string native = zuftest::TempFolder() + "/config/Morva/Frame Editor.ini";
  settings::UserSettings store("Morva", "Frame Editor");
  ASSERT_TRUE(store.SetString("App Info", "A", "1"));
  EXPECT_EQ(store.GetString("App Info", "A", ""), "1");
  zuftest::WriteNativeFile(native, "\xEF\xBB\xBF[App Info]\r\nA=2\r\nB=3\r\n");
  EXPECT_EQ(store.GetString("App Info", "A", ""), "1");
  EXPECT_EQ(store.GetString("App Info", "B", "none"), "none");
  ASSERT_TRUE(store.SetString("App Info", "C", "4"));
  // The store still held A=1, yet the file keeps A=2 and B=3: only C is put into the text as it is
  // now on disk. Writing out the store's own text would have undone both.
  EXPECT_EQ(zuftest::ReadNativeFile(native), "\xEF\xBB\xBF[App Info]\r\nA=2\r\nB=3\r\nC=4\r\n");
  // After its own change the store answers from the merged text, so B, "none" a moment ago, is now
  // 3.
  EXPECT_EQ(store.GetString("App Info", "B", ""), "3");
}
