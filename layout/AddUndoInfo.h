#pragma once
// The record of an addition (pasted or newly drawn items, or the items a deletion's undo put
// back): the added items in the order they were added. The items belong to the manager's list,
// not to the record; undoing deletes them again.
#include <list>
#include <vector>

#include "layout/UndoInfo.h"

class CLayoutItem;

class CAddUndoInfo : public CUndoInfo {
  DECLARE_DYNAMIC(CAddUndoInfo)

 public:
  CAddUndoInfo() = default;
  ~CAddUndoInfo() override = default;

  // Not owned: pointers into the manager's list.
  std::list<CLayoutItem*> m_items;
  // The frame numbers the undone deletion had freed (ascending): undoing this record deletes
  // again and closes those numbers up again. Empty for drawn or pasted items, whose undo leaves
  // every other frame's number as it was.
  std::vector<UINT> m_freedNumbers;
};
