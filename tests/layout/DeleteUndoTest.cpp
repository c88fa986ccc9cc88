// Deletion and its undo: frame numbers freed and given back, texts rebuilt in front of their
// frame, the alternation of delete and restore, and the rule that a list change which frees items
// never leaves a record pointing at them.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>

#include "layout/AddUndoInfo.h"
#include "layout/ChangeStateUndoInfo.h"
#include "layout/DeleteUndoInfo.h"
#include "tests/foundation/FakeModalServices.h"
#include "tests/layout/FakeLayoutServices.h"
#include "tests/layout/MemoryClipboard.h"
#include "tests/layout/PageInvariants.h"
#include "tests/layout/PageTestSupport.h"

using pagetest::Page;
using pagetest::TestShell;
using pagetest::PageIsSound;

namespace {

// Walks the item list from its front, so index 0 is the frontmost item. The index has to be
// smaller than the list's size, since advancing past the end is undefined. The list keeps
// ownership: the pointer is good only until the item is removed.
CLayoutItem* At(CLayoutManager& m, int index) {
  auto it = m.m_itemList.begin();
  std::advance(it, index);
  return it->get();
}

// The manager holds one record at a time, and each Undo replaces it with its opposite. After the
// deletion it is a CDeleteUndoInfo; undoing that leaves a CAddUndoInfo, whose own undo deletes the
// frame again. A second call of Undo therefore works as the redo.
TEST(DeleteUndoTest, DeletingFrameTwoRenumbersAndUndoAlternates) {
  TestShell services;
  Page page;
  // A frame that gets a new number is renamed through this format, so the expected "Frame 2" after
  // the deletion is the former "Frame 3".
  page.manager.m_strFrameNameFormat = "Frame %d";
  page.Frame("Frame 1", 1);
  page.Frame("Frame 2", 2)->SetSelected(TRUE);
  page.Frame("Frame 3", 3);
  const std::string whole = page.Numbers();

  ASSERT_TRUE(page.manager.DeleteSelection());
  EXPECT_EQ(page.Numbers(), "Frame 1:1 Frame 2:2");
  EXPECT_EQ(services.LayoutCodes(), "3 1");
  EXPECT_TRUE(services.ToolBoxCurrentItemCleared());
  auto* record = dynamic_cast<CDeleteUndoInfo*>(page.manager.m_pUndoInfo.get());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->m_freedNumbers, (std::vector<UINT>{2}));
  // Frame 2 stood second from the front, and places count from 0. The undo needs this place to put
  // the frame back between its neighbours.
  EXPECT_EQ(record->m_items.at(0)->zIndex, 1);

  // The second round runs on records made by Undo itself, not by DeleteSelection, so it shows that
  // those carry as much as the first one did.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // The codes add up over calls. Without clearing, those of the deletion, or of the last redo,
    // would stand in front of the ones checked here.
    services.ClearLayoutCodes();
    ASSERT_TRUE(page.manager.Undo());
    // The restored frame is 2 again, the other one back to 3.
    EXPECT_EQ(page.Numbers(), whole);
    EXPECT_EQ(services.LayoutCodes(), "3 1*");
    EXPECT_NE(dynamic_cast<CAddUndoInfo*>(page.manager.m_pUndoInfo.get()), nullptr);
    ASSERT_TRUE(page.manager.Undo());
    EXPECT_EQ(page.Numbers(), "Frame 1:1 Frame 2:2");
    EXPECT_NE(dynamic_cast<CDeleteUndoInfo*>(page.manager.m_pUndoInfo.get()), nullptr);
  }
}

TEST(DeleteUndoTest, FreedNumbersAreOnlyThoseNoOtherFrameCarries) {
  // A number is freed when its last carrier goes, and every remaining frame drops by the count of
  // freed numbers below its own. In the last case frames 1 and 3 go: the frame numbered 2 has one
  // freed number below it and becomes 1, the frame numbered 5 has two and becomes 3. In the first
  // case c still carries 2 after b is gone, so nothing moves.
  const struct {
    const char* why;
    std::vector<int> numbers;
    std::vector<int> selected;  // indices from the front
    std::vector<UINT> freed;
    const char* after;  // the remaining frames as name:number
  } cases[] = {
      {"a shared number is not freed", {1, 2, 2, 3}, {1}, {}, "a:1 c:2 d:3"},
      {"both carriers deleted free it once", {1, 2, 2, 3}, {1, 2}, {2}, "a:1 N2:2"},
      {"two freed numbers below lower a frame by two", {1, 2, 3, 5}, {0, 2}, {1, 3}, "N1:1 N3:3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TestShell services;
    Page page;
    page.manager.m_strFrameNameFormat = "N%d";
    const char* names[] = {"a", "b", "c", "d"};
    for (std::size_t i = 0; i < c.numbers.size(); ++i) page.Frame(names[i], c.numbers[i]);
    for (int i : c.selected) At(page.manager, i)->SetSelected(TRUE);
    // The probe is filled while the selected frames are still in the list. Collecting must change
    // neither the selection nor the numbers, because DeleteSelection starts from the same page
    // right after it.
    CDeleteUndoInfo probe;
    ASSERT_TRUE(page.manager.CollectFreedFrameNumbers(&probe));
    EXPECT_EQ(probe.m_freedNumbers, c.freed);
    ASSERT_TRUE(page.manager.DeleteSelection());
    // A renumbered frame is renamed by the format; the others keep their names.
    EXPECT_EQ(page.Numbers(), c.after);
  }
  // Both steps answer a null record with FALSE, here on a manager without items.
  EXPECT_FALSE(CLayoutManager().CollectFreedFrameNumbers(nullptr));
  EXPECT_FALSE(CLayoutManager().CompactFrameNumbers(nullptr));
}

// The texts go with their frame, and the undo makes new ones. That is why the test looks them up
// by their place in the list afterwards and does not touch a pointer taken before the deletion.
TEST(DeleteUndoTest, UndoRebuildsTheTextsDirectlyInFrontOfTheFrame) {
  TestShell services;
  Page page;
  page.Text("X");
  CInsertImageFrameItem* frame = page.Frame("F", 1);
  // The two texts differ in kind, rectangle and direction, so a value swapped between them or left
  // at a default shows up below.
  const RECT dateRect{10, 320, 200, 350};
  const RECT nameRect{10, 360, 300, 390};
  page.Macro(frame, CMacroStringItem::kDateTime, "D", dateRect, 1);
  page.Macro(frame, CMacroStringItem::kFileName, "N", nameRect, 3);
  page.Text("Y");
  // The rebuilt texts have to come back at the page's zoom, so it is set to 0.45 before the
  // deletion and compared on each text after the undo.
  page.manager.SetZoomAll(0.45f, FALSE);
  frame->SetSelected(TRUE);
  // Texts are placed directly in front of their frame, in the order they were added, and not at
  // the end of the list. Y, added last, stays behind F.
  ASSERT_EQ(page.Order(), "X D N F Y");

  ASSERT_TRUE(page.manager.DeleteSelection());
  EXPECT_EQ(page.Order(), "X Y");
  ASSERT_TRUE(page.manager.Undo());
  // The size is asserted first because the lookups below go as far as index 3 and must not run
  // past the end.
  ASSERT_EQ(page.manager.m_itemList.size(), 5u);
  auto* date = dynamic_cast<CMacroStringItem*>(At(page.manager, 1));
  auto* name = dynamic_cast<CMacroStringItem*>(At(page.manager, 2));
  auto* restored = dynamic_cast<CInsertImageFrameItem*>(At(page.manager, 3));
  ASSERT_NE(date, nullptr);
  ASSERT_NE(name, nullptr);
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->m_name, "F");
  EXPECT_EQ(date->GetKind(), CMacroStringItem::kDateTime);
  EXPECT_EQ(date->GetRect(FALSE), dateRect);
  EXPECT_EQ(date->GetDirection(), 1);
  EXPECT_EQ(name->GetKind(), CMacroStringItem::kFileName);
  EXPECT_EQ(name->GetRect(FALSE), nameRect);
  EXPECT_EQ(name->GetDirection(), 3);
  for (CMacroStringItem* text : {date, name}) {
    // The link runs both ways: each text points at its frame, and the frame points at its texts.
    // Both ends have to name the new objects, and the exposure link stays null because the frame
    // had no such text.
    EXPECT_EQ(text->GetLinkedFrame(), restored);
    EXPECT_FALSE(text->IsHidden());
    EXPECT_TRUE(text->IsSelected());
    EXPECT_FLOAT_EQ(text->GetZoom(), 0.45f);
  }
  EXPECT_EQ(restored->GetDateItem(), date);
  EXPECT_EQ(restored->GetExposureItem(), nullptr);
  EXPECT_EQ(restored->GetFileNameItem(), name);
  EXPECT_TRUE(PageIsSound(page.manager));

  // The texts belong to the addition record: undoing it takes them with the frame.
  ASSERT_TRUE(page.manager.Undo());
  EXPECT_EQ(page.Order(), "X Y");
  EXPECT_TRUE(PageIsSound(page.manager));
}

// A stood at 0 and C at 2. With places counted in the full list, going back in rising order works:
// A into "B D" at 0 gives "A B D", then C at 2 gives "A B C D". Putting C back first would end in
// "A B D C".
TEST(DeleteUndoTest, TwoSeparateItemsReturnToTheirPlaces) {
  TestShell services;
  Page page;
  for (const char* n : {"A", "B", "C", "D"}) page.Text(n);
  page.Select({"A", "C"});
  ASSERT_TRUE(page.manager.DeleteSelection());
  EXPECT_EQ(page.Order(), "B D");
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(page.manager.Undo());
    EXPECT_EQ(page.Order(), "A B C D");
    ASSERT_TRUE(page.manager.Undo());
    EXPECT_EQ(page.Order(), "B D");
  }
}

// A deletion that finds nothing to delete still returns TRUE, but it neither replaces the record
// nor sends a layout code. A text alone does not count while its frame is unselected: it stays on
// the page even when selected.
TEST(DeleteUndoTest, DeletingNothingKeepsTheLastRecordAndSaysNothing) {
  const struct {
    const char* why;
    bool selectText;
  } cases[] = {{"nothing selected", false}, {"only a text of an unselected frame", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TestShell services;
    Page page;
    page.Text("A");
    CInsertImageFrameItem* frame = page.Frame("F", 1);
    CMacroStringItem* text = page.Macro(frame, CMacroStringItem::kDateTime, "T", RECT{0, 0, 9, 9});
    page.Select({"A"});
    ASSERT_TRUE(page.manager.DeleteSelection());
    // Kept only to compare addresses. The manager owns the record, and the same address afterwards
    // means that it was not replaced.
    CUndoInfo* record = page.manager.m_pUndoInfo.get();
    services.ClearLayoutCodes();
    if (c.selectText) text->SetSelected(TRUE);
    EXPECT_TRUE(page.manager.DeleteSelection());
    EXPECT_EQ(page.Order(), "T F");
    EXPECT_EQ(page.manager.m_pUndoInfo.get(), record);
    EXPECT_EQ(services.LayoutCodes(), "");
  }
}

// With B deleted, A is already in front, so BringToFront succeeds without changing the order. Had
// it stored a record of its own, the Undo below would take back that empty step and B would stay
// lost.
TEST(DeleteUndoTest, BringToFrontOnTheFrontItemLeavesTheDeletionUndoable) {
  TestShell services;
  Page page;
  for (const char* n : {"A", "B", "C"}) page.Text(n);
  page.Select({"B"});
  ASSERT_TRUE(page.manager.DeleteSelection());
  page.Select({"A"});
  ASSERT_TRUE(page.manager.BringToFront());
  ASSERT_TRUE(page.manager.Undo());
  EXPECT_EQ(page.Order(), "A B C");
}

// A record that reports its own end.
struct WatchedRecord : CChangeStateUndoInfo {
  // The flag lives in the test, because a record that has been destroyed can no longer be asked
  // anything.
  bool* gone;
  explicit WatchedRecord(bool* flag) : gone(flag) {}
  ~WatchedRecord() override { *gone = true; }
};

// A record refers to items by plain pointers while the list owns them. Once the victim is freed, a
// record kept alive would let the next Undo reach into released memory, so each way of freeing it
// has to drop the record too.
TEST(DeleteUndoTest, AListChangeThatFreesAnItemDiscardsTheRecordPointingAtIt) {
  const struct {
    const char* why;
    std::function<void(Page&, CLayoutItem* victim)> change;
  } cases[] = {
      {"deleting it", [](Page& p, CLayoutItem* v) {
         // Clears whatever else is selected, so that the victim alone is deleted.
         p.manager.SelectAll(FALSE);
         v->SetSelected(TRUE);
         p.manager.DeleteSelection();
       }},
      {"removing it", [](Page& p, CLayoutItem* v) { p.manager.RemoveItem(v); }},
      {"emptying the page", [](Page& p, CLayoutItem*) { p.manager.Clear(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TestShell services;
    Page page;
    page.Text("A");
    CLayoutItem* victim = page.Text("B");
    bool gone = false;
    auto record = std::make_unique<WatchedRecord>(&gone);
    record->AddItem(victim);
    // Ownership passes to the manager here; from now on the flag is the test's only view of the
    // record.
    page.manager.SetUndoInfo(std::move(record));
    c.change(page, victim);
    EXPECT_TRUE(gone);
    EXPECT_TRUE(PageIsSound(page.manager));
  }
  // The undo of an addition frees the added items: its record gives way to the deletion's.
  TestShell services;
  Page page;
  CLayoutItem* pasted = page.Text("P");
  auto added = std::make_unique<CAddUndoInfo>();
  // Built by hand to look as if P had just been added. Its undo frees P, so the pointer must not
  // be used after the Undo below.
  added->m_items.push_back(pasted);
  page.manager.SetUndoInfo(std::move(added));
  ASSERT_TRUE(page.manager.Undo());
  EXPECT_EQ(page.Order(), "");
  EXPECT_NE(dynamic_cast<CDeleteUndoInfo*>(page.manager.m_pUndoInfo.get()), nullptr);
  EXPECT_TRUE(PageIsSound(page.manager));
}

TEST(DeleteUndoTest, AnAdditionRecordWhoseItemsAreGoneIsDropped) {
  TestShell services;
  Page page;
  page.Text("A");
  // This item was never in the page's list. The undo finds no match for the record's pointer,
  // returns FALSE, drops the record and leaves A alone. It must not free what the list does not
  // own, and this object lives on the stack.
  CStringItem elsewhere;
  auto added = std::make_unique<CAddUndoInfo>();
  added->m_items.push_back(&elsewhere);
  page.manager.SetUndoInfo(std::move(added));
  EXPECT_FALSE(page.manager.Undo());
  EXPECT_EQ(page.manager.m_pUndoInfo, nullptr);
  EXPECT_EQ(page.Order(), "A");
  EXPECT_EQ(services.LayoutCodes(), "");

  // An empty one is no change at all.
  page.manager.SetUndoInfo(std::make_unique<CAddUndoInfo>());
  EXPECT_FALSE(page.manager.Undo());
  EXPECT_EQ(services.LayoutCodes(), "");
}

// Cut and DeleteSelection both have to record the names of the texts, since the undo builds the
// texts anew. Order lists items by name, so one comparison covers the names and the sequence.
TEST(DeleteUndoTest, TextsRemadeByAnUndoKeepTheirNames) {
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut" : "delete");
    TestShell services;
    pagetest::MemoryClipboard clipboard;
    Page page;
    CInsertImageFrameItem* frame = page.Frame("F", 1);
    page.Macro(frame, CMacroStringItem::kDateTime, "撮影日", RECT{10, 320, 200, 350});
    page.Macro(frame, CMacroStringItem::kExposure, "露出", RECT{10, 360, 200, 390});
    page.Macro(frame, CMacroStringItem::kFileName, "名前", RECT{10, 400, 300, 430});
    frame->SetSelected(TRUE);
    const std::string before = page.Order();
    ASSERT_TRUE(cut ? page.manager.Cut() : page.manager.DeleteSelection());
    // Only the frame was selected by hand, yet its three texts leave the page with it.
    ASSERT_EQ(page.Order(), "");
    ASSERT_TRUE(page.manager.Undo());
    EXPECT_EQ(page.Order(), before) << "every text back with its name";
    // And again after a redo and a second undo.
    ASSERT_TRUE(page.manager.Undo());
    // The Undo before this one deleted the rebuilt frame and texts again, so the names must also
    // survive a record made from rebuilt items.
    ASSERT_TRUE(page.manager.Undo());
    EXPECT_EQ(page.Order(), before);
    EXPECT_TRUE(PageIsSound(page.manager));
  }
}

// Drawing a frame, or pasting frames, takes numbers the page has free; undoing that gives the
// page back as it was, the other frames' numbers included, and the redo renumbers nothing.
TEST(DeleteUndoTest, UndoingAnAdditionLeavesTheOtherFramesNumbers) {
  struct Case {
    const char* why;
    std::function<void(Page&)> add;
    // The page starts with 1 and 3, so the drawn frame takes the gap and becomes 2. Undoing it
    // frees 2, and the renumbering of an ordinary deletion would then lower frame 3 to 2. The undo
    // of an addition has to skip that step.
    const char* added;  // the frame numbers after the addition, front to back
  } cases[] = {
      {"a frame drawn with the mouse",
       [](Page& p) {
         CLayoutManager& m = p.manager;
         m.m_nTool = CLayoutManager::kToolFrame;
         // The drag starts clear of the two frames, which end at x = 900 and y = 300, so it draws
         // a new frame and does not grab an existing one.
         m.OnLButtonDown(0, POINT{1000, 1000});
         m.OnMouseMove(MK_LBUTTON, POINT{1100, 1100});
         m.OnMouseMove(MK_LBUTTON, POINT{1400, 1300});
         m.OnLButtonUp(0, POINT{1400, 1300});
       },
       "Frame 2:2 Frame 1:1 Frame 3:3"},
      {"frames 1 and 3 pasted",
       [](Page& p) {
         p.manager.SelectAll(TRUE);
         // A failed ASSERT in here leaves only the lambda. The check of c.added after the call is
         // what stops the test itself.
         ASSERT_TRUE(p.manager.Copy());
         ASSERT_TRUE(p.manager.Paste());
       },
       "Frame 1:1 Frame 2:2 Frame 1:1 Frame 3:3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TestShell services;
    pagetest::MemoryClipboard clipboard;
    Page page;
    page.Frame("Frame 1", 1, RECT{0, 0, 400, 300});
    page.Frame("Frame 3", 3, RECT{500, 0, 900, 300});
    const std::string before = page.Numbers();
    c.add(page);
    ASSERT_EQ(page.Numbers(), c.added);
    // In each round the first Undo takes the addition away and the second puts it back, with the
    // same numbers it had the first time.
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      ASSERT_TRUE(page.manager.Undo());
      EXPECT_EQ(page.Numbers(), before);
      ASSERT_TRUE(page.manager.Undo());
      EXPECT_EQ(page.Numbers(), c.added);
      EXPECT_TRUE(PageIsSound(page.manager));
    }
  }
}

}  // namespace
