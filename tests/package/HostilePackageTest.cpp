// Damaged and crafted packages: every one is refused with a code, nothing is allocated for sizes
// the file does not hold, and unpacking-style placement never leaves the target folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "package/PZUFPackageInfo.h"
#include "package/ResolvePath.h"
#include "package/ResultCodes.h"
#include "tests/package/PackageTestHelpers.h"

namespace {

using pkgtest::Native;
using pkgtest::Path;
using pkgtest::Win;

// Takes a known good package, overwrites chosen bytes or cuts it short, and expects Open to answer
// with the code that fits the damage. Example supplies the bytes, Put32 and PutName return altered
// copies, and the position constants say where to alter them. AllFiles lists the temporary folder,
// so a test can tell whether a refusal left something behind or a placed file landed outside its
// target. The MakeTargetPath tests make the folders t and outside side by side before the first
// call, so that an escape would have a real place to land.
std::string Example() { return zuftest::ReadNativeFile(std::string(ZUF_TEST_DATA) + "/package/worked_example.fdp"); }

// Writes v with its low byte first, so 201 becomes C9 00 00 00. The string is taken by value,
// which leaves the caller's bytes untouched and lets calls be nested to change two fields. The
// position plus 4 must lie within the string.
std::string Put32(std::string s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// Replaces exactly 13 bytes, so the file length and all later positions stay valid. A short name
// is filled up with zeros, while one of 13 characters fills the record and leaves no terminator.
std::string PutName(std::string s, std::size_t at, const std::string& name) {
  std::string r = name.substr(0, 13);
  r.resize(13, '\0');
  return s.replace(at, 13, r);
}

// Every file below the test folder, as native paths relative to it.
std::set<std::string> AllFiles() {
  // Folders are listed too, since the iterator returns them as entries. Only names are kept, so a
  // changed file content would not show up here.
  std::set<std::string> out;
  const std::filesystem::path root(zuftest::TempFolder());
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    out.insert(std::filesystem::relative(e.path(), root).string());
  }
  return out;
}

// Positions in the worked example.
constexpr std::size_t kCount0 = 12 + 10, kOffsetA = 78, kSizeA = 82, kNameA = 86;
// Group 0 takes 66 bytes of directory and 4 + 4 + 13 bytes for its one file, from 12 to 99. Group
// 1 is empty and ends at 165, where directory 2 starts. Its tables follow at 165 + 66 = 231.
constexpr std::size_t kCount2 = 165 + 10, kOffsetT = 231, kSizeT = 235;

TEST(HostilePackage, DamagedFilesAreRefusedWithCodes) {
  const std::string ex = Example();
  ASSERT_EQ(ex.size(), 684u);
  struct Case {
    const char* what;
    std::string bytes;
    int expected;
  };
  // The index ends at 12 + 2 * 87 + 3 * 66 = 384 and the file at 684. The large values are chosen
  // to wrap in 32 bits: 0x0C30C30C * 21 is 2^32 - 4, which added to 231 would wrap to 227, and
  // 0xFFFFFF00 + 0x200 would wrap to 256, both inside the file. The last case is accepted because
  // an empty entry at 684 ends exactly at the file's end.
  const Case cases[] = {
      {"empty file", "", PKGERR_NOT_A_PACKAGE},
      {"short header", ex.substr(0, 11), PKGERR_NOT_A_PACKAGE},
      {"a few bytes of another file", "MZ\x90", PKGERR_NOT_A_PACKAGE},
      {"header only", ex.substr(0, 12), SDKERR_FILE_IO},
      {"cut inside directory 2", ex.substr(0, 200), SDKERR_FILE_IO},
      {"cut inside a name table", ex.substr(0, 95), SDKERR_FILE_IO},
      {"file count 0xFFFFFFFF", Put32(ex, kCount0, 0xFFFFFFFFu), SDKERR_FILE_IO},
      {"file count near 2^32 / 21", Put32(ex, kCount2, 0x0C30C30Cu), SDKERR_FILE_IO},
      {"size past the end", Put32(ex, kSizeT, 201), SDKERR_FILE_IO},
      {"huge size", Put32(ex, kSizeT, 0xFFFFFFFFu), SDKERR_FILE_IO},
      {"offset past the end", Put32(ex, kOffsetT, 700), SDKERR_FILE_IO},
      {"offset plus size past 32 bits", Put32(Put32(ex, kOffsetT, 0xFFFFFF00u), kSizeT, 0x200), SDKERR_FILE_IO},
      {"entries overlap", Put32(ex, kSizeA, 101), PKGERR_NOT_A_PACKAGE},
      {"same bytes twice", Put32(ex, kOffsetT, 384), PKGERR_NOT_A_PACKAGE},
      {"entry inside the header", Put32(Put32(ex, kOffsetA, 0), kSizeA, 12), PKGERR_NOT_A_PACKAGE},
      {"entry inside the index", Put32(ex, kOffsetA, 380), PKGERR_NOT_A_PACKAGE},
      {"name with ..\\", PutName(ex, kNameA, "..\\..\\A.USD"), PKGERR_NOT_A_PACKAGE},
      {"name with /", PutName(ex, kNameA, "../../A.USD"), PKGERR_NOT_A_PACKAGE},
      {"name with a drive", PutName(ex, kNameA, "C:A.USD"), PKGERR_NOT_A_PACKAGE},
      {"name ..", PutName(ex, kNameA, ".."), PKGERR_NOT_A_PACKAGE},
      {"name .", PutName(ex, kNameA, "."), PKGERR_NOT_A_PACKAGE},
      {"empty name", PutName(ex, kNameA, ""), PKGERR_NOT_A_PACKAGE},
      {"control character", PutName(ex, kNameA, "A\nB.USD"), PKGERR_NOT_A_PACKAGE},
      {"no terminator", PutName(ex, kNameA, "ABCDEFGHIJKLM"), PKGERR_NOT_A_PACKAGE},
      {"not CP932", PutName(ex, kNameA, "A\x81\x20.USD"), PKGERR_NOT_A_PACKAGE},
      {"cut double-byte character", PutName(ex, kNameA, "A.US\x95"), PKGERR_NOT_A_PACKAGE},
      {"empty entry at the very end", Put32(Put32(ex, kOffsetT, 684), kSizeT, 0), SDKERR_OK},
  };
  // A good package opened first must be closed by a failed open.
  zuftest::WriteNativeFile(Native("good.fdp"), ex);
  // Taken after good.fdp exists and before bad.fdp does, so the comparison at the end needs to
  // drop just that one name.
  const std::set<std::string> before = AllFiles();
  PZUFPackageInfo info;
  for (const Case& c : cases) {
    const PathBuffer good = Path(Win("good.fdp"));
    // Reopened for each case so that there is an earlier index to lose. Without it, the zero
    // counts below would hold even if a failed open kept the old state.
    ASSERT_EQ(info.Open(&good), SDKERR_OK);
    zuftest::WriteNativeFile(Native("bad.fdp"), c.bytes);
    const PathBuffer bad = Path(Win("bad.fdp"));
    EXPECT_EQ(info.Open(&bad), c.expected) << c.what;
    if (c.expected != SDKERR_OK) {
      EXPECT_EQ(info.GetFileCount(0), 0) << c.what;
      EXPECT_EQ(info.GetFileCount(2), 0) << c.what;
      EXPECT_EQ(info.FindFile("THUMB.USF", nullptr, nullptr), PKGERR_NO_SUCH_FILE) << c.what;
    }
  }
  std::set<std::string> after = AllFiles();
  after.erase("bad.fdp");
  EXPECT_EQ(after, before);
}

TEST(HostilePackage, PackageChangedAfterOpenIsReadWithinItsNewLength) {
  zuftest::WriteNativeFile(Native("p.fdp"), Example());
  PZUFPackageInfo info;
  const PathBuffer path = Path(Win("p.fdp"));
  ASSERT_EQ(info.Open(&path), SDKERR_OK);
  // The index read by Open still describes 200 bytes for THUMB.USF, from 484 to 684, but only 16
  // of them remain. The read has to fail as a whole instead of reporting success for a part.
  zuftest::WriteNativeFile(Native("p.fdp"), Example().substr(0, 500));
  std::string buf(200, '\0');
  EXPECT_EQ(info.ReadFile("THUMB.USF", buf.data(), 200), SDKERR_FILE_IO);
  EXPECT_EQ(info.ReadFile("THUMB.USF", nullptr, 200), SDKERR_INVALID_ARGUMENT);
}

TEST(MakeTargetPath, KeepsEveryFileInsideTheTargetFolder) {
  ASSERT_EQ(mkdir(Native("t").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(Native("outside").c_str(), 0755), 0);
  const std::string target = Win("t");
  struct Case {
    const char* folder;
    const char* name;
    int expected;
    const char* result;  // relative to the target
  };
  // The folder is reduced: drive, leading backslashes and "." are dropped, and ".." removes the
  // part before it or nothing at the top. So "Image\..\..\y" loses Image, ignores the second "..",
  // and gives y. A slash or a control character in the folder is refused instead, and the file
  // name is not reduced at all: a separator, a drive, ".." or an empty name is an error.
  const Case cases[] = {
      {"", "P.JPG", SDKERR_OK, "P.JPG"},
      {"Image", "P.JPG", SDKERR_OK, "Image\\P.JPG"},
      {".\\Image\\.", "Q.JPG", SDKERR_OK, "Image\\Q.JPG"},
      {"..\\..\\..\\x", "P.JPG", SDKERR_OK, "x\\P.JPG"},
      {"C:\\Windows", "P.JPG", SDKERR_OK, "Windows\\P.JPG"},
      {"Z:..\\..\\q", "P.JPG", SDKERR_OK, "q\\P.JPG"},
      {"\\\\abs\\dir", "P.JPG", SDKERR_OK, "abs\\dir\\P.JPG"},
      {"Image\\..\\..\\y", "P.JPG", SDKERR_OK, "y\\P.JPG"},
      {"a/../../outside", "P.JPG", SDKERR_FILE_IO, nullptr},
      {"x\x01y", "P.JPG", SDKERR_FILE_IO, nullptr},
      {"", "../outside/P.JPG", SDKERR_FILE_IO, nullptr},
      {"", "..\\P.JPG", SDKERR_FILE_IO, nullptr},
      {"", "C:P.JPG", SDKERR_FILE_IO, nullptr},
      {"", "..", SDKERR_FILE_IO, nullptr},
      {"", "", SDKERR_FILE_IO, nullptr},
  };
  for (const Case& c : cases) {
    PathBuffer out;
    std::vector<std::string> created;
    EXPECT_EQ(MakeTargetPath(c.folder, c.name, target.c_str(), &out, &created), c.expected) << c.folder << c.name;
    if (c.result) {
      EXPECT_EQ(std::string(out.View()), target + "\\" + c.result) << c.folder;
      // Writing a real file proves that the folders of the returned path exist, and gives the
      // listing below something to find.
      ASSERT_TRUE(fs::OverwriteFile(out.path, "x", 1)) << c.folder;
    } else {
      EXPECT_TRUE(out.IsEmpty());
      EXPECT_TRUE(created.empty());
    }
  }
  // Everything written landed below the target.
  for (const std::string& f : AllFiles()) {
    // rfind with position 0 tests for a prefix. The folder outside is matched by its exact name,
    // so a file placed in it would fail here.
    EXPECT_TRUE(f == "t" || f.rfind("t/", 0) == 0 || f == "outside" || f.rfind("config", 0) == 0 ||
                f.rfind("etc-xdg", 0) == 0 || f.rfind("data", 0) == 0 || f.rfind("state", 0) == 0 || f.rfind("runtime", 0) == 0 ||
                f.rfind("tmp", 0) == 0)
        << f;
  }
  EXPECT_TRUE(std::filesystem::is_empty(Native("outside")));
}

TEST(MakeTargetPath, RecordsCreatedFoldersOutermostFirstAndRefusesLinksAndFiles) {
  ASSERT_EQ(mkdir(Native("t").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(Native("outside").c_str(), 0755), 0);
  const std::string target = Win("t");
  PathBuffer out;
  std::vector<std::string> created;
  // The target ends in a backslash here, and the result must not contain a doubled one.
  ASSERT_EQ(MakeTargetPath("a\\b", "P.JPG", (target + "\\").c_str(), &out, &created), SDKERR_OK);
  EXPECT_EQ(std::string(out.View()), target + "\\a\\b\\P.JPG");
  EXPECT_EQ(created, (std::vector<std::string>{target + "\\a", target + "\\a\\b"}));
  // Existing folders are used and not recorded, also where the package spells them otherwise.
  created.clear();
  // The package says "A" but the folder on disk is "a". The match ignores case and the returned
  // path takes the spelling on disk.
  ASSERT_EQ(MakeTargetPath("A", "P.JPG", target.c_str(), &out, &created), SDKERR_OK);
  EXPECT_EQ(std::string(out.View()), target + "\\a\\P.JPG");
  EXPECT_TRUE(created.empty());

  // The link sits inside the target but leads to outside, so a check of the path text alone would
  // accept it.
  ASSERT_EQ(symlink(Native("outside").c_str(), Native("t/link").c_str()), 0);
  EXPECT_EQ(MakeTargetPath("link", "P.JPG", target.c_str(), &out, &created), SDKERR_FILE_IO);
  zuftest::WriteNativeFile(Native("t/file"), "x");
  EXPECT_EQ(MakeTargetPath("file", "P.JPG", target.c_str(), &out, &created), SDKERR_FILE_IO);
  EXPECT_EQ(MakeTargetPath("", "P.JPG", "t", &out, &created), SDKERR_FILE_IO);  // no drive
  EXPECT_EQ(MakeTargetPath("", "P.JPG", "\\t", &out, &created), SDKERR_FILE_IO);
  // The list was empty before the four refused calls, so an entry here would come from one of
  // them.
  EXPECT_TRUE(created.empty());
  EXPECT_TRUE(std::filesystem::is_empty(Native("outside")));
}

}  // namespace
