// The z-order commands and the drop on the item list: runs, blockers, a frame with its texts as
// one unit, in-front texts that never move, the camera document's back-most item; and the undo
// record they leave (only when something moved).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "layout/AddUndoInfo.h"
#include "layout/ChangeOrderUndoInfo.h"
#include "tests/layout/FakeLayoutServices.h"
#include "tests/layout/PageTestSupport.h"

using pagetest::Page;
using pagetest::TestShell;

namespace {

using Build = std::function<void(Page&)>;
using Command = std::function<BOOL(CLayoutManager&)>;

const Command kFront = [](CLayoutManager& m) { return m.BringToFront(); };
const Command kBack = [](CLayoutManager& m) { return m.SendToBack(); };
const Command kForward = [](CLayoutManager& m) { return m.BringForward(); };
const Command kBackward = [](CLayoutManager& m) { return m.SendBackward(); };
Command DropOn(const char* name) {
  return [name](CLayoutManager& m) {
    CLayoutItem* target = nullptr;
    for (const auto& item : m.m_itemList)
      if (item->m_name == name) target = item.get();
    return m.MoveSelectionBefore(target);
  };
}

// Plain items named by the letters of names, front to back.
Build Plain(const std::string& names) {
  return [names](Page& page) {
    for (char c : names) page.Text(std::string(1, c));
  };
}

// M, A, B, C where C is a frame keeping its date text M in front.
void InFrontText(Page& page) {
  page.Text("A");
  page.Text("B");
  CInsertImageFrameItem* c = page.Frame("C", 1);
  c->SetMacroInFront(TRUE);
  page.Macro(c, CMacroStringItem::kDateTime, "M", RECT{0, 0, 50, 20});
}

// T1 T2 A B: A a frame with its date text T1 and file-name text T2 in front of it.
void FrameWithTexts(Page& page, const char* before, const char* after) {
  for (const char* p = before; *p; ++p) page.Text(std::string(1, *p));
  CInsertImageFrameItem* a = page.Frame("A", 1);
  page.Macro(a, CMacroStringItem::kDateTime, "T1", RECT{0, 0, 50, 20});
  page.Macro(a, CMacroStringItem::kFileName, "T2", RECT{0, 30, 50, 50});
  for (const char* p = after; *p; ++p) page.Text(std::string(1, *p));
}

struct OrderCase {
  const char* why;
  Build build;
  std::initializer_list<const char*> selected;
  Command command;
  const char* expected;
  BOOL dsc = FALSE;
};

const OrderCase kOrderCases[] = {
    {"front: in-front text stays first", InFrontText, {"C"}, kFront, "M C A B"},
    {"front: two selected keep their order", Plain("ABCD"), {"B", "D"}, kFront, "B D A C"},
    {"front: the frame takes its texts", [](Page& p) { FrameWithTexts(p, "X", ""); }, {"A"},
     kFront, "T1 T2 A X"},
    {"back: to the tail", Plain("ABC"), {"A"}, kBack, "B C A"},
    {"back: camera document keeps its back-most item", Plain("ABC"), {"A"}, kBack, "B A C",
     TRUE},
    {"back: camera back-most item itself stays", Plain("ABC"), {"C"}, kBack, "A B C", TRUE},
    {"back: in-front text stays first", InFrontText, {"C"}, kBack, "M A B C"},
    {"forward: over the next unselected item", Plain("ABC"), {"B"}, kForward, "B A C"},
    {"forward: a run jumps as one", Plain("ABCD"), {"B", "C"}, kForward, "B C A D"},
    {"forward: each run over its own blocker", Plain("ABCD"), {"B", "D"}, kForward, "B A D C"},
    {"forward: over a frame and its texts", [](Page& p) { FrameWithTexts(p, "", "B"); }, {"B"},
     kForward, "B T1 T2 A"},
    {"forward: front-most item cannot go further", Plain("ABC"), {"A"}, kForward, "A B C"},
    {"backward: behind the next unselected item", Plain("ABC"), {"A"}, kBackward, "B A C"},
    {"backward: a run jumps as one", Plain("ABCD"), {"A", "B"}, kBackward, "C A B D"},
    {"backward: behind a frame, not between it and its texts",
     [](Page& p) { FrameWithTexts(p, "Y", ""); }, {"Y"}, kBackward, "T1 T2 A Y"},
    {"backward: camera back-most item is no blocker", Plain("ABC"), {"B"}, kBackward, "A B C",
     TRUE},
    {"backward: a frame with its texts", [](Page& p) { FrameWithTexts(p, "", "Z"); }, {"A"},
     kBackward, "Z T1 T2 A"},
    {"drop: before an unselected target", Plain("ABCD"), {"D"}, DropOn("B"), "A D B C"},
    {"drop: all before an unselected target", Plain("ABCD"), {"A", "B", "D"}, DropOn("C"),
     "A B D C"},
    {"drop: after a selected target, in order", Plain("ABCDE"), {"B", "D", "E"}, DropOn("B"),
     "A B D E C"},
    {"drop: on a frame lands before its texts", [](Page& p) { FrameWithTexts(p, "X", "Q"); },
     {"Q"}, DropOn("A"), "X Q T1 T2 A"},
    {"drop: on the head brings to front", Plain("ABC"), {"C"}, DropOn("A"), "C A B"},
    {"drop: null target sends to back", Plain("ABC"), {"A"}, DropOn("none"), "B C A"},
};

TEST(EditOrderTest, CommandsGiveTheOrder) {
  for (const OrderCase& c : kOrderCases) {
    SCOPED_TRACE(c.why);
    TestShell services;
    services.dscFrame = c.dsc;
    Page page;
    c.build(page);
    page.Select(c.selected);
    const std::string before = page.Order();
    EXPECT_TRUE(c.command(page.manager));
    EXPECT_EQ(page.Order(), c.expected);
    const bool moved = before != c.expected;
    // Only a real move leaves a record (and tells the view); undoing it restores the order.
    EXPECT_EQ(dynamic_cast<CChangeOrderUndoInfo*>(page.manager.m_pUndoInfo.get()) != nullptr,
              moved);
    EXPECT_EQ(services.LayoutCodes(), moved ? "4 1" : "");
    if (!moved) continue;
    EXPECT_TRUE(page.manager.Undo());
    EXPECT_EQ(page.Order(), before);
    EXPECT_TRUE(page.manager.Undo());
    EXPECT_EQ(page.Order(), c.expected);
  }
}

TEST(EditOrderTest, ACommandThatMovesNothingKeepsTheLastRecord) {
  TestShell services;
  Page page;
  Plain("ABC")(page);
  page.Select({"C"});
  ASSERT_TRUE(page.manager.SendToBack());  // C is at the back already
  ASSERT_TRUE(page.manager.BringToFront());
  EXPECT_EQ(page.Order(), "C A B");
  CUndoInfo* record = page.manager.m_pUndoInfo.get();
  ASSERT_NE(record, nullptr);
  services.ClearLayoutCodes();
  for (const Command& c : {kFront, kForward, DropOn("C")}) {
    EXPECT_TRUE(c(page.manager));
    EXPECT_EQ(page.manager.m_pUndoInfo.get(), record);
  }
  EXPECT_EQ(services.LayoutCodes(), "");
  ASSERT_TRUE(page.manager.Undo());
  EXPECT_EQ(page.Order(), "A B C");
}

}  // namespace
