#include "Script/Script.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/script/ScriptTestUtil.h"

using scripttest::ReadFile;
using scripttest::WinPath;
using scripttest::WriteFile;

namespace {

std::vector<std::string> SignificantLines(const std::string& bytes) {
  CScript script;
  EXPECT_TRUE(script.OpenRead(WriteFile("lines.txt", bytes)));
  std::vector<std::string> lines;
  std::string line;
  while (script.ReadSignificantLine(&line)) lines.push_back(line);
  script.Close();
  return lines;
}

}  // namespace

TEST(ScriptSplitArgument, QuotedArgumentKeepsItsQuotesAndComma) {
  std::string arg;
  const std::string list = "\"x,y\",12)";
  EXPECT_EQ(CScript::SplitArgument(list, &arg), 6);
  EXPECT_EQ(arg, "\"x,y\"");
  const std::string rest = list.substr(6);
  EXPECT_EQ(CScript::SplitArgument(rest, &arg), 3);
  EXPECT_EQ(arg, "12");
  EXPECT_EQ(rest.substr(3), "");
}

TEST(ScriptSplitArgument, Cases) {
  struct Case {
    const char* list;
    int next;
    const char* argument;
  } cases[] = {
      {" 12 ,3)", 5, "12"},               // trimmed at both ends
      {"7)", 2, "7"},                       // no comma left: the ")" ends it
      {"7", 0, ""},                         // no delimiter at all
      {"\"a)b\")", 6, "\"a)b\""},           // ")" inside quotes does not end it
      {"\"a%%\",1)", 6, "\"a%%\""},         // two percent signs: the quote closes
      {"\"a%\",1)", 0, ""},                 // one: escaped, the quoted part never ends
      {"\"a%\"b\",1)", 7, "\"a%\"b\""},     // escaped quote inside, then the real one
      {"\"a%%%\",b\",1)", 10, "\"a%%%\",b\""},  // three: escaped again
      {"\"open,1)", 0, ""},                 // a quote that never closes
      {"a),b", 3, "a)"},                    // a comma after ")" ends the argument there
      {"\"x\"\"y\",2)", 7, "\"x\"\"y\""},   // two quoted parts before the comma
      {",1)", 1, ""},                       // an empty first argument
  };
  for (const Case& c : cases) {
    std::string arg = "junk";
    EXPECT_EQ(CScript::SplitArgument(c.list, &arg), c.next) << c.list;
    EXPECT_EQ(arg, c.argument) << c.list;
  }
}

TEST(ScriptEscapes, PercentAndQuoteRoundTrip) {
  struct Case {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"%\"", "%%%\""},
      {"100%", "100%%"},
      {"say \"hi\"", "say %\"hi%\""},
      {"plain", "plain"},
      {"%%", "%%%%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string s = c.text;
    ASSERT_TRUE(CScript::EscapePercent(&s));
    ASSERT_TRUE(CScript::EscapeQuotes(&s));
    EXPECT_EQ(s, c.escaped);
    ASSERT_TRUE(CScript::UnescapeQuotes(&s));
    ASSERT_TRUE(CScript::UnescapePercent(&s));
    EXPECT_EQ(s, c.text);
  }
}

TEST(ScriptQuoting, UnquoteNeedsQuotesAtBothEnds) {
  struct Case {
    const char* text;
    bool removed;
    const char* result;
  } cases[] = {
      {"\"abc\"", true, "abc"}, {"\"\"", true, ""},   {"\"", false, "\""},
      {"abc\"", false, "abc\""}, {"\"abc", false, "\"abc"}, {"", false, ""},
  };
  for (const Case& c : cases) {
    std::string s = c.text;
    EXPECT_EQ(CScript::UnquoteString(&s) != 0, c.removed) << c.text;
    EXPECT_EQ(s, c.result);
    char buffer[16] = {};
    std::strcpy(buffer, c.text);
    EXPECT_EQ(CScript::UnquoteBuffer(buffer) != 0, c.removed) << c.text;
    EXPECT_STREQ(buffer, c.result);
  }
  std::string q = "a b";
  CScript::QuoteString(&q);
  EXPECT_EQ(q, "\"a b\"");
}

TEST(ScriptQuoting, QuotableText) {
  EXPECT_TRUE(CScript::IsQuotableText(""));
  EXPECT_TRUE(CScript::IsQuotableText("a,b);c"));
  EXPECT_TRUE(CScript::IsQuotableText("100%%"));
  EXPECT_FALSE(CScript::IsQuotableText("100%"));
  EXPECT_FALSE(CScript::IsQuotableText("a\"b"));
}

TEST(ScriptStripComment, Cases) {
  struct Case {
    const char* line;
    const char* cut;
  } cases[] = {
      {"K=1 ; rem", "K=1 "},
      {"K=\"a;b\"  ; rem", "K=\"a;b\"  "},
      {"K=\"a%\";b\" ; rem", "K=\"a%\";b\" "},
      {"K=\"open;no end", "K=\"open;no end"},
      {"; whole line", ""},
  };
  for (const Case& c : cases) {
    std::string s = c.line;
    CScript::StripComment(&s);
    EXPECT_EQ(s, c.cut) << c.line;
  }
}

TEST(ScriptReading, SignificantLinesSkipCommentsAndBlanksAndEndAtCtrlZ) {
  const std::string bytes = "  ; only a comment\r\n\r\n \t \r\n[A]\r\nkey = v ; c\nlast\x1a[B]\r\n";
  EXPECT_EQ(SignificantLines(bytes), (std::vector<std::string>{"[A]", "key = v", "last"}));
  EXPECT_TRUE(SignificantLines("; nothing\r\n   \r\n").empty());
  EXPECT_TRUE(SignificantLines("").empty());
}

TEST(ScriptReading, LongLineAndLastLineWithoutEndAreReadWhole) {
  const std::string longLine(5000, 'x');
  EXPECT_EQ(SignificantLines(longLine + "\r\n" + "tail"),
            (std::vector<std::string>{longLine, "tail"}));
}

TEST(ScriptReading, SectionLines) {
  EXPECT_TRUE(CScript::IsSectionLine("[]"));
  EXPECT_TRUE(CScript::IsSectionLine("[ A ]"));
  EXPECT_FALSE(CScript::IsSectionLine("["));
  EXPECT_FALSE(CScript::IsSectionLine("[A"));

  CScript script;
  ASSERT_TRUE(script.OpenRead(WriteFile("s.txt", "[ HEADER ]\r\nK=1\r\n[]\r\n")));
  std::string name;
  EXPECT_TRUE(script.ReadSectionName(&name));
  EXPECT_EQ(name, " HEADER ");  // blanks inside the brackets belong to the name
  EXPECT_FALSE(script.ReadSectionName(&name));  // "K=1" is consumed all the same
  EXPECT_TRUE(script.ReadSectionName(&name));
  EXPECT_EQ(name, "");
  EXPECT_FALSE(script.ReadSectionName(&name));
}

TEST(ScriptReading, KeyValueLookAheadRestoresThePosition) {
  CScript script;
  ASSERT_TRUE(script.OpenRead(WriteFile(
      "k.txt", "K=\"a;b\"  ; rem\r\nB=1\r\n=x\r\nE=\r\nQ = a=b \r\nkey=1\r\n")));
  std::string value;
  EXPECT_TRUE(script.ReadKeyValue("K", &value));
  EXPECT_EQ(value, "\"a;b\"");
  EXPECT_FALSE(script.ReadKeyValue("A", &value));  // another key: the line stays
  EXPECT_TRUE(script.ReadKeyValue("B", &value));
  EXPECT_EQ(value, "1");
  EXPECT_FALSE(script.ReadKeyValue("", &value));  // a line starting with "=" is no key line
  std::string skipped;
  EXPECT_TRUE(script.ReadSignificantLine(&skipped));
  EXPECT_EQ(skipped, "=x");
  EXPECT_TRUE(script.ReadKeyValue("E", &value));
  EXPECT_EQ(value, "");
  EXPECT_TRUE(script.ReadKeyValue("Q", &value));
  EXPECT_EQ(value, "a=b");
  EXPECT_FALSE(script.ReadKeyValue("KEY", &value));  // keys are case-sensitive
  EXPECT_TRUE(script.ReadKeyValue("key", &value));
  EXPECT_FALSE(script.ReadKeyValue("key", &value));  // end of file
}

TEST(ScriptReading, KeyValueBufferNeverWritesPastItsSize) {
  CScript script;
  ASSERT_TRUE(script.OpenRead(WriteFile("b.txt", "T=abcdefgh\r\nT=abc\r\n")));
  char buffer[12];
  std::memset(buffer, '#', sizeof buffer);
  // "abcdefgh" needs 9 bytes: refused in an 8-byte buffer, nothing written, the line kept.
  EXPECT_FALSE(script.ReadKeyValueBuffer("T", buffer, 8));
  for (char c : buffer) EXPECT_EQ(c, '#');
  EXPECT_TRUE(script.ReadKeyValueBuffer("T", buffer, 9));
  EXPECT_STREQ(buffer, "abcdefgh");
  EXPECT_EQ(buffer[9], '#');
  EXPECT_TRUE(script.ReadKeyValueBuffer("T", buffer, 4));
  EXPECT_STREQ(buffer, "abc");
}

TEST(ScriptReading, TextIsCp932OnDiskAndUtf8Inside) {
  // "表" is 0x95 0x5C: its trail byte is a backslash, and "ソ" (0x83 0x5C) likewise.
  CScript script;
  ASSERT_TRUE(script.OpenRead(WriteFile("j.txt", "K=\"\x95\x5c;\x83\x5c\" ; c\r\n")));
  std::string value;
  EXPECT_TRUE(script.ReadKeyValue("K", &value));
  EXPECT_EQ(value, "\"表;ソ\"");
}

TEST(ScriptReading, BytesThatAreNotCp932FailTheOpen) {
  CScript script;
  EXPECT_FALSE(script.OpenRead(WriteFile("bad.txt", "K=\x81\r\n")));  // a lead byte alone
  EXPECT_FALSE(script.OpenRead(WriteFile("bad2.txt", "K=\xff\r\n")));
  EXPECT_EQ(script.GetFilePath(), "");
  EXPECT_FALSE(script.OpenRead(WinPath("missing.txt")));
  EXPECT_FALSE(script.OpenRead(WinPath("")));  // the folder itself
  EXPECT_FALSE(script.Close());
}

// A comment is never read, so its bytes need not be code page 932: a comment line or the
// comment after a line's text may hold any byte, and the rest of the file reads as ever.
TEST(ScriptReading, CommentsMayHoldBytesThatAreNotCp932) {
  const std::string bad = "\xff\x81\x20";
  CScript script;
  ASSERT_TRUE(script.OpenRead(WriteFile("comments.txt", "; " + bad + "\r\n[S]\r\n" + "K=\"a;b\" ;" + bad +
                                                          "\r\n\t ;" + bad + "\r\nL=\x95\x5c\r\n" + "M=1;" + bad)));
  std::string name, value;
  ASSERT_TRUE(script.ReadSectionName(&name));
  EXPECT_EQ(name, "S");
  ASSERT_TRUE(script.ReadKeyValue("K", &value));
  EXPECT_EQ(value, "\"a;b\"");
  ASSERT_TRUE(script.ReadKeyValue("L", &value));
  EXPECT_EQ(value, "表");
  ASSERT_TRUE(script.ReadKeyValue("M", &value));
  EXPECT_EQ(value, "1");
  EXPECT_FALSE(script.ReadSignificantLine(&value));
  EXPECT_TRUE(script.Close());
  // Outside a comment the bytes are checked as before, also in a quoted part.
  EXPECT_FALSE(script.OpenRead(WriteFile("quoted.txt", "K=\"" + bad + ";\"\r\n")));
  EXPECT_FALSE(script.OpenRead(WriteFile("before.txt", "K" + bad + ";\r\n")));
}

TEST(ScriptOpening, OneFileAtATime) {
  CScript script;
  const std::string path = WriteFile("a.txt", "x\r\n");
  ASSERT_TRUE(script.OpenRead(path));
  EXPECT_EQ(script.GetFilePath(), path);
  EXPECT_FALSE(script.OpenRead(path));
  EXPECT_FALSE(script.OpenWrite(WinPath("b.txt")));
  EXPECT_FALSE(script.WriteLine("x"));  // open for reading
  EXPECT_TRUE(script.Close());
  EXPECT_EQ(script.GetFilePath(), "");
  EXPECT_FALSE(script.Close());
}

TEST(ScriptWriting, LinesEndWithCrLfAndTextIsCp932) {
  const std::string path = WinPath("w.txt");
  CScript script;
  EXPECT_FALSE(script.WriteLine("no file"));
  EXPECT_FALSE(script.WriteSection("S"));
  ASSERT_TRUE(script.OpenWrite(path));
  EXPECT_TRUE(script.WriteSection("HEADER"));
  EXPECT_TRUE(script.WriteKeyValue("HdTitle", "\"表題\""));
  EXPECT_TRUE(script.WriteKeyInt("N", -12));
  EXPECT_TRUE(script.WriteLine(""));
  EXPECT_TRUE(script.Close());
  EXPECT_EQ(ReadFile("w.txt"), "[HEADER]\r\nHdTitle=\"\x95\x5c\x91\xe8\"\r\nN=-12\r\n\r\n");
}

TEST(ScriptWriting, TextThatWouldBreakTheLinesIsRefused) {
  CScript script;
  ASSERT_TRUE(script.OpenWrite(WinPath("r.txt")));
  EXPECT_FALSE(script.WriteLine("a\r\nK=injected"));
  EXPECT_FALSE(script.WriteLine("a\nb"));
  EXPECT_FALSE(script.WriteLine("a\rb"));
  EXPECT_FALSE(script.WriteLine("a\x1a" "b"));  // would end the file for a reader
  EXPECT_FALSE(script.WriteLine(std::string("a\0b", 3)));
  EXPECT_FALSE(script.WriteKeyValue("K", "☃"));  // no CP932 form
  EXPECT_TRUE(script.WriteLine("ok"));
  EXPECT_TRUE(script.Close());
  EXPECT_EQ(ReadFile("r.txt"), "ok\r\n");
}

TEST(ScriptWriting, TheOldFileStaysUntilCloseAndAnAbandonedWriteKeepsIt) {
  const std::string path = WriteFile("old.txt", "old content\r\n");
  CScript script;
  ASSERT_TRUE(script.OpenWrite(path));
  EXPECT_TRUE(script.WriteLine("new"));
  EXPECT_EQ(ReadFile("old.txt"), "old content\r\n");
  script.Abandon();
  EXPECT_EQ(ReadFile("old.txt"), "old content\r\n");
  EXPECT_FALSE(script.Close());  // nothing open any more
  {
    CScript dropped;
    ASSERT_TRUE(dropped.OpenWrite(path));
    EXPECT_TRUE(dropped.WriteLine("new"));
  }  // destroyed while open: abandoned, not stored
  EXPECT_EQ(ReadFile("old.txt"), "old content\r\n");
  ASSERT_TRUE(script.OpenWrite(path));
  EXPECT_TRUE(script.Close());
  EXPECT_EQ(ReadFile("old.txt"), "");

  EXPECT_FALSE(script.OpenWrite(WinPath("no/such/folder.txt")));
  const std::string readOnly = WriteFile("ro.txt", "keep\r\n");
  ASSERT_TRUE(fs::SetReadOnly(readOnly, true));
  EXPECT_FALSE(script.OpenWrite(readOnly));
  EXPECT_EQ(ReadFile("ro.txt"), "keep\r\n");
}

TEST(ScriptWriting, AFileThatVanishesBeforeCloseFailsTheClose) {
  const std::string folder = scripttest::NativePath("sub");
  zuftest::WriteNativeFile(folder + "/x.txt", "");
  const std::string path = fs::FromNativePath(folder + "/x.txt");
  CScript script;
  ASSERT_TRUE(script.OpenWrite(path));
  EXPECT_TRUE(script.WriteLine("line"));
  ASSERT_TRUE(fs::DeleteFile(path));
  ASSERT_TRUE(fs::RemoveDirectory(fs::FromNativePath(folder)));
  EXPECT_FALSE(script.Close());  // reported, not thrown
  EXPECT_EQ(script.GetFilePath(), "");
}

// A frame file that is a link is saved where the link points: the target gets the new text,
// the link stays a link. A link that points nowhere fails the open and is left alone.
TEST(ScriptWriting, ALinkedFileIsWrittenThroughItsLink) {
  WriteFile("linked-target.usd", "old\r\n");
  const std::string link = scripttest::NativePath("link.usd");
  std::filesystem::create_symlink(scripttest::NativePath("linked-target.usd"), link);
  CScript script;
  ASSERT_TRUE(script.OpenWrite(WinPath("link.usd")));
  EXPECT_TRUE(script.WriteLine("new"));
  ASSERT_TRUE(script.Close());
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFile("linked-target.usd"), "new\r\n");

  const std::string dangling = scripttest::NativePath("dangling.usd");
  std::filesystem::create_symlink(scripttest::NativePath("nowhere.usd"), dangling);
  EXPECT_FALSE(script.OpenWrite(WinPath("dangling.usd")));
  EXPECT_TRUE(std::filesystem::is_symlink(dangling));
  EXPECT_FALSE(std::filesystem::exists(scripttest::NativePath("nowhere.usd")));
}
