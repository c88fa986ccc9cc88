#pragma once
// The one view of the document: the page of the document's layout manager at the manager's
// zoom on a grey background. The page is rendered into the back image, copied to the screen
// image, and painting copies the screen image to the window (the background is never erased).
// Mouse and keys go to the layout manager as virtual-key codes and mouse-key flags, points
// relative to the page; the zoom follows the window in the two fit modes; a drag held outside
// the window scrolls it on a timer; the layout's notifications decide the modified flag and are
// relayed to the main window. The editor's commands are handled here too
// (ZUFEditorViewCommands.cpp), routed by EditorCommands.
//
// Scrolling works as a scroll view does: total, page and line sizes, and bars shown only where
// the total does not fit the client area that the window has without bars.
#include <QAbstractScrollArea>
#include <QBasicTimer>

#include "ImageProcessing/Image.h"
#include "app/CommandTarget.h"
#include "foundation/MessageFormat.h"
#include "platform/gdi/Cursor.h"
#include "platform/Types.h"
#include "platform/Window.h"

#include <vector>

class CLayoutManager;
class CZUFEditorDoc;
struct ViewCommandRow;
class Menu;
class QMenu;

// From the tool box's item list: code 1 an item's visibility was switched (lParam the item),
// 2 the selection changed.
constexpr UINT WM_ITEMLIST_CHANGED = 0x2400;

class CZUFEditorView : public QAbstractScrollArea, public Window, public CommandTarget {
  Q_OBJECT

 public:
  static constexpr int kAutoScrollTimerId = 4;
  static constexpr int kAutoScrollInterval = 100;  // ms
  static constexpr COLORREF kBackgroundColor = 0xA8A8A8;
  static constexpr int kPageMargin = 15;

  explicit CZUFEditorView(QWidget* parent = nullptr);
  ~CZUFEditorView() override;

  // The document shown (not owned); the template sets it before the initial update.
  void SetDocument(CZUFEditorDoc* document) { m_pDocument = document; }
  CZUFEditorDoc* GetDocument() const { return m_pDocument; }
  // The document's layout manager; null without a document.
  CLayoutManager* GetLayoutManager() const;

  // ---- the view's operations ----
  // Localized text textId under caption 161, owned by the main window's last active popup (the
  // main window itself when that is a floating bar); without a main window it has no owner.
  // With args the text is a format filled with them.
  void ShowLocalizedMessage(int textId, UINT type, const std::vector<FormatArg>* args = nullptr);
  // Applies the fit modes; with forceFitPage switches to fit-page mode first. While the page's
  // button is held the zoom stays and the fit waits for the release.
  void FitView(BOOL forceFitPage);
  // Places the page (centred, at least 15 pixels from the edges) and sets the scroll sizes.
  // FALSE while the client area is empty.
  BOOL RecalcScrollSizes();
  // Scrolls the remembered view centre into the middle, then renders with new buffers. FALSE
  // while the client area is empty.
  BOOL CenterLayout();
  // Renders the page into the back image and copies it to the screen image; with recreate
  // both are made anew at the client size first (also when the window's device pixel ratio
  // is no longer theirs).
  void RenderLayout(BOOL recreate);
  // The window's device pixel ratio, as the images are made at it.
  double ScreenRatio() const;
  // Greys the main menu's popups by position from the selection.
  void UpdateMenus();
  // The line width (dots) for new lines and the selected ones; text 160 when it cannot be.
  void ApplyLineWidth(int width);
  // WM_LAYOUT_CHANGED and WM_ITEMLIST_CHANGED.
  LRESULT OnLayoutChanged(WPARAM code, LPARAM lParam);
  LRESULT OnItemListChanged(WPARAM code, LPARAM lParam);
  // Moves the scroll position by amount, within 0 and the limit, on the axes whose bar is
  // shown; the contents are not shifted (the next render repaints them). FALSE when nothing
  // moved.
  BOOL OnScrollBy(SIZE amount, BOOL doScroll = TRUE);
  // After a new or opened document: the item list gets the page's items, the menus follow.
  void OnInitialUpdate();

  // ---- the scroll view ----
  POINT GetScrollPosition() const;
  // Clamped to the scroll range.
  void ScrollToPosition(POINT position);
  SIZE GetTotalSize() const { return m_totalDev; }
  SIZE GetPageSize() const { return m_pageDev; }
  SIZE GetLineSize() const { return m_lineDev; }
  // The client size the window has without scroll bars, and the bars' sizes (width of the
  // vertical bar, height of the horizontal one). FALSE when the bars would not fit in it.
  BOOL GetTrueClientSize(SIZE* size, SIZE* barSizes) const;
  // The largest scroll position on each axis (0 where the bar is hidden).
  SIZE GetScrollLimit() const;

  // ---- what the page asks of its view ----
  CImage* GetScreenImage() { return &m_imgScreen; }
  // The mouse goes to the view until the left button goes up.
  void SetCapture();
  BOOL HasCapture() const { return m_bCapture; }
  void ReleaseCapture();
  // Invalidate without erasing, then paint now.
  void RepaintNow();
  void SetViewCursor(HCURSOR cursor);
  // The live state of a key or mouse button (VK_ code).
  static BOOL IsKeyDown(int virtualKey);
  // The pointer in client coordinates, read now.
  BOOL GetCursorPos(POINT* client) const;
  BOOL IsFitWidth() const { return m_bFitWidth; }
  BOOL IsFitPage() const { return m_bFitPage; }
  // The menu as a popup at the screen point; the chosen command is posted to the view's
  // commands. The command, 0 when none was chosen.
  UINT TrackPopupMenu(Menu* menu, int x, int y);
  // Fills popup from menu: texts, separators, sub-menus, greyed and checked states; each
  // command's action carries its id.
  static void FillPopupMenu(QMenu* popup, const Menu& menu);

  // ---- Window ----
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  Window* GetParent() const override;
  RECT GetWindowRect() const override;
  RECT GetClientRect() const override;
  POINT GetClientOrigin() const override;

  // ---- CommandTarget (ZUFEditorViewCommands.cpp) ----
  BOOL OnCmdMsg(UINT id) override;
  BOOL OnUpdateCmdUI(CCmdUI* ui) override;

  // ---- the page's mouse messages (client points) ----
  void OnLButtonDown(UINT flags, POINT client);
  void OnLButtonDblClk(UINT flags, POINT client);
  void OnLButtonUp(UINT flags, POINT client);
  void OnMouseMove(UINT flags, POINT client);
  void OnTimer(int id);
  BOOL OnMouseWheel(int delta);

  CImage m_imgScreen;
  CImage m_imgBack;
  BOOL m_bFitWidth = FALSE;
  BOOL m_bFitPage = TRUE;
  BOOL m_bUndoRestoresClean = FALSE;
  BOOL m_bAutoScroll = FALSE;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // The client point as the page takes it: plus the scroll position, minus the page origin.
  POINT ToPage(POINT client) const;
  // The scroll view's sizes, then the bars they call for.
  void SetScrollSizes(SIZE total, SIZE page, SIZE line);
  void UpdateBars();
  // Redrawing off, scroll sizes, centring, redrawing on, repaint.
  void RelayoutPage();
  // WM_LAYOUT_CHANGED code 1.
  void ApplyModifiedRule(LPARAM lParam);
  void StopAutoScroll();
  // The window the message box of ShowLocalizedMessage belongs to; null for none.
  Window* MessageOwner() const;
  // The document is a camera frame set.
  BOOL IsDSC() const;

  // ---- commands (ZUFEditorViewCommands.cpp) ----
  static const std::vector<ViewCommandRow>& CommandTable();
  // The row of a command id; null when the view has none, or it needs a page and there is none.
  const ViewCommandRow* FindCommand(UINT id) const;
  void OnZoom(BOOL zoomIn);
  void OnFit(BOOL width);
  void OnGrid();
  void OnLineWidthOther();
  void OnLineColor();
  void OnAspectFixed();
  void OnReleasePicture();
  void OnAutoRotation();
  void OnAspectRatio(int family);
  void OnRollPaper();
  void OnEnvironment();
  void OnManual();
  // File > Print: the layout's checks, then the hand-off to the photo-printing program
  // (ZUFEditorViewPrint.cpp).
  void OnFilePrint();
  // Sets the zoom entries' states in the main menu at once.
  void EnableZoomEntries();
  int CurrentLineWidth() const;

  CZUFEditorDoc* m_pDocument = nullptr;
  SIZE m_totalDev{0, 0};
  SIZE m_pageDev{0, 0};
  SIZE m_lineDev{0, 0};
  BOOL m_bCapture = FALSE;
  // A fit came while the page's button was held; the release applies it.
  bool m_bFitAfterDrag = false;
  // Scroll-bar values set by the view itself do not render.
  bool m_bSettingBars = false;
  QBasicTimer m_autoScrollTimer;
};
