/*
 * Checks that a text is shortened to a byte limit counted in CP932, with single-byte, double-byte
 * and unmappable characters around the limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "dialogs/DataExchange.h"

namespace {

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace

// Tool tips are cut to 80 bytes of their CP932 form, never inside a double-byte character.
TEST(CutToCp932BytesTest, CutsBetweenWholeCharactersAtTheByteLimit) {
  // With 79 bytes used, a two-byte character would end at 81, so it is dropped whole and 79
  // remain. The é has no CP932 form and counts 2 bytes as UTF-8, with the same outcome.
  const struct {
    const char* why;
    std::string text;
    std::string expected;
  } cases[] = {
      {"short text kept", "Pen", "Pen"},
      {"single-byte text cut at 80", Repeat("a", 100), Repeat("a", 80)},
      {"double-byte text cut at 40 characters", Repeat("写", 50), Repeat("写", 40)},
      {"a double-byte character across the limit is left out", Repeat("a", 79) + "写真",
       Repeat("a", 79)},
      {"exactly 80 bytes kept", Repeat("a", 78) + "写", Repeat("a", 78) + "写"},
      {"a character without a CP932 form counts its UTF-8 bytes", Repeat("a", 79) + "é",
       Repeat("a", 79)},
      {"a wave dash counts the two bytes its text form takes", Repeat("\u301C", 41), Repeat("\u301C", 40)},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string cut = CutToCp932Bytes(c.text, kToolTipBytes);
    EXPECT_EQ(cut, c.expected);
    // Measures the result on its own, so the limit is checked apart from the expected text.
    EXPECT_LE(Cp932ByteCount(cut), kToolTipBytes);
  }
}
