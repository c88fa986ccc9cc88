/*
 * Takes one frame's picture settings into a new heap entry and appends it last, so running out of
 * memory leaves the record as it was. Call it before the settings change.
 */
#include "layout/ChangeInsertImageFrameUndoInfo.h"

#include <new>

#include "layout/InsertImageFrameItem.h"

IMPLEMENT_DYNAMIC(CChangeInsertImageFrameUndoInfo, CUndoInfo)

BOOL CChangeInsertImageFrameUndoInfo::AddItem(CInsertImageFrameItem* frame) {
  if (!frame) return FALSE;
  try {
    auto entry = std::make_unique<FrameImageEntry>();
    entry->frame = frame;
    entry->usedRange = frame->GetUsedRange();
    entry->rotation = frame->GetRotation();
    entry->placement = frame->GetPlacement();
    m_entries.push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
  return TRUE;
}
