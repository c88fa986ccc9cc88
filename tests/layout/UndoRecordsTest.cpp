// The undo records as data: what each capture takes from an item, what each record owns (and
// destroys with itself) and what it only points to.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>

#include "foundation/Folders.h"
#include "layout/AddUndoInfo.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/ChangeImageFrameUndoInfo.h"
#include "layout/ChangeInsertImageFrameUndoInfo.h"
#include "layout/ChangeLineUndoInfo.h"
#include "layout/ChangeMacroStringUndoInfo.h"
#include "layout/ChangeOrderUndoInfo.h"
#include "layout/ChangeStateUndoInfo.h"
#include "layout/ChangeStringUndoInfo.h"
#include "layout/DeleteUndoInfo.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"
#include "tests/layout/PictureTestSupport.h"

using picturetest::SamplePictures;
using picturetest::WriteBmp;
using picturetest::WriteJpeg;

namespace {

// A text that counts its living instances, to see who destroys it.
struct CountedText : CMacroStringItem {
  // One counter serves several tests, so each of them has to let its texts die before it ends, or
  // the counts of the next would be off.
  static int alive;
  CountedText() { ++alive; }
  // The destructor is virtual in the base, so the count also falls when a text is deleted through
  // a pointer to CMacroStringItem, which is how the records hold it.
  ~CountedText() override { --alive; }
};
int CountedText::alive = 0;

TEST(UndoRecordsTest, EachRecordIsAnUndoRecordOfItsOwnKind) {
  // The records and the names below are matched by position, and the loop takes its length from
  // the records. A new kind needs its name at the same index.
  const std::unique_ptr<CUndoInfo> records[] = {
      std::make_unique<CAddUndoInfo>(),
      std::make_unique<CDeleteUndoInfo>(),
      std::make_unique<CChangeOrderUndoInfo>(),
      std::make_unique<CChangeStateUndoInfo>(),
      std::make_unique<CChangeLineUndoInfo>(),
      std::make_unique<CChangeStringUndoInfo>(),
      std::make_unique<CChangeImageFrameUndoInfo>(),
      std::make_unique<CChangeInsertImageFrameUndoInfo>(),
      std::make_unique<CChangeMacroStringUndoInfo>(),
  };
  const char* names[] = {"CAddUndoInfo",
                         "CDeleteUndoInfo",
                         "CChangeOrderUndoInfo",
                         "CChangeStateUndoInfo",
                         "CChangeLineUndoInfo",
                         "CChangeStringUndoInfo",
                         "CChangeImageFrameUndoInfo",
                         "CChangeInsertImageFrameUndoInfo",
                         "CChangeMacroStringUndoInfo"};
  for (std::size_t i = 0; i < std::size(records); ++i) {
    SCOPED_TRACE(names[i]);
    const CRuntimeClass* rc = records[i]->GetRuntimeClass();
    EXPECT_STREQ(rc->m_lpszClassName, names[i]);
    // The value 0xFFFF is what MFC gives a class that has runtime type information but no
    // serialization by schema.
    EXPECT_EQ(rc->m_wSchema, 0xFFFFu);
    // The direct base must be CUndoInfo. If one record derived from another, IsKindOf would accept
    // both kinds and the comparison below would fail.
    EXPECT_EQ(rc->m_pBaseClass, RUNTIME_CLASS(CUndoInfo));
    // Undo tells the kinds apart: no record tests as another kind.
    for (std::size_t j = 0; j < std::size(records); ++j)
      EXPECT_EQ(records[i]->IsKindOf(records[j]->GetRuntimeClass()), i == j ? TRUE : FALSE)
          << names[j];
  }
}

TEST(UndoRecordsTest, CapturesRefuseNull) {
  EXPECT_FALSE(CChangeStateUndoInfo().AddItem(nullptr));
  EXPECT_FALSE(CChangeLineUndoInfo().AddItem(nullptr));
  EXPECT_FALSE(CChangeStringUndoInfo().AddItem(nullptr));
  EXPECT_FALSE(CChangeInsertImageFrameUndoInfo().AddItem(nullptr));
  EXPECT_FALSE(CDeleteUndoInfo().AddItem(0, nullptr));
  {
    CChangeMacroStringUndoInfo record;
    // The copy is moved into the call, so the callee is responsible for it even when the frame is
    // null. The refusal must destroy it and add no half-filled entry.
    EXPECT_FALSE(record.AddItem(nullptr, std::make_unique<CountedText>(), nullptr, nullptr));
    EXPECT_TRUE(record.m_entries.empty());
  }
  // The copies handed to a refused capture are not lost.
  EXPECT_EQ(CountedText::alive, 0);
}

// Captures each kind of change from live items and compares the entries field by field. The items
// are stack objects and the entries refer to them by plain address, so the records must not delete
// them.
TEST(UndoRecordsTest, ChangeCapturesTakeTheFormerState) {
  CLineItem line;
  // Left and right are equal, as for an upright line. The capture must keep this flat rectangle as
  // it is.
  const RECT lineRect{5, 6, 5, 300};
  line.SetRect(&lineRect);
  line.SetZoom(0.2f);  // captured unscaled whatever the zoom
  line.SetColor(RGB(200, 0, 1));
  line.SetWidth(15);
  CChangeLineUndoInfo lines;
  ASSERT_TRUE(lines.AddItem(&line));
  ASSERT_EQ(lines.m_entries.size(), 1u);
  EXPECT_EQ(lines.m_entries[0]->item, &line);
  EXPECT_EQ(lines.m_entries[0]->rect, lineRect);
  EXPECT_EQ(lines.m_entries[0]->color, RGB(200, 0, 1));
  EXPECT_EQ(lines.m_entries[0]->width, 15);

  CChangeStateUndoInfo states;
  // Hidden only now, after the line record was filled, so the state record has one hidden and one
  // visible item to tell apart.
  line.SetVisible(FALSE);
  CStringItem text;
  ASSERT_TRUE(states.AddItem(&line));
  ASSERT_TRUE(states.AddItem(&text));
  ASSERT_EQ(states.m_entries.size(), 2u);
  EXPECT_EQ(states.m_entries[0]->item, &line);
  EXPECT_FALSE(states.m_entries[0]->visible);
  EXPECT_TRUE(states.m_entries[1]->visible);

  const RECT textRect{1, 2, 803, 404};
  text.SetRect(&textRect);
  // A factor that does not divide back evenly. The right side of 803 scales to about 508.57; from
  // a whole 508 or 509 the way back gives about 802.1 or 803.7, so a capture that goes through the
  // scaled rectangle would not come out right.
  text.SetZoom(0.6333333f);
  text.SetText("first\r\nsecond");
  LOGFONT lf;
  lf.lfHeight = -27;
  lf.lfItalic = 1;
  text.SetLogFont(&lf);
  text.SetTextColor(RGB(1, 1, 1));
  text.SetShadowOffset(POINT{-3, 7});
  text.SetShadowColor(RGB(2, 2, 2));
  text.SetShadow(TRUE);
  text.SetBackColor(RGB(3, 3, 3));
  text.SetBackground(TRUE);
  text.SetVerticalWriting(TRUE);
  text.SetDirection(1);
  CChangeStringUndoInfo strings;
  ASSERT_TRUE(strings.AddItem(&text));
  // Refers to the entry inside the record, so it is valid only as long as the record keeps that
  // entry.
  const StringEntry& s = *strings.m_entries.at(0);
  EXPECT_EQ(s.item, &text);
  EXPECT_EQ(s.rect, textRect);
  EXPECT_EQ(s.text, "first\r\nsecond");
  EXPECT_EQ(s.font.lfHeight, -27);
  EXPECT_EQ(s.font.lfItalic, 1);
  EXPECT_EQ(s.textColor, RGB(1, 1, 1));
  EXPECT_EQ(s.shadowOffset, (POINT{-3, 7}));
  EXPECT_EQ(s.shadowColor, RGB(2, 2, 2));
  EXPECT_TRUE(s.shadow);
  EXPECT_EQ(s.backColor, RGB(3, 3, 3));
  EXPECT_TRUE(s.background);
  EXPECT_TRUE(s.vertical);
  EXPECT_EQ(s.direction, 1);

  // The used range, rotation and placement are the values which Undo of this record exchanges; the
  // picture itself is not part of the entry.
  CInsertImageFrameItem frame;
  const RECT used{10, 20, 110, 220};
  frame.SetUsedRange(&used);
  frame.SetRotation(4);
  frame.SetPlacement(0);
  CChangeInsertImageFrameUndoInfo frames;
  ASSERT_TRUE(frames.AddItem(&frame));
  EXPECT_EQ(frames.m_entries.at(0)->frame, &frame);
  EXPECT_EQ(frames.m_entries[0]->usedRange, used);
  EXPECT_EQ(frames.m_entries[0]->rotation, 4);
  EXPECT_EQ(frames.m_entries[0]->placement, 0);
}

TEST(UndoRecordsTest, MacroCaptureOwnsTheCopiesAndTakesTheFrameSettings) {
  CInsertImageFrameItem frame;
  // Three of the five show flags are switched on and two left off, so the checks below catch a
  // capture that mixes them up.
  frame.SetShowExposureTime(TRUE);
  frame.SetShowIsoSpeed(TRUE);
  frame.SetShowFlash(TRUE);
  frame.SetFullPathFileName(TRUE);
  frame.SetFontName("Mincho");
  frame.SetFontFace("IPAMincho");
  frame.SetFontSize(1);
  frame.SetFontColor(RGB(4, 5, 6));
  frame.SetMacroInFront(TRUE);
  {
    // The block ends the life of the record while the frame goes on, so the count after it shows
    // what the record destroyed.
    CChangeMacroStringUndoInfo record;
    auto date = std::make_unique<CountedText>();
    CMacroStringItem* datePtr = date.get();
    ASSERT_TRUE(record.AddItem(&frame, std::move(date), nullptr, std::make_unique<CountedText>()));
    // A frame without texts is accepted, and so is the same frame a second time; the first entry
    // stays at index 0.
    ASSERT_TRUE(record.AddItem(&frame, nullptr, nullptr, nullptr));
    EXPECT_EQ(CountedText::alive, 2);
    const MacroEntry& e = *record.m_entries.at(0);
    EXPECT_EQ(e.frame, &frame);
    // The address is the one handed in: the record takes over the object and does not copy it
    // again.
    EXPECT_EQ(e.date.get(), datePtr);
    EXPECT_EQ(e.exposure, nullptr);
    EXPECT_NE(e.fileName, nullptr);
    EXPECT_TRUE(e.showExposureTime);
    EXPECT_FALSE(e.showFNumber);
    EXPECT_TRUE(e.showIsoSpeed);
    EXPECT_FALSE(e.showCameraName);
    EXPECT_TRUE(e.showFlash);
    EXPECT_TRUE(e.fullPathFileName);
    EXPECT_EQ(e.fontName, "Mincho");
    EXPECT_EQ(e.fontFace, "IPAMincho");
    EXPECT_EQ(e.fontSize, 1);
    EXPECT_EQ(e.fontColor, RGB(4, 5, 6));
    EXPECT_TRUE(e.macroInFront);
  }
  // Both texts went with the record; a leaked one would leave the count above 0.
  EXPECT_EQ(CountedText::alive, 0);
}

// The list owns the items through unique_ptr. The add record and the order record store plain
// pointers to them, so destroying these records must leave the items alone.
TEST(UndoRecordsTest, ListRecordsOnlyPointToTheirItems) {
  std::list<std::unique_ptr<CLayoutItem>> items;
  items.push_back(std::make_unique<CLineItem>());
  items.push_back(std::make_unique<CStringItem>());
  {
    CAddUndoInfo added;
    CChangeOrderUndoInfo order;
    for (auto& item : items) {
      added.m_items.push_back(item.get());
      order.m_order.push_front(item.get());
    }
  }
  // Still alive and usable after both records are gone (the sanitizer build sees a double free).
  for (auto& item : items) item->SetSelected(TRUE);
  EXPECT_TRUE(items.front()->IsSelected());
}

// The record owns m_pFormer but only points to m_pItem, which here is a stack object that it could
// not delete. Both have a working file, so the files on disk show which item was destroyed.
TEST(UndoRecordsTest, PictureRecordOwnsTheFormerState) {
  SamplePictures samples;
  CBackgroundImageFrameItem current;
  ASSERT_EQ(current.LoadImageFile(WriteBmp("now.bmp", 200, 200)), 0);
  // Declared outside the block so that the path can still be checked when the record is gone.
  std::string formerFile;
  {
    CChangeImageFrameUndoInfo record;
    record.m_pItem = &current;
    std::unique_ptr<CLayoutItem> former = CLayoutManager::CloneItem(&current);
    ASSERT_NE(former, nullptr);
    record.m_pFormer.reset(static_cast<CImageFrameItem*>(former.release()));
    // The clone has a working file of its own. If it shared the one of the current item,
    // destroying the former state would take the picture away from the item still in use.
    formerFile = record.m_pFormer->GetWorkFilePath();
    ASSERT_TRUE(FileExists(formerFile));
  }
  EXPECT_FALSE(FileExists(formerFile));
  EXPECT_TRUE(FileExists(current.GetWorkFilePath()));
}

TEST(UndoRecordsTest, DeleteCaptureCopiesTheItemAndWhereTheFrameTextsStood) {
  SamplePictures samples;
  CInsertImageFrameItem frame;
  ASSERT_EQ(frame.LoadImageFile(WriteJpeg("deleted.jpg", 300, 200)), 0);
  frame.SetFrameNumber(2);
  // The texts are stack objects linked to the frame. The record notes where they stood but takes
  // no ownership of them.
  CMacroStringItem date, fileName;
  const RECT dateRect{0, 0, 120, 30};
  const RECT nameRect{0, 40, 300, 70};
  date.SetRect(&dateRect);
  date.SetDirection(1);
  fileName.SetRect(&nameRect);
  fileName.SetDirection(3);
  fileName.SetZoom(0.2f);  // rectangles are kept unscaled
  frame.SetDateItem(&date);
  frame.SetFileNameItem(&fileName);
  CLineItem line;

  std::string copyFile;
  {
    CDeleteUndoInfo record;
    // The entries keep the order of capture with their own positions, 7 and then 4; they are not
    // sorted by position.
    ASSERT_TRUE(record.AddItem(7, &line));
    ASSERT_TRUE(record.AddItem(4, &frame));
    // A bare CLayoutItem is refused and must add no entry, so the size stays at 2.
    CLayoutItem bare;
    EXPECT_FALSE(record.AddItem(1, &bare));
    ASSERT_EQ(record.m_items.size(), 2u);
    EXPECT_EQ(record.m_items[0]->zIndex, 7);
    EXPECT_EQ(record.m_items[0]->clone->GetRuntimeClass(), RUNTIME_CLASS(CLineItem));
    EXPECT_NE(record.m_items[0]->clone.get(), &line);
    EXPECT_EQ(record.m_items[1]->zIndex, 4);

    // Only the insert frame gets the additional entry for its texts; the line does not.
    ASSERT_EQ(record.m_frames.size(), 1u);
    const DeletedFrameEntry& f = *record.m_frames[0];
    CLayoutItem* frameCopy = record.m_items[1]->clone.get();
    // Points to the copy that m_items owns. The search therefore goes by the copy, not by the
    // original frame, and finds nothing for the copy of the line.
    EXPECT_EQ(f.clone, frameCopy);
    EXPECT_EQ(record.FindFrameEntry(frameCopy), &f);
    EXPECT_EQ(record.FindFrameEntry(record.m_items[0]->clone.get()), nullptr);
    EXPECT_TRUE(f.hadDate);
    EXPECT_FALSE(f.hadExposure);
    EXPECT_TRUE(f.hadFileName);
    EXPECT_EQ(f.dateRect, dateRect);
    EXPECT_EQ(f.fileNameRect, nameRect);
    // For a text the frame did not have, the flag is false and the rectangle and direction stay at
    // zero.
    EXPECT_EQ(f.exposureRect, RECT{});
    EXPECT_EQ(f.dateDirection, 1);
    EXPECT_EQ(f.exposureDirection, 0);
    EXPECT_EQ(f.fileNameDirection, 3);

    // The texts die with the frame: the copy must not point to them.
    const auto* copy = static_cast<const CInsertImageFrameItem*>(frameCopy);
    EXPECT_EQ(copy->GetFrameNumber(), 2);
    EXPECT_EQ(copy->GetDateItem(), nullptr);
    EXPECT_EQ(copy->GetFileNameItem(), nullptr);
    // The links are cleared in the copy alone; the original frame still has its date text.
    EXPECT_EQ(frame.GetDateItem(), &date);
    // Saved for the check after the block, when the copy no longer exists.
    copyFile = copy->GetWorkFilePath();
    EXPECT_TRUE(FileExists(copyFile));
  }
  // The record destroyed its copies, the frame's working file with it.
  EXPECT_FALSE(FileExists(copyFile));
  EXPECT_TRUE(FileExists(frame.GetWorkFilePath()));
}

// Each number goes to its sorted place, and the call returns that index; a number already there is
// not added and gives the index it has. The steps build {5}, {2, 5}, {2, 5, 9}; the second 2
// returns 0, 7 goes in at index 2, and the second 9 returns 3, since 7 has pushed it one place on.
TEST(UndoRecordsTest, FreedNumbersStayAscendingWithoutRepeats) {
  CDeleteUndoInfo record;
  const struct {
    UINT number;
    int index;
  } steps[] = {{5, 0}, {2, 0}, {9, 2}, {2, 0}, {7, 2}, {9, 3}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.number);
    EXPECT_EQ(record.AddFreedNumber(s.number), s.index);
  }
  EXPECT_EQ(record.m_freedNumbers, (std::vector<UINT>{2, 5, 7, 9}));
}

}  // namespace
