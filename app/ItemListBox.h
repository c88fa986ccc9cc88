#pragma once
// The tool box's list of the page's items, front-most first, 54 pixels an entry: a box that
// shows and hides the item, its thumbnail, its name and, for pictures, their size. Clicking
// selects (Shift from the anchor, Ctrl one more), dragging reorders the page, and every change
// is told to the tool box with WM_ITEMLIST_CHANGED (code 1 visibility with the item, 2 the
// selection). Its anchor is the page's current item, which the page sets as it selects and
// creates items.
#include <list>
#include <memory>
#include <vector>

#include <QAbstractScrollArea>

#include "platform/Types.h"

class CLayoutItem;
class CLayoutManager;
class CZUFEditorDoc;

class CItemListBox : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int kEntryHeight = 54;
  static constexpr int kCursorDropAllowed = 321;
  static constexpr int kCursorDropRefused = 320;
  static constexpr int kIconVisible = 248;
  static constexpr int kIconHidden = 247;
  static constexpr int kIconFixed = 249;

  // Entry zones of HitTest.
  enum Zone : int { kZoneNone = 0, kZoneBox = 1, kZoneThumbnail = 2, kZoneText = 3, kZoneRest = 4 };

  explicit CItemListBox(QWidget* parent = nullptr);
  ~CItemListBox() override;

  // The page's item list (not owned); null empties the box.
  void SetItemList(std::list<std::unique_ptr<CLayoutItem>>* items);
  // With rebuild, the entries are made anew (shooting-data texts are not listed); the first
  // selected item is then scrolled into sight. Without, only a repaint.
  void Refresh(BOOL rebuild);

  CLayoutItem* GetFirstSelectedItem() const;
  CLayoutItem* GetItemAt(int index) const;
  int FindItem(const CLayoutItem* item) const;
  int GetCount() const { return static_cast<int>(m_entries.size()); }
  // The zone under a client point with its entry index; kZoneNone off the entries.
  int HitTest(POINT client, int* index) const;
  // Selects the entries from min(a, b) to max(a, b) (a negative end takes the other's value).
  void SelectRange(int a, int b, BOOL deselectOthers);
  // The rectangle of an entry in client coordinates (scrolled).
  RECT GetEntryRect(int index) const;
  int GetTopIndex() const;
  void SetTopIndex(int index);
  // The last entry wholly inside the client area.
  int GetLastFullyVisible() const;

  // The icon of an entry's visibility box: fixed for the back-most item of a camera frame set.
  int BoxIconOf(int index) const;

  // The page's current item (the anchor of Shift ranges); not owned.
  void SetCurrentItem(CLayoutItem* item) { m_pAnchorItem = item; }
  CLayoutItem* GetCurrentItem() const { return m_pAnchorItem; }

  void SetColors(COLORREF text, COLORREF back, COLORREF selectedText, COLORREF selectedBack);

  // The window the list reports to (the tool box); null: nobody.
  void SetNotifyTarget(class Window* target) { m_pNotify = target; }

  CLayoutItem* m_pAnchorItem = nullptr;
  int m_nPressedBox = -1;
  int m_nDragIndex = -1;
  int m_nPressIndex = -1;
  BOOL m_bToggleOnUp = FALSE;
  BOOL m_bSelectOnUp = FALSE;
  COLORREF m_crText, m_crBack, m_crSelText, m_crSelBack;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void OnLButtonDown(bool shift, bool ctrl, POINT pt);
  void OnMouseMove(POINT pt);
  void OnLButtonUp(POINT pt);
  void OnRButtonDown(bool shift, bool ctrl, POINT pt);
  void DrawEntry(class QPainter& p, int index);
  void Notify(WPARAM code, LPARAM lParam);
  void UpdateScrollRange();
  // The drop is allowed at pt; *below: past the last fully visible entry, inside the client.
  bool DropAllowed(POINT pt, bool* below) const;
  CLayoutManager* Page() const;
  CZUFEditorDoc* Document() const;
  bool IsFixedBackItem(int index) const;
  bool IsBackItemSelectedInDSC() const;

  std::list<std::unique_ptr<CLayoutItem>>* m_pItemList = nullptr;
  std::vector<CLayoutItem*> m_entries;
  class Window* m_pNotify = nullptr;
  bool m_bCapture = false;
  POINT m_ptLast{-1, -1};
  int m_nCaret = -1;
};
