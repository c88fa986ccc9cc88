#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/AsciiCase.h"
#include "platform/Fs.h"
#include "platform/FsFind.h"
#include "tests/common/LookAlikeCharacters.h"
#include "tests/common/TempFolder.h"

namespace {

std::string Win(const std::string& native) { return fs::FromNativePath(native); }

TEST(FsPath, MapsDriveZToTheNativeRootAndKeepsMissingNamesAsWritten) {
  struct Case {
    const char* windows;
    const char* native;
  };
  const Case cases[] = {
      {"Z:\\", "/"},
      {"Z:", "/"},
      {"Z:\\zuf-no-such\\u\\x.txt", "/zuf-no-such/u/x.txt"},
      {"z:/zuf-no-such\\dir\\", "/zuf-no-such/dir/"},
      {"Z:\\\\zuf-no-such\\\\a", "/zuf-no-such/a"},
      {"\\zuf-no-such\\a", "/zuf-no-such/a"},
      {"C:\\A\\B.txt", ""},  // not a mapped drive
      {"\\\\server\\share\\x", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(fs::ToNativePath(c.windows), c.native) << c.windows;
}

TEST(FsPath, ConvertsNativePathsToWindowsForm) {
  EXPECT_EQ(fs::FromNativePath("/home/u/x"), "Z:\\home\\u\\x");
  EXPECT_EQ(fs::FromNativePath("/"), "Z:\\");
  EXPECT_EQ(fs::FromNativePath("/a/b/"), "Z:\\a\\b\\");
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(fs::FromNativePath("rel/x"), fs::FromNativePath(cwd + "/rel/x"));
  EXPECT_EQ(fs::ToNativePath(fs::FromNativePath("/home/u/x")), "/home/u/x");
}

// A path names the file spelled so and no other: on a file system that tells case apart,
// photo.zuk and Photo.zuk are two files. A missing tail is kept as written.
TEST(FsPath, APathNamesTheEntrySpelledSoAndNoOther) {
  const std::string base = zuftest::TempFolder();
  ASSERT_TRUE(fs::CreateDirectory(Win(base) + "\\Sub"));
  ASSERT_TRUE(fs::WriteFileBytes(Win(base) + "\\Sub\\File.TXT", "hello"));
  EXPECT_EQ(zuftest::ReadNativeFile(base + "/Sub/File.TXT"), "hello");

  std::string lower = Win(base) + "\\sub\\file.txt";
  lower[0] = ascii::ToLower(lower[0]);  // "z:", a drive letter in either case
  EXPECT_EQ(fs::ToNativePath(lower), base + "/sub/file.txt");
  std::string bytes;
  EXPECT_FALSE(fs::ReadFileBytes(lower, &bytes));
  fs::FileInfo info;
  EXPECT_FALSE(fs::GetFileInfo(Win(base) + "\\Sub\\file.txt", &info));
  // A file made under the other spelling is a second file beside the first.
  ASSERT_TRUE(fs::CreateDirectory(Win(base) + "\\sub"));
  ASSERT_TRUE(fs::WriteFileBytes(lower, "other"));
  EXPECT_EQ(zuftest::ReadNativeFile(base + "/Sub/File.TXT"), "hello");
  EXPECT_EQ(zuftest::ReadNativeFile(base + "/sub/file.txt"), "other");
  EXPECT_EQ(fs::ToNativePath(Win(base) + "\\SUB\\New\\Name.txt"), base + "/SUB/New/Name.txt");
}

// The twin rule of the lookups for names from files written elsewhere: case (ASCII, full-width,
// Greek, Cyrillic) and the stored form together.
TEST(FsPath, TwinsAreNamesEqualWithoutCaseInTheirStoredForm) {
  const struct {
    const char* a;
    const char* b;
    bool twins;
  } cases[] = {
      {"photo.zuk", "Photo.ZUK", true},
      {"\u6625\u301C\u590F", "\u6625\uFF5E\u590F", true},  // 春〜夏, 春～夏
      {"ab\u301C", "AB\uFF5E", true},                         // case and look-alike at once
      {"\uFF41", "\uFF21", true},                              // full-width a, A
      {"x\u00A5", "x\\", false},                              // ¥ keeps its own form
      {"photo", "photos", false},
      {"\uFF83\uFF7D", "\u00FD", false},                      // ﾃｽ and ý: other characters
      {"\u6625\u301C", "\u6625\u301C", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fs::AreTwins(c.a, c.b), c.twins) << c.a << " " << c.b;
    EXPECT_EQ(fs::AreTwins(c.b, c.a), c.twins) << c.b << " " << c.a;
  }
}

// A path a file written elsewhere gives reaches the one entry that is its twin, the exact name
// first; where several twins answer a name none is taken and the lookup says which they are.
TEST(FsPath, AStoredPathReachesItsOnlyTwinAndNoneOfSeveral) {
  const struct {
    const char* what;
    std::vector<const char*> disk;  // files below the case's folder
    const char* given;
    const char* found;                // "" = as given
    std::vector<const char*> twins;   // of the name no entry was taken for
  } cases[] = {
      {"exact", {"photo/a.jpg"}, "photo/a.jpg", "", {}},
      {"another case, alone", {"Photo/A.jpg"}, "photo/a.jpg", "Photo/A.jpg", {}},
      {"case twins, the exact one", {"Photo/a.jpg", "photo/a.jpg"}, "Photo/a.jpg", "", {}},
      {"case twins, neither", {"Photo/a.jpg", "photo/a.jpg"}, "PHOTO/a.jpg", "", {"Photo", "photo"}},
      {"the stored form, alone", {"\u6625\u301C\u590F/a.jpg"}, "\u6625\uFF5E\u590F/a.jpg", "\u6625\u301C\u590F/a.jpg", {}},
      {"look-alike twins, the exact one", {"\u6625\u301C\u590F/a.jpg", "\u6625\uFF5E\u590F/b.jpg"}, "\u6625\uFF5E\u590F/b.jpg", "", {}},
      {"case and stored form at once", {"Ab\u301C/a.jpg"}, "aB\uFF5E/A.JPG", "Ab\u301C/a.jpg", {}},
      {"a case twin and a look-alike, neither", {"Ab\u301C/a.jpg", "AB\uFF5E/a.jpg"}, "ab\uFF5E/a.jpg", "", {"AB\uFF5E", "Ab\u301C"}},
      {"the file of a twin folder, neither", {"p/A.jpg", "p/a.JPG"}, "p/a.jpg", "", {"p/A.jpg", "p/a.JPG"}},
      {"nothing there", {"other/a.jpg"}, "gone/a.jpg", "", {}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = zuftest::TempFolder() + "/stored" + std::to_string(n++);
    for (const char* file : c.disk) zuftest::WriteNativeFile(folder + "/" + file, file);
    const std::string given = Win(folder + "/" + c.given);
    // The program's own lookup takes every name as written.
    EXPECT_EQ(fs::ToNativePath(given), folder + "/" + c.given);
    fs::IndistinctName indistinct;
    EXPECT_EQ(fs::FromStoredPath(given, &indistinct), *c.found ? Win(folder + "/" + c.found) : given);
    std::vector<std::string> twins;
    for (const char* t : c.twins) twins.push_back(Win(folder + "/" + t));
    EXPECT_EQ(indistinct.twins, twins);
    EXPECT_EQ(indistinct.path, twins.empty() ? std::string() : given);
    // Below a folder the program holds, only the names after it are looked up.
    const std::string top = std::string(c.given).substr(0, std::string(c.given).find('/'));
    const std::string held = Win(folder + "/" + top);
    const std::string below = fs::FromStoredPath(given, held.size(), nullptr);
    EXPECT_EQ(below.substr(0, held.size()), held);
  }
}

// Many names of one folder at once, each spelled as FromStoredPath spells it alone: "" where
// nothing answers, or several twins do, and for what is no single name.
TEST(FsPath, StoredNamesOfOneFolderAreSpelledAsEachAlone) {
  const std::string folder = zuftest::TempFolder() + "/names";
  for (const char* file : {"SETAAAAA.usd", "setaaaab.USD", "Ab\u301C.usd", "twin.usd", "TWIN.usd"})
    zuftest::WriteNativeFile(folder + "/" + file, file);
  const std::vector<std::string> names = {"SETAAAAA.usd", "SETAAAAB.usd", "aB\uFF5E.usd", "Twin.usd",
                                          "twin.usd",     "gone.usd",     "sub\\x.usd",     ".."};
  const std::vector<std::string> spelled = {"SETAAAAA.usd", "setaaaab.USD", "Ab\u301C.usd", "", "twin.usd", "", "", ""};
  EXPECT_EQ(fs::FromStoredNames(Win(folder), names), spelled);
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(names[i]);
    const std::string alone = fs::FromStoredPath(Win(folder + "/" + names[i]));
    EXPECT_EQ(spelled[i].empty() ? names[i] : spelled[i], alone.substr(alone.rfind('\\') + 1));
  }
  EXPECT_EQ(fs::FromStoredNames(Win(folder + "/missing"), names), std::vector<std::string>(names.size()));
}

// Names with a look-alike whose code reads back as its twin (〜 as ～): every road keeps the
// name as spelled on disk, and only a path as a code-page-932 file stores it (fs::FromStoredPath)
// takes the twin's spelling for the entry on disk, the exact name first. ¥ and ‾, whose twins
// are a separator and '~', have no stored form of their own.
TEST(FsPath, ANameWithALookAlikeKeepsItsSpellingAndItsStoredFormFindsIt) {
  const std::string base = zuftest::TempFolder() + "/look";
  for (const zuftest::LookAlike& c : zuftest::kLookAlikes) {
    const std::string typed = std::string("x") + c.character + "1";
    SCOPED_TRACE(typed);
    const bool twinned = std::string(c.readBack) == c.textForm;
    const std::string stored = twinned ? std::string("x") + c.readBack + "1" : typed;
    const std::string alone = base + "/alone/" + typed;
    zuftest::WriteNativeFile(alone + "/p.jpg", "alone");
    // As spelled on disk, both ways.
    EXPECT_EQ(Win(alone + "/p.jpg"), Win(base) + "\\alone\\" + typed + "\\p.jpg");
    EXPECT_EQ(fs::ToNativePath(Win(base) + "\\alone\\" + typed + "\\p.jpg"), alone + "/p.jpg");
    fs::FindFile find;
    ASSERT_TRUE(find.First(Win(base) + "\\alone\\*"));
    EXPECT_EQ(find.Data().name, typed);
    // The stored form reaches the folder, spelled as on disk; the rest stays as written.
    EXPECT_EQ(fs::FromStoredPath(Win(base) + "\\alone\\" + stored + "\\p.jpg"), Win(alone + "/p.jpg"));
    EXPECT_EQ(fs::FromStoredPath(Win(base) + "\\alone\\" + stored + "\\New.jpg"), Win(alone + "/New.jpg"));
    EXPECT_EQ(fs::FromStoredPath(Win(base) + "\\none\\" + stored), Win(base) + "\\none\\" + stored);
    EXPECT_EQ(fs::TwinsOf(Win(alone)), std::vector<std::string>{});
    if (twinned) {
      // Only the stored form finds the look-alike: a path the program holds names that name.
      EXPECT_EQ(fs::ToNativePath(Win(base) + "\\alone\\" + stored + "\\p.jpg"), base + "/alone/" + stored + "/p.jpg");
      EXPECT_EQ(fs::TwinsOf(Win(base) + "\\alone\\" + stored), std::vector<std::string>{Win(alone)});
    }
    // A new file named in the folder goes to disk as it is spelled.
    const std::string newFile = Win(alone + "/n" + c.character + ".zuk");
    EXPECT_EQ(newFile, Win(alone) + "\\n" + c.character + ".zuk");
    ASSERT_TRUE(fs::WriteFileBytes(newFile, "new"));
    EXPECT_EQ(zuftest::ReadNativeFile(alone + "/n" + c.character + ".zuk"), "new");
    std::filesystem::remove_all(base + "/alone");
    if (!twinned) continue;

    // Side by side: each its own name, and the stored form finds its own spelling first.
    const std::string both = base + "/both/";
    zuftest::WriteNativeFile(both + typed + "/p.jpg", "typed");
    zuftest::WriteNativeFile(both + stored + "/p.jpg", "twin");
    EXPECT_EQ(Win(both + typed), Win(base) + "\\both\\" + typed);
    EXPECT_EQ(Win(both + stored), Win(base) + "\\both\\" + stored);
    EXPECT_EQ(zuftest::ReadNativeFile(fs::ToNativePath(Win(both + typed + "/p.jpg"))), "typed");
    EXPECT_EQ(zuftest::ReadNativeFile(fs::ToNativePath(fs::FromStoredPath(Win(both + stored + "/p.jpg")))), "twin");
    EXPECT_EQ(fs::TwinsOf(Win(both + typed)), std::vector<std::string>{Win(both + stored)});
    EXPECT_EQ(fs::TwinsOf(Win(both + stored)), std::vector<std::string>{Win(both + typed)});
    std::filesystem::remove_all(base + "/both");
  }
}

// A path means one file, whatever was looked up before: a name not there yet stays as written,
// even after a look-alike of it was.
TEST(FsPath, APathGivesTheSameFileWhateverWasLookedUpBefore) {
  const std::string folder = zuftest::TempFolder() + "/same";
  std::filesystem::create_directories(folder);
  const std::string typed = folder + "/new\u301C.zuk";
  const std::string stored = Win(folder) + "\\new\uFF5E.zuk";
  const std::string before = fs::ToNativePath(stored);
  EXPECT_EQ(before, folder + "/new\uFF5E.zuk");
  EXPECT_EQ(Win(typed), Win(folder) + "\\new\u301C.zuk");
  EXPECT_EQ(fs::ToNativePath(stored), before);
  ASSERT_TRUE(fs::WriteFileBytes(stored, "stored"));
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/new\uFF5E.zuk"));
  EXPECT_FALSE(std::filesystem::exists(typed));
}

TEST(FsPath, ComparesNamesAsTheWindowsVolumeDoes) {
  EXPECT_TRUE(fs::EqualsNoCase("Image000.EFF", "image000.eff"));
  EXPECT_TRUE(fs::EqualsNoCase("\xCE\xB1", "\xCE\x91"));      // Greek alpha
  EXPECT_TRUE(fs::EqualsNoCase("\xD0\xB6", "\xD0\x96"));      // Cyrillic zhe
  EXPECT_TRUE(fs::EqualsNoCase("\xEF\xBD\x9A", "\xEF\xBC\xBA"));  // full-width z
  EXPECT_FALSE(fs::EqualsNoCase("ab", "abc"));
  EXPECT_FALSE(fs::EqualsNoCase("\xE8\xA1\xA8", "\xE8\xA1\xA9"));
  EXPECT_FALSE(fs::EqualsNoCase(std::string("\xC3", 1), "\xC3\x83"));  // a stray byte is itself
}

TEST(FsPath, GivesRemovableMountsLettersInMountOrder) {
  const std::string table =
      "/dev/sda1 / ext4 rw 0 0\n"
      "/dev/sdb1 /media/u/CARD vfat rw 0 0\n"
      "/dev/sdd1 /mnt/other ext4 rw 0 0\n"
      "tmpfs /media tmpfs rw 0 0\n"
      "/dev/sdc1 /run/media/u/My\\040Card vfat rw 0 0\n"
      "/dev/sdb1 /media/u/CARD vfat rw 0 0\n"
      "garbage\n";
  const std::vector<fs::DriveMapping> drives = fs::RemovableDrivesFromMountTable(table);
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_EQ(drives[0].letter, 'D');
  EXPECT_EQ(drives[0].root, "/media/u/CARD");
  EXPECT_EQ(drives[1].letter, 'E');
  EXPECT_EQ(drives[1].root, "/run/media/u/My Card");
  EXPECT_EQ(fs::GetDrives().front().letter, 'Z');
}

TEST(FsPath, TheMountTableSeamGivesTheCardsLettersAndPaths) {
  const std::string root = zuftest::TempFolder();
  const std::string card = root + "/media/u/CARD";
  zuftest::WriteNativeFile(card + "/DCIM/a.ust", "x");
  const fs::MountTableSeam seam{"/dev/sda1 / ext4 rw 0 0\n"
                                "/dev/sdb1 " + card + " vfat rw 0 0\n"
                                "/dev/sdc1 /media/u/OTHER vfat rw 0 0\n",
                                {root + "/media"}};
  fs::SetMountTableSeam(&seam);
  const std::vector<fs::DriveMapping> drives = fs::GetRemovableDrives();
  ASSERT_EQ(drives.size(), 1u);
  EXPECT_EQ(drives[0].letter, 'D');
  EXPECT_EQ(drives[0].root, card);
  EXPECT_EQ(fs::ToNativePath("D:\\DCIM\\a.ust"), card + "/DCIM/a.ust");
  EXPECT_EQ(fs::FromNativePath(card + "/DCIM"), "D:\\DCIM");
  fs::SetMountTableSeam(nullptr);
  for (const fs::DriveMapping& d : fs::GetRemovableDrives()) EXPECT_NE(d.root, card);
  EXPECT_EQ(fs::ToNativePath("D:\\DCIM\\a.ust").find(card), std::string::npos);
}

TEST(FsPath, MatchesWindowsNamePatterns) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  };
  const Case cases[] = {
      {"noext", "*.*", true},      {"ZUK1A.TMP", "zuk*.tmp", true}, {"zuk1a.tmpx", "zuk*.tmp", false},
      {"1.eff", "?.EFF", true},    {"12.eff", "?.eff", false},     {"a.b.c", "*.c", true},
      {"abc", "a*b*c", true},      {"acb", "a*b*c", false},        {"", "*", true},
  };
  for (const Case& c : cases) EXPECT_EQ(fs::MatchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

}  // namespace
