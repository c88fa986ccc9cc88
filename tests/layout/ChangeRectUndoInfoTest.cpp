// What the rectangle undo record captures of each kind of item.
#include <gtest/gtest.h>

#include "layout/BackgroundImageFrameItem.h"
#include "layout/ChangeRectUndoInfo.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"

namespace {

// One record takes items of five classes, and each must yield the fields its class has and neutral
// values for the rest. The direction column stands for SetDirection on texts and SetRotation on
// pictures.
TEST(ChangeRectUndoInfoTest, CapturesRectangleDirectionAndAspectOfEachKind) {
  CStringItem text;
  text.SetDirection(3);
  CMacroStringItem macro;
  macro.SetDirection(1);
  CBackgroundImageFrameItem background;
  background.SetRotation(2);
  background.SetAspectFixed(TRUE);
  CInsertImageFrameItem frame;
  frame.SetRotation(1);
  frame.SetAspectRatio(3);
  CLineItem line;
  // A class without the property gives a fixed value: -1 for a line's direction, FALSE for the
  // fixed aspect and 0 for the ratio.
  const struct {
    const char* why;
    CLayoutItem* item;
    RECT rect;
    int direction;
    BOOL aspectFixed;
    int aspectRatio;
  } cases[] = {
      {"string", &text, {1, 2, 300, 400}, 3, FALSE, 0},
      {"macro text", &macro, {5, 6, 7, 8}, 1, FALSE, 0},
      {"background picture", &background, {-50, -60, 500, 600}, 2, TRUE, 0},
      {"photo frame", &frame, {10, 20, 30, 40}, 1, FALSE, 3},
      {"line, no direction", &line, {10, 10, 200, 10}, -1, FALSE, 0},
  };
  CChangeRectUndoInfo record;
  EXPECT_TRUE(record.IsKindOf(RUNTIME_CLASS(CUndoInfo)));
  for (const auto& c : cases) {
    c.item->SetZoom(0.5f);  // the unscaled rectangle is kept
    c.item->SetRect(&c.rect);
    ASSERT_TRUE(record.AddItem(c.item));
  }
  // Entries are compared by index below, so the record must keep one per item in the order they
  // were added.
  ASSERT_EQ(record.m_entries.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].why);
    const RectEntry& e = *record.m_entries[i];
    EXPECT_EQ(e.item, cases[i].item);
    EXPECT_EQ(e.rectangle, cases[i].rect);
    EXPECT_EQ(e.direction, cases[i].direction);
    EXPECT_EQ(e.aspectFixed, cases[i].aspectFixed);
    EXPECT_EQ(e.aspectRatio, cases[i].aspectRatio);
    // The address is compared, so FindEntry has to return the stored entry itself and not an equal
    // copy.
    EXPECT_EQ(record.FindEntry(cases[i].item), &e);
  }
  // A null item is refused and must not leave an empty entry behind.
  EXPECT_FALSE(record.AddItem(nullptr));
  EXPECT_EQ(record.m_entries.size(), std::size(cases));
  CStringItem other;
  EXPECT_EQ(record.FindEntry(&other), nullptr);

  // A capture is a copy: later changes to the item leave the entry as it was.
  const RECT moved{100, 100, 200, 200};
  // Changes the item after the capture, in both rectangle and direction.
  text.SetRect(&moved);
  text.SetDirection(0);
  EXPECT_EQ(record.m_entries[0]->rectangle, (RECT{1, 2, 300, 400}));
  EXPECT_EQ(record.m_entries[0]->direction, 3);
}

}  // namespace
