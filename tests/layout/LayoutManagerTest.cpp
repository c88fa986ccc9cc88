// The page's lifetime, its item list, the undo record, the view notifications and the item
// list box.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "layout/BackgroundImageFrameItem.h"
#include "layout/ChangeRectUndoInfo.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutMessages.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"
#include "platform/ClipboardFormat.h"
#include "platform/gdi/Font.h"
#include "tests/layout/FakeLayoutServices.h"

namespace {

// An undo record that tells when it goes.
class WatchedUndoInfo : public CUndoInfo {
 public:
  // The record only borrows the counter, so the int has to outlive each record that points at it;
  // the tests declare it before the page or outside the page's block.
  explicit WatchedUndoInfo(int* destroyed) : m_destroyed(destroyed) {}
  ~WatchedUndoInfo() override { ++*m_destroyed; }

 private:
  int* m_destroyed;
};

// The page's list takes ownership and the returned pointer is only borrowed, dead once the item
// leaves the page. A negative position appends straight to the list and so skips AddItem, with its
// refusals, its placement rule and the settings it hands over; zero or more goes through AddItem.
template <typename T>
T* Add(CLayoutManager* page, int position = -1) {
  auto* item = new T;
  if (position < 0) {
    page->m_itemList.emplace_back(item);  // at the back, as a loaded page would hold it
  } else {
    EXPECT_TRUE(page->AddItem(position, item));
  }
  return item;
}

// A macro text of frame, linked both ways as kind.
CMacroStringItem* AddText(CLayoutManager* page, CInsertImageFrameItem* frame, int kind) {
  // The text joins the back of the list at once, so call order decides list order. Kinds 0, 1 and
  // 2 fill the frame's date, exposure and file name slots; another kind would leave the frame
  // without a link back.
  auto* text = Add<CMacroStringItem>(page);
  text->SetKind(kind);
  text->SetLinkedFrame(frame);
  if (kind == 0) frame->SetDateItem(text);
  if (kind == 1) frame->SetExposureItem(text);
  if (kind == 2) frame->SetFileNameItem(text);
  return text;
}

// Plain addresses in list order let a test compare identity and order in one check; a null entry
// would show up as nullptr.
std::vector<const CLayoutItem*> Order(const CLayoutManager& page) {
  std::vector<const CLayoutItem*> order;
  for (const auto& item : page.m_itemList) order.push_back(item.get());
  return order;
}

TEST(LayoutManagerTest, NewManagerHoldsTheFieldsOfAnEmptyPage) {
  CLayoutManager page;
  EXPECT_TRUE(page.m_itemList.empty());
  EXPECT_EQ(page.m_pUndoInfo, nullptr);
  EXPECT_NE(page.m_cfLayout, 0u);
  // Registering the same name again gives back the same format id, so this call can be compared
  // with the one the manager holds.
  EXPECT_EQ(page.m_cfLayout, RegisterClipboardFormat("TRVX_LayoutManager"));
  EXPECT_EQ(GetClipboardFormatName(page.m_cfLayout), "TRVX_LayoutManager");
  EXPECT_EQ(page.m_ptOrigin, (POINT{0, 0}));
  EXPECT_EQ(page.m_ptViewCenter, (POINT{0, 0}));
  EXPECT_EQ(page.m_dimensions, (PaperDimensions{0, 0}));
  EXPECT_EQ(page.m_margins, (PaperMargins{}));
  EXPECT_EQ(page.m_nGridWidth, 0);
  EXPECT_EQ(page.m_nGridHeight, 0);
  EXPECT_FALSE(page.m_bShowGrid);
  EXPECT_FALSE(page.m_bSnapGrid);
  EXPECT_FALSE(page.m_bPressed);
  EXPECT_FALSE(page.m_bDragging);
  EXPECT_EQ(page.m_nTool, 6);
  EXPECT_EQ(page.m_nDragMode, 0);
  EXPECT_EQ(page.m_nPressHit, 0);
  EXPECT_EQ(page.m_pPressItem, nullptr);
  EXPECT_EQ(page.m_pCreateTracker, nullptr);
  EXPECT_EQ(page.m_pResizeTracker, nullptr);
  EXPECT_TRUE(page.m_trackers.empty());
  EXPECT_EQ(page.m_rgnFeedback.GetSafeHandle(), nullptr);
  EXPECT_EQ(page.m_crLineColor, 0u);
  EXPECT_EQ(page.m_nLineWidth, 5);
  EXPECT_TRUE(page.GetLineNameFormat().empty());
  EXPECT_TRUE(page.GetFrameNameFormat().empty());
  EXPECT_EQ(page.m_crDefaultTextColor, 0u);
}

TEST(LayoutManagerTest, DefaultStringFontIsTheGuiFontAtNinetySixDotsPerInch) {
  LOGFONT gui;
  ASSERT_GT(GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui), 0);
  CLayoutManager page;
  const LOGFONT& lf = page.m_lfDefaultFont;
  EXPECT_STREQ(lf.lfFaceName, gui.lfFaceName);  // an IPA face, TrueType
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // The height is rescaled from the screen's resolution to 96 dots per inch in integer arithmetic:
  // a height of -15 at 120 dots becomes -15 * 96 / 120 = -12, and at 96 dots it stays as it is.
  EXPECT_EQ(lf.lfHeight, gui.lfHeight * 96 / dpi);
  EXPECT_EQ(lf.lfWeight, gui.lfWeight);
  EXPECT_EQ(lf.lfCharSet, gui.lfCharSet);
}

// Each row builds a list of an optional null entry, in-front texts and ordinary strings, then adds
// one item and checks its index. An ordinary item asked for position 0 lands behind the in-front
// run, while an in-front text goes ahead of it.
TEST(LayoutManagerTest, AddItemPlacesByPositionAndKeepsTheInFrontRunAtTheHead) {
  struct Case {
    const char* why;
    int frontTexts;   // in-front macro texts at the head
    bool nullFirst;   // a null entry before them
    int others;       // ordinary items after them
    int position;
    bool addInFrontText;
    // The index counts the null entry too: null, text, text, string with a line added at position
    // 0 gives index 3, not 2.
    int wantIndex;
  } cases[] = {
      {"position 0 behind two in-front texts", 2, false, 1, 0, false, 2},
      {"position 0 behind the texts, the null entry passed over", 2, true, 1, 0, false, 3},
      {"position 0 with no in-front text", 0, false, 3, 0, false, 0},
      {"position 0 after only in-front texts: the tail", 2, false, 0, 0, false, 2},
      {"in-front text goes to the very head", 2, false, 1, 0, true, 0},
      {"position 1", 0, false, 3, 1, false, 1},
      {"position 3 of 3: the tail", 0, false, 3, 3, false, 3},
      {"position 5 of 3: the tail", 0, false, 3, 5, false, 3},
      {"negative position as the front", 0, false, 2, -4, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CLayoutManager page;
    // These settings are in place before the add because AddItem hands the page's current values
    // to the new item, which the checks after it read back.
    page.SetZoom(0.25f);
    page.SetOrientation(1);
    page.m_rcThumbnail = RECT{2, 3, 40, 45};
    page.m_fThumbnailScale = 0.01f;
    auto* frame = new CInsertImageFrameItem;
    // The in-front setting sits on the frame, and a text gets it through its link. The frame stays
    // off the page so that it takes up no index.
    frame->SetMacroInFront(TRUE);
    auto owner = std::unique_ptr<CInsertImageFrameItem>(frame);  // not on the page
    if (c.nullFirst) page.m_itemList.emplace_back(nullptr);
    for (int i = 0; i < c.frontTexts; ++i) Add<CMacroStringItem>(&page)->SetLinkedFrame(frame);
    for (int i = 0; i < c.others; ++i) Add<CStringItem>(&page);

    CLayoutItem* item;
    if (c.addInFrontText) {
      auto* text = new CMacroStringItem;
      text->SetLinkedFrame(frame);
      item = text;
    } else {
      item = new CLineItem;
    }
    ASSERT_TRUE(page.AddItem(c.position, item));
    EXPECT_EQ(page.GetItemIndex(item), c.wantIndex);
    EXPECT_EQ(item->GetZoom(), 0.25f);
    EXPECT_EQ(item->GetOrientation(), 1);
    EXPECT_EQ(item->GetThumbnailRect(), (RECT{2, 3, 40, 45}));
    EXPECT_EQ(item->GetThumbnailScale(), 0.01f);
    // The owner was declared after the page and is destroyed first at the end of the loop body, so
    // the page is emptied here, while the frame its texts link to still exists.
    page.DeleteAllItems();
  }
}

TEST(LayoutManagerTest, AddItemRefusesNullAndAnItemAlreadyOnThePage) {
  CLayoutManager page;
  EXPECT_FALSE(page.AddItem(0, nullptr));
  CLineItem* line = Add<CLineItem>(&page, 0);
  // The list owns its items, so taking the same pointer twice would delete the line twice; the
  // count of 1 shows that neither refusal left an entry behind.
  EXPECT_FALSE(page.AddItem(0, line));
  EXPECT_EQ(page.CountItems(-1, -1, nullptr), 1);
}

TEST(LayoutManagerTest, RemoveItemTakesAFrameWithItsTexts) {
  CLayoutManager page;
  CLineItem* line = Add<CLineItem>(&page);
  auto* frame = Add<CInsertImageFrameItem>(&page);
  CMacroStringItem* date = AddText(&page, frame, 0);
  AddText(&page, frame, 2);
  CStringItem* text = Add<CStringItem>(&page);
  ASSERT_EQ(page.CountItems(-1, -1, nullptr), 5);
  // The pressed item is one of the texts that go along with the frame, not the frame itself. The
  // page must drop this pointer when it removes the text, or it would be left dangling.
  page.m_pPressItem = date;

  EXPECT_TRUE(page.RemoveItem(frame));
  EXPECT_EQ(Order(page), (std::vector<const CLayoutItem*>{line, text}));
  EXPECT_EQ(page.m_pPressItem, nullptr);

  // This item lives on the stack, so RemoveItem has to look it up in the list and refuse it;
  // deleting it would be an error.
  CStringItem stranger;
  EXPECT_FALSE(page.RemoveItem(&stranger));
  EXPECT_FALSE(page.RemoveItem(nullptr));
  EXPECT_TRUE(page.RemoveItem(line));
  EXPECT_EQ(Order(page), (std::vector<const CLayoutItem*>{text}));
}

TEST(LayoutManagerTest, UndoRecordIsOwnedAndReplaced) {
  // Declared outside the block because the last record dies with the page and the count is read
  // after that.
  int destroyed = 0;
  {
    CLayoutManager page;
    page.SetUndoInfo(std::make_unique<WatchedUndoInfo>(&destroyed));
    page.SetUndoInfo(std::make_unique<WatchedUndoInfo>(&destroyed));
    EXPECT_EQ(destroyed, 1);
    page.ClearUndoInfo();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(page.m_pUndoInfo, nullptr);
    page.SetUndoInfo(std::make_unique<WatchedUndoInfo>(&destroyed));
    // Setting null also destroys the record held. The count runs 1 on replacing, 2 on clearing, 3
    // here and 4 when the page ends.
    page.SetUndoInfo(nullptr);
    EXPECT_EQ(destroyed, 3);
    page.SetUndoInfo(std::make_unique<WatchedUndoInfo>(&destroyed));
  }
  EXPECT_EQ(destroyed, 4);  // the manager's end takes the last one
}

TEST(LayoutManagerTest, ClearEmptiesThePageAndTheItemListsCurrentItem) {
  // The main frame is present in both rounds; only the main window differs, and without it Clear
  // leaves the list box's current item alone.
  for (BOOL mainWindow : {FALSE, TRUE}) {
    SCOPED_TRACE(mainWindow);
    FakeLayoutServices services;
    services.mainWindow = mainWindow;
    services.mainFrame = TRUE;
    CLayoutManager page;
    ASSERT_TRUE(page.SetupPaper(3, 0, 0, 0, FALSE));
    CStringItem* text = Add<CStringItem>(&page);
    services.currentItem = text;
    int destroyed = 0;
    page.SetUndoInfo(std::make_unique<WatchedUndoInfo>(&destroyed));
    page.m_bPressed = TRUE;
    page.m_bDragging = TRUE;
    // The tracker, the undo record, the pressed and dragging flags and the view centre are all set
    // first, so that the checks below show Clear resetting them and not just their starting
    // values.
    ASSERT_TRUE(page.CreateNewItemTracker(FALSE));
    page.m_ptViewCenter = POINT{5, 6};

    page.Clear();
    EXPECT_TRUE(page.m_itemList.empty());
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(page.m_bPressed);
    EXPECT_FALSE(page.m_bDragging);
    EXPECT_EQ(page.m_pCreateTracker, nullptr);
    EXPECT_EQ(page.m_ptViewCenter, (POINT{0, 0}));
    EXPECT_EQ(page.m_dimensions, (PaperDimensions{2976, 4209}));  // the paper stays
    // Without a main window the expected value is the address of an item Clear has already
    // deleted; it is compared here, not followed.
    EXPECT_EQ(services.currentItem, mainWindow ? nullptr : text);
  }
}

TEST(LayoutManagerTest, NotificationsGoToTheActiveViewOnly) {
  CLayoutManager page;
  EXPECT_EQ(page.SendLayoutChanged(5), 0);  // no services at all
  FakeLayoutServices services;
  EXPECT_EQ(page.SendLayoutChanged(5), 0);  // no view
  RecordingView view;
  view.answer = 42;
  services.view = &view;
  // The view's own answer comes back to the caller, 42 here, while 0 is the result when there is
  // no view to ask.
  EXPECT_EQ(page.SendLayoutChanged(kLayoutStateChanged), 42);
  EXPECT_EQ(page.SendLayoutChanged(kLayoutDocumentChanged, 1), 42);
  // Just two messages arrive, since the calls made before the view was set are not kept for later.
  // The middle number is the first argument, the last one the second argument, which is 0 when
  // left out.
  EXPECT_EQ(view.messages, (std::vector<RecordingView::Message>{{0x2401, 5, 0}, {0x2401, 1, 1}}));
}

TEST(LayoutManagerTest, ToolBoxCurrentItemGoesThroughTheMainFrame) {
  CLayoutManager page;
  CStringItem* text = Add<CStringItem>(&page);
  CLineItem* line = Add<CLineItem>(&page);
  EXPECT_FALSE(page.SetToolBoxCurrentItem(text));  // no services
  EXPECT_FALSE(page.SyncToolBoxCurrentItem());
  FakeLayoutServices services;
  EXPECT_FALSE(page.SetToolBoxCurrentItem(text));  // no main frame
  EXPECT_FALSE(page.SyncToolBoxCurrentItem());
  // The refused calls must not have touched the current item on their way.
  EXPECT_EQ(services.currentItem, nullptr);

  services.mainFrame = TRUE;
  EXPECT_TRUE(page.SetToolBoxCurrentItem(text));
  EXPECT_EQ(services.currentItem, text);
  // SetToolBoxCurrentItem passes on the item it is given, whereas SyncToolBoxCurrentItem asks the
  // services for the first selected item, so changing this field is enough to change its result.
  services.firstSelectedItem = line;
  EXPECT_TRUE(page.SyncToolBoxCurrentItem());
  EXPECT_EQ(services.currentItem, line);
  services.firstSelectedItem = nullptr;
  // An empty selection still counts as success: null is passed on and clears the current item,
  // unlike the FALSE given without a main frame.
  EXPECT_TRUE(page.SyncToolBoxCurrentItem());
  EXPECT_EQ(services.currentItem, nullptr);
}

}  // namespace
