// ASCII case folding: exactly the 26 letter pairs change, every other byte is kept, whatever
// locale the process runs in.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/AsciiCase.h"

TEST(AsciiCase, OnlyTheAsciiLettersChangeCase) {
  for (int b = 0; b < 256; ++b) {
    // Where char is signed, bytes from 128 up become negative here, so the loop also covers
    // negative arguments.
    const char c = static_cast<char>(b);
    const bool upper = b >= 'A' && b <= 'Z';
    const bool lower = b >= 'a' && b <= 'z';
    SCOPED_TRACE(b);
    EXPECT_EQ(ascii::IsLetter(c), upper || lower);
    EXPECT_EQ(ascii::ToLower(c), upper ? static_cast<char>(b + 32) : c);
    EXPECT_EQ(ascii::ToUpper(c), lower ? static_cast<char>(b - 32) : c);
  }
}

TEST(AsciiCase, TextIsComparedAndFoldedByteForByte) {
  // The bracket and the brace differ by 32, just like a letter and its other case, and so do the
  // last bytes of the accented pair. Folding by flipping that bit without checking for a letter
  // would make them equal.
  const struct {
    const char* why;
    std::string a, b;
    bool equal;
  } cases[] = {
      {"letters in either case", "Localize.INI", "localize.ini", true},
      {"digits and signs stay", "A-1_b.2", "a-1_B.2", true},
      {"lengths differ", "abc", "abcd", false},
      {"accented letters are not folded", "caf\xC3\xA9", "CAF\xC3\x89", false},
      {"full-width letters are not folded", "\xEF\xBC\xA1", "\xEF\xBD\x81", false},
      {"the signs beside the letters are no letters", "[", "{", false},
      {"both empty", "", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ascii::EqualsNoCase(c.a, c.b), c.equal);
  }
  EXPECT_EQ(ascii::Lower("Caf\xC3\x89 .JPG"), "caf\xC3\x89 .jpg");
  EXPECT_EQ(ascii::Upper("caf\xC3\xA9 .jpg"), "CAF\xC3\xA9 .JPG");
  EXPECT_TRUE(ascii::StartsWithNoCase(".JPEG", ".jp"));
  // A text shorter than the prefix never starts with it.
  EXPECT_FALSE(ascii::StartsWithNoCase(".J", ".jp"));
}

TEST(AsciiCase, TheProcessLocaleChangesNothing) {
  // A single-byte locale where the C library folds bytes above 0x7F, if the machine has one.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // Copied because a later setlocale call may overwrite the text the pointer refers to.
  const std::string saved = previous ? previous : "C";
  for (const char* name : {"de_DE.ISO-8859-1", "de_DE", "tr_TR.ISO-8859-9", "C.UTF-8"}) {
    // A locale the machine lacks is skipped, so how much this test proves depends on what is
    // installed.
    if (!std::setlocale(LC_ALL, name)) continue;
    SCOPED_TRACE(name);
    EXPECT_EQ(ascii::Lower("I\xC9"), "i\xC9");
    EXPECT_EQ(ascii::Upper("i\xE9"), "I\xE9");
    EXPECT_FALSE(ascii::EqualsNoCase("\xC9", "\xE9"));
  }
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_ALL, saved.c_str());
}
