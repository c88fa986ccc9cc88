// Scripts that hold characters code page 932 holds twice are written back with their own bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Script/Script.h"
#include "Script/UDLScript.h"
#include "platform/Codepage.h"
#include "tests/script/ScriptTestUtil.h"

namespace {

std::string Code(std::uint16_t c) { return std::string{static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)}; }

std::string Replaced(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
  return s;
}

}  // namespace

TEST(ScriptDoubleCode, AFrameScriptHoldingEd40And8790IsWrittenBackByteForByte) {
  // U+7E8A and U+2252 are written as FA 5C and 81 E0; the file made by other programs holds
  // the other codes, ED 40 and 87 90, in its title, author and comment.
  CUDLScript made;
  made.SetDefaults();
  ASSERT_TRUE(made.SetTitle("纊≒ 題"));
  ASSERT_TRUE(made.SetAuthor("≒纊"));
  ASSERT_TRUE(made.SetComment("a纊b"));
  ASSERT_TRUE(made.Write(scripttest::WinPath("made.usd")));
  const std::string ours = scripttest::ReadFile("made.usd");
  ASSERT_NE(ours.find("\xFA\x5C"), std::string::npos);
  const std::string theirs = Replaced(Replaced(ours, "\xFA\x5C", "\xED\x40"), "\x81\xE0", "\x87\x90");
  ASSERT_NE(theirs, ours);

  CUDLScript script;
  ASSERT_TRUE(script.Read(scripttest::WriteFile("theirs.usd", theirs)));
  EXPECT_EQ(script.GetTitle(), "纊≒ 題");
  ASSERT_TRUE(script.Write(scripttest::WinPath("back.usd")));
  EXPECT_EQ(scripttest::ReadFile("back.usd"), theirs);

  // A script made afresh keeps writing the preferred codes.
  CUDLScript fresh;
  fresh.SetDefaults();
  ASSERT_TRUE(fresh.SetTitle("纊≒ 題"));
  ASSERT_TRUE(fresh.SetAuthor("≒纊"));
  ASSERT_TRUE(fresh.SetComment("a纊b"));
  ASSERT_TRUE(fresh.Write(scripttest::WinPath("fresh.usd")));
  EXPECT_EQ(scripttest::ReadFile("fresh.usd"), ours);
}

TEST(ScriptDoubleCode, EveryDoublyHeldCharacterKeepsItsBytesThroughReadAndWrite) {
  // One line per code; a character with two codes that UTF-8 does not give back (EEF9 and FA54
  // are both U+FFE2) has them in different files, since a file keeps one code per character.
  std::map<char32_t, int> seen;
  std::vector<std::string> files;
  for (const cp932::DoubleCode& d : cp932::DoubleCodes()) {
    const std::size_t k = static_cast<std::size_t>(seen[d.codePoint]++);
    if (files.size() <= k) files.push_back("[S]\r\n");
    files[k] += "K=a" + Code(d.code) + "\x95\x5C" + "b\r\n";
  }
  ASSERT_GE(files.size(), 2u);
  for (const std::string& file : files) {
    CScript script;
    ASSERT_TRUE(script.OpenRead(scripttest::WriteFile("in.txt", file)));
    std::vector<std::string> lines;
    for (std::string line; script.ReadSignificantLine(&line);) lines.push_back(line);
    ASSERT_TRUE(script.Close());
    ASSERT_TRUE(script.OpenWrite(scripttest::WinPath("out.txt")));
    for (const std::string& line : lines) ASSERT_TRUE(script.WriteLine(line));
    ASSERT_TRUE(script.Close());
    const std::string back = scripttest::ReadFile("out.txt");
    EXPECT_EQ(back, file);
    EXPECT_EQ(cp932::Preferred(back), cp932::Preferred(file));
  }
}
