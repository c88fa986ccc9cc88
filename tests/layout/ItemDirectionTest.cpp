/*
 * Checks that one pair of functions reads and sets the direction of an item whatever its kind, be
 * it a text direction or a picture rotation. A table supplies a maker for each kind and says
 * whether it has a direction; a single loop then sets, reads back and tries the neutral value -1.
 * Items without a direction, and null, must answer -1 and refuse the setting.
 */
#include "layout/ItemDirection.h"

#include <gtest/gtest.h>

#include <memory>

#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"

namespace {

struct Kind {
  const char* why;
  // Plain function pointer; the lambdas in the table convert to it because they capture nothing.
  std::unique_ptr<CLayoutItem> (*make)();
  bool hasDirection;
};

const Kind kKinds[] = {
    {"string text direction", [] { return std::unique_ptr<CLayoutItem>(new CStringItem); }, true},
    {"macro text direction", [] { return std::unique_ptr<CLayoutItem>(new CMacroStringItem); },
     true},
    {"background picture rotation",
     [] { return std::unique_ptr<CLayoutItem>(new CBackgroundImageFrameItem); }, true},
    {"photo frame rotation",
     [] { return std::unique_ptr<CLayoutItem>(new CInsertImageFrameItem); }, true},
    {"line has none", [] { return std::unique_ptr<CLayoutItem>(new CLineItem); }, false},
};

TEST(ItemDirectionTest, SetThenGetPerKind) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.why);
    std::unique_ptr<CLayoutItem> item = kind.make();
    if (!kind.hasDirection) {
      EXPECT_EQ(GetItemDirection(item.get()), -1);
      EXPECT_FALSE(SetItemDirection(item.get(), 2));
      // Even -1, which changes nothing on other kinds, is refused here.
      EXPECT_FALSE(SetItemDirection(item.get(), -1));
      continue;
    }
    EXPECT_TRUE(SetItemDirection(item.get(), 3));
    EXPECT_EQ(GetItemDirection(item.get()), 3);
    // -1 is "no direction captured": accepted, nothing changes.
    EXPECT_TRUE(SetItemDirection(item.get(), -1));
    EXPECT_EQ(GetItemDirection(item.get()), 3);
  }
}

TEST(ItemDirectionTest, NullItem) {
  EXPECT_EQ(GetItemDirection(nullptr), -1);
  EXPECT_FALSE(SetItemDirection(nullptr, 0));
}

}  // namespace
