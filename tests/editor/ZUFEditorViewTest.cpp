// The editor view on the offscreen platform: page placement and scroll sizes, fit modes,
// rendering into its two images, the modified-flag rule and the relays, mouse and keys to the
// page, autoscroll on its timer, the wheel and the owner of its message boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <memory>

#include "app/AboutDlg.h"
#include "app/EditorCommandIds.h"
#include "dialogs/ImagePainting.h"
#include "app/ZUFEditorView.h"
#include "layout/AddUndoInfo.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutMessages.h"
#include "layout/LineItem.h"
#include "platform/Fs.h"
#include "platform/Geometry.h"
#include "tests/editor/FakeDesktopServices.h"
#include "tests/editor/ViewTestSupport.h"
#include "tests/editor/DocumentFixture.h"

namespace {

using ViewTest = viewtest::ViewFixture;

// ---- placement and scroll sizes ------------------------------------------------------------

TEST_F(ViewTest, ScrollSizesCentreASmallPageAndKeepAMarginAroundALargeOne) {
  struct Case {
    const char* why;
    float zoom;
    POINT origin;
    SIZE total;
    SIZE line;
  };
  // A4 is 2976 x 4209 dots.
  const Case cases[] = {
      {"taller than the client: 15 above, centred across", 0.2f, {202, 15}, {625, 872}, {12, 17}},
      {"smaller both ways: centred", 1.0f / 15, {401, 259}, {228, 311}, {10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CZUFEditorView view;
    view.SetDocument(&doc_);
    view.m_bFitPage = FALSE;
    lm()->SetZoomAll(c.zoom, FALSE);
    view.resize(1000, 800);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Showing placed the page once; start again from a client without bars.
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QApplication::processEvents();
    ASSERT_EQ(view.viewport()->size(), QSize(1000, 800));
    ASSERT_TRUE(view.RecalcScrollSizes());
    EXPECT_EQ(lm()->m_ptOrigin.x, c.origin.x);
    EXPECT_EQ(lm()->m_ptOrigin.y, c.origin.y);
    EXPECT_EQ(view.GetTotalSize().cx, c.total.cx);
    EXPECT_EQ(view.GetTotalSize().cy, c.total.cy);
    EXPECT_EQ(view.GetLineSize().cx, c.line.cx);
    EXPECT_EQ(view.GetLineSize().cy, c.line.cy);
    // The page size is the client without bars; a bar shows only where the total does not fit.
    EXPECT_EQ(view.GetPageSize().cx, 1000);
    EXPECT_EQ(view.GetPageSize().cy, 800);
    const bool tall = c.total.cy > 800;
    EXPECT_EQ(view.verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, tall);
    EXPECT_EQ(view.horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, false);
    EXPECT_EQ(view.GetScrollLimit().cy, tall ? c.total.cy - view.viewport()->height() : 0);
  }
}

TEST_F(ViewTest, NothingIsPlacedOrRenderedWhileTheClientIsEmpty) {
  CZUFEditorView view;
  view.SetDocument(&doc_);
  view.show();
  view.resize(0, 0);
  QApplication::processEvents();
  ASSERT_TRUE(view.viewport()->size().isEmpty());
  view.m_imgBack.Release();
  view.m_imgScreen.Release();
  const POINT before{-7, -7};
  lm()->SetOrigin(&before);
  EXPECT_FALSE(view.RecalcScrollSizes());
  EXPECT_FALSE(view.CenterLayout());
  view.RenderLayout(TRUE);
  EXPECT_EQ(lm()->m_ptOrigin.x, -7);
  EXPECT_FALSE(view.m_imgBack.IsValid());
  EXPECT_FALSE(view.m_imgScreen.IsValid());
}

TEST_F(ViewTest, FitModesSetTheZoomFromTheClientWithoutBars) {
  struct Case {
    const char* why;
    BOOL width;
    int w, h;
    float zoom;
  };
  SIZE bars;
  view_.GetTrueClientSize(nullptr, &bars);
  const Case cases[] = {
      // 2976 x 4209 fits 570 x 570 by its height.
      {"whole page", FALSE, 600, 600, 570.0f / 4209},
      // Fitted to 800 the page would be 1131 high, more than the client: the vertical bar's
      // width is left out of the width fitted.
      {"paper width, page taller than the window", TRUE, 800, 400,
       static_cast<float>(800 - bars.cx - 30) / 2976},
      // Fitted to 1200 the page is 1697 high, which fits with its margins.
      {"paper width, page fits", TRUE, 1200, 2000, 1170.0f / 2976},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    view_.resize(c.w, c.h);
    view_.m_bFitWidth = c.width;
    view_.m_bFitPage = !c.width;
    view_.FitView(FALSE);
    EXPECT_FLOAT_EQ(lm()->GetZoom(), c.zoom);
  }
  // Forcing fit-page mode from fit-width mode.
  view_.FitView(TRUE);
  EXPECT_TRUE(view_.m_bFitPage);
  EXPECT_FALSE(view_.m_bFitWidth);
}

TEST_F(ViewTest, CentringKeepsTheRememberedPagePointInTheMiddle) {
  ShowAt(400, 300, 0.45f);
  view_.RecalcScrollSizes();
  // The page point (1000, 2000) at 0.45 lies at 450, 900 on the page.
  const POINT centre{1000, 2000};
  lm()->SetViewCenter(&centre);
  ASSERT_TRUE(view_.CenterLayout());
  const POINT scroll = view_.GetScrollPosition();
  const RECT client = view_.GetClientRect();
  EXPECT_EQ(scroll.x, 450 + lm()->m_ptOrigin.x - RectWidth(client) / 2);
  EXPECT_EQ(scroll.y, 900 + lm()->m_ptOrigin.y - RectHeight(client) / 2);
  // Rendering remembers the same point again.
  EXPECT_NEAR(lm()->m_ptViewCenter.x, 1000, 2);
  EXPECT_NEAR(lm()->m_ptViewCenter.y, 2000, 2);
  // A point before the middle scrolls to 0.
  const POINT corner{0, 0};
  lm()->SetViewCenter(&corner);
  view_.CenterLayout();
  EXPECT_EQ(view_.GetScrollPosition().x, 0);
  EXPECT_EQ(view_.GetScrollPosition().y, 0);
}

TEST_F(ViewTest, ScrollByMovesWithinTheLimitsOnShownBarsOnly) {
  ShowAt(400, 300, 0.2f);  // 625 x 872 total: both bars
  view_.RecalcScrollSizes();
  const SIZE limit = view_.GetScrollLimit();
  ASSERT_GT(limit.cx, 0);
  ASSERT_GT(limit.cy, 0);
  struct Case {
    const char* why;
    POINT from;
    SIZE by;
    BOOL moved;
    POINT to;
  };
  const Case cases[] = {
      {"inside", {10, 10}, {5, 7}, TRUE, {15, 17}},
      {"below zero", {3, 3}, {-10, -10}, TRUE, {0, 0}},
      {"past the limit", {0, 0}, {100000, 100000}, TRUE, {limit.cx, limit.cy}},
      {"at the limit already", {limit.cx, limit.cy}, {10, 10}, FALSE, {limit.cx, limit.cy}},
      {"nothing", {4, 4}, {0, 0}, FALSE, {4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    view_.ScrollToPosition(c.from);
    EXPECT_EQ(view_.OnScrollBy(c.by, TRUE), c.moved);
    EXPECT_EQ(view_.GetScrollPosition().x, c.to.x);
    EXPECT_EQ(view_.GetScrollPosition().y, c.to.y);
  }
  // Wide enough for the page: no horizontal bar, and that axis does not move.
  view_.resize(700, 300);
  view_.RecalcScrollSizes();
  ASSERT_NE(view_.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  view_.ScrollToPosition(POINT{0, 0});
  EXPECT_FALSE(view_.OnScrollBy(SIZE{20, 0}, TRUE));
  EXPECT_TRUE(view_.OnScrollBy(SIZE{20, 20}, TRUE));
  EXPECT_EQ(view_.GetScrollPosition().x, 0);
  EXPECT_EQ(view_.GetScrollPosition().y, 20);
}

// ---- rendering and painting ----------------------------------------------------------------

TEST_F(ViewTest, APlainRenderKeepsBothBuffersAndCentringMakesThemAnew) {
  ShowAt(500, 400, 0.1f);
  view_.RecalcScrollSizes();
  view_.CenterLayout();
  ASSERT_TRUE(view_.m_imgBack.IsValid());
  ASSERT_TRUE(view_.m_imgScreen.IsValid());
  EXPECT_EQ(view_.m_imgBack.GetWidth(), view_.viewport()->width());
  EXPECT_EQ(view_.m_imgScreen.GetHeight(), view_.viewport()->height());
  BYTE* back = view_.m_imgBack.GetBits();
  BYTE* screen = view_.m_imgScreen.GetBits();
  // Something drawn into the screen image only (drag feedback) is covered by the next render.
  view_.m_imgScreen.FillRect(0, 0, 4, 4, RGB(255, 0, 0));
  view_.RenderLayout(FALSE);
  EXPECT_EQ(view_.m_imgBack.GetBits(), back);
  EXPECT_EQ(view_.m_imgScreen.GetBits(), screen);
  const QImage shown = view_.viewport()->grab().toImage();
  // The grey background around the page, the white paper in the middle.
  EXPECT_EQ(shown.pixel(1, 1), qRgb(0xA8, 0xA8, 0xA8));
  const POINT o = lm()->m_ptOrigin;
  EXPECT_EQ(shown.pixel(o.x + 100, o.y + 100), qRgb(255, 255, 255));
  // A new client size: centring makes both images at that size.
  view_.resize(300, 250);
  EXPECT_EQ(view_.m_imgBack.GetWidth(), view_.viewport()->width());
  EXPECT_EQ(view_.m_imgScreen.GetWidth(), view_.viewport()->width());
  EXPECT_EQ(view_.m_imgScreen.GetHeight(), view_.viewport()->height());
}

// ---- notifications ---------------------------------------------------------------------------

TEST_F(ViewTest, CodeOneFollowsTheModifiedRuleAndEveryCodeIsRelayed) {
  struct Step {
    LPARAM byUndo;
    BOOL modified;
  };
  // A change, its Undo, the Undo of that (redo), and Undo again.
  const Step steps[] = {{0, TRUE}, {1, FALSE}, {1, TRUE}, {1, FALSE}};
  ASSERT_FALSE(doc_.IsModified());
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(n++);
    EXPECT_EQ(view_.SendMessage(WM_LAYOUT_CHANGED, kLayoutDocumentChanged, s.byUndo), 0);
    EXPECT_EQ(doc_.IsModified(), s.modified);
  }
  // A second change after the first makes Undo no longer restore the clean state.
  doc_.SetModifiedFlag(FALSE);
  view_.SendMessage(WM_LAYOUT_CHANGED, 1, 0);
  view_.SendMessage(WM_LAYOUT_CHANGED, 1, 0);
  view_.SendMessage(WM_LAYOUT_CHANGED, 1, 1);
  EXPECT_TRUE(doc_.IsModified());

  for (WPARAM code : {2, 3, 4, 5, 6, 9}) view_.SendMessage(WM_LAYOUT_CHANGED, code, 0);
  const std::vector<WPARAM> relayed = frame_.window.Codes(WM_LAYOUT_CHANGED);
  EXPECT_EQ(relayed, (std::vector<WPARAM>{1, 1, 1, 1, 1, 1, 1, 2, 3, 4, 5, 6, 9}));
  EXPECT_EQ(frame_.window.messages[1].lParam, 1);
}

TEST_F(ViewTest, LayoutCodesRedrawAsTheirKindAsks) {
  ShowAt(400, 300, 0.1f);
  view_.RecalcScrollSizes();
  view_.CenterLayout();
  struct Case {
    const char* why;
    UINT message;
    WPARAM code;
    bool placed;    // scroll sizes recomputed
    bool rendered;  // the screen image rendered again
  };
  const Case cases[] = {
      {"page changed", WM_LAYOUT_CHANGED, 2, true, true},
      {"items", WM_LAYOUT_CHANGED, 3, false, true},
      {"order", WM_LAYOUT_CHANGED, 4, false, true},
      {"state", WM_LAYOUT_CHANGED, 5, false, true},
      {"drag feedback", WM_LAYOUT_CHANGED, 6, false, false},
      {"item list visibility", WM_ITEMLIST_CHANGED, 1, false, true},
      {"item list selection", WM_ITEMLIST_CHANGED, 2, false, true},
      {"item list, other code", WM_ITEMLIST_CHANGED, 3, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const POINT stale{-50, -50};
    lm()->SetOrigin(&stale);
    view_.m_imgScreen.FillRect(0, 0, 4, 4, RGB(255, 0, 0));
    view_.SendMessage(c.message, c.code, 0);
    EXPECT_EQ(lm()->m_ptOrigin.x != -50, c.placed);
    const COLORREF corner = ::GetPixel(view_.m_imgScreen.GetDC()->GetSafeHdc(), 1, 1);
    EXPECT_EQ(corner == RGB(255, 0, 0), !c.rendered);
  }
}

TEST_F(ViewTest, InitialUpdateGivesTheItemListThePageItems) {
  view_.OnInitialUpdate();
  ASSERT_EQ(frame_.link.itemLists.size(), 1u);
  EXPECT_EQ(frame_.link.itemLists[0], &lm()->m_itemList);
}

// ---- mouse, keys, capture and autoscroll -----------------------------------------------------

TEST_F(ViewTest, PressAndKeysReachThePageAtPagePoints) {
  ShowAt(400, 300, 0.5f);
  view_.RecalcScrollSizes();
  view_.ScrollToPosition(POINT{40, 60});
  lm()->m_nTool = CLayoutManager::kToolSelect;
  auto* frame = Add(std::make_unique<CInsertImageFrameItem>(), RECT{100, 200, 300, 400});
  frame->SetSelected(FALSE);
  // The frame's middle, page dot (200, 300), at zoom 0.5 and this scroll position.
  const POINT origin = lm()->m_ptOrigin;
  const POINT printable = lm()->GetPrintableOrigin(TRUE);
  const QPoint at(origin.x + printable.x + 100 - 40, origin.y + printable.y + 150 - 60);
  QTest::mouseClick(view_.viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_TRUE(frame->IsSelected());
  // Right arrow: the page moves the selection by one screen pixel (2 dots at 0.5).
  view_.setFocus();
  QTest::keyClick(&view_, Qt::Key_Right);
  EXPECT_EQ(frame->GetRect(FALSE).left, 102);
  // With Shift held (the live state the page reads through the view) arrows do nothing.
  desktop_.input.shift = true;
  QTest::keyClick(&view_, Qt::Key_Right, Qt::ShiftModifier);
  desktop_.input.shift = false;
  EXPECT_EQ(frame->GetRect(FALSE).left, 102);
  // The view's own key handling does not scroll.
  EXPECT_EQ(view_.GetScrollPosition().x, 40);
}

// The Edit commands that cut, paste, delete, undo, reorder, centre or turn wait while the page's
// mouse button is down: neither the menu nor a shortcut (both ask the same rule) reaches the
// items the drag points to.
TEST_F(ViewTest, EditCommandsAreGreyedWhileThePageIsDragged) {
  ShowAt(400, 300, 0.5f);
  view_.RecalcScrollSizes();
  view_.ScrollToPosition(POINT{0, 0});
  frame_.commands.SetTargets({&view_});
  lm()->m_nTool = CLayoutManager::kToolSelect;
  auto* frame = Add(std::make_unique<CInsertImageFrameItem>(), RECT{100, 200, 300, 400});
  auto* line = Add(std::make_unique<CLineItem>(), RECT{400, 200, 800, 200});
  frame->SetHidden(FALSE);
  line->SetSelected(TRUE);
  frame->SetSelected(TRUE);
  ASSERT_TRUE(lm()->Copy());  // so that Paste has something
  line->SetSelected(FALSE);
  lm()->ClearUndoInfo();
  lm()->SetUndoInfo(std::make_unique<CAddUndoInfo>());
  static_cast<CAddUndoInfo*>(lm()->m_pUndoInfo.get())->m_items.push_back(line);
  const UINT commands[] = {kCmdUndo, kCmdCut, kCmdCopy, kCmdPaste, kCmdDelete,
                           kCmdBringToFront, kCmdBringForward, kCmdSendBackward, kCmdSendToBack,
                           kCmdCenterVertical, kCmdCenterHorizontal, kCmdRotateRight, kCmdRotateLeft,
                           kCmdAspect32, kCmdAspect43, kCmdAspectFree};
  for (UINT id : commands) EXPECT_TRUE(frame_.commands.Query(id).m_bEnabled) << id << " before";

  // The frame's middle, page dot (200, 300), at zoom 0.5.
  const POINT origin = lm()->m_ptOrigin;
  const POINT printable = lm()->GetPrintableOrigin(TRUE);
  const POINT at{origin.x + printable.x + 100, origin.y + printable.y + 150};
  for (bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "moving" : "pressed");
    view_.OnLButtonDown(MK_LBUTTON, at);
    if (moved) view_.OnMouseMove(MK_LBUTTON, POINT{at.x + 5, at.y});
    for (UINT id : commands) EXPECT_FALSE(frame_.commands.Query(id).m_bEnabled) << id;
    EXPECT_FALSE(frame_.commands.Execute(kCmdCut)) << "Ctrl+X";
    EXPECT_FALSE(frame_.commands.Execute(kCmdDelete));
    EXPECT_EQ(lm()->GetItemIndex(frame), 0) << "the frame the drag holds is still there";
    view_.OnLButtonUp(0, POINT{at.x + 5, at.y});
    EXPECT_FALSE(frame->IsHidden());
    for (UINT id : {kCmdCut, kCmdCopy, kCmdPaste, kCmdDelete})
      EXPECT_TRUE(frame_.commands.Query(id).m_bEnabled) << id << " after";
  }
}

TEST_F(ViewTest, ADragHeldOutsideTheRightEdgeScrollsOnTheTimerToTheLimit) {
  ShowAt(600, 400, 0.45f);
  view_.RecalcScrollSizes();
  view_.ScrollToPosition(POINT{0, 0});
  lm()->m_nTool = CLayoutManager::kToolSelect;
  auto* frame = Add(std::make_unique<CInsertImageFrameItem>(), RECT{100, 100, 500, 500});
  frame->SetSelected(TRUE);
  const POINT origin = lm()->m_ptOrigin;
  const POINT printable = lm()->GetPrintableOrigin(TRUE);
  const QPoint press(origin.x + printable.x + 135, origin.y + printable.y + 135);
  QTest::mousePress(view_.viewport(), Qt::LeftButton, Qt::NoModifier, press);
  QTest::mouseMove(view_.viewport(), press + QPoint(10, 0));
  ASSERT_TRUE(lm()->m_bDragging);
  ASSERT_TRUE(view_.HasCapture());

  // The wheel does nothing while the page drags.
  QWheelEvent wheel(QPointF(100, 100), view_.viewport()->mapToGlobal(QPointF(100, 100)), QPoint(),
                    QPoint(0, -120), Qt::LeftButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view_.viewport(), &wheel);
  EXPECT_EQ(view_.GetScrollPosition().y, 0);

  // Held still outside the right edge: the live state says so on every tick.
  const QPoint outside(view_.viewport()->width() + 30, 150);
  const QPoint global = view_.viewport()->mapToGlobal(outside);
  desktop_.input.leftButton = true;
  desktop_.input.cursor = POINT{global.x(), global.y()};
  const SIZE limit = view_.GetScrollLimit();
  const LONG line = view_.GetLineSize().cx;
  ASSERT_GT(limit.cx, 3 * line);
  QElapsedTimer clock;
  clock.start();
  QTest::mouseMove(view_.viewport(), outside);
  EXPECT_EQ(view_.GetScrollPosition().x, line);
  EXPECT_TRUE(view_.m_bAutoScroll);
  std::vector<LONG> positions{view_.GetScrollPosition().x};
  while (view_.m_bAutoScroll && clock.elapsed() < 20000) {
    QTest::qWait(20);
    if (view_.GetScrollPosition().x != positions.back()) positions.push_back(view_.GetScrollPosition().x);
  }
  EXPECT_FALSE(view_.m_bAutoScroll);
  ASSERT_GE(positions.size(), 3u);
  EXPECT_EQ(positions.back(), limit.cx);
  for (std::size_t i = 1; i + 1 < positions.size(); ++i)
    EXPECT_EQ(positions[i] - positions[i - 1], line) << i;
  EXPECT_GE(clock.elapsed(), static_cast<qint64>(positions.size() - 1) * 90);
  EXPECT_GE(desktop_.inputStateCalls, static_cast<int>(positions.size()) - 1);
  EXPECT_EQ(view_.GetScrollPosition().y, 0);

  QTest::mouseRelease(view_.viewport(), Qt::LeftButton, Qt::NoModifier, outside);
  EXPECT_FALSE(view_.HasCapture());
  EXPECT_FALSE(lm()->m_bDragging);
  // Not dragging, the wheel scrolls three lines down.
  QApplication::sendEvent(view_.viewport(), &wheel);
  EXPECT_EQ(view_.GetScrollPosition().y, 3 * view_.GetLineSize().cy);
}

TEST_F(ViewTest, DragFeedbackIsDrawnIntoTheImageThatIsShown) {
  ShowAt(500, 400, 0.2f);
  view_.RecalcScrollSizes();
  view_.CenterLayout();
  lm()->m_nTool = CLayoutManager::kToolSelect;
  Add(std::make_unique<CInsertImageFrameItem>(), RECT{200, 200, 1200, 1200})->SetSelected(TRUE);
  view_.RenderLayout(FALSE);
  const POINT origin = lm()->m_ptOrigin;
  const POINT printable = lm()->GetPrintableOrigin(TRUE);
  const POINT scroll = view_.GetScrollPosition();
  const QPoint press(origin.x + printable.x + 140 - scroll.x, origin.y + printable.y + 140 - scroll.y);
  QTest::mousePress(view_.viewport(), Qt::LeftButton, Qt::NoModifier, press);
  QTest::mouseMove(view_.viewport(), press + QPoint(30, 20));
  ASSERT_TRUE(lm()->m_bDragging);
  // The outline differs from the rendered page only in the screen image, which is painted.
  const QImage back = ToQImage(&view_.m_imgBack);
  const QImage screen = ToQImage(&view_.m_imgScreen);
  int differing = 0;
  for (int y = 0; y < back.height(); ++y)
    for (int x = 0; x < back.width(); ++x) differing += back.pixel(x, y) != screen.pixel(x, y);
  EXPECT_GT(differing, 0);
  EXPECT_EQ(view_.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32), screen);
  QTest::mouseRelease(view_.viewport(), Qt::LeftButton, Qt::NoModifier, press + QPoint(30, 20));
}

TEST_F(ViewTest, APopupMenuShowsTheMenuStatesAndItsCommandGoesToTheView) {
  Menu menu;
  menu.AppendItem(kCmdSelectAll, "all");
  menu.AppendSeparator();
  menu.AppendItem(kCmdUndo, "undo");
  menu.EnableMenuItem(kCmdUndo, MF_BYCOMMAND | MF_GRAYED);
  Menu* sub = menu.AppendPopup("zoom");
  sub->AppendItem(kCmdFitPage, "fit");
  sub->CheckMenuItem(kCmdFitPage, MF_BYCOMMAND | MF_CHECKED);
  QMenu filled;
  CZUFEditorView::FillPopupMenu(&filled, menu);
  const QList<QAction*> actions = filled.actions();
  ASSERT_EQ(actions.size(), 4);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("all"));
  EXPECT_EQ(actions[0]->data().toUInt(), kCmdSelectAll);
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_FALSE(actions[2]->isEnabled());
  ASSERT_NE(actions[3]->menu(), nullptr);
  EXPECT_TRUE(actions[3]->menu()->actions()[0]->isChecked());

  // Chosen from the popup, select all reaches the view's commands once the popup is gone.
  auto* a = Add(std::make_unique<CInsertImageFrameItem>(), RECT{0, 0, 300, 300});
  a->SetSelected(FALSE);
  frame_.commands.SetTargets({&view_});
  ShowAt(300, 300, 0.2f);
  QTimer::singleShot(50, [] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!popup) return;
    popup->setActiveAction(popup->actions()[0]);
    QTest::keyClick(popup, Qt::Key_Return);
  });
  EXPECT_EQ(view_.TrackPopupMenu(&menu, 20, 20), kCmdSelectAll);
  EXPECT_FALSE(a->IsSelected());
  QApplication::processEvents();
  EXPECT_TRUE(a->IsSelected());
}

// ---- message boxes -----------------------------------------------------------------------------

TEST_F(ViewTest, AMessageBelongsToTheOpenModalWindowElseToTheMainWindow) {
  frame_.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame_.window));
  frame_.window.activateWindow();

  // No modal window: the main window.
  view_.ShowLocalizedMessage(160, MB_ICONERROR);
  ASSERT_EQ(modal_.boxes.size(), 1u);
  EXPECT_EQ(modal_.boxes[0].owner, static_cast<Window*>(&frame_.window));
  EXPECT_EQ(modal_.boxes[0].textId, 160);
  EXPECT_EQ(modal_.boxes[0].type, MB_ICONERROR);
  EXPECT_FALSE(modal_.boxes[0].caption.empty());  // text 161

  // The about box open: the box is its own.
  CAboutDlg about(&frame_.window);
  QTimer::singleShot(0, &about, [&] {
    view_.ShowLocalizedMessage(160, MB_ICONERROR);
    about.EndDialog(IDOK);
  });
  about.DoModal();
  ASSERT_EQ(modal_.boxes.size(), 2u);
  EXPECT_EQ(modal_.boxes[1].owner, static_cast<Window*>(&about));

  // A floating bar active: the main window.
  viewtest::RecordingWindow bar;
  bar.setParent(&frame_.window, Qt::Tool);
  bar.show();
  bar.activateWindow();
  QTest::qWait(10);
  view_.ShowLocalizedMessage(160, MB_ICONERROR);
  ASSERT_EQ(modal_.boxes.size(), 3u);
  EXPECT_EQ(modal_.boxes[2].owner, static_cast<Window*>(&frame_.window));
}

TEST_F(ViewTest, WithoutAMainWindowTheMessageHasNoOwner) {
  SetMainFrameLink(nullptr);
  view_.ShowLocalizedMessage(174, MB_ICONERROR);
  SetMainFrameLink(&frame_.link);
  ASSERT_EQ(modal_.boxes.size(), 1u);
  EXPECT_EQ(modal_.boxes[0].owner, nullptr);
}

}  // namespace
