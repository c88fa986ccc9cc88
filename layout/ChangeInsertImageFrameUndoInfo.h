#pragma once
// The record of a photo frame's picture settings: used range, rotation (4 automatic) and
// placement, as they stood before.
#include <memory>
#include <vector>

#include "layout/UndoInfo.h"

class CInsertImageFrameItem;

struct FrameImageEntry {
  CInsertImageFrameItem* frame = nullptr;  // in the manager's list, not owned
  RECT usedRange;
  int rotation = 0;
  int placement = 0;
};

class CChangeInsertImageFrameUndoInfo : public CUndoInfo {
  DECLARE_DYNAMIC(CChangeInsertImageFrameUndoInfo)

 public:
  CChangeInsertImageFrameUndoInfo() = default;
  ~CChangeInsertImageFrameUndoInfo() override = default;

  // Appends the frame's used range, rotation and placement; FALSE for null or when no entry
  // can be made.
  BOOL AddItem(CInsertImageFrameItem* frame);

  std::vector<std::unique_ptr<FrameImageEntry>> m_entries;
};
