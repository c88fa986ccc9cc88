#pragma once
// The main window: the view in the middle, a status bar, and the tool box and the print-area
// mode bar, which always float in their own small frames. It labels its menu and caption from
// the localization file, leaves out the menu entries this installation does not offer, stores
// its place and size in the settings, relays the layout's notifications from the view to the
// tool box, opens files handed over by a second start and files dropped on it.
//
// The program's private window messages reach it through SendMessage; the ones it posts to
// itself arrive as FrameMessageEvent.
#include <functional>
#include <memory>
#include <string>

#include <QEvent>
#include <QMainWindow>
#include <QPointer>

#include "app/CommandTarget.h"
#include "app/MainFrameLink.h"
#include "platform/Types.h"
#include "platform/Window.h"

class CChangeModeBar;
class CToolBoxBar;
class CZUFEditorDoc;
class CZUFEditorView;
class Menu;
class QStatusBar;

// Posted to the frame by itself once a handed-over path is stored.
constexpr UINT WM_OPEN_PENDING_FILE = 0x2402;

// A window message posted to a frame (the queued form of SendMessage).
class FrameMessageEvent : public QEvent {
 public:
  static QEvent::Type EventType();
  FrameMessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
      : QEvent(EventType()), m_message(message), m_wParam(wParam), m_lParam(lParam) {}
  UINT m_message;
  WPARAM m_wParam;
  LPARAM m_lParam;
};

class CMainFrame : public QMainWindow, public Window, public MainFrameLink, public CommandTarget {
  Q_OBJECT

 public:
  // The property that marks the running instance's main window, and its value.
  static constexpr const char* kMarkerProperty = "TORVANEX Main Window";
  static constexpr int kMarkerValue = 255;
  static constexpr int kMinTrackWidth = 200;
  static constexpr int kMinTrackHeight = 300;
  static constexpr int kTitleText = 161;
  // File menu positions of the print command and the separator before it.
  static constexpr int kFilePosPrint = 8;
  static constexpr int kFilePosPrintSeparator = 7;

  CMainFrame();
  ~CMainFrame() override;

  // Makes the view of document, the status bar, the two bars (hidden, floating at (-100, -100)),
  // the marker property, the menu without what the installation lacks, and the caption. FALSE
  // when a part cannot be made.
  BOOL Create(CZUFEditorDoc* document);

  // Puts this window's outer rectangle at r for the program. While the window system reports it
  // there, up to the pixel a scale of more than 1 can lose on the way, r itself is stored: a
  // kept rectangle comes back as it was, run after run.
  void PlaceWindow(const RECT& r);

  CZUFEditorView* GetActiveView() const { return m_pView; }
  CZUFEditorDoc* GetActiveDocument() const { return m_pDocument; }
  CToolBoxBar* GetToolBox() const { return m_wndToolBox; }
  CChangeModeBar* GetChangeModeBar() const { return m_wndChangeMode; }
  QStatusBar* GetStatusBar() const { return m_wndStatusBar; }
  const std::string& GetPendingPath() const { return m_strPendingPath; }

  // WM_LAYOUT_CHANGED from the view: 2 the layout information, 3 and 4 the item list rebuilt
  // and the readout, 5 the item list repainted and the readout, 6 the readout; else nothing.
  LRESULT OnLayoutChanged(WPARAM code, LPARAM lParam);
  // A second start's hand-over: the path bytes (code page 932) are kept and their opening
  // posted, unless a modal window is open or a path is pending already. TRUE when kept, FALSE
  // when not. opener, when given, opens the path when it is due (its sender waits to hear how
  // that went); otherwise the application opens it.
  LRESULT OnOpenFileMessage(const std::string& pathBytes,
                            std::function<void(const std::string& path)> opener = {});
  // A hand-over would be taken now: no modal window is open and no path is pending.
  bool TakesHandOver() const;
  // The path (UTF-8, spelled as on disk) that hand-over bytes name; false when they name none
  // (empty, not UTF-8, a zero byte inside).
  static bool HandOverPath(const std::string& pathBytes, std::string* path);
  // Opens the pending path when no modal window is open; otherwise it stays pending and opens
  // when the modal window has closed.
  LRESULT OnOpenPendingFile();
  // No modal dialog or message box is open.
  static bool IsIdle();
  // The desktop session is ending: the save question of a changed document. FALSE when the
  // user cancelled or the save failed.
  BOOL QueryEndSession();

  // ---- Window ----
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  RECT GetWindowRect() const override;
  RECT GetClientRect() const override;
  POINT GetClientOrigin() const override;
  std::string GetWindowText() const override;
  void SetWindowText(const std::string& text) override;

  // ---- MainFrameLink ----
  QWidget* GetMainWindow() override { return this; }
  BOOL HasActiveView() override { return m_pView ? TRUE : FALSE; }
  Window* GetActiveViewWindow() override;
  void FitActiveView(BOOL fit) override;
  void InitialUpdateActiveView() override;
  void SelectChangeMode(int mode) override;
  // Showing the bar, hidden or shown, places it (PlaceChangeModeBar) at the top, over this
  // window; a bar not framed yet is placed again once the window manager has framed it.
  void ShowChangeModeBar(BOOL show, BOOL delay) override;
  // Puts the floating mode bar where PlaceModeBarFrame says for its kept place (the user's, or
  // none), this window, the work area and the shown tool box (toolBoxPlace: where it was put,
  // when its move may not have been reported yet). A place the program chooses is not kept.
  void PlaceChangeModeBar(const RECT* toolBoxPlace = nullptr);
  void SetToolBoxTool(int toolCode) override;
  BOOL IsToolBoxVisible() override;
  void ShowToolBox(BOOL show) override;
  BOOL IsChangeModeBarVisible() override;
  void InvalidateToolBoxPositionInfo() override;
  void UpdateToolBoxLayoutInfo() override;
  void UpdateFrameTitle(BOOL addToTitle) override;
  Window* GetFrameWindow() override { return this; }
  EditorCommands* GetCommands() override { return m_pCommands; }
  void SetToolBoxItemList(std::list<std::unique_ptr<CLayoutItem>>* items) override;
  BOOL HoldRedrawForOpen() override;
  void ReleaseRedrawAfterOpen() override;

  // ---- CommandTarget: the application's About and Exit ----
  BOOL OnCmdMsg(UINT id) override;
  BOOL OnUpdateCmdUI(CCmdUI* ui) override;

 protected:
  bool event(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The File menu loses what this installation does not offer.
  static void RemoveUnofferedEntries(Menu* menu);
  void StoreWindowRect();
  void UpdateTargets();

  QStatusBar* m_wndStatusBar = nullptr;
  CToolBoxBar* m_wndToolBox = nullptr;
  CChangeModeBar* m_wndChangeMode = nullptr;
  std::string m_strPendingPath;
  std::function<void(const std::string&)> m_openPending;
  std::string m_strTitle;
  CZUFEditorDoc* m_pDocument = nullptr;
  CZUFEditorView* m_pView = nullptr;
  EditorCommands* m_pCommands = nullptr;
  // Asked after the view: the document's File-menu commands.
  std::unique_ptr<CommandTarget> m_pDocumentCommands;
  QPointer<CZUFEditorView> m_pHeldView;
  QPointer<QWidget> m_pHeldFrame;
  // The rectangle PlaceWindow last put this window at, once it has.
  bool m_bPlaced = false;
  RECT m_rcPlaced{};
};

// The installed main window when it is the program's own (null otherwise).
CMainFrame* GetMainFrame();
