#pragma once
// The undo record of changes to item rectangles: moves, resizes, centring, quarter turns, arrow
// keys and the aspect commands. Each entry keeps what such a change may alter of one item: its
// unscaled rectangle, its direction or rotation, a background picture's aspect-fixed flag and a
// photo frame's aspect code. Undo exchanges the entries with the items' current values, so the
// record then holds the redo.
#include <memory>
#include <vector>

#include "layout/UndoInfo.h"
#include "platform/Types.h"

class CLayoutItem;

struct RectEntry {
  CLayoutItem* item = nullptr;  // in the manager's list; not owned
  RECT rectangle{0, 0, 0, 0};   // unscaled
  int direction = -1;           // GetItemDirection; -1 for items without one
  BOOL aspectFixed = FALSE;     // background pictures; FALSE for every other kind
  int aspectRatio = 0;          // photo frames; 0 for every other kind
};

class CChangeRectUndoInfo : public CUndoInfo {
  DECLARE_DYNAMIC(CChangeRectUndoInfo)

 public:
  CChangeRectUndoInfo() = default;
  ~CChangeRectUndoInfo() override = default;

  // Appends the item's current values. FALSE for a null item or when the entry cannot be
  // allocated (the record then goes on without it).
  BOOL AddItem(CLayoutItem* item);
  // The entry of an item, or null.
  RectEntry* FindEntry(const CLayoutItem* item);

  // In capture order; owned.
  std::vector<std::unique_ptr<RectEntry>> m_entries;
};
