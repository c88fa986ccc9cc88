// The opened package: its kind, the set's and the layouts' headers, the file entries by type and
// the bytes of single packed files; a failing query closes the package.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "package/PathUtil.h"
#include "package/ResultCodes.h"
#include "sdk/PackageZUF.h"
#include "tests/sdk/PackageFixture.h"

namespace {

using namespace pkgfix;

// Exercises the reading side of PackageZUF on packages that the tests make themselves. A helper or
// PutRawPackage writes a package into the test's folder, the member object opens it, and the
// queries then address layouts by index and packed files by type and sub-index. The size in a file
// entry is what a caller needs for the buffer passed to ReadFileData. The open package is the
// state shared by these calls, and a failing query closes it, so it must be opened again before
// the next one.
class PackageZUFQuery : public ::testing::Test {
 protected:
  // One layout with a thumbnail, a sound and two pictures, and no set file.
  void PackLayout() {
    Put("l/THUMB.USF", Content("thumb"));
    Put("l/a.wav", Content("sound"));
    Put("l/Image/p1.eff", Content("p1"));
    Put("l/p2.jpg", Content("p2"));
    PutLayout("l/one.usd", {".\\THUMB.USF", "a.wav", {"Image\\p1.eff", ".\\p2.jpg"}, {""}});
    const PathBuffer paths[] = {Path(Win("l/one.usd"))};
    // Packs through a temporary object, which leaves the member package closed until the test
    // opens it. A failing ASSERT ends only this helper, and the test body carries on.
    ASSERT_EQ(PackageZUF().Pack(1, paths, Path(Win("one.fdp"))), 0);
  }
  void PackCameraSet() {
    ASSERT_EQ(PackageZUF().PackLayoutSet(Path(Win(PutCameraSet("cam"))), Path(Win("cam.fdp"))), 0);
  }

  // gtest builds a new fixture for each test, so a test starts with nothing open.
  PackageZUF package;
};

TEST_F(PackageZUFQuery, ALayoutWithASoundAndNoSetFile) {
  PackLayout();
  ASSERT_EQ(package.Open(Path(Win("one.fdp"))), 0);
  // Starts at 9 because the expected answer is 0; a call that wrote nothing would otherwise pass.
  char kind = 9;
  EXPECT_EQ(package.GetPackageType(&kind), 0);
  EXPECT_EQ(kind, 0);

  char name[PackageZUF::kNameBufferSize];
  ZUFLayoutHeader header;
  ASSERT_EQ(package.GetLayoutInfo(0, name, &header), 0);
  EXPECT_STREQ(name, "one.usd");
  EXPECT_STREQ(header.title, "T A4");
  // Two pictures, one insert frame and the closing DrawLine.
  EXPECT_EQ(header.objectCount, 4);
  EXPECT_STREQ(header.thumbnail.path, ".\\THUMB.USF");  // read from the package: left relative

  PackageFileCounts counts;
  ASSERT_EQ(package.GetLayoutFileCounts(0, &counts), 0);
  // With no set file in the package, the sound is the only other file.
  EXPECT_EQ(counts.otherFiles, 1);
  EXPECT_EQ(counts.thumbnails, 1);
  // The insert frame has an empty name and is not counted as a picture.
  EXPECT_EQ(counts.pictures, 2);
  EXPECT_EQ(counts.reserved, 0);

  PackageFileEntry entry;
  ASSERT_EQ(package.GetFileEntry(0, PackageZUF::kOtherFile, 0, &entry), 0);
  EXPECT_STREQ(entry.name, "a.wav");
  EXPECT_EQ(entry.size, Content("sound").size());
  // The entry splits the path written in the script, so "Image\p1.eff" gives folder "Image", and
  // ".\p2.jpg" below gives ".".
  ASSERT_EQ(package.GetFileEntry(0, PackageZUF::kPicture, 0, &entry), 0);
  EXPECT_STREQ(entry.folder, "Image");
  EXPECT_STREQ(entry.name, "p1.eff");
  ASSERT_EQ(package.GetFileEntry(0, PackageZUF::kPicture, 1, &entry), 0);
  EXPECT_STREQ(entry.folder, ".");
  EXPECT_STREQ(entry.name, "p2.jpg");
  // This type succeeds with an empty entry even at sub-index 17; only the layout index still has
  // to be valid, as the failing cases show.
  ASSERT_EQ(package.GetFileEntry(0, PackageZUF::kNoFile, 17, &entry), 0);
  EXPECT_TRUE(IsEmptyFileEntry(entry));

  // A thumbnail as a caller reads it: counts, entry for its size, then the bytes.
  ASSERT_EQ(package.GetFileEntry(0, PackageZUF::kThumbnail, 0, &entry), 0);
  std::string bytes(entry.size, '\0');
  ASSERT_EQ(package.ReadFileData(0, PackageZUF::kThumbnail, 0, bytes.data(), entry.size), 0);
  EXPECT_EQ(bytes, Content("thumb"));
  // A larger size reads on into what follows (the sound's bytes come next in the package).
  ASSERT_EQ(package.GetFileEntry(0, PackageZUF::kLayoutScript, 0, &entry), 0);
  // The buffer must hold the whole size asked for, including the five bytes beyond the script.
  std::string more(entry.size + 5, '\0');
  ASSERT_EQ(package.ReadFileData(0, PackageZUF::kLayoutScript, 0, more.data(), entry.size + 5), 0);
  EXPECT_EQ(more.substr(0, entry.size), Get("l/one.usd"));
  EXPECT_EQ(more.substr(entry.size), Content("sound").substr(0, 5));
}

TEST_F(PackageZUFQuery, ACameraSet) {
  PackCameraSet();
  ASSERT_EQ(package.Open(Path(Win("cam.fdp"))), 0);
  char kind = 0;
  ASSERT_EQ(package.GetPackageType(&kind), 0);
  EXPECT_EQ(kind, 2);

  char name[PackageZUF::kNameBufferSize];
  ZUFLayoutHeader header;
  // A planted value, so that the 0 expected below proves the field was cleared and not just left
  // alone.
  header.objectCount = 99;
  PackageSetInfo info;
  ASSERT_EQ(package.GetLayoutSetInfo(name, &header, &info), 0);
  EXPECT_STREQ(name, "ABCDEF_0.usm");
  EXPECT_EQ(header.revisionMajor, 1);
  EXPECT_EQ(header.revisionMinor, 0);
  EXPECT_STREQ(header.title, "Set title");
  EXPECT_STREQ(header.comment, "Set comment");
  EXPECT_EQ(header.objectCount, 0);  // cleared
  // The set text has "00.01", split at the dot into 0 and 1; this classification is what makes the
  // package kind 2.
  EXPECT_EQ(info.classificationMajor, 0);
  EXPECT_EQ(info.classificationMinor, 1);
  EXPECT_EQ(info.capability, 245000u);
  EXPECT_EQ(info.count, 8);
  EXPECT_STREQ(info.dscThumbnail, ".\\ABCDEF_0\\ABCDEF_0.ctf");

  // The first and the last page must report the same set-wide files, since these belong to the set
  // and not to one layout.
  for (int layout : {0, 7}) {
    SCOPED_TRACE(layout);
    PackageFileEntry entry;
    ASSERT_EQ(package.GetFileEntry(layout, PackageZUF::kOtherFile, 0, &entry), 0);
    EXPECT_STREQ(entry.name, "ABCDEF_0.usm");
    ASSERT_EQ(package.GetFileEntry(layout, PackageZUF::kOtherFile, 1, &entry), 0);
    EXPECT_STREQ(entry.name, "ABCDEF_0.ctf");
    // The folder is the one in the set's HdDSCThumbnail path.
    EXPECT_STREQ(entry.folder, ".\\ABCDEF_0");
    PackageFileCounts counts;
    ASSERT_EQ(package.GetLayoutFileCounts(layout, &counts), 0);
    EXPECT_EQ(counts.otherFiles, 2);
    EXPECT_EQ(counts.pictures, 1);
  }
  PackageFileEntry entry;
  // The set's own types reach the same two entries that were found above as other files 1 and 0.
  ASSERT_EQ(package.GetFileEntry(0, PackageZUF::kSetThumbnail, 0, &entry), 0);
  EXPECT_STREQ(entry.name, "ABCDEF_0.ctf");
  ASSERT_EQ(package.GetFileEntry(0, PackageZUF::kSetFile, 0, &entry), 0);
  EXPECT_STREQ(entry.name, "ABCDEF_0.usm");
}

TEST_F(PackageZUFQuery, EveryFailingQueryClosesThePackage) {
  PackLayout();
  char name[PackageZUF::kNameBufferSize];
  ZUFLayoutHeader header;
  PackageSetInfo info;
  PackageFileCounts counts;
  PackageFileEntry entry;
  char buffer[8];
  struct Case {
    const char* why;
    // Wrapped in a function so that the query runs inside the loop, after the package has been
    // opened for its case, and not while the table is built.
    std::function<int()> query;
    int expected;
  };
  const std::vector<Case> cases = {
      {"layout index -1", [&] { return package.GetLayoutInfo(-1, name, &header); }, PKGERR_INDEX_RANGE},
      {"layout index past the end", [&] { return package.GetLayoutFileCounts(1, &counts); }, PKGERR_INDEX_RANGE},
      {"a bad layout index with type 5", [&] { return package.GetFileEntry(3, PackageZUF::kNoFile, 0, &entry); },
       PKGERR_INDEX_RANGE},
      {"script sub-index 1", [&] { return package.GetFileEntry(0, PackageZUF::kLayoutScript, 1, &entry); },
       PKGERR_INDEX_RANGE},
      {"other file 1 of 1", [&] { return package.GetFileEntry(0, PackageZUF::kOtherFile, 1, &entry); },
       PKGERR_INDEX_RANGE},
      {"picture 2 of 2", [&] { return package.GetFileEntry(0, PackageZUF::kPicture, 2, &entry); }, PKGERR_INDEX_RANGE},
      {"no set thumbnail", [&] { return package.GetFileEntry(0, PackageZUF::kSetThumbnail, 0, &entry); },
       PKGERR_NO_SUCH_FILE},
      {"no set file", [&] { return package.GetFileEntry(0, PackageZUF::kSetFile, 0, &entry); }, PKGERR_NO_SET_FILE},
      {"no set info", [&] { return package.GetLayoutSetInfo(name, &header, &info); }, PKGERR_NO_SET_FILE},
      {"type 8", [&] { return package.GetFileEntry(0, 8, 0, &entry); }, PKGERR_NULL_ARGUMENT},
      {"type 0", [&] { return package.GetFileEntry(0, 0, 0, &entry); }, PKGERR_NULL_ARGUMENT},
      {"null entry", [&] { return package.GetFileEntry(0, PackageZUF::kLayoutScript, 0, nullptr); },
       PKGERR_NULL_ARGUMENT},
      {"null kind", [&] { return package.GetPackageType(nullptr); }, PKGERR_NULL_ARGUMENT},
      {"null buffer", [&] { return package.ReadFileData(0, PackageZUF::kLayoutScript, 0, nullptr, 4); },
       PKGERR_NULL_ARGUMENT},
      {"size 0", [&] { return package.ReadFileData(0, PackageZUF::kLayoutScript, 0, buffer, 0); },
       PKGERR_NULL_ARGUMENT},
      {"reading type 5", [&] { return package.ReadFileData(0, PackageZUF::kNoFile, 0, buffer, 4); },
       PKGERR_NO_SUCH_FILE},
      {"reading past the end of the package", [&] {
         // One mebibyte is far more than this small package holds, so the read must run out of
         // file.
         std::vector<char> big(1 << 20);
         return package.ReadFileData(0, PackageZUF::kLayoutScript, 0, big.data(), static_cast<unsigned>(big.size()));
       },
       SDKERR_FILE_IO},
  };
  char kind = 0;
  EXPECT_EQ(package.GetPackageType(&kind), PKGERR_NOT_OPEN);  // nothing opened yet
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Opened again for each case, because the case before has closed it.
    ASSERT_EQ(package.Open(Path(Win("one.fdp"))), 0);
    // Shows that the package was open just before the query; without this, the PKGERR_NOT_OPEN
    // below would prove nothing.
    ASSERT_EQ(package.GetPackageType(&kind), 0);
    EXPECT_EQ(c.query(), c.expected);
    // Holds for plain argument mistakes such as a null pointer as well as for failed reads.
    EXPECT_EQ(package.GetPackageType(&kind), PKGERR_NOT_OPEN);
  }

  // A package file that goes away closes the package too.
  ASSERT_EQ(package.Open(Path(Win("one.fdp"))), 0);
  std::filesystem::remove(Native("one.fdp"));
  // Layout 0 is valid and was packed, so the refusal comes from the vanished file alone.
  EXPECT_EQ(package.GetLayoutFileCounts(0, &counts), PKGERR_NOT_OPEN);
  // A failed open leaves it closed.
  EXPECT_EQ(package.Open(Path(Win("one.fdp"))), PKGERR_PACKAGE_NOT_FOUND);
  EXPECT_EQ(package.GetPackageType(&kind), PKGERR_NOT_OPEN);
}

TEST_F(PackageZUFQuery, OpenRefusesPackagesWhoseScriptsNameMissingFiles) {
  // The script names a thumbnail, but group 2 stays empty. Pack refuses such a layout, so the
  // package is written directly, and Open itself has to notice.
  PutRawPackage("bad.fdp", "bad", {{0, "lay.usd", LayoutText({"THUMB.USF", "", {}, {}})}});
  EXPECT_EQ(package.Open(Path(Win("bad.fdp"))), PKGERR_NO_SUCH_FILE);
  char kind = 0;
  EXPECT_EQ(package.GetPackageType(&kind), PKGERR_NOT_OPEN);

  // A group-1 name that only holds ".USM" is no set file.
  PutRawPackage("bak.fdp", "bak", {{0, "lay.usd", LayoutText({})}, {1, "X.USM.BAK", "[HEADER]\r\n"}});
  ASSERT_EQ(package.Open(Path(Win("bak.fdp"))), 0);
  ASSERT_EQ(package.GetPackageType(&kind), 0);
  EXPECT_EQ(kind, 0);

  // Kinds by "HdClassification": 1 for a set that is not a camera set, and without the key.
  const std::string set = SetText({}, "01.00", "01.00", "");
  PutRawPackage("set1.fdp", "set1", {{0, "lay.usd", LayoutText({})}, {1, "s.usm", set}});
  // Opens over the package that is still open from the step before; no close is needed in between.
  ASSERT_EQ(package.Open(Path(Win("set1.fdp"))), 0);
  ASSERT_EQ(package.GetPackageType(&kind), 0);
  EXPECT_EQ(kind, 1);
  // The empty classification makes SetText leave the key out altogether.
  PutRawPackage("set2.fdp", "set2", {{0, "lay.usd", LayoutText({})}, {1, "s.usm", SetText({}, "01.00", "", "")}});
  ASSERT_EQ(package.Open(Path(Win("set2.fdp"))), 0);
  ASSERT_EQ(package.GetPackageType(&kind), 0);
  EXPECT_EQ(kind, 1);
  char name[PackageZUF::kNameBufferSize];
  ZUFLayoutHeader header;
  PackageSetInfo info;
  // GetPackageType accepts the missing key and answers 1, but GetLayoutSetInfo has to fill in the
  // classification and therefore fails.
  EXPECT_EQ(package.GetLayoutSetInfo(name, &header, &info), PKGERR_KEY_MISSING);
}

}  // namespace
