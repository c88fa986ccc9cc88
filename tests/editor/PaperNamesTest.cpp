/*
 * Checks the lookup from a paper's key to its id and from the id to the name shown, which is read
 * from a localization file. The name tests first set up a FakeFoundationServices with the path of
 * a file, either written in code page 932 or the shipped one. An unknown key gives -1, and -1 has
 * an empty name, so the two lookups can be chained.
 */
#include "app/PaperNames.h"

#include <gtest/gtest.h>

#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"
#include "tests/foundation/FakeFoundationServices.h"

// Case, a trailing space and a number in place of a key each lead to -1.
TEST(PaperNames, KeysGiveIdsExactlyAndWithCase) {
  struct Case {
    const char* key;
    int id;
  };
  const Case cases[] = {
      {"HAGAKI", 0}, {"A4", 3},      {"R5IN", 10},          {"Panoramic", 12}, {"Letter", 13},
      {"3.5x5", 17}, {"4x6NP", 18},  {"BUSINESSCARD1", 22}, {"10x12", 24},     {"a4", -1},
      {"A4 ", -1},   {"", -1},       {"panoramic", -1},     {"11", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(PaperIdFromName(c.key), c.id);
  }
}

TEST(PaperNames, NamesAreReadAfreshFromTheLocalizationFile) {
  const std::string native = zuftest::TempFolder() + "/Localize.ini";
  std::string bytes;
  ASSERT_TRUE(cp932::FromUtf8("[PaperSizeString]\r\n1=3,A4判\r\n2=12,パノラマ\r\n", &bytes));
  // In a row such as 2=12 the paper's id is the 12 after the equals sign, not the row number.
  zuftest::WriteNativeFile(native, bytes);
  FakeFoundationServices shell(fs::FromNativePath(native));

  EXPECT_EQ(GetPaperSizeName(3), "A4判");
  EXPECT_EQ(GetPaperSizeName(12), "パノラマ");
  EXPECT_EQ(GetPaperSizeName(0), "");
  EXPECT_EQ(GetPaperSizeName(PaperIdFromName("a4")), "");

  // Rewritten under the same services object, so names kept from the first file would fail below.
  ASSERT_TRUE(cp932::FromUtf8("[PaperSizeString]\r\n1=0,はがき\r\n", &bytes));
  zuftest::WriteNativeFile(native, bytes);
  EXPECT_EQ(GetPaperSizeName(0), "はがき");
  EXPECT_EQ(GetPaperSizeName(3), "");
  // Four names were asked for before the rewrite and two after.
  EXPECT_EQ(shell.localizePathCalls, 6);
}

TEST(PaperNames, TheShippedLocalizationFileNamesEveryPaper) {
  FakeFoundationServices shell(fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res/Localize.ini"));
  for (int id = 0; id <= 24; ++id) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(GetPaperSizeName(id).empty());
  }
  EXPECT_EQ(GetPaperSizeName(-1), "");
  EXPECT_EQ(GetPaperSizeName(25), "");
}
