#pragma once
// The record of visibility toggles made in the item list: each item's former visible flag.
#include <memory>
#include <vector>

#include "layout/UndoInfo.h"

class CLayoutItem;

struct StateEntry {
  CLayoutItem* item = nullptr;  // in the manager's list, not owned
  BOOL visible = FALSE;
};

class CChangeStateUndoInfo : public CUndoInfo {
  DECLARE_DYNAMIC(CChangeStateUndoInfo)

 public:
  CChangeStateUndoInfo() = default;
  ~CChangeStateUndoInfo() override = default;

  // Appends the item's visible flag; FALSE for null or when no entry can be made.
  BOOL AddItem(CLayoutItem* item);

  std::vector<std::unique_ptr<StateEntry>> m_entries;
};
