// Unpacking: where each file lands, what is kept, and that a failure takes back everything the
// call created.
#include <gtest/gtest.h>

#include "package/ResultCodes.h"
#include "sdk/PackageZUF.h"
#include "tests/sdk/PackageFixture.h"

namespace {

using namespace pkgfix;

int Unpack(const std::string& package, const std::string& target, int* flag) {
  return PackageZUF().Unpack(Path(Win(package)), Path(Win(target)), flag);
}

// A layout whose pictures name folders and drives, packed from the files at those names' ends.
std::string PutLayoutPackage(const std::string& package, const std::vector<std::string>& pictures,
                             const std::vector<Source>& more = {}) {
  std::vector<Source> sources = {{0, "lay.usd", LayoutText({".\\Sub\\THUMB.USF", "", pictures, {}})},
                                 {2, "THUMB.USF", Content("thumb")}};
  for (const std::string& p : pictures) {
    const std::string name = p.substr(p.rfind('\\') + 1);
    sources.push_back({3, name, Content(name)});
  }
  sources.insert(sources.end(), more.begin(), more.end());
  return PutRawPackage(package, package, sources);
}

TEST(PackageZUFUnpack, FilesLandBelowTheTargetWhereTheScriptsLookForThem) {
  PutLayoutPackage("p.fdp", {"Image\\x.eff", "C:\\Windows\\drive.jpg", "..\\..\\up.jpg", "\\root\\rooted.jpg",
                             ".\\a\\.\\b\\..\\dots.jpg"});
  std::filesystem::create_directories(Native("t"));
  int flag = 0;
  ASSERT_EQ(Unpack("p.fdp", "t", &flag), 0);
  EXPECT_EQ(flag, 0);
  const std::map<std::string, std::string> expected = {
      {"lay.usd", Describe(Get("src/p.fdp/lay.usd"))},
      {"Sub", "folder"},
      {"Sub/THUMB.USF", Describe(Content("thumb"))},
      {"Image", "folder"},
      {"Image/x.eff", Describe(Content("x.eff"))},
      {"Windows", "folder"},
      {"Windows/drive.jpg", Describe(Content("drive.jpg"))},
      {"up.jpg", Describe(Content("up.jpg"))},
      {"root", "folder"},
      {"root/rooted.jpg", Describe(Content("rooted.jpg"))},
      {"a", "folder"},
      {"a/dots.jpg", Describe(Content("dots.jpg"))},
  };
  EXPECT_EQ(Tree(Native("t")), expected);
}

TEST(PackageZUFUnpack, AnExistingFileIsKeptAndReported) {
  PutLayoutPackage("p.fdp", {"Image\\x.eff", "y.jpg"});
  Put("t/Image/X.EFF", "mine");  // the same name in another case
  int flag = 0;
  ASSERT_EQ(Unpack("p.fdp", "t", &flag), 0);
  EXPECT_EQ(flag, PKGNOTE_FILE_KEPT);
  EXPECT_EQ(Get("t/Image/X.EFF"), "mine");
  EXPECT_EQ(Get("t/y.jpg"), Content("y.jpg"));
  EXPECT_FALSE(Exists("t/Image/x.eff") && Get("t/Image/x.eff") != "mine");

  // Without a flag the unpack still goes on; a flag the caller set is never cleared.
  EXPECT_EQ(Unpack("p.fdp", "t", nullptr), 0);
  flag = 12345;
  std::filesystem::create_directories(Native("fresh"));
  ASSERT_EQ(Unpack("p.fdp", "fresh", &flag), 0);
  EXPECT_EQ(flag, 12345);
}

TEST(PackageZUFUnpack, APictureSharedByPagesIsWrittenOnceWithoutANote) {
  const std::string set = PutCameraSet("cam");
  ASSERT_EQ(PackageZUF().PackLayoutSet(Path(Win(set)), Path(Win("cam.fdp"))), 0);
  std::filesystem::create_directories(Native("t"));
  int flag = 0;
  ASSERT_EQ(Unpack("cam.fdp", "t", &flag), 0);
  EXPECT_EQ(flag, 0);
}

TEST(PackageZUFUnpack, AMissingTargetCreatesNothing) {
  PutLayoutPackage("p.fdp", {"Image\\x.eff"});
  const auto before = Tree(zuftest::TempFolder());
  int flag = 0;
  EXPECT_EQ(Unpack("p.fdp", "none", &flag), PKGERR_NO_TARGET_FOLDER);
  EXPECT_EQ(PackageZUF().Unpack(Path(Win("p.fdp")), PathBuffer(), &flag), PKGERR_NO_TARGET_FOLDER);
  EXPECT_EQ(Tree(zuftest::TempFolder()), before);
  std::filesystem::create_directories(Native("t"));
  EXPECT_EQ(Unpack("none.fdp", "t", &flag), PKGERR_PACKAGE_NOT_FOUND);
}

TEST(PackageZUFUnpack, EmptyFilesAreNotWritten) {
  PutRawPackage("p.fdp", "p", {{0, "lay.usd", LayoutText({"", "", {"empty.jpg", "full.jpg"}, {}})},
                               {3, "empty.jpg", ""},
                               {3, "full.jpg", "x"}});
  std::filesystem::create_directories(Native("t"));
  ASSERT_EQ(Unpack("p.fdp", "t", nullptr), 0);
  EXPECT_FALSE(Exists("t/empty.jpg"));
  EXPECT_EQ(Get("t/full.jpg"), "x");
}

TEST(PackageZUFUnpack, AFailureTakesBackEveryFileAndFolderItCreated) {
  // The last picture cannot be written: a folder of its name stands in its place. Everything
  // before it, the new folders included, goes again; what was there before stays.
  PutLayoutPackage("p.fdp", {"New\\Deep\\a.jpg", "Old\\b.jpg", "Old\\c.jpg", "z.jpg"});
  Put("t/Old/c.jpg", "kept");
  Put("t/other.txt", "untouched");
  std::filesystem::create_directories(Native("t/z.jpg"));
  const auto before = Tree(Native("t"));
  int flag = 0;
  EXPECT_EQ(Unpack("p.fdp", "t", &flag), SDKERR_FILE_IO);
  EXPECT_EQ(Tree(Native("t")), before);
  EXPECT_EQ(flag, PKGNOTE_FILE_KEPT);  // c.jpg was kept before the failure
}

}  // namespace

// A picture value whose only backslash is its first character names the file after it: the
// package opens, reports that name and unpacks the file into the target itself.
TEST(PackageZUFUnpack, ALeadingBackslashAloneLeavesTheNameAfterIt) {
  PutLayoutPackage("lead.fdp", {"\\x.jpg", "\\\\twice.jpg"});
  PackageZUF package;
  ASSERT_EQ(package.Open(Path(Win("lead.fdp"))), 0);
  PackageFileEntry entry{};
  ASSERT_EQ(package.GetFileEntry(0, 4, 0, &entry), 0);
  EXPECT_STREQ(entry.name, "x.jpg");
  EXPECT_STREQ(entry.folder, "");
  EXPECT_EQ(entry.size, Content("x.jpg").size());
  ASSERT_EQ(package.GetFileEntry(0, 4, 1, &entry), 0);
  EXPECT_STREQ(entry.name, "twice.jpg");
  std::filesystem::create_directories(Native("lt"));
  ASSERT_EQ(Unpack("lead.fdp", "lt", nullptr), 0);
  EXPECT_EQ(Get("lt/x.jpg"), Content("x.jpg"));
  EXPECT_EQ(Get("lt/twice.jpg"), Content("twice.jpg"));
}
