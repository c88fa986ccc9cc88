// Crafted packages: whatever their tables and scripts say, unpacking writes nothing outside the
// target folder, follows no link, and a refused package leaves the target as it was.
#include <gtest/gtest.h>

#include <functional>

#include "package/ResultCodes.h"
#include "sdk/PackageZUF.h"
#include "tests/sdk/PackageFixture.h"

namespace {

using namespace pkgfix;

// Overwrites four bytes from at onward with v, lowest byte first: 384 becomes 80 01 00 00. The
// string comes in by value, so the caller keeps the undamaged bytes; at + 3 must lie inside it,
// because the indexing is not checked.
std::string Put32(std::string s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// Cuts the name or fills it up with zeros to exactly 13 bytes, so the package keeps its length and
// the positions behind the field stay true. The name ..\x.usd takes 8 bytes and 5 zeros; one of 13
// characters or more leaves no closing zero.
std::string PutName(std::string s, std::size_t at, const std::string& name) {
  std::string r = name.substr(0, 13);
  r.resize(13, '\0');
  return s.replace(at, 13, r);
}

// Positions in a package of one script (group 0) and one picture (group 3).
constexpr std::size_t kScriptOffset = 78, kScriptSize = 82, kScriptName = 86;
constexpr std::size_t kPictureCount = 231 + 10, kPictureOffset = 297, kPictureSize = 301;
// The script's bytes start here and the picture follows straight after them.
constexpr std::size_t kData = 384;

// One hostile set-up. The bad part can sit in the script's value, in the package's bytes or in the
// target folder; the parts a case does not need stay harmless, so a failure points to one cause.
struct Case {
  const char* why;
  std::string picture;  // the picture value the script writes
  std::function<std::string(std::string)> damage;  // applied to the package's bytes
  std::function<void(const std::string&)> plant;   // prepares the target (native path)
  int expected;
};

// For cases whose trap lies in the script's value or in the target, not in the package's bytes.
std::string Same(std::string s) { return s; }
void Nothing(const std::string&) {}

TEST(HostileUnpack, NothingLandsOutsideTheTarget) {
  Put("outside/victim.jpg", "victim");
  const std::string outside = Native("outside");
  // Values that climb out or name a drive or a share expect SDKERR_OK: they are not refused, but
  // the picture has to land inside the target. The script-size case counts everything from kData
  // to the end, one byte more than the script, and so covers the picture. The same-bytes case
  // moves the picture to kData, where the script starts.
  const std::vector<Case> cases = {
      {"a table name with ..\\", "x.jpg", [](std::string s) { return PutName(s, kScriptName, "..\\x.usd"); },
       Nothing, PKGERR_NOT_A_PACKAGE},
      {"a table name with ../", "x.jpg", [](std::string s) { return PutName(s, kScriptName, "../x.usd"); }, Nothing,
       PKGERR_NOT_A_PACKAGE},
      {"a table name with a drive", "x.jpg", [](std::string s) { return PutName(s, kScriptName, "C:x.usd"); },
       Nothing, PKGERR_NOT_A_PACKAGE},
      {"a table name ..", "x.jpg", [](std::string s) { return PutName(s, kScriptName, ".."); }, Nothing,
       PKGERR_NOT_A_PACKAGE},
      {"a picture size past the end", "x.jpg", [](std::string s) { return Put32(s, kPictureSize, 1u << 30); }, Nothing,
       SDKERR_FILE_IO},
      {"a picture offset past the end", "x.jpg",
       [](std::string s) { return Put32(s, kPictureOffset, static_cast<std::uint32_t>(s.size())); }, Nothing,
       SDKERR_FILE_IO},
      {"a script size that runs into the picture", "x.jpg",
       [](std::string s) { return Put32(s, kScriptSize, static_cast<std::uint32_t>(s.size() - kData)); }, Nothing,
       PKGERR_NOT_A_PACKAGE},
      {"two entries on the same bytes", "x.jpg", [](std::string s) { return Put32(s, kPictureOffset, kData); },
       Nothing, PKGERR_NOT_A_PACKAGE},
      {"an entry over the index", "x.jpg", [](std::string s) { return Put32(s, kScriptOffset, 0); }, Nothing,
       PKGERR_NOT_A_PACKAGE},
      {"a file count no table can hold", "x.jpg", [](std::string s) { return Put32(s, kPictureCount, 0x7FFFFFFF); },
       Nothing, SDKERR_FILE_IO},
      {"a package cut short", "x.jpg", [](std::string s) { return s.substr(0, s.size() - 1); }, Nothing,
       SDKERR_FILE_IO},
      {"a script that names a file the package lacks", "y.jpg", Same, Nothing, PKGERR_NO_SUCH_FILE},
      {"a value that climbs out", "..\\..\\..\\outside\\x.jpg", Same, Nothing, SDKERR_OK},
      {"a value with a drive", "C:\\outside\\x.jpg", Same, Nothing, SDKERR_OK},
      {"a value with the native root's drive", "Z:\\x.jpg", Same, Nothing, SDKERR_OK},
      {"a value of a server share", "\\\\server\\share\\x.jpg", Same, Nothing, SDKERR_OK},
      {"a value with a control character in a folder", "a\x01\\x.jpg", Same, Nothing, SDKERR_FILE_IO},
      {"a folder of the value is a link out", "Image\\x.jpg", Same,
       [&](const std::string& t) { std::filesystem::create_directory_symlink(outside, t + "/Image"); },
       SDKERR_FILE_IO},
      {"a folder of the value is a link out, in another case", "image\\x.jpg", Same,
       [&](const std::string& t) { std::filesystem::create_directory_symlink(outside, t + "/IMAGE"); },
       SDKERR_FILE_IO},
      {"the script's place is a link to a file outside", "x.jpg", Same,
       [&](const std::string& t) { std::filesystem::create_symlink(outside + "/victim.jpg", t + "/lay.usd"); },
       SDKERR_FILE_IO},
      {"the picture's place is a dangling link out", "x.jpg", Same,
       [&](const std::string& t) { std::filesystem::create_symlink(outside + "/new.jpg", t + "/x.jpg"); },
       SDKERR_FILE_IO},
      {"a folder stands at the picture's place", "x.jpg", Same,
       [](const std::string& t) { std::filesystem::create_directories(t + "/x.jpg"); }, SDKERR_FILE_IO},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string tag = "c" + std::to_string(n++);
    const std::string bytes =
        PutRawPackage(tag + ".fdp", tag, {{0, "lay.usd", LayoutText({"", "", {c.picture}, {}})}, {3, "x.jpg", "X"}});
    // The picture is the single byte X at the end of the file, so this fails if the data no longer
    // starts at kData. It stops the test, since damage at a wrong position could be refused for
    // another reason and the case would still pass.
    ASSERT_EQ(bytes.substr(kData + Get("src/" + tag + "/lay.usd").size()), "X");  // the positions above hold
    Put(tag + ".fdp", c.damage(bytes));
    const std::string target = Native("zone/" + tag);
    std::filesystem::create_directories(target);
    // The trap needs an existing target, and must be in place before the snapshots below, or the
    // planted link or folder would count as a change made by Unpack.
    c.plant(target);

    const auto outsideBefore = Tree(outside);
    const auto targetBefore = Tree(target);
    int flag = 0;
    EXPECT_EQ(PackageZUF().Unpack(Path(Win(tag + ".fdp")), Path(fs::FromNativePath(target)), &flag), c.expected);
    EXPECT_EQ(Tree(outside), outsideBefore);
    EXPECT_EQ(flag, 0);
    if (c.expected != SDKERR_OK) {
      // The whole tree is compared, so a script written before the picture was refused would show
      // up here too.
      EXPECT_EQ(Tree(target), targetBefore);
    } else {
      // The script and the picture, both inside the target.
      const auto after = Tree(target);
      std::size_t files = 0;
      for (const auto& [path, what] : after) files += what.rfind("file", 0) == 0 ? 1 : 0;
      EXPECT_EQ(files, 2u);
      EXPECT_EQ(after.count("lay.usd"), 1u);
    }
  }
  // Nothing at all appeared outside the zone of targets.
  for (const auto& [path, what] : Tree(zuftest::TempFolder())) {
    // Packages such as c0.fdp lie at the top, with no slash in their path. The outside folder may
    // pass here because each case has already compared it.
    EXPECT_TRUE(path.rfind("zone", 0) == 0 || path.rfind("outside", 0) == 0 || path.rfind("src", 0) == 0 ||
                path.find('/') == std::string::npos || path.rfind("tmp", 0) == 0)
        << path;
  }
}

}  // namespace
