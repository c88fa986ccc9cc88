#pragma once
// The record of a deletion (or a cut, or the undo of an addition): an owned copy of every
// deleted item with its place in the list, for each deleted photo frame where its shooting-data
// texts stood, and the frame numbers the deletion freed. Undoing puts the copies back, makes the
// texts anew and renumbers the frames that were moved down.
//
// A photo frame's copy keeps no link to its texts: they are deleted with the frame, so the
// links would dangle. The frame entry remembers which texts existed instead.
#include <memory>
#include <string>
#include <vector>

#include "layout/UndoInfo.h"

class CLayoutItem;

struct DeletedItemEntry {
  DeletedItemEntry();
  ~DeletedItemEntry();
  std::unique_ptr<CLayoutItem> clone;  // owned, in no list
  // 0-based index from the head when the item was deleted (the items behind it already gone).
  int zIndex = 0;
};

// One per deleted photo frame: what its texts need to come back whole. Rectangles are unscaled;
// empty, directions 0 and names empty for a text the frame did not have.
struct DeletedFrameEntry {
  CLayoutItem* clone = nullptr;  // the same copy as in its DeletedItemEntry, not owned here
  RECT dateRect;
  RECT exposureRect;
  RECT fileNameRect;
  int dateDirection = 0;
  int exposureDirection = 0;
  int fileNameDirection = 0;
  std::string dateName;
  std::string exposureName;
  std::string fileNameName;
  BOOL hadDate = FALSE;
  BOOL hadExposure = FALSE;
  BOOL hadFileName = FALSE;
};

class CDeleteUndoInfo : public CUndoInfo {
  DECLARE_DYNAMIC(CDeleteUndoInfo)

 public:
  CDeleteUndoInfo();
  ~CDeleteUndoInfo() override;

  // Appends a copy of the item (CLayoutManager::CloneItem) with zIndex; for a photo frame also
  // its frame entry, from the texts it links to. FALSE, nothing appended, for null, for a kind
  // that cannot be copied, or when the copy or an entry cannot be made.
  BOOL AddItem(int zIndex, const CLayoutItem* item);
  // Inserts the number in ascending order unless it is there already; its index either way
  // (-1 when it cannot be stored).
  int AddFreedNumber(UINT number);
  // The frame entry of a copy held here; null for any other item.
  const DeletedFrameEntry* FindFrameEntry(const CLayoutItem* clone) const;

  std::vector<std::unique_ptr<DeletedItemEntry>> m_items;
  std::vector<std::unique_ptr<DeletedFrameEntry>> m_frames;
  std::vector<UINT> m_freedNumbers;  // ascending, no repeats
};
