#include "platform/Codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/common/LookAlikeCharacters.h"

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

// A character whose code reads back as another one (or that the converter drops) has no form
// for a name; a text takes a full-width form that reads back as itself.
TEST(Codepage, ACharacterWhoseCodeReadsBackAsAnotherHasNoForm) {
  std::vector<zuftest::LookAlike> cases(zuftest::kLookAlikes.begin(), zuftest::kLookAlikes.end());
  cases.push_back({"\U000E0041", "", "\U000E0041"});  // a tag character, dropped; no text form
  for (const zuftest::LookAlike& c : cases) {
    SCOPED_TRACE(c.character);
    const std::string name = std::string("x") + c.character + "y";
    std::string out = "untouched";
    EXPECT_FALSE(cp932::FromUtf8(name, &out));
    EXPECT_EQ(out, "untouched");
    EXPECT_FALSE(cp932::FromUtf8(name, &out, cp932::ByteForms()));
    EXPECT_EQ(cp932::ByteLength(name), -1);
    EXPECT_EQ(cp932::CountedLength(name), name.size());
    const std::string text = cp932::TextForm("表" + name + "①");
    EXPECT_EQ(text, "表x" + std::string(c.textForm) + "y①");
    const bool held = std::string(c.textForm) != c.character;
    std::string bytes, back;
    EXPECT_EQ(cp932::FromUtf8(text, &bytes), held);
    if (held) {
      ASSERT_TRUE(cp932::ToUtf8(bytes, &back));
      EXPECT_EQ(back, text);
    }
  }
  // Texts that convert, and those with no form at all, are kept as they are.
  for (const char* same : {"", "～\\~ ￥100", "photo \xF0\x9F\x98\x80", "\xC3"})
    EXPECT_EQ(cp932::TextForm(same), same);
}

// A name takes, for each look-alike that has a twin, that twin: the code the converter gives
// the look-alike, read back. ¥ and ‾ and every other character stay.
TEST(Codepage, ANameTakesTheTwinOfEachLookAlikeThatHasOne) {
  for (const zuftest::LookAlike& c : zuftest::kLookAlikes) {
    SCOPED_TRACE(c.character);
    const bool twinned = std::string(c.readBack) == c.textForm;
    const std::string name = cp932::NameForm(std::string("写") + c.character + "a");
    EXPECT_EQ(name, std::string("写") + (twinned ? c.readBack : c.character) + "a");
    std::string bytes;
    EXPECT_EQ(cp932::FromUtf8(name, &bytes), twinned);
    if (!twinned) continue;
    // What the converter itself makes of the look-alike.
    iconv_t cd = iconv_open("CP932", "UTF-8");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    char in[8] = {}, out[8] = {};
    std::strncpy(in, c.character, sizeof in - 1);
    char* src = in;
    char* dst = out;
    std::size_t srcLeft = std::strlen(in), dstLeft = sizeof out;
    const std::size_t converted = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    ASSERT_NE(converted, static_cast<std::size_t>(-1));
    EXPECT_EQ(std::string(out, dst), bytes.substr(2, bytes.size() - 3));
  }
  for (const char* same : {"", "～\\~ ￥100", "caf\xC3\xA9", "\xC3"}) EXPECT_EQ(cp932::NameForm(same), same);
}

// A name's stored form and its length: the bytes a frame file keeps it in, or none.
TEST(Codepage, ANameHasAStoredFormOfItsLengthOrNone) {
  const struct {
    const char* name;
    const char* stored;  // null: none
  } cases[] = {
      {"photo.zuk", "photo.zuk"},
      {"春\u301C夏", "\x8F\x74\x81\x60\x89\xC4"},  // 〜 is kept as ～
      {"\uFF83\uFF7D", "\xC3\xBD"},                // ﾃｽ: single bytes
      {"", ""},
      {"caf\u00E9", nullptr},
      {"x\u00A5" "100", nullptr},  // ¥ would read back as '\'
      {"\xF0\x9F\x93\xB7", nullptr},
      {"a\xC3", nullptr},  // not UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = "unchanged";
    EXPECT_EQ(cp932::ToStoredName(c.name, &bytes), c.stored != nullptr);
    EXPECT_EQ(bytes, c.stored ? c.stored : "unchanged");
    EXPECT_EQ(cp932::StoredNameLength(c.name), c.stored ? static_cast<int>(std::strlen(c.stored)) : -1);
  }
}

// UTF-8 is every byte in a whole character; code-page-932 text may be so by chance (ﾃｽ is C3 BD).
TEST(Codepage, TellsUtf8ByWholeCharacters) {
  const struct {
    const char* bytes;
    bool utf8;
  } cases[] = {{"", true},           {"abc", true},        {"\xC3\xBD", true},  {"写真\u301C", true},
               {"\xF0\x9F\x93\xB7", true}, {"\x80", false}, {"\xE5\x86", false}, {"\x83\x65\x83\x58", false}};
  for (const auto& c : cases) EXPECT_EQ(cp932::IsUtf8(c.bytes), c.utf8) << c.bytes;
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

namespace {

std::string Code(std::uint16_t c) { return std::string{static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)}; }

}  // namespace

TEST(CodepageDoubles, TheTableHoldsEveryCharacterCp932HoldsTwice) {
  const std::vector<cp932::DoubleCode>& table = cp932::DoubleCodes();
  // The whole NEC-selected row pair ED/EE comes back as IBM codes, and the NEC row 13 symbols
  // that JIS row 2 also holds come back as those.
  std::size_t nec = 0;
  for (const cp932::DoubleCode& d : table) {
    if (d.code >= 0xED40 && d.code <= 0xEEFC) ++nec;
  }
  EXPECT_EQ(nec, 374u) << "every character of ED40 to EEFC";
  EXPECT_GT(table.size(), 374u);
  const struct {
    std::uint16_t code, preferred;
    char32_t codePoint;
  } anchors[] = {{0xED40, 0xFA5C, 0x7E8A}, {0x8790, 0x81E0, 0x2252}, {0xEEF9, 0x81CA, 0xFFE2},
                 {0xFA54, 0x81CA, 0xFFE2}, {0xFA4A, 0x8754, 0x2160}, {0xEEFC, 0xFA57, 0xFF02}};
  for (const auto& a : anchors) {
    SCOPED_TRACE(a.code);
    bool found = false;
    for (const cp932::DoubleCode& d : table) {
      if (d.code != a.code) continue;
      found = true;
      EXPECT_EQ(d.preferred, a.preferred);
      EXPECT_EQ(d.codePoint, a.codePoint);
    }
    EXPECT_TRUE(found);
  }
}

TEST(CodepageDoubles, EveryDoublyHeldCharacterKeepsItsFormThroughUtf8) {
  for (const cp932::DoubleCode& d : cp932::DoubleCodes()) {
    SCOPED_TRACE(d.code);
    const std::string file = "a" + Code(d.code) + "\x95\x5C" + Code(d.preferred) + "z";
    std::string utf8, plain, kept;
    cp932::ByteForms forms;
    ASSERT_TRUE(cp932::ToUtf8(file, &utf8, &forms));
    // Both forms are one character; the preferred form comes back without the forms.
    std::string a, b;
    ASSERT_TRUE(cp932::ToUtf8(Code(d.code), &a));
    ASSERT_TRUE(cp932::ToUtf8(Code(d.preferred), &b));
    EXPECT_EQ(a, b);
    ASSERT_TRUE(cp932::FromUtf8(utf8, &plain));
    EXPECT_EQ(plain, "a" + Code(d.preferred) + "\x95\x5C" + Code(d.preferred) + "z");
    // With the forms the first form of the file is written for every occurrence.
    ASSERT_TRUE(cp932::FromUtf8(utf8, &kept, forms));
    EXPECT_EQ(kept, "a" + Code(d.code) + "\x95\x5C" + Code(d.code) + "z");
    EXPECT_EQ(cp932::Preferred(file), plain);
  }
}

TEST(CodepageDoubles, FormsAreLearnedPerCharacterAndOnlyFromWholeCharacters) {
  cp932::ByteForms forms;
  std::string utf8;
  // ED40 (U+7E8A) and 81E0 (U+2252, the preferred form); a lone lead byte at the end is no code.
  ASSERT_TRUE(cp932::ToUtf8(std::string("\xED\x40\x81\xE0"), &utf8, &forms));
  forms.Learn(std::string("x\x87", 2));
  std::string out;
  ASSERT_TRUE(cp932::FromUtf8(utf8 + utf8, &out, forms));
  EXPECT_EQ(out, std::string("\xED\x40\x81\xE0\xED\x40\x81\xE0"));
  // The trail byte of one character and the next byte never pose as a code.
  cp932::ByteForms none;
  none.Learn(std::string("\x82\xED\x40", 3));  // 82 ED is a character, 40 is '@'
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(cp932::Preferred(std::string("\x82\xED\x40", 3)), std::string("\x82\xED\x40", 3));
  EXPECT_FALSE(cp932::FromUtf8("\xFF", &out, forms)) << "not UTF-8";
}
