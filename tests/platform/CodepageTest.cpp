#include "platform/codepage.h"

#include <gtest/gtest.h>

TEST(Codepage, RoundTripsTextWithBackslashTrailByte) {
  // "表" is 95 5C in CP932: the trail byte is the ASCII backslash.
  std::string bytes;
  ASSERT_TRUE(cp932::FromUtf8("表", &bytes));
  EXPECT_EQ(bytes, std::string("\x95\x5C", 2));
  std::string back;
  ASSERT_TRUE(cp932::ToUtf8(bytes, &back));
  EXPECT_EQ(back, "表");
  EXPECT_EQ(cp932::ByteLength("表示A"), 5);
}

TEST(Codepage, RefusesWhatTheOtherSideCannotHold) {
  std::string out = "untouched";
  EXPECT_FALSE(cp932::FromUtf8("photo \xF0\x9F\x98\x80", &out));  // an emoji
  EXPECT_EQ(out, "untouched");
  EXPECT_EQ(cp932::ByteLength("\xF0\x9F\x98\x80"), -1);
  EXPECT_FALSE(cp932::ToUtf8(std::string("\x81", 1), &out));  // a lone lead byte
  EXPECT_FALSE(cp932::ToUtf8(std::string("\xA0\x41", 2), &out));  // 0xA0 is unassigned
  EXPECT_FALSE(cp932::FromUtf8(std::string("\xC3", 1), &out));  // broken UTF-8
}

TEST(Codepage, ConvertsTheWindowsExtensions) {
  // NEC special characters and the full-width tilde differ between the Windows code page and
  // plain Shift_JIS; these are the Windows mapping.
  struct Case { const char* utf8; std::string bytes; };
  const Case cases[] = {
      {"①", std::string("\x87\x40", 2)},
      {"～", std::string("\x81\x60", 2)},
      {"\\", std::string("\x5C", 1)},
      {"ｱ", std::string("\xB1", 1)},
  };
  for (const auto& c : cases) {
    std::string bytes;
    ASSERT_TRUE(cp932::FromUtf8(c.utf8, &bytes)) << c.utf8;
    EXPECT_EQ(bytes, c.bytes) << c.utf8;
  }
}

TEST(Codepage, StepsOverWholeCharacters) {
  const std::string text = "a表\xF0\x9F\x98\x80\x95z";  // ASCII, 3 bytes, 4 bytes, a stray byte
  std::size_t i = 0;
  EXPECT_EQ(cp932::NextCodePoint(text, &i), U'a');
  EXPECT_EQ(cp932::NextCodePoint(text, &i), U'表');
  EXPECT_EQ(i, 4u);
  EXPECT_EQ(cp932::NextCodePoint(text, &i), U'\U0001F600');
  EXPECT_EQ(cp932::NextCodePoint(text, &i), 0x95 + cp932::kStrayByte);
  EXPECT_EQ(cp932::NextCodePoint(text, &i), U'z');
  EXPECT_EQ(i, text.size());
}
