/*
 * Exercises the path helpers on Windows-style paths: joining, relative names, splitting, and
 * lookups on the disk. Most of the work is tables of inputs and results, and where a helper comes
 * in two forms several tests call both. The disk tests write files by native path into a temporary
 * folder and convert the names before handing them over. Output strings are preset to "unchanged"
 * wherever a refusal must leave the caller's value alone.
 */
#include "foundation/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/Fs.h"
#include "tests/common/TempFolder.h"

namespace {

// Turns a native path of the test's files into the backslash form the path helpers take.
std::string Win(const std::string& native) { return fs::FromNativePath(native); }

TEST(Paths, JoinPathKeepsItsResults) {
  struct Case {
    const char* folder;
    const char* name;
    const char* joined;
  };
  const Case cases[] = {
      {"C:\\A\\", "B.txt", "C:\\A\\B.txt"},
      {"C:\\A", "\\B.txt", "C:\\A\\B.txt"},
      {"C:\\A", ".", "C:\\A\\."},
      {"C:\\A", ".\\Image\\1.eff", "C:\\A\\Image\\1.eff"},
      {"C:\\A\\", ".\\Image\\1.eff", "C:\\A\\Image\\1.eff"},
      {"C:\\A\\\\", "B", "C:\\A\\\\B"},  // only one trailing backslash goes
      {"", "B", "\\B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
    std::string out;
    EXPECT_TRUE(JoinPath(&out, c.folder, c.name));
    EXPECT_EQ(out, c.joined);
  }
}

TEST(Paths, CheckedJoinRefusesNamesThatLeaveTheFolder) {
  std::string out = "unchanged";
  // Names are refused for climbing out, for a drive or root of their own, for a leading dot
  // without a backslash, and for being empty. Forward slashes count as separators too, as in
  // "a/../../x".
  const char* refused[] = {"..\\x",       ".\\..\\..\\x", "Image\\..\\..\\x", "a/../../x", "..",
                           "C:\\Windows", "C:x",          "\\B.txt",          "/etc/passwd", "\\\\server\\x",
                           ".hidden",     ""};
  for (const char* name : refused) {
    EXPECT_FALSE(JoinPathChecked(&out, "C:\\A", name)) << name;
    EXPECT_EQ(out, "unchanged");
  }
  // A null joined marks a name that must still be refused. Two dots inside a name, as in
  // "x..y.eff", are no climb.
  const struct {
    const char* name;
    const char* joined;
  } accepted[] = {{".\\Image\\1.eff", "C:\\A\\Image\\1.eff"},
                  {"Image\\1.eff", "C:\\A\\Image\\1.eff"},
                  {"..a\\b", nullptr},  // starts with "." but not ".\\": JoinPath would glue it to "C:\\A"
                  {"x..y.eff", "C:\\A\\x..y.eff"},
                  {".", "C:\\A\\."}};
  for (const auto& c : accepted) {
    if (!c.joined) {
      EXPECT_FALSE(JoinPathChecked(&out, "C:\\A", c.name)) << c.name;
      continue;
    }
    ASSERT_TRUE(JoinPathChecked(&out, "C:\\A", c.name)) << c.name;
    EXPECT_EQ(out, c.joined);
  }
}

TEST(Paths, MakeRelativePathInvertsJoinAndRefusesOutsidePaths) {
  EXPECT_EQ(MakeRelativePath("C:\\A\\", "C:\\A\\Image\\1.eff"), ".\\Image\\1.eff");
  EXPECT_EQ(MakeRelativePath("C:\\A", "C:\\A\\NAME\\Image000.eff"), ".\\NAME\\Image000.eff");
  // The folder is compared without regard to case.
  EXPECT_EQ(MakeRelativePath("c:\\a", "C:\\A\\x"), ".\\x");
  EXPECT_EQ(JoinPath("C:\\A", MakeRelativePath("C:\\A\\", "C:\\A\\Image\\1.eff")), "C:\\A\\Image\\1.eff");
  std::string out = "unchanged";
  // "C:\AB\x.eff" begins with the same letters as the folder but is not below it, so the match has
  // to end at a separator. The folder itself, with or without its backslash, has no relative name
  // either.
  const char* outside[] = {"C:\\B\\x.eff", "C:\\AB\\x.eff", "C:\\A", "C:\\A\\", "D:\\A\\x", "C:"};
  for (const char* path : outside) {
    EXPECT_FALSE(MakeRelativePath(&out, "C:\\A\\", path)) << path;
    EXPECT_EQ(out, "unchanged");
  }
  // The form that returns the string reports a refusal as an empty string.
  EXPECT_EQ(MakeRelativePath("C:\\A", "C:\\B\\x"), "");
}

TEST(Paths, SplitsPathsIntoFolderNameAndExtension) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
    const char* nameExt;
    const char* ext;
  };
  // The folder loses its trailing backslash except at a root: "C:\A\x.txt" gives "C:\A", but
  // "C:\x.txt" gives "C:\". The extension starts at the last dot of the name, so "x.tar.gz" gives
  // ".gz", and the dot in "A.d" belongs to a folder and is not taken. A path ending in a backslash
  // has an empty name.
  const Case cases[] = {
      {"C:\\x.txt", "C:\\", "x", "x.txt", ".txt"},
      {"C:\\A\\x.txt", "C:\\A", "x", "x.txt", ".txt"},
      {"C:\\A\\B\\", "C:\\A\\B", "", "", ""},
      {"C:\\A.d\\noext", "C:\\A.d", "noext", "noext", ""},
      {"x.tar.gz", "", "x.tar", "x.tar.gz", ".gz"},
      {"\\x", "\\", "x", "x", ""},
      {"C:x.eff", "C:", "x", "x.eff", ".eff"},
      {"C:\\\xE8\xA1\xA8\\\xE8\xA1\xA8.eff", "C:\\\xE8\xA1\xA8", "\xE8\xA1\xA8", "\xE8\xA1\xA8.eff", ".eff"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetFolderPart(c.path), c.folder) << c.path;
    // FALSE leaves the extension off, TRUE keeps it.
    EXPECT_EQ(GetFileNamePart(c.path, FALSE), c.name) << c.path;
    EXPECT_EQ(GetFileNamePart(c.path, TRUE), c.nameExt) << c.path;
    EXPECT_EQ(GetFileExtension(c.path), c.ext) << c.path;
    std::string out;
    EXPECT_TRUE(GetFolderPart(&out, c.path));
    EXPECT_EQ(out, c.folder);
  }
}

TEST(Paths, TellsRelativeAndJpegNames) {
  EXPECT_TRUE(IsRelativePath("."));
  EXPECT_TRUE(IsRelativePath(".\\Image\\1.eff"));
  EXPECT_FALSE(IsRelativePath(""));
  EXPECT_FALSE(IsRelativePath("C:\\A"));
  EXPECT_TRUE(IsJpegFileName("C:\\a.JPEG"));
  EXPECT_TRUE(IsJpegFileName("a.jpg"));
  EXPECT_FALSE(IsJpegFileName("a.jpe"));
  // The dot is needed: a name that is just "jpg" has no extension.
  EXPECT_FALSE(IsJpegFileName("jpg"));
}

// Every component as spelled on disk, which on a file system that tells case apart is the
// spelling given: another spelling names another file, not there.
TEST(Paths, MakeLongPathNameGivesTheNamesOnDisk) {
  const std::string base = zuftest::TempFolder();
  zuftest::WriteNativeFile(base + "/Frames/Image/Photo.EFF", "x");
  const std::string w = Win(base);
  std::string out;
  ASSERT_TRUE(MakeLongPathName(&out, w + "\\Frames\\Image\\Photo.EFF", TRUE));
  EXPECT_EQ(out, w + "\\Frames\\Image\\Photo.EFF");
  // This form takes the output last. With FALSE the path may name a folder; with TRUE, as further
  // down, a folder is refused.
  ASSERT_TRUE(MakeLongPathName(w + "\\Frames\\Image\\", FALSE, &out));
  EXPECT_EQ(out, w + "\\Frames\\Image\\");  // the trailing backslash stays

  out = "unchanged";
  EXPECT_FALSE(MakeLongPathName(&out, w + "\\FRAMES\\image\\photo.eff", TRUE));  // another file
  EXPECT_FALSE(MakeLongPathName(&out, w + "\\Frames\\missing\\photo.eff", FALSE));  // a missing component
  // FALSE does not excuse a missing last component: the whole path must exist.
  EXPECT_FALSE(MakeLongPathName(&out, w + "\\Frames\\Image\\new.eff", FALSE));
  EXPECT_FALSE(MakeLongPathName(&out, w + "\\Frames\\Image", TRUE));  // a folder is not a file
  EXPECT_FALSE(MakeLongPathName(&out, w + "\\Frames\\\\Image", FALSE));
  EXPECT_FALSE(MakeLongPathName(&out, "\\\\server\\share\\x", FALSE));
  // Wildcard characters are taken literally, so they must not find Photo.EFF or Frames.
  EXPECT_FALSE(MakeLongPathName(&out, w + "\\frames\\image\\photo*eff", TRUE));  // no pattern matches
  EXPECT_FALSE(MakeLongPathName(&out, w + "\\fr?mes\\image\\photo.eff", TRUE));
  EXPECT_EQ(out, "unchanged");
}

// A name a frame file gives, joined to the frame's folder: its companion folder is the one
// spelled as the frame, whatever case or stored form the file gives it; only the names below it,
// and names outside it, are looked up by the twin rule. A frame that lost its own folder (renamed
// only in case) finds the folder named as written, else the one case alone tells from its name,
// while no other frame file is spelled as that folder; never a twin frame's pictures.
TEST(Paths, AFramesNamesLieInTheFolderSpelledAsTheFrame) {
  // The frame is never among the files in disk, so a frame file listed there belongs to someone
  // else. Take "two folders in other cases, one a frame's": TRIP goes with TRIP.zuk, which leaves
  // tRip as the single candidate for Trip.zuk. Without TRIP.zuk both would remain, and the answer
  // falls back to Trip, spelled as the frame, though no such folder exists.
  const struct {
    const char* what;
    std::vector<const char*> disk;  // below the case's folder
    const char* frame;
    const char* name;
    const char* found;  // below the case's folder
  } cases[] = {
      {"its own folder", {"photo/Image000.jpg"}, "photo.zuk", ".\\photo\\Image000.jpg", "photo/Image000.jpg"},
      {"only a folder in another case, no frame's", {"Photo/Image000.jpg"}, "photo.zuk", ".\\photo\\Image000.jpg",
       "Photo/Image000.jpg"},
      {"a case twin's folder beside its frame", {"Photo/Image000.jpg", "Photo.zuk"}, "photo.zuk",
       ".\\photo\\Image000.jpg", "photo/Image000.jpg"},
      {"a case twin's folder beside a frame of another kind", {"Photo/Image000.jpg", "Photo.USD"}, "photo.zuk",
       ".\\photo\\Image000.jpg", "photo/Image000.jpg"},
      {"a file naming the folder in another case", {"x/Image000.jpg"}, "X.zuk", ".\\x\\Image000.jpg", "x/Image000.jpg"},
      {"the folder named as written beside its frame", {"x/Image000.jpg", "x.zuk"}, "X.zuk", ".\\x\\Image000.jpg",
       "X/Image000.jpg"},
      {"two folders in other cases, one named as written", {"TRIP/Image000.jpg", "tRip/Image000.jpg"}, "Trip.zuk",
       ".\\TRIP\\Image000.jpg", "TRIP/Image000.jpg"},
      {"two folders in other cases, neither named as written", {"TRIP/Image000.jpg", "tRip/Image000.jpg"},
       "Trip.zuk", ".\\trip\\Image000.jpg", "Trip/Image000.jpg"},
      {"two folders in other cases, one a frame's", {"TRIP/Image000.jpg", "tRip/Image000.jpg", "TRIP.zuk"},
       "Trip.zuk", ".\\trip\\Image000.jpg", "tRip/Image000.jpg"},
      {"the stored form named, no frame's", {"春\uFF5E夏/Image000.jpg"}, "春\u301C夏.zuk", ".\\春\uFF5E夏\\Image000.jpg",
       "春\uFF5E夏/Image000.jpg"},
      {"the stored form named beside its frame", {"春\uFF5E夏/Image000.jpg", "春\uFF5E夏.zuk"}, "春\u301C夏.zuk",
       ".\\春\uFF5E夏\\Image000.jpg", "春\u301C夏/Image000.jpg"},
      {"both folders", {"Photo/Image000.jpg", "photo/Image000.jpg"}, "photo.zuk", ".\\Photo\\Image000.jpg", "photo/Image000.jpg"},
      {"the stored form beside its twin", {"春\u301C夏/Image000.jpg", "春\uFF5E夏/Image000.jpg"}, "春\u301C夏.zuk",
       ".\\春\uFF5E夏\\Image000.jpg", "春\u301C夏/Image000.jpg"},
      {"a file in its folder in another case", {"photo/IMAGE000.JPG"}, "photo.zuk", ".\\photo\\Image000.jpg", "photo/IMAGE000.JPG"},
      {"a folder that is not its own", {"Pictures/a.jpg"}, "photo.zuk", ".\\pictures\\a.jpg", "Pictures/a.jpg"},
      {"a name beside the frame", {"Thumb.usf"}, "photo.zuk", ".\\THUMB.USF", "Thumb.usf"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a numbered folder of its own, so that files of an earlier case cannot act as
    // twins in a later one.
    const std::string folder = zuftest::TempFolder() + "/frame" + std::to_string(n++);
    for (const char* file : c.disk) zuftest::WriteNativeFile(folder + "/" + file, file);
    std::string out;
    // Success means the name is allowed, not that the file exists: in several rows the expected
    // path is not on the disk.
    ASSERT_TRUE(JoinFrameNameChecked(&out, Win(folder + "/" + c.frame), c.name));
    EXPECT_EQ(out, Win(folder + "/" + c.found));
  }
  std::string out = "unchanged";
  // The name starts in the frame's own folder but its two climbs end above Z:\a, so it is refused.
  EXPECT_FALSE(JoinFrameNameChecked(&out, "Z:\\a\\photo.zuk", ".\\photo\\..\\..\\x"));
  EXPECT_EQ(out, "unchanged");
}

TEST(Paths, ModuleFolderEndsWithABackslash) {
  std::string folder;
  ASSERT_TRUE(GetModuleFolder(&folder));
  // Calling back() on an empty string is undefined, so this check has to stop the test first.
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '\\');
  // The file name is appended without a separator, which works because the folder ends with one;
  // the test program must therefore be named foundation_tests.
  EXPECT_TRUE(std::filesystem::exists(fs::ToNativePath(folder) + "foundation_tests"));
}

}  // namespace
