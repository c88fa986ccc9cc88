/*
 * Checks the number and length helpers behind the dialogs' display units: fixed-place formatting,
 * lenient reading of doubles and ints, and conversion between dots and a unit chosen by index. The
 * helpers share no state here, so each row stands alone.
 */
#include "dialogs/DisplayUnits.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/editor/SettingsDialogFixture.h"

namespace {

TEST(DisplayUnitsTest, NumberTextsIgnoreTheProcessLocale) {
  InEachNumberLocale([] {
    // 2.5, 3.5 and -0.25 are exact in binary and lie halfway, so they show ties going to the even
    // digit: "2", "4" and "-0.2".
    struct {
      double value;
      int places;
      const char* text;
    } const formats[] = {
        {254.0, 6, "254.000000"}, {70.55556, 3, "70.556"}, {2.5, 0, "2"},
        {3.5, 0, "4"},            {1117.6, 3, "1117.600"}, {-0.25, 1, "-0.2"},
    };
    for (const auto& f : formats) EXPECT_EQ(FormatFixed(f.value, f.places), f.text);

    // Reading stops at the first character that does not fit, so "1,5" gives 1 in any locale; text
    // without a number gives 0.
    struct {
      const char* text;
      double value;
    } const reads[] = {{"100.123", 100.123}, {" 5.5mm", 5.5}, {"1,5", 1.0},
                       {".5", 0.5},          {"abc", 0.0},    {"inf", 0.0},
                       {"0x10", 0.0},        {"", 0.0}};
    for (const auto& r : reads) EXPECT_DOUBLE_EQ(ReadDouble(r.text), r.value) << r.text;
  });
}

TEST(DisplayUnitsTest, ReadIntReadsAsAtoiWithoutOverflow) {
  struct {
    const char* text;
    int value;
  } const cases[] = {{"256", 256},         {" +12x", 12},          {"-7", -7},
                     {"12.9", 12},         {"", 0},                {"x1", 0},
                     {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}};
  for (const auto& c : cases) EXPECT_EQ(ReadInt(c.text), c.value) << c.text;
}

// 3600 dots are 10 inches: 254 in unit 1, 10 in unit 2. Unit 0 and unknown units keep dots. Going
// back, 2.5 rounds to 3, and results beyond int stop at its limits.
TEST(DisplayUnitsTest, LengthsConvertAt360DotsPerInch) {
  EXPECT_FLOAT_EQ(DotsToUnit(1, 3600.0f), 254.0f);
  EXPECT_FLOAT_EQ(DotsToUnit(2, 3600.0f), 10.0f);
  EXPECT_FLOAT_EQ(DotsToUnit(0, 3600.0f), 3600.0f);
  EXPECT_FLOAT_EQ(DotsToUnit(7, 3600.0f), 3600.0f);
  EXPECT_EQ(UnitToDots(1, 254.0), 3600);
  EXPECT_EQ(UnitToDots(2, 10.0), 3600);
  EXPECT_EQ(UnitToDots(0, 2.5), 3);
  EXPECT_EQ(UnitToDots(9, 1e15), INT_MAX);
  EXPECT_EQ(UnitToDots(1, 1e12), INT_MAX);
  EXPECT_EQ(UnitToDots(2, -1e12), INT_MIN);
  ASSERT_NE(FindDisplayUnit(1), nullptr);
  EXPECT_EQ(FindDisplayUnit(1)->labelTextId, 199);
  EXPECT_EQ(FindDisplayUnit(3), nullptr);
}

}  // namespace
