/*
 * Shows a document's page in a scrolling widget and turns Qt input into calls on the document's
 * layout manager. RenderLayout draws the background and page into m_imgBack and copies that to
 * m_imgScreen; paintEvent puts m_imgScreen on the viewport, so a change needs a render and then a
 * repaint to be seen. Page origin, scroll position and zoom together tie client points to page
 * points, and ToPage and RenderLayout must use them alike. Change messages arrive through
 * SendMessage, which updates the view and may pass them on to the frame window.
 */
#include "app/ZUFEditorView.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include "app/DesktopServices.h"
#include "app/EditorCommands.h"
#include "app/MainFrameLink.h"
#include "app/VirtualKeys.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/ImagePainting.h"
#include "dialogs/WidgetWindow.h"
#include "foundation/LocalizedMessage.h"
#include "foundation/Units.h"
#include "layout/ImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutMessages.h"
#include "layout/LayoutServices.h"
#include "picture/IconImage.h"
#include "platform/Geometry.h"
#include "platform/Menu.h"

namespace {

// A mouse move posted by the autoscroll timer, handled like one from the window.
class PostedMouseMove : public QEvent {
 public:
  // registerEventType hands out a new number at each call; the static keeps the first, so the
  // event posted by OnTimer and the test in event() agree.
  static QEvent::Type TypeId() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  PostedMouseMove(UINT flags, POINT client) : QEvent(TypeId()), flags(flags), client(client) {}
  UINT flags;
  POINT client;
};

// Floor keeps a point just outside the viewport outside: -0.5 becomes -1, where a plain cast would
// give 0 and count as inside.
POINT ClientPoint(const QPointF& p) {
  return POINT{static_cast<LONG>(std::floor(p.x())), static_cast<LONG>(std::floor(p.y()))};
}

// Both halves are signed 16-bit values, x in the low one, so 0xFFFF reads as -1 and points left of
// or above the client area survive the packing.
POINT PointFromLParam(LPARAM lParam) {
  const auto packed = static_cast<UINT>(lParam);
  return POINT{static_cast<int16_t>(packed & 0xFFFFu), static_cast<int16_t>((packed >> 16) & 0xFFFFu)};
}

// The keystroke flags of a key message: the scan code, the repeat bit and the release bit.
UINT KeyFlags(const QKeyEvent* event, bool up) {
  UINT flags = event->nativeScanCode() & 0xFFu;
  // A release sets both bits, since a key going up was down before; an auto-repeat sets 0x4000
  // alone.
  if (up) flags |= 0xC000u;
  else if (event->isAutoRepeat()) flags |= 0x4000u;
  return flags;
}

// The whole type field is compared because Qt::Tool shares its bits with Qt::Dialog and Qt::Popup;
// testing for a common bit would take a dialog for a tool window.
bool IsToolWindow(const QWidget* w) {
  return w && (w->windowFlags() & Qt::WindowType_Mask) == Qt::Tool;
}

// TRUE when window lies in owner or in a window owned by it.
bool IsOwnedBy(const QWidget* window, const QWidget* owner) {
  for (const QWidget* w = window; w; w = w->parentWidget())
    if (w == owner) return true;
  return false;
}

}  // namespace

CZUFEditorView::CZUFEditorView(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName(QStringLiteral("CZUFEditorView"));
  setFrameStyle(QFrame::NoFrame);
  // The two policies also serve as the record of which bars are shown: UpdateBars sets them, and
  // GetScrollLimit, OnScrollBy and OnMouseWheel read them.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAutoFillBackground(false);
  // Without tracking, Qt reports moves only while a button is down, and the layout manager would
  // get no moves of a hovering pointer.
  viewport()->setMouseTracking(true);
  // Photos are previewed for the sharpest screen the page may be shown on.
  CImageFrameItem::SetPreviewDevicePixelRatio(qApp->devicePixelRatio());
}

CZUFEditorView::~CZUFEditorView() = default;

// Null while no document is attached, so callers test the result before use.
CLayoutManager* CZUFEditorView::GetLayoutManager() const {
  return m_pDocument ? m_pDocument->GetLayoutManager() : nullptr;
}

BOOL CZUFEditorView::IsDSC() const { return m_pDocument && m_pDocument->IsDSCFrame() ? TRUE : FALSE; }

// ---- message box --------------------------------------------------------------------------

Window* CZUFEditorView::MessageOwner() const {
  MainFrameLink* link = GetMainFrameLink();
  QWidget* main = link ? link->GetMainWindow() : nullptr;
  if (!main) return nullptr;
  // A modal widget comes first, then the active window if the main window owns it. A tool window
  // gives way to the main window. The result is null without a main window, or when the chosen
  // widget is not a Window.
  QWidget* popup = QApplication::activeModalWidget();
  if (!popup) {
    QWidget* active = QApplication::activeWindow();
    if (active && active != main && IsOwnedBy(active, main)) popup = active;
  }
  if (!popup || IsToolWindow(popup)) popup = main;
  return dynamic_cast<Window*>(popup);
}

void CZUFEditorView::ShowLocalizedMessage(int textId, UINT type, const std::vector<FormatArg>* args) {
  LocalizedMessageBox(textId, type, args, MessageOwner());
}

// ---- scroll view ----------------------------------------------------------------------------

POINT CZUFEditorView::GetScrollPosition() const {
  return POINT{horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

// The furthest scroll position on each axis. A hidden bar counts as 0 whatever its range, so
// ScrollToPosition puts that axis back to the start.
SIZE CZUFEditorView::GetScrollLimit() const {
  const auto limit = [](const QScrollBar* bar, Qt::ScrollBarPolicy policy) {
    return policy == Qt::ScrollBarAlwaysOn ? bar->maximum() : 0;
  };
  return SIZE{limit(horizontalScrollBar(), horizontalScrollBarPolicy()),
              limit(verticalScrollBar(), verticalScrollBarPolicy())};
}

void CZUFEditorView::ScrollToPosition(POINT position) {
  const SIZE limit = GetScrollLimit();
  // The flag makes scrollContentsBy return early, otherwise each bar would cause a render and
  // repaint of its own. The caller must therefore render after this.
  m_bSettingBars = true;
  horizontalScrollBar()->setValue(std::clamp<LONG>(position.x, 0, limit.cx));
  verticalScrollBar()->setValue(std::clamp<LONG>(position.y, 0, limit.cy));
  m_bSettingBars = false;
}

// Measures the area inside the frame as if no bars were shown, so the answer does not depend on
// the bars of the moment. In barSizes, cx is the vertical bar's width and cy the horizontal bar's
// height. FALSE means the widget is too small to hold bars.
BOOL CZUFEditorView::GetTrueClientSize(SIZE* size, SIZE* barSizes) const {
  const QRect inner = contentsRect();
  const int vbar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
  const int hbar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, horizontalScrollBar());
  const SIZE s{inner.width(), inner.height()};
  const SIZE b{vbar, hbar};
  if (size) *size = s;
  if (barSizes) *barSizes = b;
  return s.cx > b.cx && s.cy > b.cy ? TRUE : FALSE;
}

void CZUFEditorView::SetScrollSizes(SIZE total, SIZE page, SIZE line) {
  m_totalDev = total;
  m_pageDev = page;
  m_lineDev = line;
  UpdateBars();
}

void CZUFEditorView::UpdateBars() {
  SIZE client, bars;
  // Read before the policies and ranges change, because these can move the bars; setBar puts the
  // position back, clamped to the new limit.
  const POINT before = GetScrollPosition();
  m_bSettingBars = true;
  bool needH = false, needV = false;
  if (GetTrueClientSize(&client, &bars)) {
    // A bar takes room from the other axis, which may then need its bar too.
    SIZE range{m_totalDev.cx - client.cx, m_totalDev.cy - client.cy};
    // With a client of 800x600, bars of 16 and a total of 790x700, the width fits at first (-10),
    // the height does not (100), and the vertical bar's 16 turns the width into +6, so both bars
    // are shown.
    needH = range.cx > 0;
    if (needH) range.cy += bars.cy;
    needV = range.cy > 0;
    if (needV) range.cx += bars.cx;
    if (needV && !needH && range.cx > 0) needH = true;
  }
  const auto apply = [this](bool horizontal, bool shown) {
    const Qt::ScrollBarPolicy policy = shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (horizontal) setHorizontalScrollBarPolicy(policy);
    else setVerticalScrollBarPolicy(policy);
  };
  apply(true, needH);
  apply(false, needV);
  // Lay the bars and the viewport out now, so the client is measured with them.
  QEvent layout(QEvent::LayoutRequest);
  QCoreApplication::sendEvent(this, &layout);
  const QSize visible = viewport()->size();
  const auto setBar = [](QScrollBar* bar, bool shown, LONG total, LONG page, LONG line,
                         int visibleExtent, LONG position) {
    // The limit comes from the viewport as laid out, not from the estimate above: in that example
    // 700 - 584 = 116.
    const int limit = shown ? std::max<int>(total - visibleExtent, 0) : 0;
    bar->setRange(0, limit);
    bar->setPageStep(std::max<int>(page, 1));
    bar->setSingleStep(std::max<int>(line, 1));
    bar->setValue(std::clamp<int>(shown ? position : 0, 0, limit));
  };
  setBar(horizontalScrollBar(), needH, m_totalDev.cx, m_pageDev.cx, m_lineDev.cx, visible.width(),
         before.x);
  setBar(verticalScrollBar(), needV, m_totalDev.cy, m_pageDev.cy, m_lineDev.cy, visible.height(),
         before.y);
  m_bSettingBars = false;
}

// Returns whether the clamped position differs from the present one; with doScroll FALSE it only
// asks and moves nothing. OnMouseMove relies on FALSE at the end of the range to stop the
// autoscroll. Rendering is left to the caller.
BOOL CZUFEditorView::OnScrollBy(SIZE amount, BOOL doScroll) {
  const POINT old = GetScrollPosition();
  const SIZE limit = GetScrollLimit();
  const auto moves = [](const QScrollBar* bar, Qt::ScrollBarPolicy policy) {
    return policy == Qt::ScrollBarAlwaysOn && bar->isEnabled();
  };
  POINT pos = old;
  if (moves(horizontalScrollBar(), horizontalScrollBarPolicy()))
    pos.x = std::clamp<LONG>(old.x + amount.cx, 0, limit.cx);
  if (moves(verticalScrollBar(), verticalScrollBarPolicy()))
    pos.y = std::clamp<LONG>(old.y + amount.cy, 0, limit.cy);
  if (pos.x == old.x && pos.y == old.y) return FALSE;
  if (doScroll) ScrollToPosition(pos);
  return TRUE;
}

void CZUFEditorView::scrollContentsBy(int, int) {
  // The bars moved: the contents are rendered anew, never shifted.
  if (m_bSettingBars) return;
  RenderLayout(FALSE);
  RepaintNow();
}

// ---- page placement and rendering ----------------------------------------------------------

BOOL CZUFEditorView::RecalcScrollSizes() {
  CLayoutManager* lm = GetLayoutManager();
  const RECT client = GetClientRect();
  if (!lm || IsRectEmpty(&client)) return FALSE;
  const RECT page = lm->GetRect(TRUE);
  const LONG pw = RectWidth(page), ph = RectHeight(page);
  // Centres a page smaller than the client and keeps at least the margin for a larger one: an 800
  // wide client and a 600 wide page give 100, while a 1000 wide page gives kPageMargin.
  const POINT origin{std::max<LONG>((RectWidth(client) - pw) / 2, kPageMargin),
                     std::max<LONG>((RectHeight(client) - ph) / 2, kPageMargin)};
  lm->SetOrigin(&origin);
  const SIZE total{pw + 2 * kPageMargin, ph + 2 * kPageMargin};
  // One line is a fiftieth of the total but at least 10 pixels: a total of 1500 gives 30, one of
  // 300 gives 10.
  const SIZE line{std::max<LONG>(total.cx / 50, 10), std::max<LONG>(total.cy / 50, 10)};
  SIZE pageSize;
  GetTrueClientSize(&pageSize, nullptr);
  SetScrollSizes(total, pageSize, line);
  return TRUE;
}

// Scrolls so that the remembered view centre lies in the middle of the client. It uses the origin
// and m_totalDev, so RecalcScrollSizes has to run first.
BOOL CZUFEditorView::CenterLayout() {
  CLayoutManager* lm = GetLayoutManager();
  const RECT client = GetClientRect();
  if (!lm || IsRectEmpty(&client)) return FALSE;
  // The centre is stored without zoom; it is scaled to the present zoom and then moved by the
  // page's origin.
  POINT c = lm->m_ptViewCenter;
  lm->ScalePoint(&c, lm->GetZoom());
  c.x += lm->m_ptOrigin.x;
  c.y += lm->m_ptOrigin.y;
  const POINT m{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
  // A centre at 900 with the client's middle at 400 scrolls to 500; one at 300 stays at 0, as does
  // an axis that fits the client. ScrollToPosition clamps the far end.
  const POINT pos{c.x < m.x || m_totalDev.cx <= RectWidth(client) ? 0 : c.x - m.x,
                  c.y < m.y || m_totalDev.cy <= RectHeight(client) ? 0 : c.y - m.y};
  ScrollToPosition(pos);
  // Recreates the images because the client may have a new size, and a render with FALSE would
  // keep images of the old one.
  RenderLayout(TRUE);
  return TRUE;
}

double CZUFEditorView::ScreenRatio() const {
  return gdi::DeviceScale(viewport()->devicePixelRatioF()).Ratio();
}

void CZUFEditorView::RenderLayout(BOOL recreate) {
  const RECT client = GetClientRect();
  if (IsRectEmpty(&client)) return;
  const int w = RectWidth(client), h = RectHeight(client);
  // The images have the screen's own pixels (and are made anew on a screen of another ratio);
  // the page is drawn into them in logical coordinates.
  const double ratio = ScreenRatio();
  if (m_imgBack.GetDevicePixelRatio() != ratio) recreate = TRUE;
  if (recreate && ratio == 1.0) {
    m_imgScreen.CreateCompatible(w, h);
    m_imgBack.Create(w, h);
  } else if (recreate) {
    m_imgScreen.CreateAtRatio(w, h, ratio);
    m_imgBack.CreateAtRatio(w, h, ratio);
  }
  m_imgBack.FillRect(0, 0, w, h, kBackgroundColor);
  CLayoutManager* lm = GetLayoutManager();
  const POINT scroll = GetScrollPosition();
  if (lm) {
    // The page's top left corner in client coordinates: an origin of 10 scrolled by 50 is drawn at
    // -40.
    const POINT at{lm->m_ptOrigin.x - scroll.x, lm->m_ptOrigin.y - scroll.y};
    lm->DrawAtZoom(&m_imgBack, &at);
  }
  // m_imgScreen changes only once the whole picture is ready, so a paint does not meet a
  // half-drawn page.
  m_imgBack.BitBltToImage(&m_imgScreen, 0, 0, w, h, 0, 0, SRCCOPY);
  if (lm) {
    // The reverse of the sum in CenterLayout: the client's middle is taken back to unzoomed page
    // coordinates, so the same spot can be found again after a zoom or a resize.
    POINT centre{(client.left + client.right) / 2 + scroll.x - lm->m_ptOrigin.x,
                 (client.top + client.bottom) / 2 + scroll.y - lm->m_ptOrigin.y};
    lm->UnscalePoint(&centre, lm->GetZoom());
    lm->SetViewCenter(&centre);
  }
}

void CZUFEditorView::RelayoutPage() {
  // Updates are off so the bars and viewport do not paint their in-between states. They must be on
  // again before RepaintNow, since repaint does nothing while they are disabled.
  setUpdatesEnabled(false);
  RecalcScrollSizes();
  CenterLayout();
  setUpdatesEnabled(true);
  RepaintNow();
}

// Fits the zoom to the window in the mode set, with fit-to-width tested first. When neither mode
// is on, the zoom stays and the page is only placed again.
void CZUFEditorView::FitView(BOOL forceFitPage) {
  if (forceFitPage) {
    m_bFitPage = TRUE;
    m_bFitWidth = FALSE;
  }
  CLayoutManager* lm = GetLayoutManager();
  // A drag keeps the zoom it began at (its points are pixels of it): the page is only placed
  // again now, and fitted once the button is up.
  const bool held = lm && lm->IsTracking();
  // Remembers a fit put off by the drag; OnLButtonUp reads it and calls FitView again.
  m_bFitAfterDrag = held && (m_bFitWidth || m_bFitPage);
  if (held || (!m_bFitWidth && !m_bFitPage)) {
    RelayoutPage();
    return;
  }
  if (!lm) return;
  SIZE s, b;
  GetTrueClientSize(&s, &b);
  const POINT origin{kPageMargin, kPageMargin};
  lm->SetOrigin(&origin);
  if (m_bFitWidth) {
    const SIZE e = lm->GetPageExtent();
    if (e.cx > 0) {
      // The height fitting gives; when it overflows, the vertical bar takes its width.
      const int h = RoundToInt(static_cast<double>(s.cx) / e.cx * e.cy);
      // With 816x600 of room, a page extent of 400x500 and a 16 wide bar, the height would be
      // 1020, more than 600, so the width is reduced to 800 before zooming.
      if (h + 2 * kPageMargin > s.cy) s.cx -= b.cx;
    }
    lm->ZoomToWidth(s.cx - 2 * kPageMargin, TRUE);
  } else {
    const SIZE area{s.cx - 2 * kPageMargin, s.cy - 2 * kPageMargin};
    lm->ZoomToFit(&area, TRUE);
  }
}

void CZUFEditorView::paintEvent(QPaintEvent*) {
  // Moved to a screen of another ratio: drawn anew for it.
  if (m_imgScreen.IsValid() && m_imgScreen.GetDevicePixelRatio() != ScreenRatio()) RenderLayout(TRUE);
  // The screen image covers the whole client area, so nothing is erased first.
  QPainter painter(viewport());
  DrawImage(&painter, &m_imgScreen, 0, 0);
}

void CZUFEditorView::RepaintNow() { viewport()->repaint(); }

// ---- notifications --------------------------------------------------------------------------

void CZUFEditorView::ApplyModifiedRule(LPARAM lParam) {
  if (!m_pDocument) return;
  // The first change to a clean document marks it modified and notes that one step back makes it
  // clean again. If the next notice has lParam 1, the mark is cleared. Any other notice drops the
  // note, so after two changes a single step back leaves the document modified.
  if (!m_pDocument->IsModified()) {
    m_pDocument->SetModifiedFlag(TRUE);
    m_bUndoRestoresClean = TRUE;
  } else if (m_bUndoRestoresClean && lParam == 1) {
    m_pDocument->SetModifiedFlag(FALSE);
    m_bUndoRestoresClean = FALSE;
  } else {
    m_pDocument->SetModifiedFlag(TRUE);
    m_bUndoRestoresClean = FALSE;
  }
}

LRESULT CZUFEditorView::OnLayoutChanged(WPARAM code, LPARAM lParam) {
  switch (code) {
    case kLayoutDocumentChanged:
      ApplyModifiedRule(lParam);
      break;
    case kLayoutPageChanged:
      // A changed page needs new scroll sizes and placement; the item, order and state codes below
      // only need the picture drawn again.
      RelayoutPage();
      UpdateMenus();
      break;
    case kLayoutItemsChanged:
    case kLayoutOrderChanged:
    case kLayoutStateChanged:
      RenderLayout(FALSE);
      RepaintNow();
      UpdateMenus();
      break;
    default:
      break;
  }
  // The frame hears of every code, even one not handled above, and only after the view has dealt
  // with it.
  MainFrameLink* link = GetMainFrameLink();
  if (Window* frame = link ? link->GetFrameWindow() : nullptr)
    frame->SendMessage(WM_LAYOUT_CHANGED, code, lParam);
  return 0;
}

LRESULT CZUFEditorView::OnItemListChanged(WPARAM code, LPARAM) {
  if (code == 1 || code == 2) {
    RenderLayout(FALSE);
    RepaintNow();
    UpdateMenus();
  }
  return 0;
}

void CZUFEditorView::OnInitialUpdate() {
  viewport()->update();
  CLayoutManager* lm = GetLayoutManager();
  MainFrameLink* link = GetMainFrameLink();
  if (link && lm) link->SetToolBoxItemList(&lm->m_itemList);
  UpdateMenus();
}

// ---- Window ---------------------------------------------------------------------------------

LRESULT CZUFEditorView::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LAYOUT_CHANGED:
      return OnLayoutChanged(wParam, lParam);
    case WM_ITEMLIST_CHANGED:
      return OnItemListChanged(wParam, lParam);
    case WM_MOUSEMOVE:
      OnMouseMove(static_cast<UINT>(wParam), PointFromLParam(lParam));
      return 0;
    default:
      return 0;
  }
}

Window* CZUFEditorView::GetParent() const {
  return dynamic_cast<Window*>(parentWidget());
}

RECT CZUFEditorView::GetWindowRect() const { return WidgetWindowRect(this); }

RECT CZUFEditorView::GetClientRect() const { return WidgetClientRect(viewport()); }

POINT CZUFEditorView::GetClientOrigin() const { return WidgetClientOrigin(viewport()); }

// ---- what the page asks of its view ---------------------------------------------------------

// The drag that captures holds the left button down, and while a button is down the window
// system gives every mouse event to the view already; the flag marks the drag's capture.
void CZUFEditorView::SetCapture() { m_bCapture = TRUE; }

void CZUFEditorView::ReleaseCapture() { m_bCapture = FALSE; }

// A null cursor hides the pointer; it does not bring back the default shape.
void CZUFEditorView::SetViewCursor(HCURSOR cursor) {
  if (cursor) viewport()->setCursor(CursorToQCursor(cursor));
  else viewport()->setCursor(Qt::BlankCursor);
}

// Asks for the live state rather than that of the event being handled. Keys other than these four
// report FALSE.
BOOL CZUFEditorView::IsKeyDown(int virtualKey) {
  const InputState s = GetLiveInputState();
  switch (virtualKey) {
    case VK_LBUTTON: return s.leftButton ? TRUE : FALSE;
    case VK_RBUTTON: return s.rightButton ? TRUE : FALSE;
    case VK_SHIFT: return s.shift ? TRUE : FALSE;
    case VK_CONTROL: return s.control ? TRUE : FALSE;
    default: return FALSE;
  }
}

BOOL CZUFEditorView::GetCursorPos(POINT* client) const {
  if (!client) return FALSE;
  POINT p = GetLiveInputState().cursor;
  ScreenToClient(this, &p);
  *client = p;
  return TRUE;
}

// Copies the menu tree into Qt menus, calling itself for each submenu. The command id travels in
// the action's data, where TrackPopupMenu reads it back.
void CZUFEditorView::FillPopupMenu(QMenu* popup, const Menu& menu) {
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
    const Menu::Entry* e = menu.GetEntry(i);
    if (e->separator) {
      popup->addSeparator();
    } else if (e->subMenu) {
      QMenu* sub = popup->addMenu(QString::fromStdString(e->text));
      sub->setEnabled(!e->grayed);
      FillPopupMenu(sub, *e->subMenu);
    } else {
      QAction* action = popup->addAction(QString::fromStdString(e->text));
      action->setData(e->commandId);
      action->setEnabled(!e->grayed);
      if (e->checked) {
        action->setCheckable(true);
        action->setChecked(true);
      }
    }
  }
}

// Takes screen coordinates and blocks until the menu closes. The chosen command is both queued and
// returned, so a caller that ran the returned id would run it twice. The result is 0 when the menu
// is dismissed or the entry has no command.
UINT CZUFEditorView::TrackPopupMenu(Menu* menu, int x, int y) {
  if (!menu) return 0;
  QMenu popup(this);
  FillPopupMenu(&popup, *menu);
  QAction* chosen = popup.exec(QPoint(x, y));
  if (!chosen) return 0;
  bool ok = false;
  const UINT id = chosen->data().toUInt(&ok);
  if (!ok || id == 0) return 0;
  // As a menu's command arrives: after the handler that showed the menu has returned.
  QMetaObject::invokeMethod(
      this,
      [this, id] {
        // The link is looked up when the call runs, not when it was queued. Having the view as
        // context drops the call if the view is destroyed first. OnCmdMsg gets only what the
        // commands object did not take.
        MainFrameLink* link = GetMainFrameLink();
        EditorCommands* commands = link ? link->GetCommands() : nullptr;
        if (!commands || !commands->Route(id)) OnCmdMsg(id);
      },
      Qt::QueuedConnection);
  return id;
}

// ---- mouse and keys -------------------------------------------------------------------------

POINT CZUFEditorView::ToPage(POINT client) const {
  const POINT scroll = GetScrollPosition();
  CLayoutManager* lm = GetLayoutManager();
  const POINT origin = lm ? lm->m_ptOrigin : POINT{0, 0};
  return POINT{client.x + scroll.x - origin.x, client.y + scroll.y - origin.y};
}

void CZUFEditorView::OnLButtonDown(UINT flags, POINT client) {
  if (CLayoutManager* lm = GetLayoutManager()) lm->OnLButtonDown(flags, ToPage(client));
}

void CZUFEditorView::OnLButtonDblClk(UINT flags, POINT client) {
  if (CLayoutManager* lm = GetLayoutManager()) lm->OnLButtonDblClk(flags, ToPage(client));
}

void CZUFEditorView::StopAutoScroll() {
  if (!m_autoScrollTimer.isActive()) return;
  m_autoScrollTimer.stop();
  m_bAutoScroll = FALSE;
}

void CZUFEditorView::OnLButtonUp(UINT flags, POINT client) {
  // Scrolling and capture end before the layout manager gets the release, and the put-off fit
  // comes last, because the zoom must hold until the drag is over. If tracking still goes on,
  // FitView puts the fit off again.
  StopAutoScroll();
  ReleaseCapture();
  if (CLayoutManager* lm = GetLayoutManager()) lm->OnLButtonUp(flags, ToPage(client));
  if (m_bFitAfterDrag) FitView(FALSE);
}

void CZUFEditorView::OnMouseMove(UINT flags, POINT client) {
  CLayoutManager* lm = GetLayoutManager();
  const POINT page = ToPage(client);
  const RECT rc = GetClientRect();
  bool scrolled = false;
  // Scrolls by itself only during a captured drag with the pointer outside the client, one line
  // step per move on each axis that overflows.
  if (m_bCapture && !PtInRect(&rc, client)) {
    const POINT pos = GetScrollPosition();
    SIZE step{0, 0};
    if (m_totalDev.cx > RectWidth(rc)) {
      // The far side stops once the visible end reaches the total: with a client of 800 and a
      // total of 1000, position 150 still scrolls (950) and position 200 does not.
      if (client.x < rc.left && pos.x > 0) step.cx = -m_lineDev.cx;
      else if (client.x >= rc.right && rc.right + pos.x - rc.left < m_totalDev.cx) step.cx = m_lineDev.cx;
    }
    if (m_totalDev.cy > RectHeight(rc)) {
      if (client.y < rc.top && pos.y > 0) step.cy = -m_lineDev.cy;
      else if (client.y >= rc.bottom && rc.bottom + pos.y - rc.top < m_totalDev.cy) step.cy = m_lineDev.cy;
    }
    if (step.cx != 0 || step.cy != 0) scrolled = OnScrollBy(step, TRUE) != FALSE;
  }
  if (scrolled) {
    RenderLayout(FALSE);
    // The timer keeps the scrolling going while the pointer rests outside: each tick posts a move
    // that comes back here. The first move that scrolls nothing, at the limit or back inside,
    // stops it.
    if (!m_autoScrollTimer.isActive()) {
      m_autoScrollTimer.start(kAutoScrollInterval, this);
      m_bAutoScroll = TRUE;
    }
  } else {
    StopAutoScroll();
  }
  if (lm) lm->OnMouseMove(flags, page);
  // Repainted after the layout manager has handled the move, so the scrolled picture appears
  // together with any change the drag made to it.
  if (scrolled) RepaintNow();
}

void CZUFEditorView::OnTimer(int id) {
  if (id != kAutoScrollTimerId) return;
  const InputState s = GetLiveInputState();
  POINT client = s.cursor;
  ScreenToClient(this, &client);
  // Uses the pointer's live position and buttons, as no real move may have come since the last
  // tick. Qt's event queue takes ownership of the posted event and deletes it.
  QCoreApplication::postEvent(this, new PostedMouseMove(MouseKeyFlags(s), client));
}

BOOL CZUFEditorView::OnMouseWheel(int delta) {
  CLayoutManager* lm = GetLayoutManager();
  // During a drag the wheel is swallowed and reported as handled, so the page does not shift under
  // the dragged item.
  if (lm && lm->m_bDragging) return TRUE;
  // The wheel scrolls the vertical bar, or the horizontal one when only it is shown.
  const bool vertical = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
  const bool horizontal = horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
  BOOL moved = FALSE;
  if (vertical || horizontal) {
    const int lines = QApplication::wheelScrollLines();
    // One notch is 120: with 3 lines per notch, +120 gives -3, towards the top. Halves round away
    // from zero, so +60 gives -2.
    const int toScroll = static_cast<int>(std::lround(-static_cast<double>(delta) * lines / 120.0));
    const LONG line = vertical ? m_lineDev.cy : m_lineDev.cx;
    const LONG page = vertical ? m_pageDev.cy : m_pageDev.cx;
    const LONG displacement = std::min<LONG>(toScroll * line, page);
    moved = OnScrollBy(vertical ? SIZE{0, displacement} : SIZE{displacement, 0}, TRUE);
  }
  RenderLayout(FALSE);
  RepaintNow();
  return moved;
}

bool CZUFEditorView::event(QEvent* event) {
  if (event->type() == PostedMouseMove::TypeId()) {
    const auto* move = static_cast<PostedMouseMove*>(event);
    OnMouseMove(move->flags, move->client);
    return true;
  }
  if (event->type() == QEvent::Resize) {
    // The window's size changed (the viewport alone changes when bars show or hide, and that
    // refits nothing).
    const bool handled = QAbstractScrollArea::event(event);
    // The base class goes first so that the viewport already has its new size when FitView
    // measures it.
    FitView(FALSE);
    return handled;
  }
  return QAbstractScrollArea::event(event);
}

void CZUFEditorView::timerEvent(QTimerEvent* event) {
  if (event->timerId() == m_autoScrollTimer.timerId()) {
    // Qt assigns its own timer number, so it is translated to the fixed id OnTimer expects; other
    // timers go to the base class.
    OnTimer(kAutoScrollTimerId);
    return;
  }
  QAbstractScrollArea::timerEvent(event);
}

void CZUFEditorView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  OnLButtonDown(MouseKeyFlags(event->buttons(), event->modifiers()), ClientPoint(event->position()));
}

// Qt sends this in place of the second press, so OnLButtonDown is not called for that click,
// though a release still follows.
void CZUFEditorView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  OnLButtonDblClk(MouseKeyFlags(event->buttons(), event->modifiers()),
                  ClientPoint(event->position()));
}

void CZUFEditorView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // By now buttons() no longer includes the button that was let go.
  OnLButtonUp(MouseKeyFlags(event->buttons(), event->modifiers()), ClientPoint(event->position()));
}

void CZUFEditorView::mouseMoveEvent(QMouseEvent* event) {
  OnMouseMove(MouseKeyFlags(event->buttons(), event->modifiers()), ClientPoint(event->position()));
}

void CZUFEditorView::wheelEvent(QWheelEvent* event) {
  // Accepted even when the vertical delta is 0, so a sideways wheel turn is not passed on to the
  // parent widget.
  event->accept();
  const int delta = event->angleDelta().y();
  if (delta != 0) OnMouseWheel(delta);
}

void CZUFEditorView::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  // Global coordinates are handed on, the kind TrackPopupMenu needs to place its menu.
  if (CLayoutManager* lm = GetLayoutManager())
    lm->OnContextMenu(this, event->globalPos().x(), event->globalPos().y());
}

void CZUFEditorView::keyPressEvent(QKeyEvent* event) {
  const UINT vk = VirtualKeyFromQt(event->key(), event->modifiers());
  CLayoutManager* lm = GetLayoutManager();
  // A key without a virtual key code gives 0 and skips the layout manager, but still reaches
  // QWidget below.
  if (lm && vk != 0) lm->OnKeyDown(vk, 0, KeyFlags(event, false));
  // The window's own handling, not the scroll area's key scrolling.
  QWidget::keyPressEvent(event);
}

void CZUFEditorView::keyReleaseEvent(QKeyEvent* event) {
  const UINT vk = VirtualKeyFromQt(event->key(), event->modifiers());
  CLayoutManager* lm = GetLayoutManager();
  if (lm && vk != 0) lm->OnKeyUp(vk, 0, KeyFlags(event, true));
  QWidget::keyReleaseEvent(event);
}
