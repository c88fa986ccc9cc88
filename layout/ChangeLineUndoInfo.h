#pragma once
// The record of a line width or colour change: each line's former rectangle (the width change
// refits it), colour and width, all unscaled.
#include <memory>
#include <vector>

#include "layout/UndoInfo.h"

class CLineItem;

struct LineEntry {
  CLineItem* item = nullptr;  // in the manager's list, not owned
  RECT rect;
  COLORREF color = 0;
  int width = 0;
};

class CChangeLineUndoInfo : public CUndoInfo {
  DECLARE_DYNAMIC(CChangeLineUndoInfo)

 public:
  CChangeLineUndoInfo() = default;
  ~CChangeLineUndoInfo() override = default;

  // Appends the line's unscaled rectangle, colour and width; FALSE for null or when no entry
  // can be made.
  BOOL AddItem(CLineItem* line);

  std::vector<std::unique_ptr<LineEntry>> m_entries;
};
