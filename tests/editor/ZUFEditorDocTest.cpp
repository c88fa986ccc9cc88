/*
 * Checks the document's own rules, away from reading and writing frame files: what a new document,
 * single frame or camera set starts with, which texts, papers and stored defaults it takes, and
 * how it picks the picture for new photo frames. Each test prepares its surroundings first, such
 * as settings, a localization file or files in a temporary folder, and then builds a
 * CZUFEditorDoc, since the constructor already acts on some of them. Tests that watch the main
 * window declare a FakeMainFrameLink, which keeps the calls made to it as text. The settings
 * object app_ comes from the fixture and is shared by the cases of one test, so loops set it again
 * on each pass.
 */
#include "app/ZUFEditorDoc.h"

#include <gtest/gtest.h>

#include "app/ActiveDocument.h"
#include "foundation/Folders.h"
#include "foundation/TempFolders.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "platform/Settings.h"
#include "tests/editor/DocumentFixture.h"
#include "tests/editor/FakeMainFrameLink.h"

namespace {

class ZUFEditorDocTest : public DocumentFixture {};

// Joins n copies of piece; an n of 0 or less gives an empty string.
std::string Repeat(const std::string& piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

TEST_F(ZUFEditorDocTest, ANewDocumentIsAnA4SingleFrameInTheCommonAreaMode) {
  CZUFEditorDoc doc;
  CLayoutManager* layout = doc.GetLayoutManager();
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->m_nPaperSize, 3);
  EXPECT_EQ(layout->GetOrientation(), 0);
  EXPECT_EQ(doc.GetPrintAreaMode(), 1);
  EXPECT_EQ(doc.GetCommonArea(), (RECT{31, 31, 671, 975}));
  EXPECT_FALSE(doc.IsDSCFrame());
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(GetActiveDocument(), &doc);
  // The name formats of new lines and frames come from the localization file.
  EXPECT_EQ(layout->GetLineNameFormat(), "線 %d");
  EXPECT_EQ(layout->GetFrameNameFormat(), "写真フレーム %d");
  // A paper without an entry would give -1, so 0 or more means that A4 is in the list.
  EXPECT_GE(doc.FindPaperSize(3), 0);
}

// The inner block ends the document's life before the last two checks, so they see what its
// destructor leaves. The file put in the folder means that deleting an empty folder would not be
// enough.
TEST_F(ZUFEditorDocTest, DestructionLeavesTheActivePlaceAndDeletesTheDecodeFolder) {
  std::string decode;
  ASSERT_TRUE(GetTempDecodeFolder(&decode, TRUE));
  ASSERT_TRUE(WriteBufferToFile(decode + "\\a.usd", "x", 1));
  {
    CZUFEditorDoc doc;
    EXPECT_EQ(doc.GetDecodeFolder(), decode);
  }
  EXPECT_EQ(GetActiveDocument(), nullptr);
  EXPECT_FALSE(FolderExists(decode));
}

// The limit counts bytes in the Japanese code page, not in UTF-8: 写 takes 3 bytes in UTF-8 but 2
// there, so 64 of them are 192 bytes in the string and exactly 128 against the limit. A character
// with no code-page form makes the whole text refused, however short it is.
TEST_F(ZUFEditorDocTest, LayoutTextsHoldAtMost128CodePageBytes) {
  struct Case {
    const char* why;
    std::string text;
    bool taken;
  };
  const Case cases[] = {
      {"128 single bytes", std::string(128, 'a'), true},
      {"129 single bytes", std::string(129, 'a'), false},
      {"64 double-byte characters are 128 bytes", Repeat("写", 64), true},
      {"64 double-byte characters and one more byte", Repeat("写", 64) + "a", false},
      {"a character without a code-page form", "a\xF0\x9F\x98\x80", false},
      {"empty", "", true},
  };
  using Getter = std::string (CZUFEditorDoc::*)();
  using Setter = BOOL (CZUFEditorDoc::*)(const std::string&);
  // Pointers to the getter and setter let the same cases run on all three texts, so a limit
  // missing from one of them would show.
  const std::pair<Getter, Setter> fields[] = {
      {&CZUFEditorDoc::GetLayoutAuthor, &CZUFEditorDoc::SetLayoutAuthor},
      {&CZUFEditorDoc::GetLayoutTitle, &CZUFEditorDoc::SetLayoutTitle},
      {&CZUFEditorDoc::GetLayoutComment, &CZUFEditorDoc::SetLayoutComment},
  };
  CZUFEditorDoc doc;
  for (const auto& [get, set] : fields) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.why);
      // Starting from a known text shows both results: a refused text leaves "old" in place, and a
      // taken one replaces it, even when it is empty.
      ASSERT_TRUE((doc.*set)("old"));
      EXPECT_EQ((doc.*set)(c.text), c.taken ? TRUE : FALSE);
      EXPECT_EQ((doc.*get)(), c.taken ? c.text : "old");
    }
  }
}

TEST_F(ZUFEditorDocTest, ARollLengthOf0TakesTheLocalizedDefaultOr500) {
  // The key R100 gives the length for paper 7 in the cases below; paper 6 has no key here and so
  // falls back to 500.
  UseLocalizeFile("[DefaultRollPaperLength]\r\nR100=3000\r\n", false);
  struct Case {
    const char* why;
    int paper;
    USHORT length;
    USHORT expected;
  };
  const Case cases[] = {
      {"a roll paper with a localized length", 7, 0, 3000},
      {"a roll paper without one keeps no earlier length", 6, 0, 500},
      {"a length given is used", 7, 2000, 2000},
      {"a sheet paper", 3, 0, 500},
  };
  CZUFEditorDoc doc;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // 9000 is neither a default nor a length in the cases, so a length left over from the earlier
    // layout could not pass for a right answer.
    ASSERT_TRUE(doc.SetPaper(7, 0, 0, 9000, FALSE));  // an earlier layout's length
    EXPECT_TRUE(doc.SetPaper(c.paper, 0, 0, c.length, FALSE));
    EXPECT_EQ(doc.GetLayoutManager()->m_nRollPaperLength, c.expected);
  }
  EXPECT_FALSE(doc.SetPaper(11, 0, 0, 0, FALSE));
}

// The three stored values stand or fall together. Paper 4 with direction 2 does not become paper 4
// with direction 0: one refused value drops all three, giving 3, 0, 0.
TEST_F(ZUFEditorDocTest, StoredSingleFrameDefaultsTheSettersRefuseGiveA4Portrait) {
  struct Case {
    const char* why;
    int paper, direction, margin;
    int expectedPaper, expectedDirection, expectedMargin;
  };
  const Case cases[] = {
      {"valid defaults are used", 5, 1, 2, 5, 1, 2},
      {"paper 11 has no key", 11, 1, 2, 3, 0, 0},
      {"paper 30 is no paper", 30, 0, 0, 3, 0, 0},
      {"a negative paper", -1, 0, 0, 3, 0, 0},
      {"direction 2", 4, 2, 0, 3, 0, 0},
      {"margin 7", 4, 0, 7, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    settings::UserSettings store("Morva", "TORVANEX2.2");
    ASSERT_TRUE(store.SetInt("App Info", "SingleZUFDefaultPaperSize", c.paper));
    ASSERT_TRUE(store.SetInt("App Info", "SingleZUFDefaultPaperDirection", c.direction));
    ASSERT_TRUE(store.SetInt("App Info", "SingleZUFDefaultPaperMargin", c.margin));
    app_.LoadSettings();
    // The application hands on even a value that is no paper, such as 30 or -1, so the fallback
    // checked below is the document's work and not that of loading the settings.
    ASSERT_EQ(app_.GetSingleZUFDefaultPaperSize(), c.paper);
    CZUFEditorDoc doc;
    for (int pass = 0; pass < 2; ++pass) {
      CLayoutManager* layout = doc.GetLayoutManager();
      EXPECT_EQ(layout->m_nPaperSize, c.expectedPaper);
      EXPECT_EQ(layout->GetOrientation(), c.expectedDirection);
      EXPECT_EQ(layout->m_nPaperMargin, c.expectedMargin);
      doc.NewDefaultFrame();  // the second pass checks the new layout
    }
  }
}

// Everything the new page must reset is first given another value: the texts, path, modified flag,
// camera set and print area mode. Without that, the checks would also pass for a call that resets
// nothing.
TEST_F(ZUFEditorDocTest, NewSingleFrameStartsAnUnnamedUnmodifiedPage) {
  FakeMainFrameLink frame;
  CZUFEditorDoc doc;
  doc.SetLayoutAuthor("a");
  doc.SetLayoutTitle("t");
  doc.SetLayoutComment("c");
  doc.SetPathName("Z:\\tmp\\old.zuk", FALSE);
  doc.SetModifiedFlag(TRUE);
  doc.NewDSCFrame(0);
  doc.SetPrintAreaMode(5);
  // NewDSCFrame and the setup above may have called the main window too; from here on only the
  // calls of NewSingleFrame are counted.
  frame.calls.clear();

  EXPECT_TRUE(doc.NewSingleFrame(12, 1, 2));
  EXPECT_FALSE(doc.IsDSCFrame());
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.GetTitle(), "無題");
  EXPECT_EQ(doc.GetPathName(), "");
  // The joined string is empty only if all three texts are.
  EXPECT_EQ(doc.GetLayoutAuthor() + doc.GetLayoutTitle() + doc.GetLayoutComment(), "");
  EXPECT_EQ(doc.GetPrintAreaMode(), 1);
  CLayoutManager* layout = doc.GetLayoutManager();
  EXPECT_EQ(layout->CountItems(-1, -1, nullptr), 0);
  EXPECT_EQ(layout->m_nPaperSize, 12);
  EXPECT_EQ(layout->GetOrientation(), 1);
  EXPECT_EQ(layout->m_nPaperMargin, 2);
  EXPECT_EQ(frame.CallsOf("SelectChangeMode"), std::vector<std::string>{"SelectChangeMode 1"});
  EXPECT_EQ(frame.CallsOf("FitActiveView"), std::vector<std::string>{"FitActiveView 1"});
  EXPECT_EQ(frame.CallsOf("InitialUpdateActiveView").size(), 1u);
  EXPECT_EQ(frame.CallsOf("ShowChangeModeBar"), std::vector<std::string>{"ShowChangeModeBar 0 0"});
}

// Two conditions are tested at once: the setting of 0 keeps the mode bar from being shown, and the
// missing view keeps the fit and the initial update from being called. Both kinds of frame are
// made, so neither path may skip its check.
TEST_F(ZUFEditorDocTest, TheModeBarFollowsTheSettingAndViewsOnlyWhenOneExists) {
  FakeMainFrameLink frame;
  frame.hasView = FALSE;
  app_.SetShowChangeModeWindow(0);
  CZUFEditorDoc doc;
  doc.NewDSCFrame(1);
  doc.NewSingleFrame(3, 0, 0);
  EXPECT_TRUE(frame.CallsOf("ShowChangeModeBar").empty());
  EXPECT_TRUE(frame.CallsOf("FitActiveView").empty());
  EXPECT_TRUE(frame.CallsOf("InitialUpdateActiveView").empty());
}

// Portrait swaps the page's sides, 1023 by 703 becoming 703 by 1023, and the photo frame still
// fills the printable area but carries rotation 1.
TEST_F(ZUFEditorDocTest, NewDSCFrameHasOnePhotoFrameAtTheBack) {
  struct Case {
    const char* why;
    int direction;
    SIZE page;
    int rotation;
  };
  const Case cases[] = {
      {"landscape", 1, SIZE{1023, 703}, 0},
      {"portrait turns the frame a quarter", 0, SIZE{703, 1023}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    FakeMainFrameLink frame;
    CZUFEditorDoc doc;
    doc.SetModifiedFlag(TRUE);
    // The photo frame tool is chosen beforehand because a camera set does not keep it; the change
    // is seen below as the SetToolBoxTool call.
    doc.GetLayoutManager()->m_nTool = CLayoutManager::kToolFrame;
    EXPECT_TRUE(doc.NewDSCFrame(c.direction));
    EXPECT_TRUE(doc.IsDSCFrame());
    EXPECT_FALSE(doc.IsModified());
    CLayoutManager* layout = doc.GetLayoutManager();
    const RECT printable = layout->GetPrintableRect();
    EXPECT_EQ(printable, (RECT{0, 0, c.page.cx, c.page.cy}));
    ASSERT_EQ(layout->CountItems(-1, -1, nullptr), 1);
    auto* item = dynamic_cast<CInsertImageFrameItem*>(layout->GetItemAt(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_name, "写真フレーム");
    EXPECT_EQ(item->GetFrameNumber(), 1);
    EXPECT_EQ(item->GetRect(FALSE), printable);
    EXPECT_EQ(item->GetRotation(), c.rotation);
    EXPECT_EQ(item->GetPlacement(), 0);
    EXPECT_FALSE(item->IsHidden());
    EXPECT_EQ(frame.CallsOf("ShowChangeModeBar"), std::vector<std::string>{"ShowChangeModeBar 1 0"});
    EXPECT_EQ(frame.CallsOf("SetToolBoxTool"), std::vector<std::string>{"SetToolBoxTool 7"});
  }
}

// No FakeMainFrameLink exists here, so no window can pass the new tool back to the layout; the
// document has to change m_nTool itself.
TEST_F(ZUFEditorDocTest, WithoutAMainWindowTheFrameToolStillLeavesACameraSet) {
  CZUFEditorDoc doc;
  doc.GetLayoutManager()->m_nTool = CLayoutManager::kToolFrame;
  doc.NewDSCFrame(1);
  EXPECT_EQ(doc.GetLayoutManager()->m_nTool, CLayoutManager::kToolBackground);
}

// A higher index lies further back: the frame made with the camera set stays at 0 and the added
// one gets 1.
TEST_F(ZUFEditorDocTest, AddDefaultInsertFrameAddsBehindEveryItem) {
  CZUFEditorDoc doc;
  doc.NewDSCFrame(1);
  ASSERT_TRUE(doc.AddDefaultInsertFrame());
  CLayoutManager* layout = doc.GetLayoutManager();
  ASSERT_EQ(layout->CountItems(-1, -1, nullptr), 2);
  CLayoutItem* first = layout->GetItemAt(0);
  CLayoutItem* added = layout->GetItemAt(1);
  EXPECT_NE(first, added);
  EXPECT_EQ(layout->GetItemIndex(added), 1);
}

// The kinds are loaded before the document exists, so both its constructor and OnNewDocument work
// under them. With EditableFrameType=1 the default frame is a camera set instead of a single
// frame.
TEST_F(ZUFEditorDocTest, NewDefaultFrameFollowsTheEditableKinds) {
  const std::string native = zuftest::TempFolder() + "/ui.ini";
  zuftest::WriteNativeFile(native, "[UISetting]\r\nEditableFrameType=1\r\n");
  app_.LoadUISettings(fs::FromNativePath(native));
  CZUFEditorDoc doc;
  EXPECT_TRUE(doc.OnNewDocument());
  EXPECT_TRUE(doc.IsDSCFrame());
  // The camera default direction is landscape.
  EXPECT_EQ(doc.GetLayoutManager()->GetOrientation(), app_.GetDSCZUFDefaultPaperDirection());
}

TEST_F(ZUFEditorDocTest, ClearLayoutEmptiesThePageAndTheDecodeFolder) {
  CZUFEditorDoc doc;
  doc.NewDSCFrame(0);
  doc.SetPrintAreaMode(4);
  std::string decode;
  // The folder is made after NewDSCFrame, so its absence at the end can only come from
  // ClearLayout.
  ASSERT_TRUE(GetTempDecodeFolder(&decode, TRUE));
  ASSERT_TRUE(WriteBufferToFile(decode + "\\a.usd", "x", 1));
  doc.ClearLayout();
  EXPECT_EQ(doc.GetLayoutManager()->CountItems(-1, -1, nullptr), 0);
  EXPECT_EQ(doc.GetPrintAreaMode(), 1);
  EXPECT_FALSE(FolderExists(decode));
}

// Only the last extension goes, so B.C.usd gives B.C, and a dot in a folder's name is not taken
// for one: C:\A.B\C stays whole.
TEST_F(ZUFEditorDocTest, TheCompanionFolderIsThePathWithoutItsExtension) {
  struct Case {
    const char* path;
    const char* folder;
  };
  const Case cases[] = {
      {"C:\\A\\B.zuk", "C:\\A\\B"},
      {"C:\\A\\B.C.usd", "C:\\A\\B.C"},
      {"C:\\A.B\\C", "C:\\A.B\\C"},
      {"C:\\X.usm", "C:\\X"},
      {"名前.fdp", "名前"},
  };
  CZUFEditorDoc doc;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(doc.GetCompanionFolder(c.path), c.folder);
  }
}

// The result is a position in the list counted from 0, not the key in the file: id 12 under key 2
// gives 1. Id 3 is listed twice and gives 0, not 2, and an id that is not listed gives -1.
TEST_F(ZUFEditorDocTest, FindPaperSizeGivesTheFirstEntryOfAnId) {
  UseLocalizeFile("[PaperSizeString]\r\n1=3,A4\r\n2=12,パノラマ\r\n3=3,A4 もう一つ\r\n", false);
  CZUFEditorDoc doc;
  EXPECT_EQ(doc.FindPaperSize(3), 0);
  EXPECT_EQ(doc.FindPaperSize(12), 1);
  EXPECT_EQ(doc.FindPaperSize(0), -1);
  EXPECT_EQ(doc.FindPaperSize(-1), -1);
}

}  // namespace

namespace {

class FrameTemplateTest : public DocumentFixture {};

// The constructor tries the folder's picture, fails, and deletes the folder with everything in it,
// notes.txt included; that is why each pass makes it anew. Only a stored choice of 1 falls back to
// 0. The template itself must stay visible and without a picture.
TEST_F(FrameTemplateTest, APictureTheTemplateCannotLoadRemovesItsFolderAndOnlyTheUsersChoice) {
  // Only the user's picture depends on the folder; the other choices stay.
  const struct {
    int stored, after;
  } cases[] = {{0, 0}, {1, 0}, {2, 2}, {3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    std::string folder;
    ASSERT_TRUE(GetTempInsertFrameImageFolder(&folder, TRUE));
    ASSERT_TRUE(WriteBufferToFile(folder + "notes.txt", "x", 1));
    // The upper-case extension still counts as a picture: with notes.txt alone, as in the next
    // test, the folder is kept.
    ASSERT_TRUE(WriteBufferToFile(folder + "broken.JPG", "not a picture", 13));
    ASSERT_TRUE(app_.SetInsertFrameImage(c.stored));
    CZUFEditorDoc doc;
    EXPECT_FALSE(FolderExists(folder));
    EXPECT_EQ(app_.GetInsertFrameImage(), c.after);
    EXPECT_EQ(doc.GetFrameTemplate()->GetImagePath(), "");
    EXPECT_TRUE(doc.GetFrameTemplate()->IsVisible());
    EXPECT_FALSE(doc.GetFrameTemplate()->IsHidden());
  }
}

// Finding no picture to try is not a failed load, so neither the folder nor the stored choice is
// touched.
TEST_F(FrameTemplateTest, AFolderWithoutPicturesGivesTheSamplePicturesAndStays) {
  std::string folder;
  ASSERT_TRUE(GetTempInsertFrameImageFolder(&folder, TRUE));
  ASSERT_TRUE(WriteBufferToFile(folder + "notes.txt", "x", 1));
  ASSERT_TRUE(app_.SetInsertFrameImage(2));
  CZUFEditorDoc doc;
  EXPECT_TRUE(FolderExists(folder));
  EXPECT_EQ(app_.GetInsertFrameImage(), 2);
  EXPECT_EQ(doc.GetFrameTemplate()->GetImagePath(), "");
}

}  // namespace
