/*
 * Fills format texts from a table of cases, each giving a format, its arguments and the exact text
 * expected.
 */
#include "foundation/MessageFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageFormatTest, FillsOnlyTheExpectedDirectives) {
  struct Case {
    const char* why;
    const char* format;
    std::vector<FormatArg> args;
    const char* expected;
  };
  // Directives that are not recognized stay in the text, as do those left without an argument: "%s
  // %s %d" with one argument fills the first and keeps the other two. Inserted text is not scanned
  // again, so an argument holding %n comes out unchanged.
  const Case cases[] = {
      {"two strings", "%s - %s", {"1", "256"}, "1 - 256"},
      {"numbers are written as text", "%d から %d まで", {1, -256}, "1 から -256 まで"},
      {"a character", "「%c」は使えません", {"＊"}, "「＊」は使えません"},
      {"other directives stay as written", "%n%x%", {"a", "b"}, "%n%x%"},
      {"width and flags are not directives", "%5d|%-s|%ls", {"a"}, "%5d|%-s|%ls"},
      {"no argument left", "%s %s %d", {"only"}, "only %s %d"},
      {"a doubled percent is one", "100%% %s", {"ok"}, "100% ok"},
      {"a lone percent at the end", "50%", {}, "50%"},
      {"arguments are never formats", "%s", {"%s%n%x"}, "%s%n%x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(FormatLocalizedText(c.format, c.args), c.expected);
  }
}

}  // namespace
