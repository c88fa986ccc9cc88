/*
 * Checks the file that CUDOScript::Write produces, both byte for byte and as its sections and keys
 * read back. A test sets a version, close flag, layout or source files, writes to a Windows-form
 * path and reads the bytes with ReadFile; the hand-over test also parses them through CScript.
 * Refused values show up as a false result from a setter or from Write, so the tests check both
 * stages. Source arrays come from NewSourceFiles and pass to the script, except for one stack
 * array that is taken back before its script goes out of scope.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Script/UDOScript.h"
#include "foundation/MemoryBlock.h"
#include "tests/common/TempFolder.h"
#include "tests/script/ScriptTestUtil.h"

using scripttest::ReadFile;
using scripttest::WinPath;

namespace {

// Builds the array on the heap because the script that receives it through SetSourceFiles also
// frees it. Each path must be shorter than one field: the block starts zeroed, so the bytes after
// the copied path serve as its terminator.
UDOSourceFile* NewSourceFiles(const std::vector<std::string>& paths) {
  auto* files = static_cast<UDOSourceFile*>(
      HeapAllocZero(static_cast<int>(paths.size() * sizeof(UDOSourceFile)), nullptr));
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_LT(paths[i].size(), sizeof(UDOSourceFile));
    std::memcpy(files[i], paths[i].data(), paths[i].size());
  }
  return files;
}

// What an untouched script writes, which is also the baseline after Clear. A section without keys
// still gets its heading, and an unset layout still gets its LayoutID key with nothing after the
// equals sign.
const char kDefaults[] =
    "[General]\r\n"
    "Version=1.10\r\n"
    "Target=Vellomatic\r\n"
    "Caller=TORVANEX\r\n"
    "[AvailablePanel]\r\n"
    "Opening=FALSE\r\n"
    "SelectSource=FALSE\r\n"
    "ReadingPhoto=FALSE\r\n"
    "SelectPhoto=FALSE\r\n"
    "SelectLayout=FALSE\r\n"
    "Print=EasyPrint\r\n"
    "[StartPanel]\r\n"
    "ActivePanel=Print\r\n"
    "[SelectSource]\r\n"
    "[SelectPhoto]\r\n"
    "PhotoCount=1\r\n"
    "[LayoutSelect]\r\n"
    "LayoutID=\r\n";

// The sections of a file as the script rules read them: each name with its key lines.
using Sections = std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;
// Splits at the first equals sign, so a value may itself contain one: "File1=a=b" gives the key
// "File1" and the value "a=b". Order is kept, which lets a test address sections and keys by
// position.
Sections ReadSections(const std::string& path) {
  Sections sections;
  CScript script;
  EXPECT_TRUE(script.OpenRead(path));
  std::string line;
  while (script.ReadSignificantLine(&line)) {
    if (CScript::IsSectionLine(line)) {
      sections.push_back({line.substr(1, line.size() - 2), {}});
      continue;
    }
    const std::size_t equals = line.find('=');
    EXPECT_NE(equals, std::string::npos) << line;
    EXPECT_FALSE(sections.empty()) << line;
    // The expectations above record a failure but let the loop run on; without this break, back()
    // on an empty vector or a split at npos would follow.
    if (equals == std::string::npos || sections.empty()) break;
    sections.back().second.push_back({line.substr(0, equals), line.substr(equals + 1)});
  }
  script.Close();
  return sections;
}

}  // namespace

TEST(UDOScriptWrite, DefaultsGiveTheExactFile) {
  CUDOScript script;
  ASSERT_TRUE(script.Write(WinPath("d.udo")));
  EXPECT_EQ(ReadFile("d.udo"), kDefaults);
  EXPECT_EQ(script.GetFilePath(), "");
}

TEST(UDOScriptWrite, HandOverMatchesTheHandWrittenFileAndReadsBack) {
  const std::vector<std::string> sources = {"Z:\\home\\写真\\夏 休み\\表.jpg", "Z:\\home\\写真\\IMG 0002.JPG"};
  const std::string layout = "Z:\\tmp\\TRVXTempLayout\\表紙.usd";
  CUDOScript script;
  script.SetVersion(1.2);
  script.SetAppClose(1);
  ASSERT_TRUE(script.SetLayoutID(layout));
  script.SetSourceFiles(NewSourceFiles(sources), 2);
  ASSERT_TRUE(script.Write(WinPath("h.udo")));
  const std::string expected =
      zuftest::ReadNativeFile(std::string(ZUF_TEST_DATA) + "/script/japanese-handover.udo");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(ReadFile("h.udo"), expected);

  // Reading back shows that the CP932 bytes turn into the same UTF-8 paths that were set. The six
  // sections keep the order of the default file, so index 2 is StartPanel, 3 SelectSource and 5
  // LayoutSelect.
  const Sections sections = ReadSections(WinPath("h.udo"));
  ASSERT_EQ(sections.size(), 6u);
  EXPECT_EQ(sections[0].first, "General");
  EXPECT_EQ(sections[0].second[0], (std::pair<std::string, std::string>{"Version", "1.20"}));
  EXPECT_EQ(sections[2].first, "StartPanel");
  ASSERT_EQ(sections[2].second.size(), 2u);
  EXPECT_EQ(sections[2].second[1], (std::pair<std::string, std::string>{"AppClose", "TRUE"}));
  EXPECT_EQ(sections[3].first, "SelectSource");
  ASSERT_EQ(sections[3].second.size(), 2u);
  EXPECT_EQ(sections[3].second[0], (std::pair<std::string, std::string>{"File1", sources[0]}));
  EXPECT_EQ(sections[3].second[1], (std::pair<std::string, std::string>{"File2", sources[1]}));
  EXPECT_EQ(sections[5].second[0], (std::pair<std::string, std::string>{"LayoutID", layout}));
}

TEST(UDOScriptWrite, VersionFormats) {
  // Two decimals are always written, padded as in 0.5 to "0.50" and rounded rather than cut:
  // 12.345 gives "12.35", not "12.34".
  const std::pair<double, const char*> cases[] = {{1.1, "1.10"}, {1.2, "1.20"}, {0.5, "0.50"}, {12.345, "12.35"}};
  for (const auto& [version, text] : cases) {
    SCOPED_TRACE(text);
    CUDOScript script;
    script.SetVersion(version);
    ASSERT_TRUE(script.Write(WinPath("v.udo")));
    EXPECT_EQ(ReadFile("v.udo").rfind(std::string("[General]\r\nVersion=") + text + "\r\n", 0), 0u);
  }
}

TEST(UDOScriptWrite, ValuesThatWouldAddLinesAreRefused) {
  // Line ends could forge a section or key, 0x1A is a control character, and the snowman cannot be
  // converted to the file's code page.
  const char* values[] = {"Z:\\a\r\n[General]\r\nTarget=Other", "Z:\\a\nFile9=x", "Z:\\a\rb",
                          "Z:\\a\x1a", "☃ no CP932 form"};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    CUDOScript bySource;
    bySource.SetSourceFiles(NewSourceFiles({value}), 1);
    EXPECT_FALSE(bySource.Write(WinPath("s.udo")));
    EXPECT_EQ(bySource.GetFilePath(), "");
    const std::string written = ReadFile("s.udo");
    EXPECT_EQ(written.find("Other"), std::string::npos);
    EXPECT_EQ(written.find("File9"), std::string::npos);
    // LayoutSelect is the last section written, so its absence shows that writing did not carry on
    // past the refused source path.
    EXPECT_EQ(written.find("[LayoutSelect]"), std::string::npos);

    CUDOScript byLayout;
    // Either stage may refuse a layout: the setter at once, or Write for a value that the setter
    // let through.
    if (byLayout.SetLayoutID(value)) {
      EXPECT_FALSE(byLayout.Write(WinPath("l.udo")));
      EXPECT_EQ(ReadFile("l.udo").find("Other"), std::string::npos);
    }
  }
  // A source path that fills its field with no terminating zero is refused, not read past.
  CUDOScript unterminated;
  UDOSourceFile* files = NewSourceFiles({""});
  std::memset(files[0], 'a', sizeof(UDOSourceFile));
  unterminated.SetSourceFiles(files, 1);
  EXPECT_FALSE(unterminated.Write(WinPath("u.udo")));
}

TEST(UDOScriptSetters, LayoutIdAndSourcePathLimits) {
  CUDOScript script;
  EXPECT_TRUE(script.SetLayoutID(std::string(767, 'a')));
  EXPECT_FALSE(script.SetLayoutID(std::string(768, 'b')));
  std::string wide;
  // The limit counts CP932 bytes, not characters: 384 characters of two bytes make 768, one more
  // than the 767 that fit.
  for (int i = 0; i < 384; ++i) wide += "表";  // 768 CP932 bytes
  EXPECT_FALSE(script.SetLayoutID(wide));
  // The two refused calls must leave the earlier layout in place, so the 767-byte value is what
  // gets written.
  ASSERT_TRUE(script.Write(WinPath("a.udo")));
  EXPECT_NE(ReadFile("a.udo").find("\r\nLayoutID=" + std::string(767, 'a') + "\r\n"), std::string::npos);

  // In UTF-8 the same text takes 384 * 3 = 1152 bytes, which the source field holds with its
  // terminator. The refusal therefore comes from Write, not from filling the array.
  CUDOScript longSource;
  longSource.SetSourceFiles(NewSourceFiles({wide}), 1);
  EXPECT_FALSE(longSource.Write(WinPath("b.udo")));
}

TEST(UDOScriptSetters, ClearFreesTheFilesAndKeepsTheCloseFlag) {
  CUDOScript script;
  script.SetVersion(2.0);
  script.SetAppClose(1);
  ASSERT_TRUE(script.SetLayoutID("Z:\\x.usd"));
  script.SetSourceFiles(NewSourceFiles({"Z:\\a.jpg", "Z:\\b.jpg"}), 2);
  script.Clear();
  ASSERT_TRUE(script.Write(WinPath("c.udo")));
  // Version, layout and source files fall back to the defaults, while AppClose stays and adds its
  // line after ActivePanel. The 19 replaced characters are "ActivePanel=Print" plus CR LF.
  std::string expected = kDefaults;
  expected.replace(expected.find("ActivePanel=Print\r\n"), 19, "ActivePanel=Print\r\nAppClose=TRUE\r\n");
  EXPECT_EQ(ReadFile("c.udo"), expected);

  // A caller that keeps its own array takes it back before the script would free it.
  UDOSourceFile own[1] = {};
  std::strcpy(own[0], "Z:\\own.jpg");
  CUDOScript borrowing;
  borrowing.SetSourceFiles(own, 1);
  ASSERT_TRUE(borrowing.Write(WinPath("o.udo")));
  EXPECT_NE(ReadFile("o.udo").find("[SelectSource]\r\nFile1=Z:\\own.jpg\r\n[SelectPhoto]"), std::string::npos);
  // The array is on the stack, not a heap block, so the script must let go of it before its
  // destructor runs at the end of this scope.
  borrowing.SetSourceFiles(nullptr, 0);
}

TEST(UDOScriptWrite, UnwritableTargetFails) {
  CUDOScript script;
  // Write does not create a missing folder; it fails, as it does for an empty path.
  EXPECT_FALSE(script.Write(WinPath("missing/a.udo")));
  EXPECT_FALSE(script.Write(""));
}

// Values are unquoted, so a semicolon would turn the rest of the value into a comment for the
// reader: such a value is refused, as a line end is, and no file is left.
TEST(UDOScriptWrite, ValuesThatAReaderWouldCutAreRefused) {
  const char* values[] = {"Z:\\photos;2024\\a.jpg", ";", "Z:\\a.jpg ; note"};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    CUDOScript bySource;
    bySource.SetSourceFiles(NewSourceFiles({value}), 1);
    EXPECT_FALSE(bySource.Write(WinPath("cut-s.udo")));
    EXPECT_FALSE(std::filesystem::exists(scripttest::NativePath("cut-s.udo")));

    CUDOScript byLayout;
    // The setter takes a semicolon, unlike an overlong value, so the refusal has to come from
    // Write.
    ASSERT_TRUE(byLayout.SetLayoutID(value));
    EXPECT_FALSE(byLayout.Write(WinPath("cut-l.udo")));
    EXPECT_FALSE(std::filesystem::exists(scripttest::NativePath("cut-l.udo")));
  }
}
