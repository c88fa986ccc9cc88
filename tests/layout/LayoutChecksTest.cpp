// The checks before save, export and print; line and frame numbers; items by position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"

namespace {

// Appends a new item to the page, whose list then owns it. The returned pointer is only borrowed
// and is valid until the item leaves the list or the page is destroyed.
template <typename T>
T* Add(CLayoutManager* page) {
  auto* item = new T;
  page->m_itemList.emplace_back(item);
  return item;
}

CInsertImageFrameItem* AddFrame(CLayoutManager* page, int number, BOOL visible = TRUE) {
  auto* frame = Add<CInsertImageFrameItem>(page);
  frame->SetFrameNumber(number);
  frame->SetVisible(visible);
  // A marker: a test that finds another name afterwards knows that the frame was renamed.
  frame->m_name = "old";
  return frame;
}

// Collects the frame numbers in list order; items that are not insert frames fail the cast and are
// passed over.
std::vector<int> Numbers(const CLayoutManager& page) {
  std::vector<int> numbers;
  for (const auto& item : page.m_itemList)
    if (auto* frame = dynamic_cast<CInsertImageFrameItem*>(item.get()))
      numbers.push_back(frame->GetFrameNumber());
  return numbers;
}

// A visible string item passes when its shape can be scaled so that both sides lie within 160 to
// 4095. A height of 100 needs a factor of 1.6 to reach 160, which takes a width of 1000 to 1600
// but a width of 3000 to 4800, past the upper limit.
TEST(LayoutChecksTest, StringItemSizesMustFitTheExportRange) {
  const struct {
    const char* why;
    LONG w, h;
    BOOL visible;
    BOOL want;
  } cases[] = {
      {"5000 x 100: inside 4095 it is 4095 x 82", 5000, 100, TRUE, FALSE},
      {"1000 x 100: covering 160 it is 1600 x 160", 1000, 100, TRUE, TRUE},
      {"3000 x 100: covering 160 it is 4800 x 160", 3000, 100, TRUE, FALSE},
      {"an invisible one is not checked", 5000, 100, FALSE, TRUE},
      {"inside the range", 160, 4095, TRUE, TRUE},
      {"4096 x 200: inside 4095 it is 4095 x 199", 4096, 200, TRUE, TRUE},
      {"no width cannot be rendered", 0, 300, TRUE, FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    CLayoutManager page;
    // An item of another kind comes first, so the check has to pass over it to reach the text.
    Add<CLineItem>(&page);
    auto* text = Add<CStringItem>(&page);
    const RECT r{10, 20, 10 + c.w, 20 + c.h};
    text->SetRect(&r);
    text->SetVisible(c.visible);
    EXPECT_EQ(page.CheckStringItemSizes(), c.want);
  }
  CLayoutManager page;
  const RECT thin{0, 0, 5000, 100};
  Add<CMacroStringItem>(&page)->SetRect(&thin);  // macro texts are not string items
  EXPECT_TRUE(page.CheckStringItemSizes());
}

// The count covers visible items and is -1 when there is nothing worth printing. Placeholders are
// counted as long as something else is visible, but a page with nothing except placeholders gives
// -1.
TEST(LayoutChecksTest, PrintableItemsLeaveOutPagesOfEmptyPlaceholders) {
  CLayoutManager page;
  EXPECT_EQ(page.CountPrintableItems(), -1);
  auto* frame = AddFrame(&page, 1);
  frame->SetImagePath("");
  CLineItem* line = Add<CLineItem>(&page);
  // The frame without picture is counted here because the visible line already makes the page
  // worth printing.
  EXPECT_EQ(page.CountPrintableItems(), 2);
  auto* text = Add<CMacroStringItem>(&page);
  text->SetLinkedFrame(frame);
  EXPECT_EQ(page.CountPrintableItems(), 3);
  line->SetVisible(FALSE);
  EXPECT_EQ(page.CountPrintableItems(), -1);  // a frame without picture and its text
  ASSERT_TRUE(page.RemoveItem(line));
  EXPECT_EQ(page.CountPrintableItems(), -1);
  frame->SetImagePath("C:\\photo.jpg");
  // The picture turns the frame into real content, and the text linked to it counts along with it:
  // 2.
  EXPECT_EQ(page.CountPrintableItems(), 2);
  text->SetLinkedFrame(nullptr);  // a text without frame is a placeholder
  frame->SetVisible(FALSE);
  EXPECT_EQ(page.CountPrintableItems(), -1);
  frame->SetImagePath("");
}

TEST(LayoutChecksTest, ItemsByPositionFromTheFront) {
  CLayoutManager page;
  CLineItem* a = Add<CLineItem>(&page);
  CStringItem* b = Add<CStringItem>(&page);
  EXPECT_EQ(page.GetItemAt(0), a);
  EXPECT_EQ(page.GetItemAt(1), b);
  EXPECT_EQ(page.GetItemAt(2), nullptr);
  EXPECT_EQ(page.GetItemAt(-1), nullptr);
  EXPECT_EQ(page.GetItemIndex(b), 1);
  // The two failures differ: -1 is for a null pointer, -2 for an item that is not on this page.
  EXPECT_EQ(page.GetItemIndex(nullptr), -1);
  CLayoutManager other;
  CLineItem* foreign = Add<CLineItem>(&other);
  EXPECT_EQ(page.GetItemIndex(foreign), -2);
}

TEST(LayoutChecksTest, NextNumbersAreTheLowestFree) {
  CLayoutManager page;
  EXPECT_EQ(page.GetNextLineNumber(), 1);
  EXPECT_EQ(page.GetNextFrameNumber(), 1);
  // Lines and frames get the same gap at 3, and each kind is numbered on its own, so neither uses
  // up the other's numbers.
  for (SHORT n : {1, 2, 4}) Add<CLineItem>(&page)->SetNumber(n);
  for (int n : {1, 2, 4}) AddFrame(&page, n);
  Add<CStringItem>(&page);
  EXPECT_EQ(page.GetNextLineNumber(), 3);
  EXPECT_EQ(page.GetNextFrameNumber(), 3);
}

// Distinct numbers are replaced by their rank, counted from 1, and equal numbers stay equal. Rank
// follows the old number and not the list position, so 9, 3, 6 become 3, 1, 2. With visibleOnly,
// hidden frames keep their numbers and these are skipped: with 1 hidden, 3 and 4 become 2 and 3. A
// number of 0 is neither changed nor counted.
TEST(LayoutChecksTest, RenumberFramesClosesGapsInOrder) {
  struct Case {
    const char* why;
    std::vector<int> numbers;
    std::vector<bool> visible;
    BOOL visibleOnly;
    std::vector<int> want;
    BOOL changed;
  } cases[] = {
      {"2, 5, 5 become 1, 2, 2", {2, 5, 5}, {true, true, true}, FALSE, {1, 2, 2}, TRUE},
      {"1, 2, 3 stay", {1, 2, 3}, {true, true, true}, FALSE, {1, 2, 3}, FALSE},
      {"order kept from the list", {9, 3, 6}, {true, true, true}, FALSE, {3, 1, 2}, TRUE},
      {"invisible counted without visibleOnly", {4, 2}, {false, true}, FALSE, {2, 1}, TRUE},
      {"visible only: the invisible frame keeps its number", {3, 5, 8}, {false, true, true},
       TRUE, {3, 1, 2}, TRUE},
      {"visible only: no number an invisible frame holds", {1, 3, 4}, {false, true, true}, TRUE,
       {1, 2, 3}, TRUE},
      {"visible only, nothing to lower", {1, 2, 3}, {false, true, true}, TRUE, {1, 2, 3}, FALSE},
      {"visible only, hidden numbers skipped", {1, 2, 5, 7}, {true, false, true, true}, TRUE,
       {1, 2, 3, 4}, TRUE},
      {"a frame without number is left alone", {0, 1}, {true, true}, FALSE, {0, 1}, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CLayoutManager page;
    page.m_strFrameNameFormat = "Frame %d";
    std::vector<CInsertImageFrameItem*> frames;
    for (size_t i = 0; i < c.numbers.size(); ++i)
      frames.push_back(AddFrame(&page, c.numbers[i], c.visible[i] ? TRUE : FALSE));
    // A line that already holds number 1 must not keep a frame from getting it.
    Add<CLineItem>(&page)->SetNumber(1);
    EXPECT_EQ(page.RenumberFrames(c.visibleOnly), c.changed);
    EXPECT_EQ(Numbers(page), c.want);
    for (size_t i = 0; i < frames.size(); ++i) {
      const bool renumbered = c.want[i] != c.numbers[i];
      // The name is rebuilt from the page's format only when the number changes; other frames keep
      // the name they had.
      EXPECT_EQ(frames[i]->m_name, renumbered ? "Frame " + std::to_string(c.want[i]) : "old");
    }
  }
}

// Codes 0 and 1 form one family, 2 and 3 another, and -1 matches only itself. Every selected frame
// has to belong to the family asked for, so one stray frame makes the answer FALSE, and so does an
// empty selection.
TEST(LayoutChecksTest, SelectedAspectRatioMatchesByFamily) {
  const struct {
    const char* why;
    std::vector<int> selected;
    int code;
    BOOL want;
  } cases[] = {
      {"3:2 family from 0", {0, 1}, 0, TRUE},
      {"3:2 family from 1", {1}, 1, TRUE},
      {"4:3 family from 3", {2, 3}, 3, TRUE},
      {"4:3 asked of a 3:2 frame", {2, 0}, 2, FALSE},
      {"free matches only free", {-1}, -1, TRUE},
      {"free asked of a 3:2 frame", {-1, 0}, -1, FALSE},
      {"nothing selected", {}, 0, FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    CLayoutManager page;
    AddFrame(&page, 9)->SetAspectRatio(3);  // not selected, never asked
    for (int code : c.selected) {
      auto* frame = AddFrame(&page, 1);
      frame->SetAspectRatio(code);
      frame->SetSelected(TRUE);
    }
    EXPECT_EQ(page.IsSelectedAspectRatio(c.code), c.want);
  }
}

}  // namespace
