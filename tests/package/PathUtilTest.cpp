/*
 * Checks how script names and native folders are joined into one absolute path, and the small text
 * helpers that cut, replace and compare backslash paths. The resolving tests hand a name and a
 * base to the resolver and look at both the result code and the buffer, since a failed call must
 * not leave an older path behind. Some work on text alone, while others first create real files or
 * folders, because the resolver may correct a name's letter case from what is on disk. The helper
 * tests concentrate on buffer ends, where a path is cut, refused or left untouched.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "package/PathUtil.h"
#include "package/ResolvePath.h"
#include "package/ResultCodes.h"
#include "package/TextUtil.h"
#include "tests/package/PackageTestHelpers.h"

namespace {

TEST(ResolvePath, WorkedCases) {
  struct Case {
    const char* name;
    const char* base;
    int expected;
    const char* result;
  };
  // Climbing stops at the drive root, so two ".." from C:\a still give C:\x.jpg. A name starting
  // with a backslash borrows just the drive of the base and fails without one, while a name with
  // its own drive ignores the base. A relative name with an empty base stays relative.
  const Case cases[] = {
      {"..\\..\\x.jpg", "C:\\a\\b", SDKERR_OK, "C:\\x.jpg"},
      {"..\\..\\x.jpg", "C:\\a", SDKERR_OK, "C:\\x.jpg"},
      {"..\\..\\x.jpg", "C:\\a\\b\\", SDKERR_OK, "C:\\x.jpg"},
      {"\\y\\z.jpg", "D:\\frames", SDKERR_OK, "D:\\y\\z.jpg"},
      {"\\y\\z.jpg", "", SDKERR_INVALID_ARGUMENT, ""},
      {"\\y\\z.jpg", nullptr, SDKERR_INVALID_ARGUMENT, ""},
      {"E:\\p.jpg", "C:\\a", SDKERR_OK, "E:\\p.jpg"},
      {"E:\\p.jpg", "", SDKERR_OK, "E:\\p.jpg"},
      {"Image\\.\\a.jpg", "", SDKERR_OK, "Image\\a.jpg"},
      {"Image\\a.jpg", "C:\\f\\", SDKERR_OK, "C:\\f\\Image\\a.jpg"},
      {".\\a\\\\b\\..\\c.jpg", "C:\\f", SDKERR_OK, "C:\\f\\a\\c.jpg"},
      {"", "C:\\f", SDKERR_INVALID_ARGUMENT, ""},
      {nullptr, "C:\\f", SDKERR_INVALID_ARGUMENT, ""},
  };
  for (const Case& c : cases) {
    PathBuffer out;
    // The buffer starts filled so that the failing cases prove it is emptied, not merely left
    // unwritten.
    out.Set("stale");
    EXPECT_EQ(ResolvePath(c.name, c.base, &out), c.expected) << (c.name ? c.name : "(null)");
    EXPECT_EQ(std::string(out.View()), c.result) << (c.name ? c.name : "(null)");
  }
}

TEST(ResolvePath, RefusesResultsLongerThan260Cp932Bytes) {
  // The base is 3 + 250 = 253 bytes and the joining backslash makes 254, so a name of 6 bytes just
  // reaches the limit of 260.
  const std::string base = "C:\\" + std::string(250, 'a');
  PathBuffer out;
  EXPECT_EQ(ResolvePath("123456.jpg", base.c_str(), &out), SDKERR_INVALID_ARGUMENT);  // 264 bytes
  EXPECT_EQ(ResolvePath("12.jpg", base.c_str(), &out), SDKERR_OK);                    // 260 bytes
  // 86 double-byte characters are 172 CP932 bytes but 258 UTF-8 bytes: the CP932 form counts.
  std::string wide;
  for (int i = 0; i < 86; ++i) wide += "\xE3\x81\x82";
  // Counted as UTF-8 this result would be 3 + 258 + 1 + 5 = 267 bytes and be refused; as CP932 it
  // is 181.
  EXPECT_EQ(ResolvePath("x.jpg", ("C:\\" + wide).c_str(), &out), SDKERR_OK);
  EXPECT_EQ(std::string(out.View()), "C:\\" + wide + "\\x.jpg");
  // A native folder may hold characters CP932 lacks; they count with their UTF-8 bytes.
  const std::string cafe = "Z:\\caf\xC3\xA9";
  EXPECT_EQ(PathBuffer::ByteLength(cafe), 8u);
  EXPECT_EQ(ResolvePath("x.jpg", cafe.c_str(), &out), SDKERR_OK);
  EXPECT_EQ(std::string(out.View()), cafe + "\\x.jpg");
  // 8 + 247 + 1 + 5 = 261 bytes, one too many. Counting the accented letter as a single byte would
  // let this through.
  EXPECT_EQ(ResolvePath("x.jpg", (cafe + std::string(247, 'a')).c_str(), &out), SDKERR_INVALID_ARGUMENT);
}

// Needs a file system that tells letter case apart, since Two and TWO must exist side by side.
TEST(ResolvePath, AScriptsNamesReachTheirOnlyTwinButTheBaseIsTakenAsSpelt) {
  zuftest::WriteNativeFile(pkgtest::Native("names/Pic/A.jpg"), "a");
  zuftest::WriteNativeFile(pkgtest::Native("names/Two/x.jpg"), "1");
  zuftest::WriteNativeFile(pkgtest::Native("names/TWO/x.jpg"), "2");
  const std::string base = pkgtest::Win("names");
  const std::string other = pkgtest::Win("NAMES");  // the base in another case: another folder
  struct Case {
    const char* why;
    std::string name;
    std::string base;
    std::string result;
  };
  // Each part of the script's name is matched by itself: in the last case the folder pic becomes
  // Pic although b.jpg exists in no spelling. Finding nothing is no error, so every case expects
  // SDKERR_OK.
  const Case cases[] = {
      {"the names a script gives in another case", "pic\\a.JPG", base, base + "\\Pic\\A.jpg"},
      {"a name of the script as it is on disk", "Pic\\A.jpg", base, base + "\\Pic\\A.jpg"},
      {"a base spelt otherwise is not looked up", "Pic\\A.jpg", other, other + "\\Pic\\A.jpg"},
      {"a climb leaves the script's names to look up", "..\\pic\\a.jpg", base + "\\Two", base + "\\Pic\\A.jpg"},
      {"two twins answer: neither is taken", "two\\x.jpg", base, base + "\\two\\x.jpg"},
      {"nothing answers", "pic\\b.jpg", base, base + "\\Pic\\b.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    PathBuffer out;
    ASSERT_EQ(ResolvePath(c.name.c_str(), c.base.c_str(), &out), SDKERR_OK);
    EXPECT_EQ(std::string(out.View()), c.result);
  }
}

TEST(ResolveAndCreateFolders, CreatesMissingFoldersAfterTheDriveAndRecordsThem) {
  const std::string base = pkgtest::Win("base");
  PathBuffer out;
  std::vector<std::string> created;
  ASSERT_EQ(ResolveAndCreateFolders("a\\.\\b", base.c_str(), &out, &created), SDKERR_OK);
  EXPECT_EQ(std::string(out.View()), base + "\\a\\b");
  // Folders are recorded from the outermost inwards, the base included because it did not exist
  // either. The "." part adds no entry, and neither does the drive.
  EXPECT_EQ(created, (std::vector<std::string>{base, base + "\\a", base + "\\a\\b"}));
  fs::FileInfo info;
  EXPECT_TRUE(fs::GetFileInfo(base + "\\a\\b", &info) && info.isDirectory);
}

TEST(PathHelpers, FolderAndNameParts) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  };
  const Case cases[] = {
      {"C:\\a\\b.usd", "C:\\a", "b.usd"},
      {"C:\\b.usd", "C:\\", "b.usd"},
      {"b.usd", "", "b.usd"},
      {"\\b.usd", "\\", "b.usd"},
      {"C:b.usd", "C:", "b.usd"},
      {"C:\\a\\", "C:\\a", ""},
  };
  for (const Case& c : cases) {
    char buf[PathBuffer::kCapacity];
    std::strcpy(buf, c.path);
    // The folder is cut out in place, so the name is then taken from c.path and the same buffer
    // can be reused for it.
    EXPECT_EQ(GetFolderOfPath(buf), SDKERR_OK);
    EXPECT_STREQ(buf, c.folder) << c.path;
    EXPECT_EQ(GetFileNamePart(c.path, buf, sizeof buf), SDKERR_OK);
    EXPECT_STREQ(buf, c.name) << c.path;
  }
  char small[4];
  EXPECT_EQ(GetFileNamePart("C:\\abcdef", small, sizeof small), SDKERR_OK);
  // Three characters and the terminator fill the four bytes; a name that is cut still counts as
  // success.
  EXPECT_STREQ(small, "abc");
  // Cut at a character boundary, never inside a multibyte character.
  EXPECT_EQ(GetFileNamePart("C:\\a\xE3\x81\x82", small, sizeof small), SDKERR_OK);
  // The name is 1 + 3 bytes and only three fit before the terminator, so the whole second
  // character is dropped.
  EXPECT_STREQ(small, "a");
  std::string unterminated(PathBuffer::kCapacity + 5, 'a');
  char buf[PathBuffer::kCapacity];
  // Fills the array to its last byte without a terminator, which must be refused instead of being
  // read past the end.
  std::memcpy(buf, unterminated.data(), sizeof buf);
  EXPECT_EQ(GetFolderOfPath(buf), SDKERR_INVALID_ARGUMENT);
  // 261 bytes, one above the limit. An overlong path is an error here, unlike an overlong name,
  // which is cut.
  const std::string tooLong = "C:\\" + std::string(258, 'a');
  EXPECT_EQ(GetFileNamePart(tooLong.c_str(), small, sizeof small), SDKERR_INVALID_ARGUMENT);
}

TEST(PathHelpers, ReplaceSplitAndCompare) {
  PathBuffer p = pkgtest::Path("C:\\sets\\X.USM");
  EXPECT_EQ(ReplaceFileName(&p, "PAGE1.USD"), SDKERR_OK);
  EXPECT_EQ(std::string(p.View()), "C:\\sets\\PAGE1.USD");
  p = pkgtest::Path("NOSLASH.USM");
  ReplaceFileName(&p, "B.USD");
  EXPECT_EQ(std::string(p.View()), "B.USD");
  // The folder with its backslash takes 254 bytes and the new name 14, so 268 bytes are cut to
  // 260.
  p = pkgtest::Path("C:\\" + std::string(250, 'a') + "\\x");
  ReplaceFileName(&p, "0123456789.USD");
  EXPECT_EQ(p.View().size(), 260u);

  char folder[PackageFileEntry::kTextCapacity] = "keep";
  char name[PackageFileEntry::kTextCapacity] = "keep";
  SplitAtLastBackslash("Image\\sub\\a.jpg", folder, name, sizeof folder);
  EXPECT_STREQ(folder, "Image\\sub");
  EXPECT_STREQ(name, "a.jpg");
  std::strcpy(folder, "keep");
  std::strcpy(name, "keep");
  // Neither call finds a usable backslash, so both buffers must survive both calls unchanged; a
  // caller has to preset them.
  SplitAtLastBackslash("a.jpg", folder, name, sizeof folder);
  SplitAtLastBackslash("\\a.jpg", folder, name, sizeof folder);  // the backslash must come after the first character
  EXPECT_STREQ(folder, "keep");
  EXPECT_STREQ(name, "keep");
  // Buffers of 256 bytes: a longer folder part is cut to 255 bytes and nothing beyond is written.
  std::string small(256 + 32, '\xAB'), smallName(256 + 32, '\xAB');
  SplitAtLastBackslash(("Z:\\" + std::string(300, 'f') + "\\" + std::string(250, 'n')).c_str(),
                       small.data(), smallName.data(), 256);
  // 3 + 252 = 255 bytes, leaving the last of the 256 for the terminator.
  EXPECT_EQ(std::string(small.c_str()), "Z:\\" + std::string(252, 'f'));
  EXPECT_EQ(small.substr(256), std::string(32, '\xAB'));
  EXPECT_EQ(std::string(smallName.c_str()), std::string(250, 'n'));
  // The terminator sits at index 250 and the rest of the buffer keeps its fill, so short results
  // are not padded with zeros.
  EXPECT_EQ(smallName.substr(251), std::string(37, '\xAB'));

  EXPECT_TRUE(IsSetFileName("set.usm"));
  EXPECT_TRUE(IsSetFileName("X.USM"));
  // The extension must end the name and occur once: a second .usm disqualifies it as much as a
  // different ending does.
  EXPECT_FALSE(IsSetFileName("a.usm.bak"));
  EXPECT_FALSE(IsSetFileName("a.usm.usm"));
  EXPECT_FALSE(IsSetFileName("usm"));

  EXPECT_TRUE(HasExtension(".usd", "C:\\a.b\\X.USD"));
  // A dot in a folder name is no extension.
  EXPECT_FALSE(HasExtension(".usd", "C:\\a.usd\\X"));
  EXPECT_FALSE(HasExtension(nullptr, "C:\\X.USD"));
  EXPECT_TRUE(IsSamePath("c:\\A\\b.jpg", "C:\\a\\B.JPG"));
  EXPECT_FALSE(IsSamePath("C:\\a\\b.jpg", "C:\\a\\b.jpe"));
  EXPECT_TRUE(IsSameFileName("C:\\x\\A.JPG", "D:\\y\\a.jpg", false));
  // With true as the last argument letter case counts; the folders are ignored either way.
  EXPECT_FALSE(IsSameFileName("C:\\x\\A.JPG", "D:\\y\\a.jpg", true));
  const std::string tooLong = "C:\\" + std::string(300, 'a');
  // The result is a plain bool with no room for an error code, so a path that is too long is
  // reported by throwing an int.
  EXPECT_THROW(IsSameFileName(tooLong.c_str(), "a", false), int);

  // A count of 2 never reaches the third letters; a count of 3 does, and c sorts before D once
  // case is folded.
  EXPECT_EQ(CompareNoCaseN("abc", "ABD", 2), 0);
  EXPECT_LT(CompareNoCaseN("abc", "ABD", 3), 0);
  EXPECT_GT(CompareNoCaseN("b", "A", 5), 0);
  EXPECT_EQ(CompareNoCaseN("ab", "AB", 50), 0);  // stops at the common terminator
  // Bytes of multibyte characters are not folded.
  EXPECT_NE(CompareNoCaseN("\xC3\xA4", "\xC3\x84", 2), 0);

  EXPECT_TRUE(IsSingleByteAt("a\xE3\x81\x82", 0));
  // Index 2 lies inside the three-byte character that starts at 1. An index past the end, as in
  // the next check, counts as single-byte.
  EXPECT_FALSE(IsSingleByteAt("a\xE3\x81\x82", 2));
  EXPECT_TRUE(IsSingleByteAt("a", 5));
  EXPECT_TRUE(EndsWithBackslash("C:\\"));
  EXPECT_FALSE(EndsWithBackslash(""));
  // The limit includes the terminator, so three letters need four bytes.
  EXPECT_TRUE(IsTerminatedWithin("abc", 4));
  EXPECT_FALSE(IsTerminatedWithin("abc", 3));

  PackageFileEntry e;
  EXPECT_TRUE(IsEmptyFileEntry(e));
  // A size alone is enough to make an entry count as used, even with no name.
  e.size = 1;
  EXPECT_FALSE(IsEmptyFileEntry(e));
  EXPECT_TRUE(IsFlagSet(1));
  // The value is not simply tested for being non-zero: 1 is set, 2 is not.
  EXPECT_FALSE(IsFlagSet(2));
}

}  // namespace
