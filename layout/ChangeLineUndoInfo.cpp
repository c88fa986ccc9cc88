/*
 * Snapshots a line through its getters and appends the result. FALSE asks them for unscaled
 * values, so an entry does not depend on the zoom.
 */
#include "layout/ChangeLineUndoInfo.h"

#include <new>

#include "layout/LineItem.h"

IMPLEMENT_DYNAMIC(CChangeLineUndoInfo, CUndoInfo)

BOOL CChangeLineUndoInfo::AddItem(CLineItem* line) {
  if (!line) return FALSE;
  try {
    auto entry = std::make_unique<LineEntry>();
    entry->item = line;
    entry->rect = line->GetRect(FALSE);
    entry->color = line->GetColor();
    entry->width = line->GetWidth(FALSE);
    m_entries.push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
  return TRUE;
}
