/*
 * Copies an item's visible flag into a new entry. It must run before the toggle, or the new state
 * is recorded.
 */
#include "layout/ChangeStateUndoInfo.h"

#include <new>

#include "layout/LayoutItem.h"

IMPLEMENT_DYNAMIC(CChangeStateUndoInfo, CUndoInfo)

BOOL CChangeStateUndoInfo::AddItem(CLayoutItem* item) {
  if (!item) return FALSE;
  try {
    auto entry = std::make_unique<StateEntry>();
    entry->item = item;
    entry->visible = item->IsVisible();
    m_entries.push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
  return TRUE;
}
