// The item list's mouse handling: the visibility box, dragging, and the selection rules.
#include <gtest/gtest.h>

#include <memory>

#include <QMouseEvent>
#include <QTest>

#include "app/ItemListBox.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutMessages.h"
#include "layout/LineItem.h"
#include "tests/editor/BarTestSupport.h"

namespace {

// Three line items on a page and a real list widget showing them. Mouse events go to the list's
// viewport; what the list tells its notify target is recorded in toolBox_, what the page tells its
// view in view_. Tests address items by their row, through GetItemAt, not by the order they were
// added in.
class ItemListBoxTest : public BarFixture {
 protected:
  ItemListBoxTest() {
    a_ = Add(std::make_unique<CLineItem>(), RECT{0, 0, 0, 500});
    b_ = Add(std::make_unique<CLineItem>(), RECT{100, 0, 100, 500});
    c_ = Add(std::make_unique<CLineItem>(), RECT{200, 0, 200, 500});
    list_.resize(258, 300);
    list_.SetNotifyTarget(&toolBox_);
    // The list gets a pointer to the page's own item list, not a copy; the tests call Refresh
    // after changing the page or document from outside, before they read rows again.
    list_.SetItemList(&lm()->m_itemList);
    list_.Refresh(TRUE);
    list_.show();
  }

  // The vertical middle of a row, counted from the top of the viewport, so it holds only while the
  // list is not scrolled: index 2 gives two and a half entry heights. Tests pass x = 10 to hit the
  // visibility box.
  QPoint Entry(int index, int x = 150) const {
    return QPoint(x, index * CItemListBox::kEntryHeight + CItemListBox::kEntryHeight / 2);
  }
  // Follows Qt's convention: a move names no button of its own and carries the held ones in
  // buttons, and a release no longer lists the button let go. sendEvent delivers at once, so the
  // list has handled the event on return.
  void Send(QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {}) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, list_.viewport()->mapToGlobal(at), button, buttons, mods);
    QCoreApplication::sendEvent(list_.viewport(), &event);
  }
  void Click(QPoint at, Qt::KeyboardModifiers mods = {}) {
    Send(QEvent::MouseButtonPress, at, Qt::LeftButton, mods);
    Send(QEvent::MouseButtonRelease, at, Qt::NoButton, mods);
  }
  // One single move leads straight to the target, with no points in between.
  void Drag(QPoint from, QPoint to) {
    Send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    Send(QEvent::MouseMove, to, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, to, Qt::NoButton);
  }
  std::vector<CLayoutItem*> Order() const {
    std::vector<CLayoutItem*> out;
    for (int i = 0; i < list_.GetCount(); ++i) out.push_back(list_.GetItemAt(i));
    return out;
  }
  // Read from the items themselves, one value per row from the top, so it shows the page's state
  // and not what the widget paints.
  std::vector<bool> Selection() const {
    std::vector<bool> out;
    for (int i = 0; i < list_.GetCount(); ++i) out.push_back(list_.GetItemAt(i)->IsSelected() != FALSE);
    return out;
  }

  CLayoutItem *a_, *b_, *c_;
  // Declared before list_ and therefore destroyed after it, so the list's notify target outlives
  // the list.
  viewtest::RecordingWindow toolBox_;
  CItemListBox list_;
};

// A click in the box sends code 2 and then code 1, the latter with the item in lParam, and one
// Undo brings the item back.
TEST_F(ItemListBoxTest, HidingByTheBoxIsToldAndUndone) {
  CLayoutItem* first = list_.GetItemAt(0);
  ASSERT_TRUE(first->IsVisible());
  Click(Entry(0, 10));
  EXPECT_FALSE(first->IsVisible());
  EXPECT_EQ(toolBox_.Codes(WM_ITEMLIST_CHANGED), (std::vector<WPARAM>{2, 1}));
  EXPECT_EQ(toolBox_.messages.back().lParam, reinterpret_cast<LPARAM>(first));
  EXPECT_EQ(view_.Codes(WM_LAYOUT_CHANGED), std::vector<WPARAM>{kLayoutDocumentChanged});
  ASSERT_NE(lm()->m_pUndoInfo, nullptr);
  lm()->Undo();
  EXPECT_TRUE(first->IsVisible());
  // Pressed in the box but released elsewhere: nothing switches.
  Send(QEvent::MouseButtonPress, Entry(0, 10), Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, Entry(1, 10), Qt::NoButton);
  EXPECT_TRUE(first->IsVisible());
}

// The cases share one list, each starting from the order the last one left; the cancelled drag
// comes first so that the second still starts from before. There the first of three entries goes
// behind the others: 0, 1, 2 becomes 1, 2, 0.
TEST_F(ItemListBoxTest, DraggingReordersBelowTheLastEntryAndCancelsOutside) {
  const std::vector<CLayoutItem*> before = Order();
  struct Case {
    const char* why;
    QPoint to;
    std::vector<CLayoutItem*> order;
  } cases[] = {
      {"released outside the list", QPoint(150, -40), before},
      {"below the last entry: behind all", QPoint(150, 3 * CItemListBox::kEntryHeight + 20),
       {before[1], before[2], before[0]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Cleared so that the last check proves the drag itself selected the entry, which holds even
    // for the cancelled one.
    lm()->SelectAll(FALSE);
    list_.Refresh(TRUE);
    Drag(Entry(list_.FindItem(before[0])), c.to);
    list_.Refresh(TRUE);
    EXPECT_EQ(Order(), c.order);
    EXPECT_TRUE(before[0]->IsSelected()) << "a dragged entry becomes selected";
  }
}

// With the DSC frame set, the last row shows the fixed icon: a click in its box does not hide the
// item, and dragging it to the top row leaves the order alone.
TEST_F(ItemListBoxTest, CameraSetsKeepTheBackMostItem) {
  doc_.SetDSCFrame(TRUE);
  list_.Refresh(TRUE);
  const int back = list_.GetCount() - 1;
  CLayoutItem* item = list_.GetItemAt(back);
  EXPECT_EQ(list_.BoxIconOf(back), CItemListBox::kIconFixed);
  EXPECT_EQ(list_.BoxIconOf(0), CItemListBox::kIconVisible);
  Click(Entry(back, 10));
  EXPECT_TRUE(item->IsVisible());
  // Code 2 arrives alone here, whereas a click that really hides an item is followed by code 1.
  EXPECT_TRUE(toolBox_.Codes(WM_ITEMLIST_CHANGED) == std::vector<WPARAM>{2}) << "no visibility code";
  const std::vector<CLayoutItem*> before = Order();
  Drag(Entry(back), Entry(0));
  list_.Refresh(TRUE);
  EXPECT_EQ(Order(), before);
}

TEST_F(ItemListBoxTest, SelectionRules) {
  struct Step {
    int entry;
    Qt::KeyboardModifiers mods;
  };
  struct Case {
    const char* why;
    std::vector<Step> steps;
    std::vector<bool> selected;
  } cases[] = {
      {"a plain click selects one", {{1, {}}}, {false, true, false}},
      {"shift-click selects from the anchor", {{0, {}}, {2, Qt::ShiftModifier}}, {true, true, true}},
      {"ctrl-click switches one entry", {{0, {}}, {2, Qt::ControlModifier}}, {true, false, true}},
      {"ctrl-click again switches it back", {{0, {}}, {2, Qt::ControlModifier}, {2, Qt::ControlModifier}},
       {true, false, false}},
      {"a plain click on a selected entry keeps only it", {{0, {}}, {2, Qt::ShiftModifier}, {1, {}}},
       {false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    lm()->SelectAll(FALSE);
    // The anchor is kept apart from the selection, so it is reset as well; otherwise a case could
    // start from the current item of the one before.
    list_.SetCurrentItem(nullptr);
    for (const Step& s : c.steps) Click(Entry(s.entry), s.mods);
    EXPECT_EQ(Selection(), c.selected);
  }
  // The anchor is the page's current item.
  lm()->SelectAll(FALSE);
  // Set by call and not by a click, entry 2 still serves as the anchor, and the range also runs
  // upwards: shift-click on 1 selects 1 and 2 and leaves 0 out.
  list_.SetCurrentItem(list_.GetItemAt(2));
  Click(Entry(1), Qt::ShiftModifier);
  EXPECT_EQ(Selection(), (std::vector<bool>{false, true, true}));
}

// Across a row, x = 5 is the box, 22 the gap before the thumbnail, 30 the thumbnail and 100 the
// text. At y = 250 the point lies below the three entries, so the same x = 100 gives no zone.
TEST_F(ItemListBoxTest, ZonesOfAnEntry) {
  struct Case {
    QPoint at;
    int zone;
  } cases[] = {
      {{5, 10}, CItemListBox::kZoneBox},    {{30, 10}, CItemListBox::kZoneThumbnail},
      {{100, 10}, CItemListBox::kZoneText}, {{22, 10}, CItemListBox::kZoneRest},
      {{100, 250}, CItemListBox::kZoneNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.x());
    int index = -2;
    EXPECT_EQ(list_.HitTest(POINT{c.at.x(), c.at.y()}, &index), c.zone);
  }
}

}  // namespace
