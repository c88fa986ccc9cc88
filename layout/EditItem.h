#pragma once
// A tracker: the placeholder the layout page draws while an item is moved, resized or created
// with the mouse, instead of redrawing the item at every pointer step. It draws itself in
// inverted pixels, so drawing it twice at the same place leaves the picture as it was. A tracker
// either wraps a target item (a move or resize of that item; not owned) or has none (the rubber
// band of a selection or a creation). Its own rectangle, in page dots, follows the pointer; the
// target only decides the figure.
//
// Handle codes (what the drag changes): 0 none; 1 no target, a rectangle; 2 no target, a line
// from the top-left to the bottom-right corner; 3 the whole item; 4 top edge, 5 left edge,
// 6 bottom edge, 7 right edge; 8 top-left, 9 bottom-right, 10 top-right, 11 bottom-left corner.
#include "layout/Item.h"

class CLayoutItem;

class CEditItem : public CItem {
  DECLARE_DYNAMIC(CEditItem)

 public:
  CEditItem() = default;
  ~CEditItem() override = default;

  virtual int GetHandle() const { return m_handle; }
  // Stores and returns HandleFromHitCode(hitCode).
  virtual int SetHandleFromHitCode(int hitCode);
  virtual void SetHandle(int handle) { m_handle = handle; }
  virtual CLayoutItem* GetTarget() const { return m_target; }
  virtual void SetTarget(CLayoutItem* target) { m_target = target; }

  // The handle code of an item hit code: 1 -> 3, 2 -> 8, 3 -> 4, 4 -> 10, 5 -> 5, 6 -> 7,
  // 7 -> 11, 8 -> 6, 9 -> 9; 0 for anything else.
  static int HandleFromHitCode(int hitCode);
  // The cursor of a handle; flipped is set when the drag has turned the rectangle over in one
  // direction. 3 move (309); 4 and 6 up-down (310), left-right (311) for a horizontal line
  // target; 5 and 7 left-right (311), up-down (310) for a vertical line target; 8 and 9 the
  // top-left diagonal (312), the other one (313) when flipped; 10 and 11 the other way round.
  // Null for any other handle or without a cursor provider.
  HCURSOR GetHandleCursor(int handle, BOOL flipped) const;

  // The inverted figure of the own rectangle at scale (own zoom for scale <= 0), moved so that
  // its top-left corner is origin when one is given: without target a one-pixel outline
  // (handle 1) or the diagonal line (handle 2); for a line target the centre line of the
  // line's stroke; for a string, macro text or picture target a one-pixel outline. FALSE when
  // nothing is drawn (no figure for the handle or target kind, or nothing lies on the target
  // picture). force is not used.
  BOOL Draw(CImage* target, float scale, const POINT* origin, BOOL force) override;

  // CItem's six words, the handle and one word telling whether there is a target (1) or not
  // (0). Loading restores the handle and leaves the target null; FALSE, unchanged, when the
  // archive holds too few bytes.
  BOOL Serialize(CArchive& archive) override;

 private:
  int m_handle = 0;
  CLayoutItem* m_target = nullptr;
};
