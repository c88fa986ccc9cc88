/*
 * Checks how script numbers are written and read: zero-padded decimals, strict integers and
 * lenient decimals. The formatter is compared with snprintf while the decimal sign is a point,
 * then formatter, decimal parser and a whole script round trip are repeated under a comma-decimal
 * locale. That last test changes the locale of the whole process, so it must restore it before any
 * check that can leave the test.
 */
#include "Script/ScriptNumber.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "Script/UDLScript.h"
#include "tests/script/ScriptTestUtil.h"

TEST(ScriptNumber, FixedZeroPaddedMatchesPrintfInTheCLocale) {
  const double values[] = {2.1, 2.10, 0, 1, 12.345, 99.999, -2.1, -0.5, 123456.789, 0.005, 0.015};
  for (double v : values) {
    char expected[64];
    // The width counts sign and point: 2.1 becomes 02.10, while -2.1 already fills five places as
    // -2.10.
    std::snprintf(expected, sizeof expected, "%#05.2f", v);
    EXPECT_EQ(FormatFixedZeroPadded(v, 5, 2), expected) << v;
    std::snprintf(expected, sizeof expected, "%#04.2f", v);
    EXPECT_EQ(FormatFixedZeroPadded(v, 4, 2), expected) << v;
  }
  EXPECT_EQ(FormatFixedZeroPadded(2.1, 5, 2), "02.10");
  EXPECT_EQ(FormatFixedZeroPadded(1.1, 4, 2), "1.10");
  // The # flag keeps the point even with no decimals, so 3 becomes "3." and is padded to four
  // places.
  EXPECT_EQ(FormatFixedZeroPadded(3, 4, 0), "003.");
}

TEST(ScriptNumber, Integers) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"0", true, 0},           {"-12", true, -12},         {"007", true, 7},
      {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0}, {"", false, 0},             {"-", false, 0},
      {"+1", false, 0},         {"1 ", false, 0},           {"1.5", false, 0},
      {"--1", false, 0},        {"12a", false, 0},
  };
  for (const Case& c : cases) {
    // 99 is a marker: a refused text must leave the caller's value untouched.
    int value = 99;
    EXPECT_EQ(ParseScriptInt(c.text, &value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 99) << c.text;
  }
  EXPECT_EQ(FormatScriptInt(-2147483648LL), "-2147483648");
}

TEST(ScriptNumber, Decimals) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"02.10", 2.1}, {"2", 2.0},  {"-1.5", -1.5}, {"1.2.3", 1.2},
      {".5", 0.5},    {"-", 0.0},  {".", 0.0},     {"", 0.0},
  };
  for (const Case& c : cases) {
    double value = 99;
    // Parsing stops at the first character that does not fit, so "1.2.3" gives 1.2, and a text
    // without digits gives 0 and still succeeds.
    EXPECT_TRUE(ParseScriptDecimal(c.text, &value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  double value = 0;
  // A 1 with 400 zeros exceeds the largest double, about 1.8e308, and is refused.
  EXPECT_FALSE(ParseScriptDecimal("1" + std::string(400, '0'), &value));
}

// The toolkit sets the process locale from the environment; a comma-decimal locale must not
// change what the scripts write or read.
TEST(ScriptNumber, CommaDecimalLocaleChangesNothing) {
  // Copied into a string because a later setlocale call may overwrite the returned text.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
  const char* used = nullptr;
  for (const char* name : names) {
    if (std::setlocale(LC_ALL, name)) {
      used = name;
      break;
    }
  }
  if (!used) GTEST_SKIP() << "no comma-decimal locale installed";
  char check[16];
  std::snprintf(check, sizeof check, "%.1f", 2.5);
  const bool comma = std::string(check) == "2,5";

  EXPECT_EQ(FormatFixedZeroPadded(2.1, 5, 2), "02.10");
  double value = 0;
  EXPECT_TRUE(ParseScriptDecimal("02.10", &value));
  EXPECT_EQ(value, 2.1);

  CUDLScript script;
  const std::string path = scripttest::WinPath("locale.usd");
  const bool written = script.Write(path);
  CUDLScript back;
  const bool read = back.Read(path);
  // Restored before the assertions, since a failing ASSERT returns at once and would leave the
  // comma locale to later tests.
  std::setlocale(LC_ALL, saved.c_str());

  EXPECT_TRUE(comma) << used << " does not use a decimal comma";
  ASSERT_TRUE(written);
  EXPECT_NE(scripttest::ReadFile("locale.usd").find("HdRevision=02.10\r\n"), std::string::npos);
  ASSERT_TRUE(read);
  EXPECT_EQ(back.GetHeader().revision, 2.1);
}
