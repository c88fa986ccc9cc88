// Copy and Paste of the page's items through the clipboard: the system clipboard of the
// offscreen platform for the round trips, a fake one where the clipboard must fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Folders.h"
#include "foundation/TempFolders.h"
#include "layout/AddUndoInfo.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/DeleteUndoInfo.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutClipboard.h"
#include "layout/LayoutClipboardStream.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutMessages.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"
#include "platform/Archive.h"
#include "platform/Fs.h"
#include "platform/FsFind.h"
#include "tests/imaging/RecordingWindow.h"
#include "tests/layout/FakeLayoutServices.h"
#include "tests/layout/ItemFieldsMatch.h"
#include "tests/layout/PictureTestSupport.h"

namespace {

using imagetest::RecordingWindow;

// A clipboard that holds what it is given unless told to refuse it.
class FakeClipboard : public LayoutClipboard {
 public:
  // Installs itself for as long as it lives, and the destructor sets the clipboard back to null. A
  // test therefore keeps one instance at a time: destroying a second one would take the first out
  // of use as well.
  FakeClipboard() { SetLayoutClipboard(this); }
  ~FakeClipboard() override { SetLayoutClipboard(nullptr); }
  BOOL SetData(const std::string& bytes) override {
    // Counted before the refusal is looked at, so a test can tell a copy that gave up on its own
    // from one the clipboard turned down.
    ++sets;
    // A refusal leaves data and has as they were, so a test can check that the earlier copy is
    // still held.
    if (refuse) return FALSE;
    data = bytes;
    has = true;
    return TRUE;
  }
  BOOL GetData(std::string* out) override {
    if (!has) return FALSE;
    *out = data;
    return TRUE;
  }
  BOOL IsDataAvailable() override { return has ? TRUE : FALSE; }
  // With has false and otherFormats at 2 the clipboard looks filled, but not with the layout's own
  // format: CountFormats answers 2 while IsDataAvailable answers FALSE.
  int CountFormats() override { return has ? 1 : otherFormats; }
  bool refuse = false;
  bool has = false;
  int otherFormats = 0;
  int sets = 0;
  std::string data;
};

// A page of the A4 paper with border, the name formats of the document, and a view that
// records the notifications.
struct Page {
  // EXPECT is used because gtest's ASSERT macros return from a void function and do not compile in
  // a constructor. A paper that cannot be set up is reported, but the test goes on.
  Page() {
    EXPECT_TRUE(page.SetupPaper(3, 0, 0, 500, FALSE));
    // AddLine and AddFrame build their names by the same two patterns, so an item pasted with its
    // number unchanged also has an equal name.
    page.m_strLineNameFormat = "線 %d";
    page.m_strFrameNameFormat = "写真 %d";
  }
  CLayoutManager page;
};

// Hands a new item to the page at position 0 and returns a pointer to it that does not own it,
// good only while the item exists. Selection is set after AddItem, so the caller's argument has
// the last word on it.
template <typename T>
T* Add(CLayoutManager* page, RECT r, BOOL selected = TRUE) {
  auto item = std::make_unique<T>();
  item->SetRect(&r);
  T* raw = item.get();
  EXPECT_TRUE(page->AddItem(0, item.release()));
  raw->SetSelected(selected);
  return raw;
}

// Number and name are set together: a test that compares fields after a paste needs the name the
// page would form from the number, "線 1" for 1.
CLineItem* AddLine(CLayoutManager* page, RECT r, int number, BOOL selected = TRUE) {
  CLineItem* line = Add<CLineItem>(page, r, selected);
  line->SetNumber(static_cast<SHORT>(number));
  line->SetWidth(10);
  line->SetColor(RGB(200, 10, 10));
  line->m_name = "線 " + std::to_string(number);
  return line;
}

// Number and name agree here too, "写真 3" for 3. The frame has no picture yet; tests that need one
// load it through the returned pointer.
CInsertImageFrameItem* AddFrame(CLayoutManager* page, RECT r, int number, BOOL selected = TRUE) {
  CInsertImageFrameItem* frame = Add<CInsertImageFrameItem>(page, r, selected);
  frame->SetFrameNumber(number);
  frame->m_name = "写真 " + std::to_string(number);
  return frame;
}

// Gives the items front to back, as the list holds them. The pointers own nothing, so a vector
// taken before a paste, a cut or an undo does not describe the page afterwards.
std::vector<CLayoutItem*> Items(const CLayoutManager& page) {
  std::vector<CLayoutItem*> out;
  for (const auto& item : page.m_itemList) out.push_back(item.get());
  return out;
}

// Keeps the WM_LAYOUT_CHANGED messages in the order received, so comparing with a fixed vector
// checks the sequence and also that no code comes twice.
std::vector<WPARAM> Codes(const RecordingWindow& view) {
  std::vector<WPARAM> codes;
  for (const auto& m : view.messages)
    if (m.message == WM_LAYOUT_CHANGED) codes.push_back(m.wParam);
  return codes;
}

// No FakeClipboard is installed, so the bytes go through the platform's clipboard. The items are
// added back to front as line, text, background, frame and date text; the first four must arrive
// on the second page in the same stacking order.
TEST(LayoutManagerClipboardTest, CopyThenPasteIntoASecondPageReproducesEveryField) {
  FakeLayoutServices services;
  Page a, b;
  CLineItem* line = AddLine(&a.page, RECT{100, 100, 900, 100}, 1);
  CStringItem* text = Add<CStringItem>(&a.page, RECT{100, 300, 900, 500});
  text->SetText("春の写真\r\nSpring");
  text->SetShadow(TRUE);
  // One offset is positive and one negative, so a lost sign or swapped axes would show in the
  // field comparison.
  text->SetShadowOffset(POINT{5, -4});
  text->SetDirection(2);
  text->SetBackground(TRUE);
  text->SetBackColor(RGB(1, 2, 3));
  text->m_name = "文字";
  CBackgroundImageFrameItem* bg = Add<CBackgroundImageFrameItem>(&a.page, RECT{10, 10, 1210, 910});
  ASSERT_EQ(bg->LoadImageFile(picturetest::WriteBmp("bg.bmp", 300, 200)), 0);
  bg->SetRotation(1);
  bg->SetAspectFixed(TRUE);
  bg->SetSelected(TRUE);
  CInsertImageFrameItem* frame = AddFrame(&a.page, RECT{1000, 1000, 2000, 1800}, 1);
  ASSERT_EQ(frame->LoadImageFile(picturetest::WriteJpeg("photo.jpg", 300, 200)), 0);
  frame->SetAspectRatio(1);
  frame->SetSelected(TRUE);
  // A text of the frame, selected with it: never copied.
  CMacroStringItem* date = Add<CMacroStringItem>(&a.page, RECT{1000, 1820, 1400, 1860});
  // The link is made on both sides: the text knows its frame, and the frame knows its date text.
  date->SetLinkedFrame(frame);
  frame->SetDateItem(date);

  ASSERT_TRUE(a.page.Copy());
  RecordingWindow view;
  // Set after Copy, so the view records what the paste sends and nothing from building the first
  // page.
  services.view = &view;
  services.mainFrame = TRUE;
  ASSERT_TRUE(b.page.Paste());
  // Front to back, the reverse of the order of adding. The date text comes first and has no pasted
  // partner, hence the i + 1 below: pasted[0] is compared with the frame and pasted[3] with the
  // line.
  const std::vector<CLayoutItem*> copied{date, frame, bg, text, line};
  const std::vector<CLayoutItem*> pasted = Items(b.page);
  // Must stop the test on a mismatch: the loop and the undo check index by this count, and a fifth
  // pasted item would read past the end of copied.
  ASSERT_EQ(pasted.size(), 4u);
  for (std::size_t i = 0; i < pasted.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(itemfields::SameFields(*copied[i + 1], *pasted[i]));
    // Zoom is compared with the receiving page, not with the copied item.
    EXPECT_EQ(pasted[i]->GetZoom(), b.page.GetZoom());
  }
  EXPECT_EQ(Codes(view), (std::vector<WPARAM>{kLayoutItemsChanged, kLayoutDocumentChanged}));
  // The undo record holds the pasted items in the order they were added (back to front).
  const auto* record = dynamic_cast<const CAddUndoInfo*>(b.page.m_pUndoInfo.get());
  // The cast gives null for a missing record as well as for a record of another type.
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(std::vector<CLayoutItem*>(record->m_items.begin(), record->m_items.end()),
            (std::vector<CLayoutItem*>{pasted[3], pasted[2], pasted[1], pasted[0]}));
  EXPECT_NE(std::find(services.calls.begin(), services.calls.end(), "GetItemListFirstSelectedItem"),
            services.calls.end())
      << "the item list follows";

  // The same clipboard pastes again, into the first page too.
  ASSERT_TRUE(a.page.Paste());
  // Five items were there and four were pasted; the date text is not in the stream.
  EXPECT_EQ(a.page.m_itemList.size(), 9u);
}

// The second page starts with a selected line numbered 1, the same number as the copied one. That
// makes the paste do two things at once: take the selection away from the old line, and move the
// new one on to number 2.
TEST(LayoutManagerClipboardTest, PastedItemsAreSelectedAndTheOthersAreNot) {
  FakeLayoutServices services;
  FakeClipboard clipboard;
  Page a, b;
  AddLine(&a.page, RECT{10, 10, 500, 10}, 1);
  CStringItem* unselected = Add<CStringItem>(&a.page, RECT{10, 100, 200, 200}, FALSE);
  ASSERT_TRUE(a.page.Copy());
  CLineItem* before = AddLine(&b.page, RECT{10, 400, 500, 400}, 1);
  ASSERT_TRUE(b.page.Paste());
  // One item was there and one was pasted: the unselected string of the first page was not copied.
  ASSERT_EQ(b.page.m_itemList.size(), 2u);
  EXPECT_TRUE(b.page.m_itemList.front()->IsSelected());
  EXPECT_FALSE(before->IsSelected());
  EXPECT_FALSE(unselected->IsSelected());
  // The pasted line takes the lowest free number and its name.
  const auto* pastedLine = dynamic_cast<const CLineItem*>(b.page.m_itemList.front().get());
  ASSERT_NE(pastedLine, nullptr);
  EXPECT_EQ(pastedLine->GetNumber(), 2);
  EXPECT_EQ(pastedLine->GetName(), "線 2");
}

// Checks the limit of 20 from both sides: 19 items of a kind still take one more, 20 do not. Lines
// and strings are counted apart, and macro texts not at all, so 19 strings with 3 macro texts
// still accept a string. A camera document refuses frames but takes lines.
TEST(LayoutManagerClipboardTest, LimitsAndTheCameraDocument) {
  struct Case {
    const char* why;
    int lines, strings, macros;  // on the page
    bool copyLine, copyString, copyFrame;
    BOOL camera;
    int message;  // 0: pasted
  } cases[] = {
      {"one line onto 20 lines", 20, 0, 0, true, false, false, FALSE, 157},
      {"one line onto 19 lines", 19, 0, 0, true, false, false, FALSE, 0},
      {"one string onto 20 strings", 0, 20, 0, false, true, false, FALSE, 157},
      {"one string onto 19 strings and texts that do not count", 0, 19, 3, false, true, false, FALSE, 0},
      {"a line onto 20 strings", 0, 20, 0, true, false, false, FALSE, 0},
      {"a frame into a camera document", 0, 0, 0, false, false, true, TRUE, 241},
      {"a line into a camera document", 0, 0, 0, true, false, false, TRUE, 0},
  };
  const std::string photo = picturetest::WriteJpeg("photo.jpg", 300, 200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Services and clipboard are made anew for each case, so a message box or a copy from one case
    // cannot be counted in the next.
    FakeLayoutServices services;
    FakeClipboard clipboard;
    Page a, b;
    if (c.copyLine) AddLine(&a.page, RECT{10, 10, 500, 10}, 1);
    if (c.copyString) Add<CStringItem>(&a.page, RECT{10, 100, 200, 200});
    if (c.copyFrame) {
      ASSERT_EQ(AddFrame(&a.page, RECT{100, 100, 600, 500}, 1)->LoadImageFile(photo), 0);
    }
    ASSERT_TRUE(a.page.Copy());
    // The page's own items are added after the copy and left unselected; they are there to be
    // counted.
    for (int i = 0; i < c.lines; ++i) AddLine(&b.page, RECT{10, 20 * i, 500, 20 * i}, i + 1, FALSE);
    for (int i = 0; i < c.strings; ++i) Add<CStringItem>(&b.page, RECT{10, 20 * i, 200, 20 * i + 15}, FALSE);
    for (int i = 0; i < c.macros; ++i) Add<CMacroStringItem>(&b.page, RECT{10, 20 * i, 200, 20 * i + 15}, FALSE);
    const std::size_t before = b.page.m_itemList.size();
    // Set after the copy, so that the camera document is in force for the paste alone.
    services.dscFrame = c.camera;
    RecordingWindow view;
    services.view = &view;
    // TRUE also for a refused paste: the format was there and the user has been told. FALSE is
    // kept for a clipboard without the format.
    EXPECT_TRUE(b.page.Paste());
    if (c.message) {
      // Exactly one message, and an ASSERT because the next lines read messages[0].
      ASSERT_EQ(services.messages.size(), 1u);
      EXPECT_EQ(services.messages[0].textId, c.message);
      EXPECT_EQ(services.messages[0].boxFlags, MB_ICONHAND);
      EXPECT_EQ(b.page.m_itemList.size(), before);
      EXPECT_TRUE(Codes(view).empty());
    } else {
      EXPECT_TRUE(services.messages.empty());
      EXPECT_EQ(b.page.m_itemList.size(), before + 1);
    }
  }
}

// Two of the copied frames share number 3, and there is a gap at 2. After the paste the two still
// share a number, and the gap is closed: 1, 3, 3 becomes 1, 2, 2, with names to match.
TEST(LayoutManagerClipboardTest, PastedFramesAreNumberedFromTheFirstFreeNumber) {
  FakeLayoutServices services;
  FakeClipboard clipboard;
  Page a, b;
  // Copied back to front: 1, 3, 3.
  AddFrame(&a.page, RECT{0, 0, 400, 300}, 1);
  AddFrame(&a.page, RECT{500, 0, 900, 300}, 3);
  AddFrame(&a.page, RECT{1000, 0, 1400, 300}, 3);
  ASSERT_TRUE(a.page.Copy());
  AddFrame(&b.page, RECT{0, 1000, 400, 1300}, 1, FALSE);
  AddFrame(&b.page, RECT{500, 1000, 900, 1300}, 3, FALSE);
  ASSERT_TRUE(b.page.Paste());
  std::vector<int> numbers;
  std::vector<std::string> names;
  // Selection tells the pasted frames from the page's own, whose numbers are not looked at. The
  // list runs front to back, so inserting at the beginning turns the result into the order of
  // copying.
  for (const auto& item : b.page.m_itemList)
    if (item->IsSelected()) {
      const auto* frame = dynamic_cast<const CInsertImageFrameItem*>(item.get());
      ASSERT_NE(frame, nullptr);
      numbers.insert(numbers.begin(), frame->GetFrameNumber());  // back to front
      names.insert(names.begin(), frame->GetName());
    }
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(names, (std::vector<std::string>{"写真 1", "写真 2", "写真 2"}));
}

// Copies from a large sheet to a small one. An item that fits keeps its place, and one that sticks
// out goes to the top left corner of the printable rectangle, where lines longer than the page are
// shrunk as well.
TEST(LayoutManagerClipboardTest, ItemsThatStickOutAreFitted) {
  FakeLayoutServices services;
  FakeClipboard clipboard;
  CLayoutManager a, b;
  ASSERT_TRUE(a.SetupPaper(4, 0, 0, 500, FALSE));  // A3
  ASSERT_TRUE(b.SetupPaper(0, 0, 0, 500, FALSE));  // a postcard
  const RECT P = b.GetPrintableRect();
  const LONG pw = P.right - P.left;
  // The first case needs a line longer than the page is wide; on wider paper it would fit and test
  // nothing.
  ASSERT_LT(pw, 2000);
  // Wanted values are worked out from the postcard's printable rectangle. A shrunk line's width is
  // rounded down to a multiple of 5 after adding 1: if pw were 1000, 24 x 1000 / 2000 gives 12,
  // plus 1 is 13, and 13 / 5 * 5 in whole numbers is 10.
  struct Case {
    const char* why;
    bool line;
    RECT copied;
    int width;  // of a line
    RECT want;
    int wantWidth;
  } cases[] = {
      // 2000 x 24 fitted to pw wide: 24 x pw / 2000 thick.
      {"a long line is shrunk and its width recomputed", true, {P.left, P.top + 10, P.left + 2000, P.top + 10}, 25,
       {P.left, P.top, P.right, P.top}, static_cast<int>((24 * pw / 2000 + 1) / 5 * 5)},
      {"a vertical line sticking out below moves to the corner", true,
       {P.left + 50, P.bottom - 10, P.left + 50, P.bottom + 90}, 5, {P.left, P.top, P.left, P.top + 100}, 5},
      {"a string sticking out keeps its size at the corner", false,
       {P.right - 100, P.bottom - 50, P.right + 100, P.bottom + 50}, 0,
       {P.left, P.top, P.left + 200, P.top + 100}, 0},
      {"an item inside keeps its place", false, {P.left + 10, P.top + 20, P.right, P.bottom}, 0,
       {P.left + 10, P.top + 20, P.right, P.bottom}, 0},
      // Another program may hand a line over with its ends in either order.
      {"a line given right to left and sticking out is fitted as drawn left to right", true,
       {P.right + 100, P.top + 10, P.left + 100, P.top + 10}, 5, {P.left, P.top, P.right, P.top}, 5},
      // Fitted by its thickness, its length comes to less than a dot.
      {"a short line far thicker than the page stays a line along", true,
       {P.left, P.top + 10, P.left + 10, P.top + 10}, 100000, {P.left, P.top, P.left + 1, P.top},
       static_cast<int>((P.bottom - P.top + 1) / 5 * 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Both pages serve all the cases, so they are emptied first: a leftover item would be copied
    // along or would upset the count of one.
    a.DeleteAllItems();
    b.DeleteAllItems();
    if (c.line) {
      CLineItem* line = Add<CLineItem>(&a, c.copied);
      line->SetWidth(c.width);
    } else {
      Add<CStringItem>(&a, c.copied);
    }
    ASSERT_TRUE(a.Copy());
    ASSERT_TRUE(b.Paste());
    ASSERT_EQ(b.m_itemList.size(), 1u);
    const CLayoutItem& pasted = *b.m_itemList.front();
    // A line's rectangle holds its two ends and has no height or no width; its stroke is compared
    // separately below.
    EXPECT_TRUE(itemfields::SameRect(pasted.GetRect(FALSE), c.want));
    if (c.line) {
      // A cast to a reference throws if the pasted item is no line, so a wrong kind fails the case
      // instead of being read as one.
      EXPECT_EQ(dynamic_cast<const CLineItem&>(pasted).GetWidth(FALSE), c.wantWidth);
    }
  }
}

// A copy with nothing to hand over still succeeds and replaces the clipboard's content by a stream
// of no items.
TEST(LayoutManagerClipboardTest, OnlyMacroTextsSelectedCopiesEmptyCounts) {
  FakeLayoutServices services;
  FakeClipboard clipboard;
  Page a, b;
  Add<CMacroStringItem>(&a.page, RECT{10, 10, 200, 50});
  ASSERT_TRUE(a.page.Copy());
  // The 16 bytes in front of the first record, here with no record after them.
  EXPECT_EQ(clipboard.data, std::string(16, '\0'));
  RecordingWindow view;
  services.view = &view;
  // Pasting that stream answers TRUE but leaves no trace: no item, no undo record and no
  // notification.
  EXPECT_TRUE(b.page.Paste());
  EXPECT_TRUE(b.page.m_itemList.empty());
  EXPECT_EQ(b.page.m_pUndoInfo, nullptr);
  EXPECT_TRUE(Codes(view).empty());
}

// FALSE means that the layout's format is not on the clipboard, whether nothing is there or just
// something else. A stream that is there but cannot be used answers TRUE instead.
TEST(LayoutManagerClipboardTest, PasteWithoutTheFormatAnswersFalse) {
  FakeLayoutServices services;
  FakeClipboard clipboard;
  Page b;
  EXPECT_FALSE(b.page.Paste()) << "empty clipboard";
  clipboard.otherFormats = 2;
  EXPECT_FALSE(b.page.Paste()) << "other formats only";
  EXPECT_TRUE(b.page.m_itemList.empty());
}

TEST(LayoutManagerClipboardTest, ACopyTheClipboardRefusesOrWhosePictureIsGoneChangesNothing) {
  FakeLayoutServices services;
  FakeClipboard clipboard;
  Page a;
  AddLine(&a.page, RECT{10, 10, 500, 10}, 1);
  clipboard.refuse = true;
  EXPECT_FALSE(a.page.CopySelection(FALSE));
  EXPECT_FALSE(a.page.Copy());
  clipboard.refuse = false;
  ASSERT_TRUE(a.page.Copy());
  // The good copy of the line is what the failed copy further down must leave on the clipboard.
  const std::string held = clipboard.data;
  CBackgroundImageFrameItem* bg = Add<CBackgroundImageFrameItem>(&a.page, RECT{0, 0, 400, 300});
  ASSERT_EQ(bg->LoadImageFile(picturetest::WriteBmp("bg.bmp", 300, 200)), 0);
  bg->SetSelected(TRUE);
  // Takes away the working copy that loading made, not the file the picture was loaded from. The
  // line is still selected too, so the whole copy must fail and not just leave the picture out.
  ASSERT_EQ(std::remove(fs::ToNativePath(bg->GetWorkFilePath()).c_str()), 0);
  // Earlier attempts, refused ones included, are already in the counter, so it is compared with
  // its value at this point and not with zero.
  const int sets = clipboard.sets;
  EXPECT_FALSE(a.page.CopySelection(FALSE));
  EXPECT_EQ(clipboard.sets, sets) << "nothing was handed over";
  EXPECT_EQ(clipboard.data, held);
}

// Pasting is all or nothing: the stream is checked as a whole before the page is touched. With the
// second record cut short, the first one is still complete, yet it must not appear on the page
// either.
TEST(LayoutManagerClipboardTest, AHostileStreamPastesNothingAndKeepsTheUndoRecord) {
  FakeLayoutServices services;
  FakeClipboard clipboard;
  Page a;
  AddLine(&a.page, RECT{10, 10, 500, 10}, 1);
  Add<CStringItem>(&a.page, RECT{10, 100, 300, 200});
  ASSERT_TRUE(a.page.Copy());
  const std::string good = clipboard.data;
  std::string unknownKind = good;
  unknownKind[16 + 0] = 9;  // the first record's kind code
  // Three bytes less leave the head and the first record whole and break the end of the last one.
  std::string cut = good.substr(0, good.size() - 3);
  // The first case replaces the 16 bytes of counts and keeps the records. Its length is given
  // because the literal contains zero bytes and would otherwise end at the first of them. The last
  // case is 7 bytes long, shorter than the counts alone.
  struct Case {
    const char* why;
    std::string bytes;
  } cases[] = {
      {"counts past the data", std::string("\x05\0\0\0\x02\0\0\0\x03\0\0\0\0\0\0\0", 16) + good.substr(16)},
      {"an unknown kind", unknownKind},
      {"the second record cut short", cut},
      {"nothing but garbage", "garbage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Page b;
    AddLine(&b.page, RECT{10, 400, 500, 400}, 1);
    auto sentinel = std::make_unique<CAddUndoInfo>();
    // The address is kept before the record moves to the page; finding the same address afterwards
    // shows that the paste put no new record in its place.
    CUndoInfo* kept = sentinel.get();
    b.page.SetUndoInfo(std::move(sentinel));
    RecordingWindow view;
    services.view = &view;
    // Written straight into the fake, past SetData, as if another program had filled the
    // clipboard.
    clipboard.data = c.bytes;
    clipboard.has = true;
    EXPECT_TRUE(b.page.Paste());
    EXPECT_EQ(b.page.m_itemList.size(), 1u);
    EXPECT_TRUE(b.page.m_itemList.front()->IsSelected()) << "the selection stays";
    EXPECT_EQ(b.page.m_pUndoInfo.get(), kept);
    EXPECT_TRUE(Codes(view).empty());
    EXPECT_TRUE(services.messages.empty());
  }
}

// A frame from another program's stream, with a picture code of its own (within what the frame
// files take): it pastes with code 4, as every picture item carries, so the undo and the redo
// of the paste give back the page pasted; its rotation and placement are kept.
TEST(LayoutManagerClipboardTest, AForeignPictureCodePastesAsFourAndStaysThroughUndoAndRedo) {
  FakeLayoutServices services;
  FakeClipboard clipboard;
  Page a;
  CInsertImageFrameItem* frame = AddFrame(&a.page, RECT{100, 100, 600, 500}, 1);
  // Rotation 2 and placement 0 are chosen to be found again in the bytes, next to the picture
  // code.
  frame->SetRotation(2);
  frame->SetPlacement(0);
  ASSERT_TRUE(a.page.Copy());
  // A number as four bytes, lowest first: word(2) is 02 00 00 00. The cast to unsigned keeps the
  // shift well defined for negative numbers.
  const auto word = [](std::int32_t v) {
    std::string w(4, '\0');
    for (int i = 0; i < 4; ++i) w[i] = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i) & 0xFF);
    return w;
  };
  std::string bytes = clipboard.data;
  // Rotation, placement and picture code stand next to each other in the record, so the 12 bytes
  // of 2, 0, 4 mark the place.
  const std::size_t at = bytes.find(word(2) + word(0) + word(4));
  ASSERT_NE(at, std::string::npos);
  // As many bytes go in as come out, so the rest of the stream stays where it was.
  bytes.replace(at, 12, word(2) + word(0) + word(7));
  Page b;
  RecordingWindow view;
  services.view = &view;
  clipboard.data = bytes;
  clipboard.has = true;
  ASSERT_TRUE(b.page.Paste());
  // Looks the frame up anew at each call, because Undo changes the list and a pointer kept from
  // before may no longer be on the page. Null unless the page holds exactly one item and it is a
  // frame.
  const auto pasted = [&]() -> const CInsertImageFrameItem* {
    if (b.page.m_itemList.size() != 1) return nullptr;
    return dynamic_cast<const CInsertImageFrameItem*>(b.page.m_itemList.front().get());
  };
  ASSERT_NE(pasted(), nullptr);
  EXPECT_EQ(pasted()->GetPictureCode(), 4);
  EXPECT_EQ(pasted()->GetRotation(), 2);
  EXPECT_EQ(pasted()->GetPlacement(), 0);
  ASSERT_TRUE(b.page.Undo());
  EXPECT_TRUE(b.page.m_itemList.empty());
  // The second Undo in a row takes back the first, and so serves as the redo.
  ASSERT_TRUE(b.page.Undo());
  ASSERT_NE(pasted(), nullptr);
  EXPECT_EQ(pasted()->GetPictureCode(), 4);
  EXPECT_EQ(pasted()->GetRotation(), 2);
  EXPECT_EQ(pasted()->GetPlacement(), 0);
}

}  // namespace

namespace {

// Uses the platform's clipboard. Of five items the selected frame, its date text and the line go,
// which leaves frames 1 and 3.
TEST(LayoutManagerClipboardTest, CutHandsOverThenDeletesAsDeletionDoes) {
  FakeLayoutServices services;
  Page a, b;
  AddFrame(&a.page, RECT{0, 0, 400, 300}, 1, FALSE);
  CInsertImageFrameItem* two = AddFrame(&a.page, RECT{500, 0, 900, 300}, 2);
  CInsertImageFrameItem* three = AddFrame(&a.page, RECT{1000, 0, 1400, 300}, 3, FALSE);
  CMacroStringItem* date = Add<CMacroStringItem>(&a.page, RECT{500, 320, 900, 360}, FALSE);
  date->SetLinkedFrame(two);
  two->SetDateItem(date);
  two->SetSelected(TRUE);  // with its text
  CLineItem* line = AddLine(&a.page, RECT{10, 1000, 500, 1000}, 1);
  RecordingWindow view;
  services.view = &view;
  ASSERT_TRUE(a.page.Cut());
  EXPECT_EQ(a.page.m_itemList.size(), 2u) << "the frame went with its text, the line too";
  for (const auto& item : a.page.m_itemList) {
    EXPECT_NE(item.get(), static_cast<CLayoutItem*>(line));
    EXPECT_NE(item.get(), static_cast<CLayoutItem*>(date));
  }
  EXPECT_EQ(three->GetFrameNumber(), 2) << "the freed number is closed up";
  EXPECT_NE(dynamic_cast<const CDeleteUndoInfo*>(a.page.m_pUndoInfo.get()), nullptr);
  EXPECT_EQ(Codes(view), (std::vector<WPARAM>{kLayoutItemsChanged, kLayoutDocumentChanged}));

  // What was cut pastes elsewhere, and Undo brings it back where it was cut.
  ASSERT_TRUE(b.page.Paste());
  // Two, although three items were deleted: the date text goes with its frame on deletion but is
  // not part of the copy.
  EXPECT_EQ(b.page.m_itemList.size(), 2u);
  ASSERT_TRUE(a.page.Undo());
  // The two that stayed and the three that were cut, the date text among them.
  EXPECT_EQ(a.page.m_itemList.size(), 5u);
}

// A cut must hand over first and delete after, since otherwise a refused hand-over would lose the
// items. Two ways to fail are tried: the clipboard refuses, and a picture cannot be read.
TEST(LayoutManagerClipboardTest, ACutWhoseHandOverFailsDeletesNothing) {
  FakeLayoutServices services;
  FakeClipboard clipboard;
  Page a;
  AddLine(&a.page, RECT{10, 10, 500, 10}, 1);
  CBackgroundImageFrameItem* bg = Add<CBackgroundImageFrameItem>(&a.page, RECT{0, 100, 400, 400});
  ASSERT_EQ(bg->LoadImageFile(picturetest::WriteBmp("bg.bmp", 300, 200)), 0);
  bg->SetSelected(TRUE);
  auto sentinel = std::make_unique<CAddUndoInfo>();
  CUndoInfo* kept = sentinel.get();
  a.page.SetUndoInfo(std::move(sentinel));
  RecordingWindow view;
  services.view = &view;

  clipboard.refuse = true;
  EXPECT_FALSE(a.page.CopySelection(TRUE));
  EXPECT_FALSE(a.page.Cut());
  EXPECT_EQ(a.page.m_itemList.size(), 2u);
  EXPECT_EQ(a.page.m_pUndoInfo.get(), kept);
  EXPECT_TRUE(Codes(view).empty());

  // A picture whose working copy is gone cannot be handed over either.
  clipboard.refuse = false;
  ASSERT_EQ(std::remove(fs::ToNativePath(bg->GetWorkFilePath()).c_str()), 0);
  EXPECT_FALSE(a.page.CopySelection(TRUE));
  // The clipboard would accept now, so has being false shows that the copy stopped before handing
  // anything over.
  EXPECT_FALSE(clipboard.has);
  EXPECT_EQ(a.page.m_itemList.size(), 2u);
  EXPECT_EQ(a.page.m_pUndoInfo.get(), kept);
  EXPECT_TRUE(Codes(view).empty());
}

// The files in the clip folder.
int ClipFileCount() {
  std::string folder;
  // -1 and not 0 for a folder that cannot be had, so the two can be told apart. The pattern is
  // appended directly, so the folder's path has to end in a separator.
  if (!GetTempClipFolder(&folder, FALSE)) return -1;
  fs::FindFile find;
  if (!find.First(folder + "*.*")) return 0;
  int n = 0;
  // First has already found an entry, so it is counted before Next is asked.
  do {
    ++n;
  } while (find.Next());
  return n;
}

// The copied pictures lie as files in the clip folder while the clipboard holds the stream. A new
// copy may therefore remove the earlier files only once it has succeeded; otherwise the stream
// still held would lose its pictures.
TEST(LayoutManagerClipboardTest, AFailedCopyLeavesTheEarlierCopyWholeAndAGoodOneReplacesIt) {
  FakeLayoutServices services;
  FakeClipboard clipboard;
  Page a;
  CBackgroundImageFrameItem* kept = Add<CBackgroundImageFrameItem>(&a.page, RECT{0, 0, 400, 300});
  ASSERT_EQ(kept->LoadImageFile(picturetest::WriteBmp("kept.bmp", 300, 200)), 0);
  ASSERT_TRUE(a.page.Copy());
  const int files = ClipFileCount();
  ASSERT_GT(files, 0);
  const std::string held = clipboard.data;

  // A picture whose working copy is gone cannot be copied: the earlier copy stays pastable.
  kept->SetSelected(FALSE);
  CBackgroundImageFrameItem* lost = Add<CBackgroundImageFrameItem>(&a.page, RECT{0, 400, 400, 700});
  ASSERT_EQ(lost->LoadImageFile(picturetest::WriteBmp("lost.bmp", 300, 200)), 0);
  ASSERT_EQ(std::remove(fs::ToNativePath(lost->GetWorkFilePath()).c_str()), 0);
  EXPECT_FALSE(a.page.CopySelection(FALSE));
  EXPECT_EQ(clipboard.data, held);
  EXPECT_EQ(ClipFileCount(), files) << "the failed copy took its own files away";
  Page b;
  // Pastes the earlier copy after the failed one, which works only if its files are still in the
  // folder.
  ASSERT_TRUE(b.page.Paste());
  ASSERT_EQ(b.page.m_itemList.size(), 1u);
  auto* pasted = dynamic_cast<CBackgroundImageFrameItem*>(b.page.m_itemList.front().get());
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->GetImagePath(), kept->GetImagePath());
  EXPECT_TRUE(FileExists(pasted->GetWorkFilePath()));

  // A copy that succeeds replaces the earlier copy's files by its own.
  lost->SetSelected(FALSE);
  kept->SetSelected(TRUE);
  ASSERT_TRUE(a.page.Copy());
  // The same item copied a second time gives other bytes, so a comparison of streams cannot tell
  // whether two copies have the same content.
  EXPECT_NE(clipboard.data, held);
  // The same number as after the first copy: the old files went and as many new ones came.
  EXPECT_EQ(ClipFileCount(), files);
  Page c;
  ASSERT_TRUE(c.page.Paste());
  EXPECT_EQ(c.page.m_itemList.size(), 1u);
}

}  // namespace
