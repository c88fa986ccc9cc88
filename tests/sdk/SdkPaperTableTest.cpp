// The SDK's own paper and margin tables.
#include "sdk/SdkPaperTable.h"

#include <gtest/gtest.h>

namespace {

// Each row asks for the same paper by number, by name and by both, so one wrong table entry shows.
// Heights come first: 10x12 is 4320 by 3600, which at 360 units to the inch is 12 by 10.
TEST(SdkPaperTable, PaperTypes) {
  struct Case {
    int type;
    const char* name;
    int height, width;
  };
  // The three sizes that differ from the editor's, roll paper, and both ends of the numbering.
  for (const Case& c : {Case{42, "10x12", 4320, 3600}, Case{21, "BUSINESSCARD1", 1261, 765},
                        Case{22, "WALLET", 1218, 765}, Case{18, "8x10", 3660, 2880}, Case{6, "R89", 0, 1261},
                        Case{0, "HAGAKI", 2097, 1417}, Case{11, "Panoramic", 8418, 2976}}) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(IsValidPaperType(c.type));
    EXPECT_STREQ(GetPaperTypeName(c.type), c.name);
    // Starting at -1 shows that the sizes are written, even the height 0 of R89.
    int h = -1, w = -1;
    ASSERT_TRUE(GetPaperSize(c.name, &h, &w));
    EXPECT_EQ(h, c.height);
    EXPECT_EQ(w, c.width);
    EXPECT_TRUE(PaperTypeMatches(c.type, c.name));
  }
  // The numbering has a gap: 23 and 41 are refused although 42 is valid, so a plain range test
  // would not do.
  for (int bad : {-1, 23, 41, 43}) {
    EXPECT_FALSE(IsValidPaperType(bad)) << bad;
    EXPECT_EQ(GetPaperTypeName(bad), nullptr);
  }
  int h = 0, w = 0;
  EXPECT_FALSE(GetPaperSize("a4", &h, &w));  // case-sensitive
  EXPECT_FALSE(GetPaperSize("A4 ", &h, &w));
  EXPECT_FALSE(PaperTypeMatches(3, "a4"));
  EXPECT_FALSE(PaperTypeMatches(4, "A4"));
}

TEST(SdkPaperTable, MarginTypes) {
  const int wide[4] = {42, 198, 42, 42}, borderless[4] = {-42, -72, -50, -50};
  EXPECT_TRUE(MarginTypeMatches(0, wide));
  EXPECT_TRUE(MarginTypeMatches(2, wide));
  EXPECT_FALSE(MarginTypeMatches(1, wide));
  EXPECT_TRUE(MarginTypeMatches(4, borderless));
  EXPECT_FALSE(MarginTypeMatches(3, borderless));
  // A number past the last type matches no margins.
  EXPECT_FALSE(MarginTypeMatches(7, wide));
  EXPECT_TRUE(IsValidMarginType(6));
  EXPECT_FALSE(IsValidMarginType(7));
  EXPECT_FALSE(IsValidMarginType(-1));
}

}  // namespace
