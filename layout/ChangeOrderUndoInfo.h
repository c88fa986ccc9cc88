#pragma once
// The record of a z-order change: the whole item list, front to back, as it stood before the
// change. Undoing exchanges it with the manager's list, so the record then holds the changed
// order and a second undo brings it back.
#include <list>

#include "layout/UndoInfo.h"

class CLayoutItem;

class CChangeOrderUndoInfo : public CUndoInfo {
  DECLARE_DYNAMIC(CChangeOrderUndoInfo)

 public:
  CChangeOrderUndoInfo() = default;
  ~CChangeOrderUndoInfo() override = default;

  // Not owned: the same items as the manager's list, in another order.
  std::list<CLayoutItem*> m_order;
};
