/*
 * Checks the text helpers on short strings: counting and picking lines, judging numbers,
 * unescaping, and cutting comments and quotes. Multi-byte characters stand beside ASCII, so counts
 * and cuts must fall on whole characters. Line numbers start at 0, and a line goes either into a
 * fixed buffer, cut to fit, or whole into a string.
 */
#include "foundation/Text.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Text, CountsCharactersAndLines) {
  EXPECT_EQ(CountChar("a\nb\nc", '\n'), 2);
  EXPECT_EQ(CountChar("表示表", 0x8868), 2);  // a character, not its bytes
  EXPECT_EQ(CountChar("", 'a'), 0);
  EXPECT_EQ(CountLines(""), 1);
  EXPECT_EQ(CountLines("a\nb\n"), 2);
  EXPECT_EQ(CountLines("a\nb"), 2);
}

TEST(Text, GetLineText) {
  const std::string text = "a\r\n\r\nb";
  char buf[8];
  EXPECT_TRUE(GetLineText(text, 1, buf, sizeof buf));
  EXPECT_STREQ(buf, "");
  EXPECT_TRUE(GetLineText(text, 2, buf, sizeof buf));
  EXPECT_STREQ(buf, "b");
  EXPECT_FALSE(GetLineText(text, 3, buf, sizeof buf));
  EXPECT_FALSE(GetLineText(text, 0, nullptr, 8));
  EXPECT_FALSE(GetLineText("a\n", 1, buf, sizeof buf));  // the empty tail after the last LF
}

TEST(Text, GetLineTextIntoAStringKeepsLongLinesWhole) {
  const std::string longLine(400, 'x');
  const std::string text = longLine + "\r\n\r\n\xE6\x97\xA5";
  std::string out = "old";
  EXPECT_TRUE(GetLineText(text, 0, &out));
  EXPECT_EQ(out, longLine);
  EXPECT_TRUE(GetLineText(text, 1, &out));
  EXPECT_EQ(out, "");
  EXPECT_TRUE(GetLineText(text, 2, &out));
  EXPECT_EQ(out, "\xE6\x97\xA5");
  out = "old";
  EXPECT_FALSE(GetLineText(text, 3, &out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(GetLineText("", 0, &out));
  EXPECT_FALSE(GetLineText(text, -1, &out));
  EXPECT_FALSE(GetLineText(text, 0, static_cast<std::string*>(nullptr)));
}

TEST(Text, GetLineTextStaysTerminatedInsideTheBuffer) {
  char buf[6];
  // The filling proves that the terminator was written by the call; six bytes hold five characters
  // and the zero.
  std::memset(buf, 'x', sizeof buf);
  EXPECT_TRUE(GetLineText("abcdefghij", 0, buf, sizeof buf));
  EXPECT_STREQ(buf, "abcde");
  // Three bytes per character: only one fits in five bytes, never a broken half.
  EXPECT_TRUE(GetLineText("表示", 0, buf, sizeof buf));
  EXPECT_STREQ(buf, "表");
  char one[1] = {'x'};
  EXPECT_TRUE(GetLineText("abc", 0, one, 1));
  EXPECT_EQ(one[0], '\0');
}

TEST(Text, NumbersAndLastCharacter) {
  // A minus is refused after a digit, but a second point and an empty text pass, so TRUE does not
  // promise a value that can be parsed.
  struct Case { const char* text; BOOL integerOnly; BOOL want; } cases[] = {
      {"-1.5", FALSE, TRUE}, {"-1.5", TRUE, FALSE}, {"1-2", FALSE, FALSE},
      {"1.2.3", FALSE, TRUE}, {"", TRUE, TRUE},    {"12a", FALSE, FALSE},
  };
  for (const auto& c : cases) {
    const std::string s = c.text;
    EXPECT_EQ(IsNumericString(&s, c.integerOnly), c.want) << c.text << " " << c.integerOnly;
  }
  EXPECT_EQ(DeleteLastChar("ab表"), "ab");
  EXPECT_EQ(DeleteLastChar("ab"), "a");
  EXPECT_EQ(DeleteLastChar(""), "");
}

TEST(Text, Unescapes) {
  // Between b and c stand two backslashes and an n: the first backslash stays, the second joins
  // the n to become LF.
  std::string s = "a\\nb\\\\nc\\t\\r";
  UnescapeNewline(&s);
  EXPECT_EQ(s, "a\nb\\\nc\\t\\r");  // there is no escape for the backslash itself
  UnescapeTab(&s);
  UnescapeReturn(&s);
  EXPECT_EQ(s, "a\nb\\\nc\t\r");
}

TEST(Text, CutScriptCommentAndStripQuotes) {
  struct Case { const char* line; const char* want; } cases[] = {
      {"K=1 ; rem", "K=1 "},
      {"K=\"a;b\"  ; rem", "K=\"a;b\"  "},
      {"K=\"a%\";b\" ; rem", "K=\"a%\";b\" "},  // one percent sign escapes the quote
      {"K=\"a%%\";b\" ; rem", "K=\"a%%\""},       // two do not
      {"K=\"open;", "K=\"open;"},                // no closing quote: unchanged
      {"no comment", "no comment"},
  };
  for (const auto& c : cases) EXPECT_EQ(CutScriptComment(std::string(c.line)), c.want) << c.line;
  std::string inPlace = "x;y";
  CutScriptComment(&inPlace);
  EXPECT_EQ(inPlace, "x");

  // A lone quote is kept, but a closing quote goes even without an opening one.
  EXPECT_EQ(StripQuotes("\""), "\"");
  EXPECT_EQ(StripQuotes("\"\""), "");
  EXPECT_EQ(StripQuotes("\"abc\""), "abc");
  EXPECT_EQ(StripQuotes("abc\""), "abc");
}
