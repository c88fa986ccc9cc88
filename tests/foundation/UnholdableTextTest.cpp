// Texts for the frame files: the first character code page 932 cannot hold, and how a message
// names it.
#include "foundation/UnholdableText.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/LocalizedMessage.h"
#include "platform/Fs.h"
#include "tests/foundation/FakeFoundationServices.h"

namespace {

TEST(UnholdableText, TheFirstCharacterWithoutACodeIsFound) {
  const struct {
    const char* why;
    const char* text;
    const char* found;
  } cases[] = {
      {"empty", "", ""},
      {"letters, kana and kanji", "abc かな 漢字", ""},
      {"extension rows of the code page", "①Ⅰ㈱髙", ""},
      {"camera after kanji", "写真📷", "📷"},
      {"first of two", "a😀b📷", "😀"},
      {"outside the code page's kanji", "𠮷野家", "𠮷"},
      {"accented letter", "café", "é"},
      {"wave dash as typed reads back as another", "1〜2", "〜"},
      {"its twin is held", "1～2", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(FirstUnholdableCharacter(c.text), c.found);
  }
}

TEST(UnholdableText, ACharacterIsNamedWithItsCodePoint) {
  const struct {
    const char* character;
    const char* named;
  } cases[] = {
      {"📷", "「📷」（U+1F4F7）"},
      {"é", "「é」（U+00E9）"},
      {"𠮷", "「𠮷」（U+20BB7）"},
      {"\xff", "（0xFF）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    EXPECT_EQ(NameOfCharacter(c.character), c.named);
  }
}

// The field's refusal and the save's both name the character as the other texts are written:
// no half-width space around its brackets, full-width parentheses.
TEST(UnholdableText, BothTextsNameTheCharacterAsTheOtherTextsAreWritten) {
  FakeFoundationServices shell(fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res/Localize.ini"));
  const struct {
    const char* why;
    std::string text;
  } cases[] = {
      {"a field's refusal (333)", LocalizedText(333, {NameOfCharacter("📷")})},
      {"a save's refusal", UnholdableSaveText("📷")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_NE(c.text.find("文字「📷」（U+1F4F7）は、"), std::string::npos) << c.text;
    EXPECT_NE(c.text.find("フレームのファイル"), std::string::npos) << c.text;
    EXPECT_EQ(c.text.find_first_of(" ()"), std::string::npos) << c.text;
  }
}

}  // namespace
