// Item copies: every kind comes back as its own class with its fields; picture items get a
// working file of their own; what cannot be copied leaves the out pointer alone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "foundation/Folders.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"
#include "tests/foundation/FakeModalServices.h"
#include "tests/layout/PictureTestSupport.h"

using picturetest::FileBytes;
using picturetest::SamplePictures;
using picturetest::WriteBmp;
using picturetest::WriteJpeg;

namespace {

// The unscaled rectangle given to each source item. It has to come back exactly although the zoom
// is set to 0.45.
const RECT kRect{10, 20, 310, 220};

// One class of item under test: make builds a fresh source with values unlike the ones a new item
// could have by chance, and check looks at what the class adds to the common fields.
struct Kind {
  const char* why;
  std::function<std::unique_ptr<CLayoutItem>()> make;
  // Checks the kind's own fields on the copy against the source.
  std::function<void(const CLayoutItem& source, const CLayoutItem& copy)> check;
};

// Sets the fields shared by the classes in the table. The test compares most of them with the
// literals used here, so a change has to be made in both places.
void BaseFields(CLayoutItem* item, const char* name) {
  item->SetRect(&kRect);
  item->SetZoom(0.45f);
  item->SetOrientation(1);
  item->m_name = name;
  item->SetSelected(TRUE);
  item->SetVisible(FALSE);
  item->SetHidden(FALSE);
}

// The lambdas capture the two link pointers by value and do not own them, so the linked items must
// outlive the list and the items made from it. A copy has to point to the same linked item, not to
// a clone of it.
std::vector<Kind> Kinds(CInsertImageFrameItem* linkFrame, CMacroStringItem* linkText) {
  return {
      {"line",
       [] {
         auto line = std::make_unique<CLineItem>();
         BaseFields(line.get(), "line 3");
         line->SetColor(RGB(1, 2, 3));
         line->SetWidth(25);
         line->SetNumber(3);
         return std::unique_ptr<CLayoutItem>(std::move(line));
       },
       [](const CLayoutItem& s, const CLayoutItem& c) {
         // static_cast checks nothing at run time. The test compares the runtime classes of source
         // and copy before it calls check.
         const auto& a = static_cast<const CLineItem&>(s);
         const auto& b = static_cast<const CLineItem&>(c);
         EXPECT_EQ(b.GetColor(), a.GetColor());
         EXPECT_EQ(b.GetWidth(FALSE), 25);
         EXPECT_EQ(b.GetNumber(), 3);
       }},
      {"string",
       [] {
         auto text = std::make_unique<CStringItem>();
         BaseFields(text.get(), "text");
         text->SetText("a\r\nb");
         LOGFONT lf;
         lf.lfHeight = -19;
         text->SetLogFont(&lf);
         text->SetTextColor(RGB(9, 8, 7));
         text->SetShadowOffset(POINT{4, -5});
         text->SetShadow(TRUE);
         text->SetBackground(TRUE);
         text->SetVerticalWriting(TRUE);
         text->SetDirection(3);
         return std::unique_ptr<CLayoutItem>(std::move(text));
       },
       [](const CLayoutItem&, const CLayoutItem& c) {
         const auto& b = static_cast<const CStringItem&>(c);
         EXPECT_EQ(b.GetText(), "a\r\nb");
         LOGFONT lf;
         b.GetLogFont(&lf);
         EXPECT_EQ(lf.lfHeight, -19);
         EXPECT_EQ(b.GetTextColor(), RGB(9, 8, 7));
         EXPECT_EQ(b.GetShadowOffset(), (POINT{4, -5}));
         EXPECT_TRUE(b.HasShadow());
         EXPECT_TRUE(b.HasBackground());
         EXPECT_TRUE(b.IsVerticalWriting());
         EXPECT_EQ(b.GetDirection(), 3);
       }},
      {"macro text keeps its frame",
       [linkFrame] {
         auto text = std::make_unique<CMacroStringItem>();
         BaseFields(text.get(), "date");
         text->SetKind(CMacroStringItem::kFileName);
         text->SetDirection(2);
         text->SetLinkedFrame(linkFrame);
         return std::unique_ptr<CLayoutItem>(std::move(text));
       },
       [linkFrame](const CLayoutItem&, const CLayoutItem& c) {
         const auto& b = static_cast<const CMacroStringItem&>(c);
         EXPECT_EQ(b.GetKind(), CMacroStringItem::kFileName);
         EXPECT_EQ(b.GetDirection(), 2);
         // Compared by address: the link is shared with the source.
         EXPECT_EQ(b.GetLinkedFrame(), linkFrame);
       }},
      {"background picture",
       [] {
         auto picture = std::make_unique<CBackgroundImageFrameItem>();
         // EXPECT is used because ASSERT returns without a value and so does not compile in a
         // lambda that returns an item.
         EXPECT_EQ(picture->LoadImageFile(WriteBmp("back.bmp", 200, 180)), 0);
         BaseFields(picture.get(), "back");
         picture->SetAspectFixed(TRUE);
         picture->SetRotation(1);
         return std::unique_ptr<CLayoutItem>(std::move(picture));
       },
       [](const CLayoutItem& s, const CLayoutItem& c) {
         const auto& a = static_cast<const CBackgroundImageFrameItem&>(s);
         const auto& b = static_cast<const CBackgroundImageFrameItem&>(c);
         EXPECT_TRUE(b.IsAspectFixed());
         EXPECT_EQ(b.GetRotation(), 1);
         EXPECT_EQ(b.GetImagePath(), a.GetImagePath());
         // 200 is the width of the bitmap written above, so the copy knows the size of its picture
         // as well as its path.
         EXPECT_EQ(b.GetImageSize().cx, 200);
       }},
      {"photo frame keeps the same texts",
       [linkText] {
         auto frame = std::make_unique<CInsertImageFrameItem>();
         EXPECT_EQ(frame->LoadImageFile(WriteJpeg("photo.jpg", 300, 200)), 0);
         BaseFields(frame.get(), "frame 2");
         frame->SetFrameNumber(2);
         frame->SetDateItem(linkText);
         frame->SetShowFlash(TRUE);
         frame->SetFontName("Gothic");
         frame->SetFontSize(1);
         frame->SetAspectRatio(3);
         frame->SetPlacement(0);
         return std::unique_ptr<CLayoutItem>(std::move(frame));
       },
       [linkText](const CLayoutItem&, const CLayoutItem& c) {
         const auto& b = static_cast<const CInsertImageFrameItem&>(c);
         EXPECT_EQ(b.GetFrameNumber(), 2);
         EXPECT_EQ(b.GetDateItem(), linkText);
         // The source had no exposure item set, so the copy must not have gained one; with the
         // date item this shows that links are copied one by one.
         EXPECT_EQ(b.GetExposureItem(), nullptr);
         EXPECT_TRUE(b.GetShowFlash());
         EXPECT_EQ(b.GetFontName(), "Gothic");
         EXPECT_EQ(b.GetFontSize(), 1);
         EXPECT_EQ(b.GetAspectRatio(), 3);
         EXPECT_EQ(b.GetPlacement(), 0);
       }},
  };
}

TEST(CloneItemTest, EveryKindComesBackAsItsOwnClassWithItsFields) {
  SamplePictures samples;
  FakeModalServices modal;
  // Declared before the loop so that they outlive the sources and copies that point to them.
  CInsertImageFrameItem linkFrame;
  CMacroStringItem linkText;
  for (const Kind& kind : Kinds(&linkFrame, &linkText)) {
    SCOPED_TRACE(kind.why);
    std::unique_ptr<CLayoutItem> source = kind.make();
    CLayoutItem* raw = nullptr;
    // The counter runs on over the whole test, so its value before the copy is needed to see that
    // this copy began a wait. The depth check below then shows that each begun wait was ended.
    const int waitsBefore = modal.waitBegins;
    ASSERT_TRUE(CLayoutManager::CloneItem(&raw, source.get()));
    // Takes ownership of the raw pointer at once, so the copy is deleted even if a later ASSERT
    // leaves the test.
    std::unique_ptr<CLayoutItem> copy(raw);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), source.get());
    // Catches a copy made as a base class, which could still pass the checks of the common fields.
    EXPECT_EQ(copy->GetRuntimeClass(), source->GetRuntimeClass());
    EXPECT_GT(modal.waitBegins, waitsBefore);
    EXPECT_EQ(modal.waitDepth, 0);
    EXPECT_EQ(copy->GetRect(FALSE), kRect);
    EXPECT_FLOAT_EQ(copy->GetZoom(), 0.45f);
    EXPECT_EQ(copy->GetOrientation(), 1);
    EXPECT_EQ(copy->GetName(), source->GetName());
    // Compared with the source instead of a literal, so the test holds whatever selection state
    // the source ends up with.
    EXPECT_EQ(copy->IsSelected(), source->IsSelected());
    EXPECT_FALSE(copy->IsVisible());
    EXPECT_FALSE(copy->IsHidden());
    kind.check(*source, *copy);
  }
}

// Runs the same checks on both picture classes through their common base. The working files must
// be equal in content but separate on disk, since an item deletes its own when it is destroyed.
TEST(CloneItemTest, APictureCopyOwnsAWorkingFileOfItsOwn) {
  SamplePictures samples;
  for (bool frame : {false, true}) {
    SCOPED_TRACE(frame ? "photo frame" : "background picture");
    std::unique_ptr<CImageFrameItem> source;
    if (frame) {
      source = std::make_unique<CInsertImageFrameItem>();
      ASSERT_EQ(source->LoadImageFile(WriteJpeg("own.jpg", 240, 200)), 0);
    } else {
      source = std::make_unique<CBackgroundImageFrameItem>();
      ASSERT_EQ(source->LoadImageFile(WriteBmp("own.bmp", 240, 200)), 0);
    }
    std::unique_ptr<CLayoutItem> copy = CLayoutManager::CloneItem(source.get());
    ASSERT_NE(copy, nullptr);
    // Kept as a string because the copy is gone by the time its file is looked for.
    const std::string copyFile = static_cast<CImageFrameItem*>(copy.get())->GetWorkFilePath();
    // An empty path would differ from the source's and would not exist as a file either, so the
    // later checks would pass without proving anything.
    ASSERT_NE(copyFile, "");
    EXPECT_NE(copyFile, source->GetWorkFilePath());
    EXPECT_EQ(FileBytes(copyFile), FileBytes(source->GetWorkFilePath()));
    // Destroying the copy takes only its own file with it.
    copy.reset();
    EXPECT_FALSE(FileExists(copyFile));
    EXPECT_TRUE(FileExists(source->GetWorkFilePath()));
  }
}

TEST(CloneItemTest, WhatCannotBeCopiedLeavesOutAlone) {
  SamplePictures samples;
  CLayoutItem bare;
  CInsertImageFrameItem gone;
  ASSERT_EQ(gone.LoadImageFile(WriteJpeg("gone.jpg", 200, 200)), 0);
  // The file is removed after loading, so the item still holds a path but there is nothing left to
  // copy from.
  ASSERT_TRUE(DeleteFileForce(gone.GetWorkFilePath()));
  CLineItem line;
  const struct {
    const char* why;
    const CLayoutItem* source;
  } cases[] = {
      {"null source", nullptr},
      {"a class without copies", &bare},
      {"a picture whose working file is gone", &gone},
  };
  // A real, non-null address. Had out started as null, a function that cleared it on failure would
  // look the same as one that leaves it alone.
  CLayoutItem* const sentinel = &line;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    CLayoutItem* out = sentinel;
    EXPECT_FALSE(CLayoutManager::CloneItem(&out, c.source));
    EXPECT_EQ(out, sentinel);
    // The form that returns the copy has no out pointer to leave alone and reports the same
    // failures as null.
    EXPECT_EQ(CLayoutManager::CloneItem(c.source), nullptr);
  }
  // The line is a source that can be copied, so the missing out pointer is the reason for the
  // refusal.
  EXPECT_FALSE(CLayoutManager::CloneItem(nullptr, &line));
}

}  // namespace
