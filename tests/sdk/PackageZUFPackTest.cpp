// Packing layouts and frame sets: what goes into the package, and every road that refuses to
// pack leaves no package behind.
#include <gtest/gtest.h>

#include "package/PZUFPackageInfo.h"
#include "package/ResultCodes.h"
#include "sdk/PZUFPackAnalize.h"
#include "sdk/PackageZUF.h"
#include "tests/sdk/PackageFixture.h"

namespace {

using namespace pkgfix;

// The names of a package's groups, as the reader reports them.
std::vector<std::vector<std::string>> Groups(const std::string& relative) {
  PZUFPackageInfo info;
  const PathBuffer path = Path(Win(relative));
  // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and cannot
  // stand in a function that returns one. After a failure the loops below still run.
  EXPECT_EQ(info.Open(&path), 0);
  // Sized for all five groups up front, so a test can index an empty group.
  std::vector<std::vector<std::string>> out(5);
  for (int g = 0; g < 5; ++g) {
    for (int i = 0; i < info.GetFileCount(g); ++i) {
      char name[256];
      EXPECT_EQ(info.GetEntryName(g, i, name, sizeof name), 0);
      out[static_cast<std::size_t>(g)].push_back(name);
    }
  }
  return out;
}

// Uses a new PackageZUF for each call, so nothing carries over from one refusal to the next.
int PackOne(const std::string& layout, const std::string& package) {
  const PathBuffer paths[] = {Path(Win(layout))};
  return PackageZUF().Pack(1, paths, Path(Win(package)));
}

TEST(PackageZUFPack, LayoutsWithTheirFilesGoIntoTheirGroups) {
  Put("a/sub/THUMB.USF", Content("thumb"));
  Put("a/snd/a.wav", Content("sound"));
  Put("a/Image/p1.eff", Content("p1"));
  Put("shared/p2.jpg", Content("p2"));
  // The paths are relative to the layout's own folder a, and they come with a leading dot, without
  // one, and climbing out through the parent.
  PutLayout("a/one.usd", {".\\sub\\THUMB.USF", "snd\\a.wav", {".\\Image\\p1.eff", "..\\shared\\p2.jpg"}, {""}});
  // The second layout uses p2.jpg again (one entry), and spells it in another case.
  PutLayout("a/two.usd", {"", "", {"..\\SHARED\\P2.JPG", ".\\Image\\p1.eff"}, {}});
  const PathBuffer paths[] = {Path(Win("a/one.usd")), Path(Win("a/two.usd"))};
  ASSERT_EQ(PackageZUF().Pack(2, paths, Path(Win("out.fdp"))), 0);

  const auto groups = Groups("out.fdp");
  EXPECT_EQ(groups[0], (std::vector<std::string>{"one.usd", "two.usd"}));
  EXPECT_EQ(groups[1], (std::vector<std::string>{"a.wav"}));
  EXPECT_EQ(groups[2], (std::vector<std::string>{"THUMB.USF"}));
  // Entries stand in order of first use and keep the first spelling, so P2.JPG from the second
  // layout adds nothing. The insert frame with the empty name adds no entry either.
  EXPECT_EQ(groups[3], (std::vector<std::string>{"p1.eff", "p2.jpg"}));
  EXPECT_TRUE(groups[4].empty());
}

TEST(PackageZUFPack, RefusalsLeaveNoPackageAndTouchNoFile) {
  Put("f/ok.jpg", Content("ok"));
  // Same name but for case, with different folders and bytes, so these are two files and not one
  // used twice.
  Put("f/x/same.jpg", Content("x"));
  Put("f/y/SAME.jpg", Content("y"));
  Put("f/ABCDEFGHI.jpg", Content("13"));  // 13 characters with the extension
  Put("f/ABCDEFGH.jpg", Content("12"));
  // The good picture comes first, so the refusal happens after a file has already been accepted.
  PutLayout("f/long.usd", {"", "", {".\\ok.jpg", ".\\ABCDEFGHI.jpg"}, {}});
  PutLayout("f/twelve.usd", {"", "", {".\\ABCDEFGH.jpg"}, {}});
  PutLayout("f/clash.usd", {"", "", {".\\x\\same.jpg", ".\\y\\SAME.jpg"}, {}});
  PutLayout("f/nothumb.usd", {".\\missing.usf", "", {".\\ok.jpg"}, {}});
  PutLayout("f/nosound.usd", {"", "gone.wav", {}, {}});
  PutLayout("f/nopic.usd", {"", "", {".\\ok.jpg", ".\\gone.jpg"}, {}});
  // The file ok.jpg does exist beside this layout; naming it in an insert frame is refused all the
  // same, with the code for a missing file.
  PutLayout("f/frame.usd", {"", "", {}, {"ok.jpg"}});
  PutLayout("f/folder.usd", {"", "", {".\\x"}, {}});
  sdktest::WriteScript("f/rev1.usd", Lines({"[HEADER]", "HdRevision=01.00", "HdPhysicalPaperSize=A4"}));
  struct Case {
    const char* why;
    std::string layout;
    int expected;
  };
  const Case cases[] = {
      {"a 13-character picture name", "f/long.usd", PKGERR_NAME_TOO_LONG},
      {"two pictures whose names differ only in case", "f/clash.usd", PKGERR_NAME_CLASH},
      {"a thumbnail that does not exist", "f/nothumb.usd", PKGERR_REFERENCED_FILE_MISSING},
      {"a sound that does not exist", "f/nosound.usd", PKGERR_REFERENCED_FILE_MISSING},
      {"a picture that does not exist", "f/nopic.usd", PKGERR_REFERENCED_FILE_MISSING},
      {"an insert frame that names a file", "f/frame.usd", PKGERR_REFERENCED_FILE_MISSING},
      {"a picture that is a folder", "f/folder.usd", PKGERR_REFERENCED_FILE_MISSING},
      {"a layout of another revision", "f/rev1.usd", SDKERR_REVISION},
      {"a layout that does not exist", "f/none.usd", PKGERR_NULL_ARGUMENT},
  };
  // Taken once all inputs exist. Tree records the kind of an entry and, for a file, its size and
  // hash, so a leftover package or a changed source shows up in the comparison.
  const auto before = Tree(zuftest::TempFolder());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The cases share one package name, so a file left by one would also turn the next result into
    // PKGERR_TARGET_EXISTS.
    EXPECT_EQ(PackOne(c.layout, "p.fdp"), c.expected);
    EXPECT_EQ(Tree(zuftest::TempFolder()), before);
  }
  // Has to follow the loop, because it really creates p.fdp and the snapshot would no longer
  // match.
  EXPECT_EQ(PackOne("f/twelve.usd", "p.fdp"), 0);  // 12 characters are fine
  EXPECT_EQ(PackageZUF().Pack(0, nullptr, Path(Win("q.fdp"))), PKGERR_NULL_ARGUMENT);
}

TEST(PackageZUFPack, AnExistingTargetIsLeftAsItWas) {
  PutLayout("e/a.usd", {});
  Put("e/old.fdp", "not to be touched");
  const PathBuffer paths[] = {Path(Win("e/a.usd"))};
  EXPECT_EQ(PackageZUF().Pack(1, paths, Path(Win("e/old.fdp"))), PKGERR_TARGET_EXISTS);
  // Here a.usd is a layout and not a set, yet the answer is about the target: an occupied path is
  // reported ahead of trouble with the set file.
  EXPECT_EQ(PackageZUF().PackLayoutSet(Path(Win("e/a.usd")), Path(Win("e/old.fdp"))), PKGERR_TARGET_EXISTS);
  EXPECT_EQ(Get("e/old.fdp"), "not to be touched");
  // Also a link (dangling or not) standing at the path.
  std::filesystem::create_symlink(Native("e/nowhere"), Native("e/link.fdp"));
  // A check that follows links would find nothing at e/nowhere and take the path as free; writing
  // through the link would then create that file.
  EXPECT_EQ(PackageZUF().Pack(1, paths, Path(Win("e/link.fdp"))), PKGERR_TARGET_EXISTS);
  EXPECT_FALSE(Exists("e/nowhere"));
  // A name that differs only in case is a new package beside the old one.
  EXPECT_EQ(PackageZUF().Pack(1, paths, Path(Win("e/OLD.FDP"))), 0);
  EXPECT_EQ(Get("e/old.fdp"), "not to be touched");
  // The four are a.usd, old.fdp, the link and OLD.FDP, which needs a file system that tells case
  // apart.
  EXPECT_EQ(Tree(Native("e")).size(), 4u);
}

TEST(PackageZUFPack, FrameSetsAndTheirHeaderChecks) {
  const std::string set = PutCameraSet("cam");
  ASSERT_EQ(PackageZUF().PackLayoutSet(Path(Win(set)), Path(Win("cam.fdp"))), 0);
  const auto groups = Groups("cam.fdp");
  // Fatal, because the next lines index entries 0 and 7.
  ASSERT_EQ(groups[0].size(), 8u);
  EXPECT_EQ(groups[0][0], "ABCDEF00.usd");
  // Pages keep the order of the set's HdFilename lines, in which 30 comes last, after 31.
  EXPECT_EQ(groups[0][7], "ABCDEF30.usd");
  // The set file comes first and its camera thumbnail second; the query tests rely on the same
  // order.
  EXPECT_EQ(groups[1], (std::vector<std::string>{"ABCDEF_0.usm", "ABCDEF_0.ctf"}));
  EXPECT_EQ(groups[2], (std::vector<std::string>{"THUMB.USF"}));  // shared by all eight pages
  EXPECT_EQ(groups[3], (std::vector<std::string>{"ABCDEF_0.eff"}));

  PutLayout("s/p.usd", {});
  Put("s/t.ctf", "ctf");
  struct Case {
    const char* why;
    std::string text;
    int expected;
  };
  // A set must be revision 01.00, whereas a layout of that revision is refused. The position in
  // this table gives the package its number.
  const Case cases[] = {
      {"revision 2", SetText({"p.usd"}, "02.00", "00.01", ""), PKGERR_SET_REVISION},
      {"no revision", SetText({"p.usd"}, "", "00.01", ""), PKGERR_KEY_MISSING},
      {"a page that does not exist", SetText({"p.usd", "q.usd"}, "01.00", "00.01", ""), PKGERR_SET_PAGE_MISSING},
      {"a camera thumbnail that does not exist", SetText({"p.usd"}, "01.00", "00.01", "gone.ctf"),
       PKGERR_SET_PAGE_MISSING},
      {"fewer page names than the count", "[HEADER]\r\nHdRevision=01.00\r\nHdCount=2\r\nHdFilename=\"p.usd\"\r\n",
       PKGERR_KEY_MISSING},
      {"no count", "[HEADER]\r\nHdRevision=01.00\r\n", PKGERR_KEY_MISSING},
      {"a broken section", "[HEADER\r\nHdRevision=01.00\r\n", SDKERR_SYNTAX},
      {"no camera thumbnail at all", SetText({"p.usd"}, "01.00", "01.00", ""), SDKERR_OK},
      {"with a camera thumbnail", SetText({"p.usd"}, "01.00", "00.01", "t.ctf"), SDKERR_OK},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string package = "s" + std::to_string(n++) + ".fdp";
    // The same set file is rewritten for each case, while the package name changes so that an
    // earlier success cannot block a later case.
    sdktest::WriteScript("s/set.usm", c.text);
    EXPECT_EQ(PackageZUF().PackLayoutSet(Path(Win("s/set.usm")), Path(Win(package))), c.expected);
    EXPECT_EQ(Exists(package), c.expected == SDKERR_OK);
  }
  // Packages s7 and s8 come from the last two cases, counted from 0. Inserting a case ahead of
  // them shifts these numbers.
  EXPECT_EQ(Groups("s7.fdp")[1], (std::vector<std::string>{"set.usm"}));
  EXPECT_EQ(Groups("s8.fdp")[1], (std::vector<std::string>{"set.usm", "t.ctf"}));
  EXPECT_EQ(PackageZUF().PackLayoutSet(Path(Win("s/none.usm")), Path(Win("s9.fdp"))), PKGERR_NULL_ARGUMENT);
}

TEST(PZUFPackAnalize, AddFileNameRules) {
  PZUFPackAnalize a;
  // No such files are made, so the rules work on the path text alone.
  EXPECT_EQ(a.AddFile(3, Path("C:\\x\\pic.jpg")), 0);
  EXPECT_EQ(a.AddFile(2, Path("c:\\X\\PIC.JPG")), 0);  // the same file: nothing added
  // Names must differ across groups too: this one is meant for group 1 and clashes with the entry
  // in group 3.
  EXPECT_EQ(a.AddFile(1, Path("C:\\y\\Pic.jpg")), PKGERR_NAME_CLASH);
  EXPECT_EQ(a.AddFile(1, Path("C:\\y\\ABCDEFGH.jpeg")), PKGERR_NAME_TOO_LONG);
  // The limit counts CP932 bytes, not characters: four kanji take 8 and ".jpg" takes 4.
  EXPECT_EQ(a.AddFile(1, Path("C:\\y\\写真写真.jpg")), 0);          // 12 CP932 bytes
  EXPECT_EQ(a.AddFile(1, Path("C:\\y\\写真写真写.jpg")), PKGERR_NAME_TOO_LONG);  // 14
  EXPECT_EQ(a.AddFile(5, Path("C:\\y\\other.jpg")), PKGERR_GROUP_RANGE);
  EXPECT_EQ(a.AddFile(1, Path("C:\\y\\a:b.jpg")), SDKERR_INVALID_ARGUMENT);
  EXPECT_EQ(a.GetFileCount(3), 1);
  // The repeated file stayed in group 3, where it was first added, although the second call named
  // group 2.
  EXPECT_EQ(a.GetFileCount(2), 0);
  // Of the five files offered to group 1, only the 12-byte name was kept.
  EXPECT_EQ(a.GetFileCount(1), 1);
  PathBuffer out;
  EXPECT_EQ(a.GetFile(3, 0, &out), 0);
  EXPECT_STREQ(out.path, "C:\\x\\pic.jpg");
  EXPECT_EQ(a.GetFile(3, 1, &out), PKGERR_GROUP_RANGE);
  EXPECT_EQ(a.GetFile(-1, 0, &out), PKGERR_GROUP_RANGE);
  // A count for an unknown group is 0 and not an error code, unlike GetFile.
  EXPECT_EQ(a.GetFileCount(7), 0);
}

}  // namespace
