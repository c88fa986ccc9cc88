#include <gtest/gtest.h>

#include <filesystem>

#include "Script/DSCUSMFile.h"
#include "app/ZUFEditorDoc.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/MacroStringItem.h"
#include "tests/editor/DocumentFixture.h"

namespace {

class FrameSetTest : public DocumentFixture {};

TEST_F(FrameSetTest, TheSavedSizeCountsTheSetItsPagesAndItsCompanionFiles) {
  const std::string native = zuftest::TempFolder() + "/set";
  zuftest::WriteNativeFile(native + "/ABCDEF_0.usm", std::string(10, 's'));
  zuftest::WriteNativeFile(native + "/ABCDEF00.usd", std::string(20, 'p'));
  zuftest::WriteNativeFile(native + "/ABCDEF11.usd", std::string(5, 'p'));
  zuftest::WriteNativeFile(native + "/ABCDEF99.usd", std::string(100, 'x'));  // no page name
  zuftest::WriteNativeFile(native + "/OTHER_00.usd", std::string(100, 'x'));
  zuftest::WriteNativeFile(native + "/ABCDEF_0/ABCDEF.eff", std::string(7, 'e'));
  zuftest::WriteNativeFile(native + "/ABCDEF_0/THUMB.USF", std::string(3, 't'));
  zuftest::WriteNativeFile(native + "/ABCDEF_0/sub/deep.jpg", std::string(100, 'x'));
  CZUFEditorDoc doc;
  doc.NewDSCFrame(0);
  const std::string set = fs::FromNativePath(native) + "\\ABCDEF_0.usm";
  EXPECT_EQ(doc.GetSavedFileSize(set), 10u + 20u + 5u + 7u + 3u);
  EXPECT_EQ(doc.GetSavedFileSize(fs::FromNativePath(native) + "\\NONE_0.usm"), 0u);
}

TEST_F(FrameSetTest, TheCameraLayoutDescribesTheFrameAndWhatElseIsDrawn) {
  CZUFEditorDoc doc;
  doc.NewDSCFrame(0);
  CLayoutManager* layout = doc.GetLayoutManager();
  auto* frame = dynamic_cast<CInsertImageFrameItem*>(layout->GetItemAt(0));
  ASSERT_NE(frame, nullptr);

  CameraLayoutFacts facts = doc.GetCameraLayout();
  EXPECT_EQ(facts.page.cx, 703);
  EXPECT_EQ(facts.page.cy, 1023);
  EXPECT_TRUE(facts.hasFrame);
  EXPECT_EQ(facts.frameRect, (RECT{0, 0, 703, 1023}));
  EXPECT_EQ(facts.frameRotation, 1);
  EXPECT_EQ(facts.framePlacement, 0);
  EXPECT_EQ(facts.frameAspectClass, 2);
  EXPECT_TRUE(facts.frameInFront);
  EXPECT_FALSE(facts.hasDecoration);

  struct Case {
    int aspect;
    int aspectClass;
  };
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{2, 0}, Case{3, 0}, Case{-1, 2}}) {
    SCOPED_TRACE(c.aspect);
    frame->SetAspectRatio(c.aspect);
    EXPECT_EQ(doc.GetCameraLayout().frameAspectClass, c.aspectClass);
  }

  // A picture in front is decoration and puts the frame behind it; a hidden one (not visible)
  // is not drawn.
  auto* background = new CBackgroundImageFrameItem;
  const RECT r{10, 10, 200, 200};
  background->SetRect(&r);
  ASSERT_TRUE(layout->AddItem(0, background));
  facts = doc.GetCameraLayout();
  EXPECT_TRUE(facts.hasDecoration);
  EXPECT_FALSE(facts.frameInFront);
  EXPECT_TRUE(facts.hasFrame);
  background->SetVisible(FALSE);
  EXPECT_FALSE(doc.GetCameraLayout().hasDecoration);
}

TEST_F(FrameSetTest, ThePagesOfASetAreNamedFromTheDocumentsPath) {
  // The camera set's writers take the document's facts; its page names are what the save
  // checks and the size count look for.
  CZUFEditorDoc doc;
  doc.NewDSCFrame(1);
  doc.SetLayoutTitle("title");
  CDSCUSMFile set;
  ASSERT_TRUE(set.Init(&doc, "Z:\\tmp\\layout.usd", "Z:\\tmp\\ABCDEF_0.usm"));
  std::vector<std::string> pages;
  set.GetPageFileNames(&pages);
  EXPECT_EQ(pages, (std::vector<std::string>{"ABCDEF00.usd", "ABCDEF01.usd", "ABCDEF11.usd",
                                             "ABCDEF10.usd", "ABCDEF21.usd", "ABCDEF20.usd",
                                             "ABCDEF31.usd", "ABCDEF30.usd"}));
  ScriptServices& services = doc;
  EXPECT_EQ(services.GetLayoutTitle(), "title");
}

class DocumentBaseTest : public DocumentFixture {};

TEST_F(DocumentBaseTest, APathNameGivesTheTitleAndJoinsTheRecentFiles) {
  CZUFEditorDoc doc;
  doc.SetTitle("無題");
  doc.SetPathName("Z:\\a\\b.zuk", FALSE);
  EXPECT_EQ(doc.GetPathName(), "Z:\\a\\b.zuk");
  EXPECT_EQ(doc.GetTitle(), "b.zuk");
  EXPECT_TRUE(app_.GetRecentFileList().empty());
  doc.SetPathName("Z:\\a\\c.usd", TRUE);
  EXPECT_EQ(app_.GetRecentFileList(), std::vector<std::string>{"Z:\\a\\c.usd"});
  doc.SetPathName("", FALSE);
  EXPECT_EQ(doc.GetPathName(), "");
  EXPECT_EQ(doc.GetTitle(), "c.usd");
  doc.SetModifiedFlag();
  EXPECT_TRUE(doc.IsModified());
  doc.SetModifiedFlag(FALSE);
  EXPECT_FALSE(doc.IsModified());
}

}  // namespace
