// Undo of the change records: each exchanges its values with the items', so a second Undo
// redoes; the picture record swaps whole items; the text-settings record makes, refreshes and
// removes a frame's texts.
#include <gtest/gtest.h>

#include <memory>

#include "layout/ChangeImageFrameUndoInfo.h"
#include "layout/ChangeInsertImageFrameUndoInfo.h"
#include "layout/ChangeMacroStringUndoInfo.h"
#include "layout/ChangeStateUndoInfo.h"
#include "layout/ChangeStringUndoInfo.h"
#include "tests/layout/FakeLayoutServices.h"
#include "tests/layout/PageInvariants.h"
#include "tests/layout/PageTestSupport.h"
#include "tests/layout/PictureTestSupport.h"

using pagetest::Page;
using pagetest::TestShell;
using pagetest::PageIsSound;

namespace {

// Undo returns FALSE both with no record set and with one of an unfamiliar type. Foreign declares
// no runtime class of its own, so asking for its kind leads only to the common base.
TEST(UndoApplyTest, NoRecordAndForeignRecords) {
  TestShell services;
  Page page;
  page.Text("A");
  EXPECT_FALSE(page.manager.Undo());
  // A record kind Undo does not know changes nothing and says nothing.
  struct Foreign : CUndoInfo {};
  page.manager.SetUndoInfo(std::make_unique<Foreign>());
  EXPECT_FALSE(page.manager.Undo());
  EXPECT_EQ(services.LayoutCodes(), "");
}

TEST(UndoApplyTest, VisibilityTogglesAlternate) {
  TestShell services;
  Page page;
  CStringItem* a = page.Text("A");
  CStringItem* b = page.Text("B");
  auto record = std::make_unique<CChangeStateUndoInfo>();
  // The capture has to come before SetVisible, because the record takes the state the item has at
  // this moment. The first Undo puts TRUE into the item and FALSE into the record, and the second
  // puts them back.
  record->AddItem(a);
  page.manager.SetUndoInfo(std::move(record));
  a->SetVisible(FALSE);
  ASSERT_TRUE(page.manager.Undo());
  EXPECT_TRUE(a->IsVisible());
  // B was not added to the record, so both its state and its visibility stay out of the exchange.
  EXPECT_TRUE(b->IsVisible());
  EXPECT_EQ(services.LayoutCodes(), "3 1*");
  ASSERT_TRUE(page.manager.Undo());
  EXPECT_FALSE(a->IsVisible());
}

// Goes through three states: the captured one, the changed one, and each again by way of Undo.
// Setting the new values after the capture matters, as the record would otherwise hold them as the
// former state.
TEST(UndoApplyTest, StringRecordExchangesEveryProperty) {
  TestShell services;
  Page page;
  CStringItem* s = page.Text("old", RECT{0, 0, 100, 50});
  s->SetText("old");
  auto record = std::make_unique<CChangeStringUndoInfo>();
  record->AddItem(s);
  page.manager.SetUndoInfo(std::move(record));

  // Kept in a variable because it is needed again after the second Undo.
  const RECT now{5, 5, 305, 105};
  s->SetRect(&now);
  s->SetText("new\r\ntext");
  s->m_name = "new\r\ntext";
  LOGFONT lf;
  lf.lfHeight = -40;
  s->SetLogFont(&lf);
  s->SetTextColor(RGB(9, 9, 9));
  s->SetShadowOffset(POINT{2, 3});
  s->SetShadowColor(RGB(8, 8, 8));
  s->SetShadow(TRUE);
  s->SetBackColor(RGB(7, 7, 7));
  s->SetBackground(TRUE);
  s->SetVerticalWriting(TRUE);
  s->SetDirection(2);

  ASSERT_TRUE(page.manager.Undo());
  EXPECT_EQ(s->GetRect(FALSE), (RECT{0, 0, 100, 50}));
  EXPECT_EQ(s->GetText(), "old");
  // The name goes with the text: both are equal in either state, and both must return together.
  EXPECT_EQ(s->GetName(), "old");
  LOGFONT got;
  s->GetLogFont(&got);
  // No font was given to the item before the capture, so the height to return to is 0.
  EXPECT_EQ(got.lfHeight, 0);
  EXPECT_EQ(s->GetTextColor(), 0u);
  EXPECT_EQ(s->GetShadowOffset(), (POINT{0, 0}));
  EXPECT_FALSE(s->HasShadow());
  EXPECT_EQ(s->GetBackColor(), RGB(255, 255, 255));
  EXPECT_FALSE(s->HasBackground());
  EXPECT_FALSE(s->IsVerticalWriting());
  EXPECT_EQ(s->GetDirection(), 0);

  // The first Undo left the changed values in the record, so the same call now brings them back.
  // The shadow colour is looked at only on this side.
  ASSERT_TRUE(page.manager.Undo());
  EXPECT_EQ(s->GetRect(FALSE), now);
  EXPECT_EQ(s->GetName(), "new\r\ntext");
  s->GetLogFont(&got);
  EXPECT_EQ(got.lfHeight, -40);
  EXPECT_EQ(s->GetShadowColor(), RGB(8, 8, 8));
  EXPECT_TRUE(s->IsVerticalWriting());
  EXPECT_EQ(s->GetDirection(), 2);
}

TEST(UndoApplyTest, FramePictureSettingsAlternate) {
  TestShell services;
  Page page;
  CInsertImageFrameItem* f = page.Frame("F", 1);
  const RECT used{1, 2, 30, 40};
  // Range and rotation are set before the capture so that the former state can be told from the
  // later one. The placement is not set here; the frame already has the 1 that is expected after
  // Undo.
  f->SetUsedRange(&used);
  f->SetRotation(4);
  auto record = std::make_unique<CChangeInsertImageFrameUndoInfo>();
  record->AddItem(f);
  page.manager.SetUndoInfo(std::move(record));
  const RECT other{0, 0, 10, 10};
  f->SetUsedRange(&other);
  f->SetRotation(2);
  f->SetPlacement(0);
  ASSERT_TRUE(page.manager.Undo());
  EXPECT_EQ(f->GetUsedRange(), used);
  EXPECT_EQ(f->GetRotation(), 4);
  EXPECT_EQ(f->GetPlacement(), 1);
  ASSERT_TRUE(page.manager.Undo());
  EXPECT_EQ(f->GetRotation(), 2);
  EXPECT_EQ(f->GetPlacement(), 0);
}

// Unlike the other records, this one holds a complete former item. Undo puts that item into the
// page and keeps the replaced one in the record, so the object found under the name F changes
// while the date text stays the same object.
TEST(UndoApplyTest, PictureRecordSwapsTheWholeItemAndRelinksItsTexts) {
  picturetest::SamplePictures samples;
  TestShell services;
  Page page;
  page.Text("A");
  CInsertImageFrameItem* frame = page.Frame("F", 1);
  CMacroStringItem* date = page.Macro(frame, CMacroStringItem::kDateTime, "D", RECT{0, 0, 9, 9});
  page.manager.SetZoomAll(0.2f, FALSE);
  frame->SetRotation(1);

  auto record = std::make_unique<CChangeImageFrameUndoInfo>();
  record->m_pItem = frame;
  // CloneItem returns an owner of the base type, so ownership is handed over by release and the
  // pointer cast down. The cast holds because the clone is of the same class as the insert frame
  // it was made from.
  record->m_pFormer.reset(
      static_cast<CImageFrameItem*>(CLayoutManager::CloneItem(frame).release()));
  // A plain pointer to the record, which the manager owns from the next line on. It later shows
  // that Undo reuses this record instead of making another.
  CChangeImageFrameUndoInfo* kept = record.get();
  page.manager.SetUndoInfo(std::move(record));
  // Loading returns 0 on success. The picture, the rotation and the visibility all change after
  // the clone was taken, so the clone has none of them.
  ASSERT_EQ(frame->LoadImageFile(picturetest::WriteJpeg("applied.jpg", 300, 200)), 0);
  frame->SetRotation(3);
  frame->SetVisible(FALSE);

  ASSERT_TRUE(page.manager.Undo());
  auto* now = dynamic_cast<CInsertImageFrameItem*>(page.Find("F"));
  ASSERT_NE(now, nullptr);
  // The old frame can still be compared and used, since the record owns it now.
  EXPECT_NE(now, frame);
  EXPECT_EQ(now->GetRotation(), 1);
  EXPECT_EQ(now->GetImagePath(), "");
  EXPECT_FALSE(now->IsVisible());  // visibility is the current item's
  EXPECT_FLOAT_EQ(now->GetZoom(), 0.2f);
  // The link has two ends and both must move to the new frame. If one still pointed to the
  // replaced item, the text would belong to a frame that is no longer on the page.
  EXPECT_EQ(now->GetDateItem(), date);
  EXPECT_EQ(date->GetLinkedFrame(), now);
  EXPECT_EQ(page.manager.m_pUndoInfo.get(), kept);
  EXPECT_EQ(kept->m_pItem, now);
  EXPECT_EQ(kept->m_pFormer.get(), frame);
  EXPECT_TRUE(PageIsSound(page.manager));

  // Swaps the items once more: the picture and the rotation of 3 return, and the date text must be
  // linked yet again.
  ASSERT_TRUE(page.manager.Undo());
  auto* again = dynamic_cast<CInsertImageFrameItem*>(page.Find("F"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetRotation(), 3);
  EXPECT_NE(again->GetImagePath(), "");
  EXPECT_EQ(date->GetLinkedFrame(), again);
  EXPECT_TRUE(PageIsSound(page.manager));
}

// Covers the three outcomes for a text. The date exists in the record and on the page and is
// refreshed, the file name exists only in the record and is made again, and the exposure text
// exists only on the page and is removed.
TEST(UndoApplyTest, TextSettingsRecordRemakesRefreshesAndRemovesTexts) {
  TestShell services;
  Page page;
  page.Text("A");
  CInsertImageFrameItem* frame = page.Frame("F", 1);
  const RECT dateRect{10, 10, 90, 30};
  CMacroStringItem* date = page.Macro(frame, CMacroStringItem::kDateTime, "D", dateRect, 2);
  CMacroStringItem* name =
      page.Macro(frame, CMacroStringItem::kFileName, "N", RECT{10, 40, 90, 60});
  frame->SetShowFlash(TRUE);
  frame->SetFontName("Gothic");
  frame->SetFontSize(1);
  // The zoom and the selection are set so that a text made by Undo can be checked for fitting into
  // the page as it currently is.
  page.manager.SetZoomAll(0.45f, FALSE);
  frame->SetSelected(TRUE);

  // Captured as the settings dialog does before its change.
  auto record = std::make_unique<CChangeMacroStringUndoInfo>();
  // Makes an independent copy that the record can own, so moving or removing the text on the page
  // does not affect what was captured.
  auto copyOf = [](CMacroStringItem* t) {
    return std::unique_ptr<CMacroStringItem>(
        static_cast<CMacroStringItem*>(CLayoutManager::CloneItem(t).release()));
  };
  // The copies go in as date, exposure and file name. The null in the middle records that the
  // frame had no exposure text, which is why Undo has to remove the one added later.
  record->AddItem(frame, copyOf(date), nullptr, copyOf(name));
  page.manager.SetUndoInfo(std::move(record));

  // The change: the date text moved, the file-name text removed, an exposure text added.
  const RECT moved{500, 500, 600, 520};
  date->SetRect(&moved);
  // The frame lets go of the text before the list drops it. Erasing the entry destroys the item,
  // and in the other order the frame would point to a destroyed object for a moment.
  frame->SetFileNameItem(nullptr);
  // Compares addresses only; after this line the pointer called name must not be used again.
  page.manager.m_itemList.remove_if([name](const auto& p) { return p.get() == name; });
  page.Macro(frame, CMacroStringItem::kExposure, "E", RECT{0, 0, 50, 20});
  frame->SetShowFlash(FALSE);
  frame->SetFontName("Mincho");
  frame->SetFontSize(0);
  // Confirms the starting point of the Undo: N is gone, and E stands directly before its frame.
  ASSERT_EQ(page.Order(), "A D E F");
  ASSERT_TRUE(PageIsSound(page.manager));

  ASSERT_TRUE(page.manager.Undo());
  EXPECT_TRUE(frame->GetShowFlash());
  EXPECT_EQ(frame->GetFontName(), "Gothic");
  EXPECT_EQ(frame->GetFontSize(), 1);
  EXPECT_EQ(frame->GetDateItem(), date);  // refreshed in place
  EXPECT_EQ(date->GetRect(FALSE), dateRect);
  EXPECT_EQ(date->GetDirection(), 2);
  EXPECT_EQ(frame->GetExposureItem(), nullptr);
  // The original text was destroyed, so the new one is found through the frame rather than by its
  // old address.
  CMacroStringItem* remade = frame->GetFileNameItem();
  ASSERT_NE(remade, nullptr);
  EXPECT_EQ(remade->GetRect(FALSE), (RECT{10, 40, 90, 60}));
  EXPECT_EQ(remade->GetLinkedFrame(), frame);
  EXPECT_FLOAT_EQ(remade->GetZoom(), 0.45f);
  EXPECT_TRUE(remade->IsSelected());
  // The remade text takes the place directly before the frame, after the date text.
  EXPECT_EQ(page.Order(), "A D N F");
  EXPECT_TRUE(PageIsSound(page.manager));

  // The exchange runs the other way: the date text moves back to its changed rectangle, the remade
  // file name goes, and an exposure text is made from what the record kept.
  ASSERT_TRUE(page.manager.Undo());
  EXPECT_FALSE(frame->GetShowFlash());
  EXPECT_EQ(frame->GetFontName(), "Mincho");
  EXPECT_EQ(date->GetRect(FALSE), moved);
  EXPECT_EQ(frame->GetFileNameItem(), nullptr);
  ASSERT_NE(frame->GetExposureItem(), nullptr);
  EXPECT_EQ(page.Order(), "A D E F");
  EXPECT_TRUE(PageIsSound(page.manager));
}

}  // namespace
