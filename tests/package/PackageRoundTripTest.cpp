// Writing packages from file lists and reading them back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "package/PZUFPackage.h"
#include "package/PZUFPackageInfo.h"
#include "package/ResultCodes.h"
#include "platform/Codepage.h"
#include "tests/package/PackageTestHelpers.h"

namespace {

using pkgtest::Native;
using pkgtest::Path;
using pkgtest::Win;

// Builds packages from small source files, then checks them both as raw bytes and through
// PZUFPackageInfo. Source makes an input file and returns its Windows path, WriteGroups hands five
// lists of such paths to the writer, and U32At reads little-endian numbers from the finished file.
// The expected positions rest on one layout: a 12-byte header, then for each group a 66-byte
// directory followed by 21 bytes per file, then the data. Some tests patch or hand-build the bytes
// to give the reader input that did not come straight from the writer.
std::uint32_t U32At(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

// The last part of the path becomes the entry name in the package, so the name given here must fit
// the 13-byte record unless a test wants a refusal.
PathBuffer Source(const std::string& name, const std::string& bytes) {
  zuftest::WriteNativeFile(Native("src/" + name), bytes);
  return Path(Win("src/" + name));
}

int WriteGroups(const std::vector<PathBuffer> (&g)[5], const std::string& out) {
  PZUFPackage writer;
  // An empty group is passed as a null pointer with count 0, because data() of an empty vector may
  // or may not be null.
  auto data = [&](int i) { return g[i].empty() ? nullptr : g[i].data(); };
  auto count = [&](int i) { return static_cast<int>(g[i].size()); };
  return writer.Write(Path(Win(out)), count(0), data(0), count(1), data(1), count(2), data(2), count(3), data(3),
                      count(4), data(4));
}

TEST(PackageWriter, SingleLayoutHasFourEmptyDirectoriesAndDataAt363) {
  std::vector<PathBuffer> g[5];
  g[0].push_back(Source("ONLY.USD", "layout"));
  ASSERT_EQ(WriteGroups(g, "p.fdp"), SDKERR_OK);
  const std::string b = zuftest::ReadNativeFile(Native("p.fdp"));
  // The header takes 12 bytes, group 0 takes 66 + 21 = 87 and the four empty groups take 4 * 66 =
  // 264, which makes 363. The 6 bytes of "layout" follow.
  ASSERT_EQ(b.size(), 363u + 6u);
  EXPECT_EQ(U32At(b, 12 + 66), 363u);  // offset table of group 0
  EXPECT_EQ(b.substr(363), "layout");
  // Empty groups: values 0 in entries 1 to 4, a link unless it is group 4.
  for (int g4 = 1; g4 < 5; ++g4) {
    // Group 1 starts at 99, right after group 0 and its tables. The next ones start at 165, 231
    // and 297, and the last ends at 363, where the data begins.
    const std::size_t d = 12 + 87 + 66 * static_cast<std::size_t>(g4 - 1);
    for (int e = 0; e < 4; ++e) EXPECT_EQ(U32At(b, d + 10 + 12 * e), 0u) << g4;
    // The link is the position of the next directory, for example 165 for group 1. It is stored
    // twice, as the value of the fifth entry at d + 58 and again after the entries at d + 62, and
    // both copies must agree. Group 4 ends the chain with 0.
    const std::uint32_t link = g4 < 4 ? static_cast<std::uint32_t>(d + 66) : 0u;
    EXPECT_EQ(U32At(b, d + 58), link) << g4;
    EXPECT_EQ(U32At(b, d + 62), link) << g4;
  }
}

TEST(PackageWriter, EmptyFileSharesItsOffsetAndLongestNameFillsTwelveBytes) {
  std::vector<PathBuffer> g[5];
  g[0].push_back(Source("ABCDEFGH.USD", "xy"));
  g[1].push_back(Source("EMPTY.WAV", ""));
  g[3].push_back(Source("P.JPG", "jpeg"));
  ASSERT_EQ(WriteGroups(g, "p.fdp"), SDKERR_OK);
  const std::string b = zuftest::ReadNativeFile(Native("p.fdp"));
  // The name follows the 4-byte offset and the 4-byte size of the single file. Twelve characters
  // and the closing zero use up the whole record.
  EXPECT_EQ(b.substr(12 + 66 + 8, 13), std::string("ABCDEFGH.USD\0", 13));

  PZUFPackageInfo info;
  const PathBuffer path = Path(Win("p.fdp"));
  ASSERT_EQ(info.Open(&path), SDKERR_OK);
  // The size starts as 9 so that the 0 expected below proves FindFile stored it.
  DWORD emptyOffset = 0, emptySize = 9, picOffset = 0, picSize = 0;
  ASSERT_EQ(info.FindFile("empty.wav", &emptyOffset, &emptySize), SDKERR_OK);
  ASSERT_EQ(info.FindFile("p.jpg", &picOffset, &picSize), SDKERR_OK);
  EXPECT_EQ(emptySize, 0u);
  // The index ends at 12 + 3 * 87 + 2 * 66 = 405 and "xy" takes two bytes, so both files start at
  // 407. An empty file adds nothing to the data, and the reader must not take the shared offset
  // for an overlap.
  EXPECT_EQ(emptyOffset, picOffset);
  std::string buf(4, '\0');
  ASSERT_EQ(info.ReadFile("P.JPG", buf.data(), 4), SDKERR_OK);
  EXPECT_EQ(buf, "jpeg");
}

TEST(PackageReader, DoubleByteNamesMatchExactlyAndSingleByteLettersWithoutCase) {
  // U+8868 is 0x95 0x5C in CP932: its trail byte is the backslash byte.
  const std::string hyou = "\xE8\xA1\xA8";
  std::vector<PathBuffer> g[5];
  g[0].push_back(Source(hyou + "x.USD", "a"));
  g[3].push_back(Source("lower.jpg", "b"));
  ASSERT_EQ(WriteGroups(g, "p.fdp"), SDKERR_OK);
  const std::string b = zuftest::ReadNativeFile(Native("p.fdp"));
  // The byte 0x5C must survive as part of the character. Code that looked for a backslash in the
  // CP932 bytes would cut the name after 0x95.
  EXPECT_EQ(b.substr(12 + 66 + 8, 8), std::string("\x95\x5Cx.USD\0", 8));

  PZUFPackageInfo info;
  const PathBuffer path = Path(Win("p.fdp"));
  ASSERT_EQ(info.Open(&path), SDKERR_OK);
  // Only the single-byte letters differ in case from the stored name.
  EXPECT_EQ(info.FindFile((hyou + "X.usd").c_str(), nullptr, nullptr), SDKERR_OK);
  EXPECT_EQ(info.FindFile("LOWER.JPG", nullptr, nullptr), SDKERR_OK);
  // A different double-byte character (U+8869, 0x95 0x5D) is not the same name.
  EXPECT_EQ(info.FindFile("\xE8\xA1\xA9x.USD", nullptr, nullptr), PKGERR_NO_SUCH_FILE);
  // Names come back as UTF-8 and can be longer than their record: this character takes two bytes
  // in the package and three here.
  char name[PackageFileEntry::kTextCapacity];
  ASSERT_EQ(info.GetEntryName(0, 0, name, sizeof name), SDKERR_OK);
  EXPECT_EQ(std::string(name), hyou + "x.USD");
}

TEST(PackageWriter, RefusesBadListsAndLeavesNoPackage) {
  struct Case {
    const char* what;
    std::vector<PathBuffer> groups[5];
    int expected;
  };
  std::vector<Case> cases(4);
  cases[0].what = "thirteen-character name";
  // Nine characters and ".USD" make 13, which leaves no room for the closing zero.
  cases[0].groups[0].push_back(Source("ABCDEFGHI.USD", "x"));
  cases[0].expected = SDKERR_INVALID_ARGUMENT;
  cases[1].what = "missing source file";
  cases[1].groups[0].push_back(Source("A.USD", "x"));
  // The group 0 file before it is good, so the writer must leave no package even when just a later
  // source is missing.
  cases[1].groups[3].push_back(Path(Win("src/NOPE.JPG")));
  cases[1].expected = SDKERR_FILE_IO;
  cases[2].what = "name without a CP932 form";
  cases[2].groups[0].push_back(Source("\xF0\x9F\x98\x80.USD", "x"));
  cases[2].expected = SDKERR_INVALID_ARGUMENT;
  cases[3].what = "a folder as a file";
  // The folder src exists by now, because the cases above have put files in it.
  cases[3].groups[0].push_back(Path(Win("src")));
  cases[3].expected = SDKERR_FILE_IO;
  for (const Case& c : cases) {
    EXPECT_EQ(WriteGroups(c.groups, "bad.fdp"), c.expected) << c.what;
    fs::FileInfo info;
    // All cases use the same target name, so a package left by one would also spoil the next,
    // which would then meet an existing target.
    EXPECT_FALSE(fs::GetFileInfo(Win("bad.fdp"), &info)) << c.what;
  }

  PZUFPackage writer;
  const PathBuffer one = Source("B.USD", "x");
  // The pointer is good and only the count is wrong; the call after it has a good count and a null
  // pointer. This shows that both are checked.
  EXPECT_EQ(writer.Write(Path(Win("bad.fdp")), -1, &one, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr),
            SDKERR_INVALID_ARGUMENT);
  EXPECT_EQ(writer.Write(Path(Win("bad.fdp")), 1, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr),
            SDKERR_INVALID_ARGUMENT);
}

TEST(PackageWriter, ExistingTargetIsLeftAsItWas) {
  zuftest::WriteNativeFile(Native("old.fdp"), "precious");
  std::vector<PathBuffer> g[5];
  g[0].push_back(Source("A.USD", "x"));
  EXPECT_EQ(WriteGroups(g, "old.fdp"), PKGERR_TARGET_EXISTS);
  // The return code alone would not show whether the old file had been emptied before the refusal.
  EXPECT_EQ(zuftest::ReadNativeFile(Native("old.fdp")), "precious");
}

TEST(PackageReader, MissingFileAndForeignHeaders) {
  PZUFPackageInfo info;
  const PathBuffer missing = Path(Win("none.fdp"));
  EXPECT_EQ(info.Open(&missing), PKGERR_PACKAGE_NOT_FOUND);
  EXPECT_EQ(info.Open(nullptr), PKGERR_PACKAGE_NOT_FOUND);

  pkgtest::Bytes rest;
  // Five directories without files, all with link 0. They are the same for every header below, so
  // the outcome depends on the header alone.
  for (int g = 0; g < 5; ++g) rest.dir(g, 0, 0, 0, 0, 0);
  struct Case {
    const char* what;
    std::string header;
    int expected;
  };
  // The length 12 is given because the zeros inside the literal would otherwise end the string
  // early. The last case, which is accepted, shows that the body is good and that the others fail
  // through their header.
  const Case cases[] = {
      {"version 1.1", std::string("MVZUF\0\x01\x01\x0C\0\0\0", 12), PKGERR_NOT_A_PACKAGE},
      {"version 2.0", std::string("MVZUF\0\x02\x00\x0C\0\0\0", 12), PKGERR_NOT_A_PACKAGE},
      {"header length 13", std::string("MVZUF\0\x01\x00\x0D\0\0\0", 12), PKGERR_NOT_A_PACKAGE},
      {"no zero after the magic", std::string("MVZUFX\x01\x00\x0C\0\0\0", 12), PKGERR_NOT_A_PACKAGE},
      {"other magic", std::string("MVZUG\0\x01\x00\x0C\0\0\0", 12), PKGERR_NOT_A_PACKAGE},
      {"valid header", std::string("MVZUF\0\x01\x00\x0C\0\0\0", 12), SDKERR_OK},
  };
  for (const Case& c : cases) {
    zuftest::WriteNativeFile(Native("h.fdp"), c.header + rest.s);
    const PathBuffer path = Path(Win("h.fdp"));
    EXPECT_EQ(info.Open(&path), c.expected) << c.what;
  }
}

}  // namespace

TEST(PackageReader, EntriesNamedWithEitherCodeOfACharacterHeldTwiceAreFoundAndRead) {
  // One entry per code that UTF-8 does not give back: packed under the preferred code, then the
  // name record is given the other code, as a package made by another program holds it.
  const std::vector<cp932::DoubleCode>& doubles = cp932::DoubleCodes();
  ASSERT_FALSE(doubles.empty());
  std::vector<PathBuffer> g[5];
  std::vector<std::string> preferredNames, otherNames;
  for (std::size_t i = 0; i < doubles.size(); ++i) {
    char index[16];
    // Three hex digits make each name unique for up to 4096 entries and tie it to its content:
    // entry 26 gets "01A.B" and "content 26".
    std::snprintf(index, sizeof index, "%03X.B", static_cast<unsigned>(i & 0xFFF));
    const std::string preferred{static_cast<char>(doubles[i].preferred >> 8),
                                static_cast<char>(doubles[i].preferred & 0xFF)};
    const std::string other{static_cast<char>(doubles[i].code >> 8), static_cast<char>(doubles[i].code & 0xFF)};
    std::string utf8;
    ASSERT_TRUE(cp932::ToUtf8(preferred, &utf8));
    g[3].push_back(Source(utf8 + index, "content " + std::to_string(i)));
    // With the closing zero added, the search below matches a name only where its record text
    // ends.
    preferredNames.push_back(preferred + index + std::string(1, '\0'));
    otherNames.push_back(other + index + std::string(1, '\0'));
  }
  ASSERT_EQ(WriteGroups(g, "made.fdp"), SDKERR_OK);
  std::string bytes = zuftest::ReadNativeFile(Native("made.fdp"));
  for (std::size_t i = 0; i < doubles.size(); ++i) {
    const std::size_t at = bytes.find(preferredNames[i]);
    ASSERT_NE(at, std::string::npos) << i;
    // Both names are 8 bytes long, two for the character, five for the index and one zero, so the
    // replacement moves nothing and the offsets in the index stay right.
    bytes.replace(at, otherNames[i].size(), otherNames[i]);
  }
  zuftest::WriteNativeFile(Native("theirs.fdp"), bytes);

  PZUFPackageInfo info;
  const PathBuffer path = Path(Win("theirs.fdp"));
  ASSERT_EQ(info.Open(&path), SDKERR_OK);
  ASSERT_EQ(info.GetFileCount(3), static_cast<int>(doubles.size()));
  for (int i = 0; i < info.GetFileCount(3); ++i) {
    SCOPED_TRACE(i);
    char name[PackageFileEntry::kTextCapacity];
    ASSERT_EQ(info.GetEntryName(3, i, name, sizeof name), SDKERR_OK);
    DWORD offset = 0, size = 0;
    // The name from GetEntryName is UTF-8, which no longer tells which of the two codes the
    // package holds. The lookup must still lead to the entry stored under the other code.
    ASSERT_EQ(info.FindFile(name, &offset, &size), SDKERR_OK) << "the listed name is found";
    std::string content(size, '\0');
    ASSERT_EQ(info.ReadFile(name, content.data(), size), SDKERR_OK);
    // The last five characters are the digits and ".B", so the three digits start at size - 5.
    // Reading the index from the name keeps the check independent of the order of the entries.
    const int index = std::stoi(std::string(name).substr(std::string(name).size() - 5, 3), nullptr, 16);
    EXPECT_EQ(content, "content " + std::to_string(index));
  }
}

// The reader opens no package longer than a signed 32-bit length counts, so the writer refuses
// to make one, before it writes anything. The sources are sparse files: nothing is copied.
TEST(PackageWriter, RefusesAPackageTheReaderCouldNotOpen) {
  std::vector<PathBuffer> groups[5];
  groups[0].push_back(Source("BIG.USD", ""));
  groups[3].push_back(Source("HALF1.JPG", ""));
  groups[3].push_back(Source("HALF2.JPG", ""));
  // Each half is 2^30 bytes and fits by itself, but together they make 2^31, one more than the
  // largest signed 32-bit value. The limit therefore has to be applied to the sum, not to single
  // files.
  std::filesystem::resize_file(Native("src/HALF1.JPG"), std::uintmax_t{1} << 30);
  std::filesystem::resize_file(Native("src/HALF2.JPG"), std::uintmax_t{1} << 30);
  EXPECT_EQ(WriteGroups(groups, "big.fdp"), SDKERR_INVALID_ARGUMENT);
  fs::FileInfo info;
  EXPECT_FALSE(fs::GetFileInfo(Win("big.fdp"), &info));
  EXPECT_FALSE(std::filesystem::exists(Native("big.fdp")));
}
