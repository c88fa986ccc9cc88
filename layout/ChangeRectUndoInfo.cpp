/*
 * Captures an item's geometry and looks it up again by address. AddItem does not check for
 * repeats, and FindEntry returns the first match, so an item added twice is found with its
 * earliest values.
 */
#include "layout/ChangeRectUndoInfo.h"

#include <new>

#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/ItemDirection.h"

IMPLEMENT_DYNAMIC(CChangeRectUndoInfo, CUndoInfo)

BOOL CChangeRectUndoInfo::AddItem(CLayoutItem* item) {
  if (!item) return FALSE;
  std::unique_ptr<RectEntry> entry(new (std::nothrow) RectEntry);
  if (!entry) return FALSE;
  entry->item = item;
  entry->rectangle = item->GetRect(FALSE);
  entry->direction = GetItemDirection(item);
  // The casts pick out the kinds that have the extra value; other items keep the entry's defaults.
  if (const auto* background = dynamic_cast<const CBackgroundImageFrameItem*>(item))
    entry->aspectFixed = background->IsAspectFixed();
  if (const auto* frame = dynamic_cast<const CInsertImageFrameItem*>(item))
    entry->aspectRatio = frame->GetAspectRatio();
  try {
    m_entries.push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
  return TRUE;
}

RectEntry* CChangeRectUndoInfo::FindEntry(const CLayoutItem* item) {
  for (auto& entry : m_entries)
    if (entry && entry->item == item) return entry.get();
  return nullptr;
}
