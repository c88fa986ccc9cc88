// Questions about the selection: counts, kinds, the frame rules and the shared line style.
#include <gtest/gtest.h>

#include <memory>

#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"

namespace {

// Appends directly to the list, which then owns the item, so list order is call order and none of
// AddItem's placement applies. Selection and visibility are set once the item is on the page.
template <typename T>
T* Add(CLayoutManager* page, BOOL selected, BOOL visible = TRUE) {
  auto* item = new T;
  page->m_itemList.emplace_back(item);
  item->SetSelected(selected);
  item->SetVisible(visible);
  return item;
}

// The link runs only from text to frame; the frame does not know this text until a caller sets one
// of its slots. The text is selected last, when its frame is already linked.
CMacroStringItem* AddText(CLayoutManager* page, CInsertImageFrameItem* frame, BOOL selected) {
  auto* text = Add<CMacroStringItem>(page, FALSE);
  text->SetLinkedFrame(frame);
  text->SetSelected(selected);
  return text;
}

// Only 0 and 1 filter by selection or visibility; values such as -1, 2, 5 or 7 let both states
// through. With -1, -1 and no kind the answer is the plain list size, 5 with the null entry, while
// 2, 2 walks the items and gives 4.
TEST(LayoutSelectionTest, CountItemsFiltersBySelectionVisibilityAndKind) {
  CLayoutManager page;
  Add<CLineItem>(&page, TRUE, FALSE);
  Add<CLineItem>(&page, TRUE, TRUE);
  Add<CLineItem>(&page, FALSE, FALSE);
  Add<CStringItem>(&page, TRUE, FALSE);
  page.m_itemList.emplace_back(nullptr);
  const struct {
    const char* why;
    int selected, visible;
    // A kind also matches classes derived from it, so CLayoutItem takes in lines and strings: the
    // two invisible lines and the invisible string make 3.
    const CRuntimeClass* kind;
    int want;
  } cases[] = {
      {"the list's count, null entry included", -1, -1, nullptr, 5},
      {"no filter", 2, 2, nullptr, 4},
      {"selected invisible lines", 1, 0, RUNTIME_CLASS(CLineItem), 1},
      {"selected of any visibility", 1, -1, nullptr, 3},
      {"unselected", 0, 7, nullptr, 1},
      {"invisible layout items", 5, 0, RUNTIME_CLASS(CLayoutItem), 3},
      {"lines", -1, -1, RUNTIME_CLASS(CLineItem), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(page.CountItems(c.selected, c.visible, c.kind), c.want);
  }
}

// Front-most means nearest the head of the list. The string at the head is not selected and is
// passed over, so the base class CLayoutItem finds the line at index 1, and a kind with nothing
// selected gives null.
TEST(LayoutSelectionTest, FirstSelectedIsTheFrontMostOfItsKind) {
  CLayoutManager page;
  Add<CStringItem>(&page, FALSE);
  CLineItem* line = Add<CLineItem>(&page, TRUE);
  CStringItem* text = Add<CStringItem>(&page, TRUE);
  Add<CLineItem>(&page, TRUE);
  EXPECT_EQ(page.GetFirstSelected(RUNTIME_CLASS(CLineItem)), line);
  EXPECT_EQ(page.GetFirstSelected(RUNTIME_CLASS(CStringItem)), text);
  EXPECT_EQ(page.GetFirstSelected(RUNTIME_CLASS(CLayoutItem)), line);
  EXPECT_EQ(page.GetFirstSelected(RUNTIME_CLASS(CMacroStringItem)), nullptr);
}

// At least one selected item must be of the class. Exclusive also rules out selected items of
// other kinds, except that a frame's linked text is let through unless noLinkedMacros is set;
// visibleOnly leaves invisible items out of the question.
TEST(LayoutSelectionTest, SelectionOfClassWithTheLinkedTextRule) {
  const CRuntimeClass* frames = RUNTIME_CLASS(CInsertImageFrameItem);
  struct Case {
    const char* why;
    bool frameSelected, textSelected, lineSelected, lineVisible;
    BOOL exclusive, visibleOnly, noLinkedMacros;
    BOOL want;
  } cases[] = {
      {"frame alone, exclusive", true, false, false, true, TRUE, FALSE, FALSE, TRUE},
      {"frame and its text, exclusive", true, true, false, true, TRUE, FALSE, FALSE, TRUE},
      {"frame and its text, no linked texts", true, true, false, true, TRUE, FALSE, TRUE, FALSE},
      {"frame and a line, exclusive", true, false, true, true, TRUE, FALSE, FALSE, FALSE},
      {"frame and a line, not exclusive", true, false, true, true, FALSE, FALSE, FALSE, TRUE},
      {"frame and an invisible line, visible only", true, false, true, false, TRUE, TRUE, FALSE,
       TRUE},
      {"only the text", false, true, false, true, FALSE, FALSE, FALSE, FALSE},
      {"nothing selected", false, false, false, true, FALSE, FALSE, FALSE, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CLayoutManager page;
    auto* frame = Add<CInsertImageFrameItem>(&page, FALSE);
    CMacroStringItem* text = AddText(&page, frame, FALSE);
    Add<CLineItem>(&page, c.lineSelected, c.lineVisible);
    // The frame is selected before SetDateItem links the text back to it. In the other order,
    // selecting the frame would select the text as well.
    frame->SetSelected(c.frameSelected);  // selects its linked texts too, when set
    frame->SetDateItem(text);
    // Set last so that the row's own value decides, whatever happened to the frame before.
    text->SetSelected(c.textSelected);
    EXPECT_EQ(page.IsSelectionOfClass(frames, c.exclusive, c.visibleOnly, c.noLinkedMacros),
              c.want);
  }
}

// A selected text stands for its frame, so the question is whether the whole selection leads to
// one frame. Text A alone gives frame A and TRUE; frame A with text B leads to two frames and
// gives FALSE.
TEST(LayoutSelectionTest, SingleFrameSelectionIsOneFrameWithItsTexts) {
  struct Case {
    const char* why;
    bool frameA, textA, frameB, textB, line;
    BOOL want;
  } cases[] = {
      {"one frame", true, false, false, false, false, TRUE},
      {"one frame's text without the frame", false, true, false, false, false, TRUE},
      {"frame and its own text", true, true, false, false, false, TRUE},
      {"frame and another frame's text", true, false, false, true, false, FALSE},
      {"two frames", true, false, true, false, false, FALSE},
      {"frame and a line", true, false, false, false, true, FALSE},
      {"nothing", false, false, false, false, false, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CLayoutManager page;
    auto* a = Add<CInsertImageFrameItem>(&page, c.frameA);
    auto* b = Add<CInsertImageFrameItem>(&page, c.frameB);
    AddText(&page, a, c.textA);
    AddText(&page, b, c.textB);
    Add<CLineItem>(&page, c.line);
    EXPECT_EQ(page.IsSingleFrameSelected(), c.want);
  }
  CLayoutManager page;
  // With no frame to stand for, the text makes the answer FALSE even though it is the only thing
  // selected.
  Add<CMacroStringItem>(&page, TRUE);  // a text without frame
  EXPECT_FALSE(page.IsSingleFrameSelected());
}

TEST(LayoutSelectionTest, SharedFramePictureAndLineSettings) {
  CLayoutManager page;
  // With nothing selected, the shared settings answer FALSE, the width is 0 and the colour is -1,
  // which no RGB value equals.
  EXPECT_FALSE(page.IsSelectedPlacement(0));
  EXPECT_FALSE(page.IsSelectedRotation(0));
  EXPECT_FALSE(page.IsSelectedAspectFixed());
  EXPECT_EQ(page.GetSelectedLineWidth(), 0);
  EXPECT_EQ(page.GetSelectedLineColor(), static_cast<COLORREF>(-1));
  EXPECT_FALSE(page.HasSelectedAutoRotation());

  auto* a = Add<CInsertImageFrameItem>(&page, TRUE);
  auto* b = Add<CInsertImageFrameItem>(&page, TRUE);
  // This frame gets a different placement and rotation 4, so a query that forgot to check the
  // selection would give wrong answers below.
  auto* unselected = Add<CInsertImageFrameItem>(&page, FALSE);
  a->SetPlacement(1);
  b->SetPlacement(1);
  unselected->SetPlacement(0);
  unselected->SetRotation(4);
  a->SetRotation(2);
  b->SetRotation(2);
  EXPECT_TRUE(page.IsSelectedPlacement(1));
  EXPECT_FALSE(page.IsSelectedPlacement(0));
  EXPECT_TRUE(page.IsSelectedRotation(2));
  EXPECT_FALSE(page.HasSelectedAutoRotation());
  // The selected frames now hold rotations 2 and 4. IsSelectedRotation needs them all to agree and
  // fails, while HasSelectedAutoRotation is satisfied by a single frame at 4.
  b->SetRotation(4);
  EXPECT_FALSE(page.IsSelectedRotation(2));
  EXPECT_TRUE(page.HasSelectedAutoRotation());

  // The two insert frames stay selected, yet the aspect query looks only at background frames and
  // gives TRUE.
  auto* fixed = Add<CBackgroundImageFrameItem>(&page, TRUE);
  fixed->SetAspectFixed(TRUE);
  EXPECT_TRUE(page.IsSelectedAspectFixed());
  // A new background frame does not start with a fixed aspect, and one such frame in the selection
  // is enough to turn the answer to FALSE.
  Add<CBackgroundImageFrameItem>(&page, TRUE);
  EXPECT_FALSE(page.IsSelectedAspectFixed());

  CLineItem* black = Add<CLineItem>(&page, TRUE);
  black->SetWidth(10);
  EXPECT_EQ(page.GetSelectedLineWidth(), 10);
  EXPECT_EQ(page.GetSelectedLineColor(), 0u);
  CLineItem* red = Add<CLineItem>(&page, TRUE);
  red->SetWidth(10);
  red->SetColor(RGB(255, 0, 0));
  EXPECT_EQ(page.GetSelectedLineWidth(), 10);
  EXPECT_EQ(page.GetSelectedLineColor(), 0u);  // they differ: the same answer as black
  // Widths 10 and 15 have no common value, so the answer is 0, the same as with no line selected.
  // Colour differs here: no line gives -1, mixed lines give 0.
  red->SetWidth(15);
  EXPECT_EQ(page.GetSelectedLineWidth(), 0);
  black->SetColor(RGB(255, 0, 0));
  EXPECT_EQ(page.GetSelectedLineColor(), RGB(255, 0, 0));
  Add<CLineItem>(&page, FALSE)->SetColor(RGB(0, 0, 255));  // not selected, not asked
  EXPECT_EQ(page.GetSelectedLineColor(), RGB(255, 0, 0));
}

// Selection plays no part, as the items here are all unselected. An item with an image path needs
// its working copy to be an existing file, an item without one is passed over, and a page with no
// items gives TRUE.
TEST(LayoutSelectionTest, ImageFilesExistOnlyWhileEveryWorkingCopyIsThere) {
  const std::string folder = zuftest::TempFolder();
  const std::string copy = fs::FromNativePath(folder + "/work.jpg");
  ASSERT_TRUE(fs::WriteFileBytes(copy, "x"));
  CLayoutManager page;
  EXPECT_TRUE(page.CheckImageFilesExist());
  auto* empty = Add<CInsertImageFrameItem>(&page, FALSE);
  empty->SetImagePath("");  // no picture: no copy needed
  EXPECT_TRUE(page.CheckImageFilesExist());
  auto* background = Add<CBackgroundImageFrameItem>(&page, FALSE);
  // The test never creates this picture; the check passes on the working copy alone, so the
  // original's path only says that a copy is needed.
  background->SetImagePath("C:\\photo.jpg");
  background->SetWorkFilePath(copy);
  EXPECT_TRUE(page.CheckImageFilesExist());
  auto* frame = Add<CInsertImageFrameItem>(&page, FALSE);
  frame->SetImagePath("C:\\photo.jpg");
  frame->SetWorkFilePath(fs::FromNativePath(folder + "/gone.jpg"));
  EXPECT_FALSE(page.CheckImageFilesExist());
  // An image path with an empty working path counts as a missing copy, unlike the item above that
  // has no picture at all.
  frame->SetWorkFilePath("");
  EXPECT_FALSE(page.CheckImageFilesExist());
  frame->SetWorkFilePath(fs::FromNativePath(folder));  // a folder is no copy
  EXPECT_FALSE(page.CheckImageFilesExist());
  // The items must not delete the test's file, nor one that never was theirs.
  frame->SetWorkFilePath("");
  // Both paths are emptied before the page goes out of scope and takes its items with it.
  background->SetWorkFilePath("");
}

}  // namespace
