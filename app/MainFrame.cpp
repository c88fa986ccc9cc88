/*
 * Ties the editor's windows together around one document and view. Create builds everything in a
 * fixed order, with the command routing ahead of the bars, and publishes the frame through the
 * main frame link. Notifications enter through SendMessage, called directly or from event() for
 * queued ones, and go on to the tool box. Handed-over files wait in a single pending slot until no
 * modal window is open. Window geometry flows from the move, resize and state events into the
 * application's settings. Since Create can stop halfway, the methods that forward to a bar or the
 * view check its pointer first.
 */
#include "app/MainFrame.h"

#include <cstdlib>
#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include "app/ChangeModeBar.h"
#include "app/DocumentCommands.h"
#include "app/EditorCommandIds.h"
#include "app/EditorCommands.h"
#include "app/ItemListBox.h"
#include "app/MainMenu.h"
#include "app/MiniDockFrameWndEx.h"
#include "app/OpenedFiles.h"
#include "app/SiblingApps.h"
#include "app/ToolBoxBar.h"
#include "app/WindowPlacement.h"
#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "app/ZUFEditorDoc.h"
#include "app/ZUFEditorView.h"
#include "dialogs/WidgetWindow.h"
#include "foundation/FoundationServices.h"
#include "foundation/ModalServices.h"
#include "layout/LayoutMessages.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "Script/LocalizeScript.h"

namespace {

// RECT edges are exclusive while QRect::right() is the last pixel inside, so the far edges come
// from left plus width. A QRect at x 10 with width 200 has right() 209 and gives a RECT right of
// 210.
RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace

QEvent::Type FrameMessageEvent::EventType() {
  // Registered once, on the first call, and then shared by the event constructor and event(),
  // which must agree on the number.
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

// The cast gives null both when no link is installed and when the installed link is some other
// class.
CMainFrame* GetMainFrame() { return dynamic_cast<CMainFrame*>(GetMainFrameLink()); }

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() {
  // The link is cleared only while it still points here, so another frame installed since then
  // keeps its place.
  if (GetMainFrameLink() == this) SetMainFrameLink(nullptr);
}

void CMainFrame::RemoveUnofferedEntries(Menu* menu) {
  Menu* file = menu ? menu->GetSubMenu(kMenuPosFile) : nullptr;
  if (!file) return;
  std::string sibling;
  // A lookup that succeeds with an empty path counts as no sibling too.
  const bool noSibling = !GetVellomaticPath(sibling) || sibling.empty();
  if (noSibling) {
    // The higher position goes first. Deleting 7 first would move the print entry from 8 to 7, and
    // the second call would take the entry behind it.
    file->DeleteMenu(kFilePosPrint, MF_BYPOSITION);
    file->DeleteMenu(kFilePosPrintSeparator, MF_BYPOSITION);
  }
  const int kinds = GetAppSettings().GetEditableFrameType();
  if (kinds == 1) {
    menu->DeleteMenu(kCmdFileNew, MF_BYCOMMAND);
    if (!noSibling) {
      file->DeleteMenu(kFilePosPrint, MF_BYPOSITION);
      file->DeleteMenu(kFilePosPrintSeparator, MF_BYPOSITION);
    }
  } else if (kinds == 2) {
    menu->DeleteMenu(kCmdFileNewDSC, MF_BYCOMMAND);
  }
}

BOOL CMainFrame::Create(CZUFEditorDoc* document) {
  m_pDocument = document;
  m_wndStatusBar = new QStatusBar(this);
  setStatusBar(m_wndStatusBar);
  m_pView = new CZUFEditorView(this);
  m_pView->SetDocument(document);
  setCentralWidget(m_pView);
  setMinimumSize(kMinTrackWidth, kMinTrackHeight);

  // The routing comes first: the bars' buttons join it while they are made.
  std::unique_ptr<Menu> menu = LoadLocalizedMainMenu(::GetLocalizeFilePath());
  RemoveUnofferedEntries(menu.get());
  m_pDocumentCommands = std::make_unique<DocumentCommands>(document);
  m_pCommands = new EditorCommands(this, std::move(menu));
  m_pCommands->BuildMenuBar(menuBar());
  UpdateTargets();
  // From here GetMainFrame() finds this window, so code that runs while the bars are made can
  // already reach it. The bar pointers are still null at that moment.
  SetMainFrameLink(this);

  // The bar stays in a unique_ptr until its Create succeeds, so the early return deletes a failed
  // one and the member never points at a half-made bar.
  auto toolBox = std::make_unique<CToolBoxBar>();
  if (!toolBox->Create(this)) return FALSE;
  m_wndToolBox = toolBox.release();
  auto modeBar = std::make_unique<CChangeModeBar>();
  if (!modeBar->Create(this)) return FALSE;
  m_wndChangeMode = modeBar.release();
  for (QWidget* frame : {static_cast<QWidget*>(m_wndToolBox->GetDockingFrame()),
                         static_cast<QWidget*>(m_wndChangeMode->GetDockingFrame())}) {
    if (!frame) return FALSE;
    frame->hide();
    frame->move(-100, -100);
  }
  m_wndToolBox->InitControls();
  m_wndChangeMode->InitControls();

  setProperty(kMarkerProperty, kMarkerValue);
  CLocalizeScript script(::GetLocalizeFilePath());
  // A missing caption is not a failure of Create; the base title is then just empty.
  // UpdateFrameTitle builds later titles from this stored text.
  if (!script.GetCaption(kTitleText, &m_strTitle)) m_strTitle.clear();
  setWindowTitle(QString::fromStdString(m_strTitle));
  return TRUE;
}

void CMainFrame::UpdateTargets() {
  if (!m_pCommands) return;
  // The order is the order of asking: the view, then the document's commands, then this frame,
  // whose OnCmdMsg answers FALSE for what it does not know.
  std::vector<CommandTarget*> targets{m_pView};
  if (m_pDocumentCommands) targets.push_back(m_pDocumentCommands.get());
  targets.push_back(this);
  m_pCommands->SetTargets(std::move(targets));
}

// ---- messages -------------------------------------------------------------------------------

LRESULT CMainFrame::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Direct calls and queued FrameMessageEvents both end here. The result reaches only a direct
  // caller, as event() drops it.
  switch (message) {
    case WM_LAYOUT_CHANGED: return OnLayoutChanged(wParam, lParam);
    case WM_OPEN_PENDING_FILE: return OnOpenPendingFile();
    default: return 0;  // WM_ITEMLIST_CHANGED included: the tool box tells the view itself
  }
}

LRESULT CMainFrame::OnLayoutChanged(WPARAM code, LPARAM) {
  if (!m_wndToolBox) return 0;
  CItemListBox* list = m_wndToolBox->GetItemList();
  switch (code) {
    case kLayoutPageChanged:
      m_wndToolBox->UpdateLayoutInfo(TRUE);
      break;
    // A changed set or order of items makes the list's entries stale, so they are rebuilt. A state
    // change below keeps the entries and only repaints them.
    case kLayoutItemsChanged:
    case kLayoutOrderChanged:
      if (list) list->Refresh(TRUE);
      m_wndToolBox->InvalidatePositionInfo(FALSE);
      break;
    case kLayoutStateChanged:
      if (list) list->Refresh(FALSE);
      m_wndToolBox->InvalidatePositionInfo(FALSE);
      break;
    // Feedback during a drag renews just the position readout and leaves the list alone.
    case kLayoutDragFeedback:
      m_wndToolBox->InvalidatePositionInfo(FALSE);
      break;
    default:
      break;
  }
  return 0;
}

bool CMainFrame::IsIdle() { return QApplication::activeModalWidget() == nullptr; }

// *path is written only on success. Whether the file exists is not checked here.
bool CMainFrame::HandOverPath(const std::string& pathBytes, std::string* path) {
  if (pathBytes.empty() || pathBytes.find('\0') != std::string::npos) return false;
  if (!cp932::IsUtf8(pathBytes)) return false;
  *path = pathBytes;
  return true;
}

bool CMainFrame::TakesHandOver() const { return IsIdle() && m_strPendingPath.empty(); }

LRESULT CMainFrame::OnOpenFileMessage(const std::string& pathBytes,
                                      std::function<void(const std::string& path)> opener) {
  // There is one slot, so a second hand-over is refused rather than overwriting the path that
  // waits.
  if (!TakesHandOver()) return FALSE;
  std::string path;
  if (!HandOverPath(pathBytes, &path)) return FALSE;
  m_strPendingPath = path;
  m_openPending = std::move(opener);
  // Posted, not called, so the sender gets its TRUE before the opening starts.
  QCoreApplication::postEvent(this, new FrameMessageEvent(WM_OPEN_PENDING_FILE, 0, 0));
  return TRUE;
}

LRESULT CMainFrame::OnOpenPendingFile() {
  // Left pending, the path opens when the modal window has closed (WindowUnblocked).
  if (!IsIdle() || m_strPendingPath.empty()) return 0;
  const std::string path = std::move(m_strPendingPath);
  // A moved-from string has no guaranteed content, so it is cleared explicitly. Empty marks the
  // slot free, and doing this before the opening lets a repeated message find nothing to do.
  m_strPendingPath.clear();
  // The opener is taken out of the member before it runs, so a new hand-over arriving during the
  // call can store its own without disturbing this one.
  if (const auto opener = std::exchange(m_openPending, {})) {
    opener(path);
  } else if (CZUFEditorApp* app = GetZUFEditorApp()) {
    app->OpenDocumentFile(&path);
  }
  return 0;
}

bool CMainFrame::event(QEvent* event) {
  if (event->type() == FrameMessageEvent::EventType()) {
    auto* m = static_cast<FrameMessageEvent*>(event);
    SendMessage(m->m_message, m->m_wParam, m->m_lParam);
    return true;
  }
  // The opening is posted again instead of run here, and OnOpenPendingFile checks for modal
  // windows once more on delivery. If another has opened by then, the path waits for the next
  // unblocking. Surplus messages are harmless, as they find the path empty.
  if (event->type() == QEvent::WindowUnblocked && !m_strPendingPath.empty())
    QCoreApplication::postEvent(this, new FrameMessageEvent(WM_OPEN_PENDING_FILE, 0, 0));
  return QMainWindow::event(event);
}

// ---- place and size -------------------------------------------------------------------------

void CMainFrame::PlaceWindow(const RECT& r) {
  // The target is recorded before the window moves, because the move and resize events this causes
  // run StoreWindowRect, which compares against it.
  m_bPlaced = true;
  m_rcPlaced = r;
  SetWindowOuterRect(this, r);
  if (CZUFEditorApp* app = GetZUFEditorApp()) app->SetMainWindowRect(&r);
}

void CMainFrame::StoreWindowRect() {
  RECT r = GetWindowRect();
  if (m_bPlaced) {
    const LONG slack = PlacementSlack(this);
    // All four edges must be within the slack for the placed rectangle to be stored. With a slack
    // of 1, a left edge placed at 101 and reported as 100 is stored as 101, so rounding cannot
    // creep from run to run. One edge off by 2 counts as a real move, and the reported rectangle
    // is stored.
    const auto near = [slack](LONG a, LONG b) { return std::abs(a - b) <= slack; };
    if (near(r.left, m_rcPlaced.left) && near(r.top, m_rcPlaced.top) &&
        near(r.right, m_rcPlaced.right) && near(r.bottom, m_rcPlaced.bottom))
      r = m_rcPlaced;
  }
  if (CZUFEditorApp* app = GetZUFEditorApp()) app->SetMainWindowRect(&r);
}

void CMainFrame::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  // Minimized and maximized positions are skipped, so the settings keep the last normal rectangle.
  if (!isMinimized() && !isMaximized()) StoreWindowRect();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  CZUFEditorApp* app = GetZUFEditorApp();
  if (!app) return;
  if (isMaximized()) {
    // Only the flag is stored; the normal rectangle saved earlier stays for the later restore.
    app->SetMainWindowMaximize(1);
    return;
  }
  app->SetMainWindowMaximize(0);
  if (!isMinimized()) StoreWindowRect();
}

void CMainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The state can change without a new size (a maximized window restored to the same size).
  if (event->type() != QEvent::WindowStateChange) return;
  if (CZUFEditorApp* app = GetZUFEditorApp()) {
    // A window that is minimized and not maximized matches neither branch, so the stored flag
    // stays as it is.
    if (isMaximized()) app->SetMainWindowMaximize(1);
    else if (!isMinimized()) app->SetMainWindowMaximize(0);
  }
}

BOOL CMainFrame::QueryEndSession() {
  if (m_pDocument && !m_pDocument->SaveModified()) return FALSE;
  // Answered (saved, or given up): the quit that ends the session does not ask again.
  if (m_pDocument) m_pDocument->SetModifiedFlag(FALSE);
  return TRUE;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // The changes are asked about first; Cancel or a failed save keeps the window open.
  if (m_pDocument && !m_pDocument->SaveModified()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

// ---- dropped files --------------------------------------------------------------------------

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* data = event->mimeData();
  if (!data || !data->hasUrls()) return;
  // One local file among the URLs is enough to accept the drag. With only remote URLs it is left
  // unaccepted.
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) {
      event->acceptProposedAction();
      return;
    }
  }
}

void CMainFrame::dropEvent(QDropEvent* event) {
  const QMimeData* data = event->mimeData();
  if (!data || !data->hasUrls()) return;
  event->acceptProposedAction();
  activateWindow();
  CZUFEditorApp* app = GetZUFEditorApp();
  if (!app) return;
  for (const std::string& path : DroppedFiles(data)) app->OpenDocumentFile(&path);
}

// ---- Window ---------------------------------------------------------------------------------

RECT CMainFrame::GetWindowRect() const { return ToRect(frameGeometry()); }

RECT CMainFrame::GetClientRect() const { return RECT{0, 0, width(), height()}; }

// Gives the client area's top left corner in screen coordinates; adding it to a client point gives
// the screen point.
POINT CMainFrame::GetClientOrigin() const {
  const QPoint p = mapToGlobal(QPoint(0, 0));
  return POINT{p.x(), p.y()};
}

std::string CMainFrame::GetWindowText() const { return windowTitle().toStdString(); }

void CMainFrame::SetWindowText(const std::string& text) { setWindowTitle(QString::fromStdString(text)); }

// ---- MainFrameLink --------------------------------------------------------------------------

Window* CMainFrame::GetActiveViewWindow() { return m_pView; }

void CMainFrame::FitActiveView(BOOL fit) {
  if (m_pView) m_pView->FitView(fit);
}

void CMainFrame::InitialUpdateActiveView() {
  if (m_pView) m_pView->OnInitialUpdate();
}

void CMainFrame::SelectChangeMode(int mode) {
  if (m_wndChangeMode) m_wndChangeMode->SelectMode(mode);
}

// With delay, the same work runs from the event loop after the current handler has returned. The
// docking frame is the timer's context, so a frame destroyed before then cancels the call.
void CMainFrame::ShowChangeModeBar(BOOL show, BOOL delay) {
  QWidget* frame = m_wndChangeMode ? m_wndChangeMode->GetDockingFrame() : nullptr;
  if (!frame) return;
  // Shown, or shown again for a camera set made or opened, the bar stands where its rule puts it
  // against this window as it stands now, above this window.
  const auto apply = [this, frame, show] {
    if (!show) {
      frame->setVisible(false);
      return;
    }
    // Read before anything changes, since it decides between opening the frame and merely raising
    // it.
    const bool wasShown = frame->isVisible();
    PlaceChangeModeBar();
    if (!wasShown) {
      frame->setVisible(true);  // a window shown anew opens at the top
    } else {
      frame->raise();
      // A frame that already has its decorations was measured at full size by the placement above,
      // so no second pass is needed.
      if (IsWindowFramed(frame)) return;
    }
    // A bar framed for the first time is bigger than it was told; it is placed again by its
    // whole size once the window manager has framed it (or after a second without a frame).
    auto* wait = new QTimer(frame);
    // 50 ticks of 20 ms make the one-second limit. The timer is a child of the frame and goes with
    // it.
    wait->setInterval(20);
    // Stays set across the whole wait and is cleared after the last placement, even when the bar
    // was hidden meanwhile.
    m_wndChangeMode->SetPlacing(true);
    QObject::connect(wait, &QTimer::timeout, frame, [this, frame, wait, tries = 0]() mutable {
      // The first 49 unframed ticks return here; the 50th goes on without a frame. A framed bar
      // ends the wait at the next tick.
      if (!IsWindowFramed(frame) && ++tries < 50) return;
      wait->stop();
      wait->deleteLater();
      if (frame->isVisible()) PlaceChangeModeBar();
      m_wndChangeMode->SetPlacing(false);
    });
    wait->start();
  };
  if (!delay) {
    apply();
    return;
  }
  QTimer::singleShot(0, frame, apply);
}

void CMainFrame::PlaceChangeModeBar(const RECT* toolBoxPlace) {
  QWidget* frame = m_wndChangeMode ? m_wndChangeMode->GetDockingFrame() : nullptr;
  if (!frame) return;
  RECT toolBox{0, 0, 0, 0};
  QWidget* toolFrame = m_wndToolBox ? m_wndToolBox->GetDockingFrame() : nullptr;
  // A rectangle from the caller wins over the measured one. With neither that nor a visible tool
  // box, the zero rectangle is passed on.
  if (toolBoxPlace) toolBox = *toolBoxPlace;
  else if (toolFrame && toolFrame->isVisible()) toolBox = WindowOuterRect(toolFrame);
  const CZUFEditorApp* app = GetZUFEditorApp();
  // Without an application object both coordinates are kNotSaved, the same as when no place has
  // been kept.
  const POINT kept = app ? app->GetChangeModeWindowPos()
                         : POINT{CZUFEditorApp::kNotSaved, CZUFEditorApp::kNotSaved};
  const RECT outer = WindowOuterRect(frame);
  // The outer size includes the decorations only once the window manager has added them, which is
  // why ShowChangeModeBar places a new bar twice.
  const SIZE size{outer.right - outer.left, outer.bottom - outer.top};
  m_wndChangeMode->PlaceFrame(PlaceModeBarFrame(kept, size, WindowOuterRect(this), toolBox, GetWorkArea()));
}

void CMainFrame::SetToolBoxTool(int toolCode) {
  if (m_wndToolBox) m_wndToolBox->SetTool(toolCode);
}

// Visibility is that of the docking frame around the bar, since the frame is what gets shown and
// hidden.
BOOL CMainFrame::IsToolBoxVisible() {
  QWidget* frame = m_wndToolBox ? m_wndToolBox->GetDockingFrame() : nullptr;
  return frame && frame->isVisible() ? TRUE : FALSE;
}

void CMainFrame::ShowToolBox(BOOL show) {
  if (QWidget* frame = m_wndToolBox ? m_wndToolBox->GetDockingFrame() : nullptr)
    frame->setVisible(show != FALSE);
}

BOOL CMainFrame::IsChangeModeBarVisible() {
  QWidget* frame = m_wndChangeMode ? m_wndChangeMode->GetDockingFrame() : nullptr;
  return frame && frame->isVisible() ? TRUE : FALSE;
}

void CMainFrame::InvalidateToolBoxPositionInfo() {
  if (m_wndToolBox) m_wndToolBox->InvalidatePositionInfo(FALSE);
}

void CMainFrame::UpdateToolBoxLayoutInfo() {
  if (m_wndToolBox) m_wndToolBox->UpdateLayoutInfo(TRUE);
}

void CMainFrame::UpdateFrameTitle(BOOL addToTitle) {
  // Each title starts from the unchanged base text, so document names do not pile up. With base
  // "Editor" and document "Page1" the result is "Page1 - Editor"; an untitled document gives
  // "Editor" alone.
  std::string title = m_strTitle;
  if (addToTitle && m_pDocument && !m_pDocument->GetTitle().empty())
    title = m_pDocument->GetTitle() + " - " + m_strTitle;
  setWindowTitle(QString::fromStdString(title));
}

void CMainFrame::SetToolBoxItemList(std::list<std::unique_ptr<CLayoutItem>>* items) {
  CItemListBox* list = m_wndToolBox ? m_wndToolBox->GetItemList() : nullptr;
  if (!list) return;
  // The list must be set before the rebuild, which makes its entries from it. The tool box does
  // not own the list.
  list->SetItemList(items);
  list->Refresh(TRUE);
}

// Freezes the view while a document is opened; ReleaseRedrawAfterOpen must follow, or the view
// stays frozen. The held widgets are QPointers, so one destroyed in between reads as null on
// release.
BOOL CMainFrame::HoldRedrawForOpen() {
  m_pHeldView = m_pView;
  m_pHeldFrame = nullptr;
  if (!m_pView) return FALSE;
  QWidget* frame = m_wndToolBox ? m_wndToolBox->GetDockingFrame() : nullptr;
  if (frame && frame->isVisible() && m_pView->isVisible()) {
    m_pHeldFrame = frame;
    // The tool box frame is brought up to date and remembered for a repaint later, but its updates
    // are not switched off.
    frame->repaint();
  }
  if (m_pView->isVisible()) m_pView->viewport()->repaint();
  // Comes after the repaint, because a widget with updates disabled ignores repaint() and would
  // keep old pixels on the screen.
  m_pView->setUpdatesEnabled(false);
  return TRUE;
}

void CMainFrame::ReleaseRedrawAfterOpen() {
  if (m_pHeldView) {
    // Updates must be enabled before the repaint can have an effect. Without a preceding hold both
    // pointers are null and nothing happens.
    m_pHeldView->setUpdatesEnabled(true);
    m_pHeldView->viewport()->update();
    if (m_pHeldView->isVisible()) m_pHeldView->viewport()->repaint();
  }
  if (m_pHeldFrame) {
    m_pHeldFrame->update();
    if (m_pHeldFrame->isVisible()) m_pHeldFrame->repaint();
  }
  m_pHeldView = nullptr;
  m_pHeldFrame = nullptr;
}

// ---- the application's commands -------------------------------------------------------------

BOOL CMainFrame::OnCmdMsg(UINT id) {
  CZUFEditorApp* app = GetZUFEditorApp();
  switch (id) {
    case kCmdAppAbout:
      if (app) app->OnAppAbout();
      return TRUE;
    case kCmdAppExit:
      // Goes through closeEvent, so a changed document is asked about and the exit can still be
      // cancelled.
      close();
      return TRUE;
    case kCmdFileNew:
      // New takes the same route as dropped and handed-over files, but with no path.
      if (app) app->OpenDocumentFile(nullptr);
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL CMainFrame::OnUpdateCmdUI(CCmdUI* ui) {
  // Must name the same ids as OnCmdMsg. TRUE claims the command without changing anything in ui.
  return ui->m_nID == kCmdAppAbout || ui->m_nID == kCmdAppExit || ui->m_nID == kCmdFileNew;
}
