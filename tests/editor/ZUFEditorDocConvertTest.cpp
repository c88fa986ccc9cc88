// Reading a document script into the layout and writing the layout as one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Script/ZUFScript.h"
#include "app/ExportedPictureList.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/MemoryBlock.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/StringItem.h"
#include "platform/gdi/GdiObject.h"
#include "tests/editor/PictureDocumentFixture.h"
#include "tests/editor/PictureFixtures.h"

using namespace picturefixture;

namespace {

// Checks both directions of the conversion between a ZUFScript and the document's layout. For
// reading, entries are put together in memory, copied into a script and loaded through the
// document, after which the tests look at the layout items, the result code and the ids of the
// message boxes shown. For writing, text items are placed in the layout and the document fills an
// empty script, whose records are compared with the items. The last test joins the two and reads
// back the script it has just written. Layout and recorded boxes belong to the fixture, so they
// have to be cleared between cases.
constexpr int kAdjusted = 169;
// Box shown when a text's face is not installed and another takes its place. It is separate from
// 169, which reports a value or an entry that was changed or dropped, so a load can show one
// without the other.
constexpr int kFontSubstituted = 208;

// The record starts zeroed and each copy stops one byte short of its buffer, so face and text stay
// terminated even when they are cut. A negative fontHeight follows the LOGFONT convention of
// character height in pixels.
ZUFScriptEntry Char(const char* face, const char* text, int fontHeight, int style, int vertical = 0) {
  ZUFScriptEntry e{};
  e.type = kEntryChar;
  std::strncpy(e.chars.fontFace, face, sizeof e.chars.fontFace - 1);
  std::strncpy(e.chars.text, text, sizeof e.chars.text - 1);
  e.chars.left = 200;
  e.chars.top = 200;
  e.chars.right = 1200;
  e.chars.bottom = 600;
  e.chars.fontHeight = fontHeight;
  e.chars.style = style;
  e.chars.vertical = vertical;
  e.chars.charSet = 128;
  e.chars.transparent = 1;
  e.chars.visible = 1;
  return e;
}

// A frame is 100 high, so callers that step top by 200 get frames that do not overlap. Rotation 0
// matters to the camera test, which expects the load to change it.
ZUFScriptEntry Frame(int number, int top) {
  ZUFScriptEntry e{};
  e.type = kEntryPicture;
  e.picture.frameNumber = number;
  e.picture.left = 100;
  e.picture.top = top;
  e.picture.right = 500;
  e.picture.bottom = top + 100;
  e.picture.pictureCode = 4;
  e.picture.rotation = 0;
  e.picture.placement = 0;
  e.picture.visible = 1;
  return e;
}

// A script in memory with the entries, on A4 portrait without margin.
void Fill(CZUFScript* script, const std::vector<ZUFScriptEntry>& entries, BOOL camera = FALSE) {
  // An ASSERT in here leaves only Fill, not the test that called it. A script that could not be
  // set up therefore still reaches the load in Build.
  script->Clear();
  script->SetDSC(camera);
  ASSERT_TRUE(script->SetPaperSize(3));
  ASSERT_TRUE(script->SetDirection(0));
  ASSERT_TRUE(script->SetMarginType(0));
  if (entries.empty()) return;
  // The script gets a heap block of its own, because the vector belongs to the caller. Fill does
  // not free the block after SetEntries.
  auto* block = static_cast<ZUFScriptEntry*>(
      HeapAllocZero(static_cast<int>(entries.size() * sizeof(ZUFScriptEntry)), nullptr));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, entries.data(), entries.size() * sizeof(ZUFScriptEntry));
  script->SetEntryCount(static_cast<int>(entries.size()));
  script->SetEntries(block);
}

// Build is the way in for the reading tests: one call makes a fresh script and loads it into an
// emptied layout. Shown and FrontText then tell what that load did.
class DocConvert : public PictureDocumentFixture {
 protected:
  // Forgetting the boxes before the load ties every later Shown to this load alone. The return
  // value is the document's own: the tests expect 0 for a loaded script and 1 for one with too
  // many entries.
  int Build(const std::vector<ZUFScriptEntry>& entries, BOOL camera = FALSE) {
    CZUFScript script;
    Fill(&script, entries, camera);
    Layout()->Clear();
    ForgetBoxes();
    return Doc()->BuildLayoutFromDocument(&script);
  }
  bool Shown(int id) const {
    for (int shown : BoxIds()) {
      if (shown == id) return true;
    }
    return false;
  }
  // Index 0 is the front of the layout. The cast gives null when the item there is not a text, so
  // callers assert the pointer before using it.
  CStringItem* FrontText() { return dynamic_cast<CStringItem*>(Layout()->GetItemAt(0)); }
};

std::string Face(const CStringItem& item) {
  LOGFONT lf;
  EXPECT_TRUE(item.GetLogFont(&lf));
  return lf.lfFaceName;
}

}  // namespace

TEST_F(DocConvert, PlainTextsLoadWithTheirFontAndWhatCannotBeHeldIsAdjusted) {
  LOGFONT gui;
  // The substitute face depends on the machine, so the expected name is asked for at run time
  // instead of being written into the table. GetObject returns 0 on failure.
  ASSERT_GT(GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui), 0);
  struct Case {
    const char* why;
    ZUFScriptEntry entry;
    int items;
    int height;  // of the loaded font
    int weight;
    int italic;
    std::string face;
    bool adjusted;
    bool substituted;
  };
  // Points are pixels times 72 / 96: a height of 2000 is 1500 points and is held at 999, which is
  // 999 * 96 / 72 = 1332 pixels. The second case sits exactly on that limit and must pass without
  // a box. Style adds 1 for bold and 2 for italic, so 3 gives weight 700 with italic set.
  const Case cases[] = {
      {"1500 points at 96 dpi become 999", Char("IPAGothic", "abc", -2000, 0), 1, -1332, 400, 0,
       "IPAGothic", true, false},
      {"999 points stay", Char("IPAGothic", "abc", -1332, 0), 1, -1332, 400, 0, "IPAGothic",
       false, false},
      {"style 3 is bold italic", Char("IPAGothic", "abc", -40, 3), 1, -40, 700, 1, "IPAGothic",
       false, false},
      {"an empty text is dropped", Char("IPAGothic", "", -40, 0), 0, 0, 0, 0, "", true, false},
      {"an absent face takes the default GUI face", Char("NoSuchFace", "abc", -40, 0), 1, -40,
       400, 0, gui.lfFaceName, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Adjusting, dropping or substituting does not make the load fail. The result is 0 in all five
    // cases, and only the boxes tell them apart.
    ASSERT_EQ(Build({c.entry}), 0);
    ASSERT_EQ(Layout()->CountItems(-1, -1, nullptr), c.items);
    EXPECT_EQ(Shown(kAdjusted), c.adjusted);
    EXPECT_EQ(Shown(kFontSubstituted), c.substituted);
    // A dropped text leaves no item to examine, so the font checks would have nothing to work on.
    if (c.items == 0) continue;
    CStringItem* text = FrontText();
    ASSERT_NE(text, nullptr);
    LOGFONT lf;
    ASSERT_TRUE(text->GetLogFont(&lf));
    EXPECT_EQ(lf.lfHeight, c.height);
    EXPECT_EQ(lf.lfWeight, c.weight);
    EXPECT_EQ(lf.lfItalic, c.italic);
    EXPECT_EQ(Face(*text), c.face);
    EXPECT_EQ(text->GetText(), "abc");
  }
}

TEST_F(DocConvert, TwentyPicturesAndTextsLoadTheTwentyFirstFails) {
  struct Case {
    const char* why;
    int frames;
    int texts;
    int result;
  };
  // The limit of 20 covers pictures and texts together: 10 + 10 loads, while 10 + 11 fails just as
  // 21 frames do.
  const Case cases[] = {
      {"10 frames and 10 texts", 10, 10, 0},
      {"20 frames", 20, 0, 0},
      {"10 frames and 11 texts", 10, 11, 1},
      {"21 frames", 21, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<ZUFScriptEntry> entries;
    for (int i = 0; i < c.frames; ++i) entries.push_back(Frame(i + 1, 100 + i * 200));
    for (int i = 0; i < c.texts; ++i) entries.push_back(Char("IPAGothic", "t", -40, 0));
    EXPECT_EQ(Build(entries), c.result);
  }
}

TEST_F(DocConvert, ACameraDocumentHasItsOneFrame) {
  // Without a frame entry the set gets the default frame and nothing is said about it.
  ASSERT_EQ(Build({}, TRUE), 0);
  EXPECT_TRUE(Doc()->IsDSCFrame());
  ASSERT_EQ(Layout()->CountItems(-1, -1, nullptr), 1);
  auto* frame = dynamic_cast<CInsertImageFrameItem*>(Layout()->GetItemAt(0));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetFrameNumber(), 1);
  EXPECT_FALSE(Shown(kAdjusted));

  // A frame with rotation 0 away from the page is put on it; a second frame is dropped.
  ASSERT_EQ(Build({Frame(1, 100), Frame(2, 300)}, TRUE), 0);
  ASSERT_EQ(Layout()->CountItems(-1, -1, nullptr), 1);
  // Fetched again, because Build has cleared the layout that the earlier pointer came from.
  frame = dynamic_cast<CInsertImageFrameItem*>(Layout()->GetItemAt(0));
  ASSERT_NE(frame, nullptr);
  const RECT r = frame->GetRect(FALSE);
  const RECT p = Layout()->GetPrintableRect();
  // The frame came in at 100..500 across and 100..200 down. It must now span the printable width
  // and rest on its bottom edge; the top is not compared.
  EXPECT_EQ(r.left, p.left);
  EXPECT_EQ(r.right, p.right);
  EXPECT_EQ(r.bottom, p.bottom);
  EXPECT_EQ(frame->GetRotation(), 1);
  EXPECT_TRUE(Shown(kAdjusted));
}

TEST_F(DocConvert, TextsAreWrittenWithTheirStyleAndALongTextFailsTheWrite) {
  struct Case {
    const char* why;
    int weight;
    BYTE italic;
    std::string text;
    BOOL ok;
    int style;
  };
  // Bold begins somewhere above weight 600, since 600 is written as style 0 and 700 sets the bold
  // part. The two long texts stand on either side of the length limit.
  const Case cases[] = {
      {"bold italic is style 3", 700, 1, "abc", TRUE, 3},
      {"weight 600 is not bold", 600, 0, "abc", TRUE, 0},
      {"italic alone is style 2", 400, 1, "abc", TRUE, 2},
      {"259 bytes fit", 400, 0, std::string(259, 'x'), TRUE, 0},
      {"260 bytes do not", 400, 0, std::string(260, 'x'), FALSE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Layout()->Clear();
    auto item = std::make_unique<CStringItem>();
    const RECT r{200, 200, 1200, 600};
    item->SetRect(&r);
    item->SetText(c.text);
    LOGFONT lf;
    lf.lfHeight = -40;
    lf.lfWeight = c.weight;
    lf.lfItalic = c.italic;
    std::strcpy(lf.lfFaceName, "@IPAGothic");
    ASSERT_TRUE(item->SetLogFont(&lf));
    // A hidden text is still written, with its visible field at 0, rather than left out.
    item->SetVisible(FALSE);
    ASSERT_TRUE(Layout()->AddItem(0, item.release()));
    CZUFScript script;
    ExportedPictureList none;
    ASSERT_EQ(Doc()->FillDocumentScript(&script, TestPath("t.zuk"), &none), c.ok);
    if (!c.ok) {
      // A refused text must not leave a half-filled script behind.
      EXPECT_EQ(script.GetEntryCount(), 0);
      continue;
    }
    ASSERT_EQ(script.GetEntryCount(), 1);
    const ZUFCharRecord& out = script.GetEntry(0)->chars;
    EXPECT_EQ(out.style, c.style);
    EXPECT_STREQ(out.fontFace, "IPAGothic");  // without the vertical mark
    EXPECT_EQ(out.fontHeight, -40);
    EXPECT_EQ(out.visible, 0);
    EXPECT_EQ(out.reserved, 3);
    EXPECT_EQ(out.transparent, 1);
  }
}

TEST_F(DocConvert, ALandscapeTextIsWrittenTurnedAQuarterAndReadsBackAsItWas) {
  ASSERT_TRUE(Doc()->SetPaper(3, 1, 0, 500, FALSE));
  // The rectangle is 1200 wide and 500 high. Unequal sides are needed, or a missing exchange of
  // width and height would go unnoticed.
  const RECT placed{300, 200, 1500, 700};
  for (int direction = 0; direction < 4; ++direction) {
    SCOPED_TRACE(direction);
    Layout()->Clear();
    auto item = std::make_unique<CStringItem>();
    item->SetRect(&placed);
    item->SetText("landscape");
    LOGFONT lf;
    lf.lfHeight = -40;
    lf.lfCharSet = 128;
    std::strcpy(lf.lfFaceName, "IPAGothic");
    ASSERT_TRUE(item->SetLogFont(&lf));
    item->SetDirection(direction);
    ASSERT_TRUE(Layout()->AddItem(0, item.release()));

    CZUFScript script;
    ExportedPictureList none;
    ASSERT_TRUE(Doc()->FillDocumentScript(&script, TestPath("t.zuk"), &none));
    ASSERT_EQ(script.GetEntryCount(), 1);
    const ZUFCharRecord written = script.GetEntry(0)->chars;
    // The turn wraps around: direction 0 is written as 1, and 3 becomes 0.
    EXPECT_EQ(written.direction, (direction + 1) % 4);
    // The script holds the portrait page: width and height trade places.
    EXPECT_EQ(written.right - written.left, placed.bottom - placed.top);
    EXPECT_EQ(written.bottom - written.top, placed.right - placed.left);

    Layout()->Clear();
    ForgetBoxes();
    // Loads the script just written. Build would not do here, as it fills a new script from a list
    // of entries.
    ASSERT_EQ(Doc()->BuildLayoutFromDocument(&script), 0);
    // Any box would mean that the reader had to adjust something the writer produced, even if the
    // rectangle came out right.
    EXPECT_TRUE(BoxIds().empty()) << testing::PrintToString(BoxIds());
    CStringItem* back = FrontText();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetDirection(), direction);
    const RECT r = back->GetRect(FALSE);
    EXPECT_EQ(r.left, placed.left);
    EXPECT_EQ(r.top, placed.top);
    EXPECT_EQ(r.right, placed.right);
    EXPECT_EQ(r.bottom, placed.bottom);
  }
}
