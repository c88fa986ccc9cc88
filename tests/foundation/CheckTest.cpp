/*
 * Pins what the two checks return and throw. A non-null pointer gives 1 and a non-zero value comes
 * back as it is, negative or not. A failed check throws its second argument in that argument's own
 * type, enumErrorID or int, so the caller's choice of type decides which handler sees it.
 */
#include "foundation/Check.h"

#include <gtest/gtest.h>

TEST(Check, PassingValuesReturnOneOrTheValue) {
  int x = 0;
  EXPECT_EQ(NullCheck(&x, EID_NO_RESOURCE, __FILE__, __LINE__), 1);
  EXPECT_EQ(NullCheck(&x, 0, __FILE__, __LINE__), 1);
  EXPECT_EQ(BoolCheck(5, EID_FAILED, __FILE__, __LINE__), 5);
  EXPECT_EQ(BoolCheck(-3, 0, __FILE__, __LINE__), -3);
}

TEST(Check, EnumFormIsNotCaughtAsInt) {
  bool caughtEnum = false;
  try {
    // Handlers apply no integral conversion, so a thrown enumErrorID passes catch (int) and
    // reaches the outer handler.
    try {
      BoolCheck(0, EID_NO_RESOURCE, __FILE__, __LINE__);
    } catch (int) {
      FAIL() << "an int handler caught the user-interface form";
    }
  } catch (enumErrorID e) {
    caughtEnum = true;
    EXPECT_EQ(e, EID_NO_RESOURCE);
    EXPECT_EQ(static_cast<int>(e), 1);
  }
  EXPECT_TRUE(caughtEnum);

  try {
    NullCheck(nullptr, EID_FAILED, __FILE__, __LINE__);
    FAIL() << "no throw";
  } catch (enumErrorID e) {
    EXPECT_EQ(static_cast<int>(e), -1);
  }
}

TEST(Check, IntFormThrowsItsCode) {
  try {
    NullCheck(nullptr, 0, __FILE__, __LINE__);
    FAIL() << "no throw";
  } catch (int code) {
    EXPECT_EQ(code, 0);
  }
  try {
    BoolCheck(0, 8, __FILE__, __LINE__);
    FAIL() << "no throw";
  } catch (int code) {
    EXPECT_EQ(code, 8);
  }
}
