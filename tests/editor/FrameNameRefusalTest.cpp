/*
 * Checks the message box shown for each refused frame name and the short form in which a set of
 * characters is displayed. The fixture supplies the texts through an INI file and records the
 * boxes, so text, caption and type can be compared without a window.
 */
#include "dialogs/FrameNameRefusal.h"

#include "foundation/ModalServices.h"
#include "tests/editor/DialogFixture.h"

namespace {

class FrameNameRefusalTest : public DialogFixture {
 protected:
  // Text 207 holds directives the formatter must print as they stand.
  void SetUp() override {
    WriteIni("[Caption]\r\n13=bad name\r\n161=caption\r\n207=%n%x ends in %s %s\r\n244=reserved\r\n");
  }
};

TEST_F(FrameNameRefusalTest, EachCodeShowsItsText) {
  // Codes 1 to 3 share text 13. For -2 the first %s takes the eighth character, so ABCDEF_7 gives
  // "7", while %n, %x and the second %s stay as written.
  const struct {
    const char* why;
    int code;
    const char* name;
    int textId;
    const char* text;
  } rows[] = {
      {"empty", 1, "", 13, "bad name"},
      {"too long", 2, "ABCDEFGHI", 13, "bad name"},
      {"bad characters", 3, "AB*D", 13, "bad name"},
      {"reserved prefix", -1, "MRVA0012", 244, "reserved"},
      {"camera pattern names its eighth character", -2, "ABCDEF_7", 207, "%n%x ends in 7 %s"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    // Emptied for each row so that the size check below counts this call's box alone.
    modal_.boxes.clear();
    ShowFrameNameRefusal(r.code, r.name, nullptr);
    // Has to stop the test on failure, since the lines below index the first box.
    ASSERT_EQ(modal_.boxes.size(), 1u);
    EXPECT_EQ(modal_.boxes[0].textId, r.textId);
    EXPECT_EQ(modal_.boxes[0].text, r.text);
    EXPECT_EQ(modal_.boxes[0].caption, "caption");
    EXPECT_EQ(modal_.boxes[0].type, MB_OK | MB_ICONERROR);
  }
  modal_.boxes.clear();
  ShowFrameNameRefusal(0, "GOOD", nullptr);
  EXPECT_TRUE(modal_.boxes.empty());
}

TEST(CharacterRanges, RunsOfThreeOrMoreAreShownFromFirstToLast) {
  const struct {
    const char* characters;
    const char* shown;
  } rows[] = {
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_", "A\uFF5EZ\u3001a\uFF5Ez\u30010\uFF5E9\u3001_"},
      {"AB_", "A\u3001B\u3001_"},
      {"ABCX", "A\uFF5EC\u3001X"},
      {"", ""},
      {"A写BCD", "A\u3001写\u3001B\uFF5ED"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.characters);
    EXPECT_EQ(CharacterRanges(r.characters), r.shown);
  }
}

}  // namespace
