/*
 * Checks the page-set files in two directions: CUSMFile computes and patches a size that counts
 * its own digits and reads a set file with a fixed key order, while CDSCUSMFile derives the set
 * and page names from a target path and gives the printable rectangle of an area. The size and
 * read tests feed small texts through WriteFile, with SetText and Names building the set files. A
 * rejected set file must leave no pages behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "Script/DSCUSMFile.h"
#include "Script/USMFile.h"
#include "tests/script/FakeScriptServices.h"
#include "tests/script/ScriptTestUtil.h"

using scripttest::ReadFile;
using scripttest::WinPath;
using scripttest::WriteFile;

namespace {

// The sum already counts one digit for the value, so the result is sum - 1 + its own digit count.
// For 9996 that is 9995 + 4 = 9999. For 9997 four digits would give 10000, which needs five, so
// the answer is 9996 + 5 = 10001.
TEST(USMFileCapacity, TextCountsItsOwnDigits) {
  const struct {
    std::uint64_t sum;
    const char* text;
  } cases[] = {{9996, "9999"}, {9997, "10001"}, {1, "1"}, {9, "9"}, {10, "11"}, {99997, "100002"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sum);
    EXPECT_EQ(CUSMFile::SelfIncludingSizeText(c.sum), c.text);
  }
}

TEST(USMFileCapacity, PatchChangesOnlyTheValue) {
  const std::string before =
      "[HEADER]\r\nHdRevision=02.10\r\nHdCapacity=123\r\nHdThumbnail=\"\"\r\n[PAGE]\r\n"
      "DrawPicture(\".\\A\\x.eff\",0,0,0,10,10,0,0,4)\r\nHdCapacity=7\r\n";
  const std::string placeholder = "HdCapacity=0\r\n";
  const std::string head = "[HEADER]\r\nHdRevision=02.10\r\n";
  const std::string tail = before.substr(head.size() + std::string("HdCapacity=123\r\n").size());
  // The length is that of the file with a one-digit value, whatever number it holds now. The old
  // "123" must not count as three digits, or both results would come out two too high.
  const std::uint64_t lengthWithPlaceholder = head.size() + placeholder.size() + tail.size();
  for (const auto& [sum, text] : {std::pair<std::uint64_t, std::string>{9996, "9999"},
                                  std::pair<std::uint64_t, std::string>{9997, "10001"}}) {
    SCOPED_TRACE(text);
    const std::string path = WriteFile("page.usd", before);
    // The last argument is the size to add to the file's own length. Subtracting that length here
    // makes the total exactly 9996 or 9997, the two sides of the step from four to five digits.
    CUSMFile::PatchSizeKey(path, "HdCapacity", sum - lengthWithPlaceholder);
    // Only the HEADER key changes; the same key in [PAGE], the line ends and the rest stay.
    EXPECT_EQ(ReadFile("page.usd"), head + "HdCapacity=" + text + "\r\n" + tail);
  }
}

// The count is passed apart from the names so that a case can make them disagree.
std::string SetText(const std::string& count, const std::string& names, const std::string& extra) {
  return "[HEADER]\r\nHdRevision=01.00\r\nHdTitle=\"T\"\r\nHdComment=\"C\"\r\nHdCapability=1234\r\n"
         "HdClassification=00.01\r\nHdCount=" +
         count + "\r\n" + names + extra;
}

// The index is a single digit in these tests, so the eight names run from ABCDEF00.usd to
// ABCDEF07.usd.
std::string Names(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "HdFilename=\"ABCDEF0" + std::to_string(i) + ".usd\"\r\n";
  return s;
}

TEST(USMFileRead, AcceptsOnlyTheFixedOrder) {
  // Each failing text breaks one rule: key order, quoting, a number or the page count. For the bad
  // revision, substr(28) drops the 10 bytes of "[HEADER]" and the 18 bytes of the revision line,
  // line ends included, so that replacements can go in front.
  const struct {
    const char* why;
    std::string text;
    BOOL ok;
  } cases[] = {
      {"complete", SetText("8", Names(8), "HdDSCThumbnail=\".\\ABCDEF_0\\ABCDEF_0.ctf\"\r\n"), 1},
      {"no camera thumbnail", SetText("8", Names(8), ""), 1},
      {"count above the names", SetText("8", Names(7), ""), 0},
      {"no names", SetText("0", "", ""), 0},
      {"unquoted name", SetText("1", "HdFilename=ABCDEF00.usd\r\n", ""), 0},
      {"unquoted title",
       "[HEADER]\r\nHdRevision=01.00\r\nHdTitle=T\r\nHdCapability=1\r\nHdClassification=00.01\r\n"
       "HdCount=1\r\nHdFilename=\"A.usd\"\r\n",
       0},
      {"no capability",
       "[HEADER]\r\nHdRevision=01.00\r\nHdClassification=00.01\r\nHdCount=1\r\nHdFilename=\"A.usd\"\r\n", 0},
      {"other first section", "[PAGE]\r\n" + SetText("8", Names(8), ""), 0},
      {"revision not a number", "[HEADER]\r\nHdRevision=x\r\n" + SetText("8", Names(8), "").substr(28), 0},
      {"unquoted camera thumbnail", SetText("8", Names(8), "HdDSCThumbnail=a.ctf\r\n"), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    CUSMFile file;
    EXPECT_EQ(file.Read(WriteFile("set.usm", c.text)), c.ok);
    if (!c.ok) {
      // A late failure, such as seven names for a count of eight, must also drop the names already
      // read.
      EXPECT_EQ(file.GetPageCount(), 0);
      continue;
    }
    EXPECT_EQ(file.GetTitle(), "T");
    EXPECT_EQ(file.GetComment(), "C");
    EXPECT_EQ(file.GetPageCount(), 8);
    EXPECT_EQ(file.GetPageFileName(7), "ABCDEF07.usd");
    // One past the last page gives an empty name instead of an error.
    EXPECT_EQ(file.GetPageFileName(8), "");
    EXPECT_EQ(file.GetHeader().capability, 1234);
  }
}

// Title, comment and camera thumbnail are optional keys, unlike capability, whose absence fails
// the read.
TEST(USMFileRead, MissingTitleAndCommentAreEmpty) {
  CUSMFile file;
  ASSERT_TRUE(file.Read(WriteFile(
      "set.usm", "[HEADER]\r\nHdRevision=01.00\r\nHdCapability=0\r\nHdClassification=00.01\r\n"
                 "HdCount=1\r\nHdFilename=\"A.usd\"\r\n")));
  EXPECT_EQ(file.GetTitle(), "");
  EXPECT_EQ(file.GetDSCThumbnail(), "");
  EXPECT_DOUBLE_EQ(file.GetClassification(), 0.01);
}

// The stem is brought to exactly six characters, cut from "ABCDEFGHIJ" to "ABCDEF" or padded with
// blanks as in "AB    ", and the target's own extension is dropped. The page order is fixed and
// not ascending: 11 comes before 10.
TEST(DSCUSMFileNames, SetAndPagesFollowTheTargetTitle) {
  scripttest::FakeScriptServices document;
  const struct {
    const char* target;
    const char* set;
    const char* pages[8];
  } cases[] = {
      {"ABCDEF.zuk", "ABCDEF_0.usm",
       {"ABCDEF00.usd", "ABCDEF01.usd", "ABCDEF11.usd", "ABCDEF10.usd", "ABCDEF21.usd",
        "ABCDEF20.usd", "ABCDEF31.usd", "ABCDEF30.usd"}},
      {"AB.zuk", "AB    _0.usm",
       {"AB    00.usd", "AB    01.usd", "AB    11.usd", "AB    10.usd", "AB    21.usd",
        "AB    20.usd", "AB    31.usd", "AB    30.usd"}},
      {"ABCDEFGHIJ.usm", "ABCDEF_0.usm", {"ABCDEF00.usd"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    CDSCUSMFile set;
    ASSERT_TRUE(set.Init(&document, WinPath("usmtemp.usd"), WinPath(std::string("out/") + c.target)));
    EXPECT_EQ(set.GetSetFilePath(), WinPath(std::string("out/") + c.set));
    std::vector<std::string> names;
    set.GetPageFileNames(&names);
    ASSERT_EQ(names.size(), 8u);
    // Entries left out of a case are null pointers, so the last case compares just its first page.
    for (int i = 0; i < 8 && c.pages[i]; ++i) EXPECT_EQ(names[static_cast<std::size_t>(i)], c.pages[i]);
  }
}

TEST(DSCUSMFileGeometry, PrintableRectanglesOfTheAreas) {
  const struct {
    DSCAreaRecord area;
    RECT rect;
  } cases[] = {
      {{0, 0}, {3, 3, 1326, 2006}},   // HAGAKI with a border
      {{18, 2}, {0, 0, 1512, 2274}},  // 4x6 borderless
      {{17, 0}, {3, 3, 1169, 1709}},
      {{16, 2}, {0, 0, 1489, 2239}},
  };
  for (const auto& c : cases) {
    // The label joins both numbers: paperId 18 with marginKind 2 shows as 182.
    SCOPED_TRACE(c.area.paperId * 10 + c.area.marginKind);
    const RECT r = CDSCUSMFile::GetAreaPrintableRect(c.area);
    // RECT has no equality operator, so the edges are compared one by one.
    EXPECT_EQ(r.left, c.rect.left);
    EXPECT_EQ(r.top, c.rect.top);
    EXPECT_EQ(r.right, c.rect.right);
    EXPECT_EQ(r.bottom, c.rect.bottom);
  }
}

}  // namespace
