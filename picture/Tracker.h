#pragma once
// The rectangle tracker of the picture editors and the shadow dialog. Its owner window may draw
// the rectangle itself and adjust it while the user drags, through two messages sent with
// Window::SendMessage; an owner's autoscroll timer sets the force flag so that a mouse move at
// an unchanged position still reports and redraws.
//
// Handles: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left, 4 top, 5 right, 6 bottom,
// 7 left, 8 the inside (moves the whole rectangle); -1 none.
#include "platform/Types.h"
#include "platform/Window.h"

// wParam: RECT* of the tracker's previous rectangle (the owner may empty it); lParam: the
// CTracker* (the owner may change its rectangle). The answer is ignored.
constexpr UINT WM_TRACKER_CHANGED = WM_USER + 2;
// wParam: TrackerDrawRecord*; lParam 0. Nonzero: the tracker draws its default drag rectangle
// from the record's (possibly changed) values; 0: the owner has drawn.
constexpr UINT WM_TRACKER_DRAW = WM_USER + 3;

// Where the default drag rectangle is drawn during one tracking loop.
class TrackerCanvas {
 public:
  virtual ~TrackerCanvas() = default;
  // Shows the drag frame at rect (client coordinates of the canvas' window), replacing the one
  // shown; null removes it.
  virtual void ShowDragRect(const RECT* rect) = 0;
};

// The four drawing arguments, in this order.
struct TrackerDrawRecord {
  const RECT* rect = nullptr;
  Window* clipWindow = nullptr;
  TrackerCanvas* dc = nullptr;
  Window* trackWindow = nullptr;
};

class CTracker {
 public:
  enum StyleFlags : UINT { solidLine = 1, dottedLine = 2, hatchedBorder = 4 };
  enum TrackerHit : int {
    hitNothing = -1,
    hitTopLeft = 0,
    hitTopRight = 1,
    hitBottomRight = 2,
    hitBottomLeft = 3,
    hitTop = 4,
    hitRight = 5,
    hitBottom = 6,
    hitLeft = 7,
    hitMiddle = 8,
  };

  // Solid line, minimum size 0 x 0, handle size 10, empty rectangle, no owner, force flag 0.
  CTracker();
  virtual ~CTracker();
  CTracker(const CTracker&) = delete;
  CTracker& operator=(const CTracker&) = delete;

  // With an owner: sends WM_TRACKER_DRAW and, on a nonzero answer, draws the default drag
  // rectangle from the record. Without an owner: the default.
  virtual void DrawTrackerRect(const RECT* rect, Window* clipWindow, TrackerCanvas* dc,
                               Window* trackWindow);
  // Keeps rect inside the rules of the drag: without allow-invert a moved side stops at the
  // minimum size from the opposite side.
  virtual void AdjustRect(int handle, RECT* rect);
  // With an owner: sends WM_TRACKER_CHANGED with the previous rectangle.
  virtual void OnChangedRect(const RECT& previous);
  // Bit n set: handle n is offered. Edge handles need a side of at least three handle sizes.
  virtual UINT GetHandleMask() const;
  virtual int GetHandleSize() const { return m_nHandleSize; }

  // Remembers window as owner when none is set, then tracks the handle under point (nothing
  // under it: FALSE) in the plain drag, which does not look at the force flag. TRUE when the
  // rectangle changed.
  virtual BOOL Track(Window* window, POINT point, BOOL allowInvert = FALSE,
                     Window* clipWindow = nullptr);
  // Remembers window as owner when none is set, stores allowInvert, makes the rectangle empty at
  // point and drags its bottom-right corner.
  virtual BOOL TrackRubberBand(Window* window, POINT point, BOOL allowInvert = TRUE);
  // The modal drag: a nested event loop with the mouse and the keyboard grabbed by window
  // (which must be a widget). FALSE at once when some widget holds the mouse grab. TRUE when
  // the rectangle differs from the one before the drag.
  virtual BOOL TrackHandle(int handle, Window* window, POINT point, Window* clipWindow);

  void SetForceRedraw(BOOL force) { m_bForceRedraw = force; }
  BOOL GetForceRedraw() const { return m_bForceRedraw; }
  // Empties the previous rectangle, so that the next drawing decision sees a change.
  void ClearPreviousRect();

  // The handle under point (client coordinates of the rectangle's window), or hitNothing.
  int HitTestHandles(POINT point) const;
  // The rectangle of handle n (normalized rectangle, handles inside it).
  RECT GetHandleRect(int handle) const;
  // The coordinates of m_rect a handle moves (null: that axis stays).
  void GetModifyPointers(int handle, LONG** x, LONG** y);

  Window* GetOwner() const { return m_pOwner; }
  const RECT& GetPreviousRect() const { return m_rectPrevious; }
  RECT* PreviousRect() { return &m_rectPrevious; }

  UINT m_nStyle = solidLine;
  RECT m_rect{};
  SIZE m_sizeMin{0, 0};
  int m_nHandleSize = 10;
  BOOL m_bAllowInvert = FALSE;
  // Set while a drawing call erases the rectangle drawn before; with the final-erase flag the
  // drawing is the last of the loop.
  BOOL m_bErase = FALSE;
  BOOL m_bFinalErase = FALSE;

 protected:
  // The nested loop of a drag; honourForce as CTrackerCore takes it.
  BOOL RunTrackLoop(int handle, Window* window, POINT point, Window* clipWindow, bool honourForce);
  // The drag frame of the style, from the record.
  void DrawDefaultDragRect(const TrackerDrawRecord& record);

  Window* m_pOwner = nullptr;
  BOOL m_bForceRedraw = FALSE;
  RECT m_rectPrevious{};

  friend class CTrackerCore;
};
