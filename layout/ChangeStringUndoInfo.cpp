/*
 * Reads a string item's properties into an entry that joins the record only once it is complete,
 * so a failed text copy leaves no partial entry.
 */
#include "layout/ChangeStringUndoInfo.h"

#include <new>

#include "layout/ItemDirection.h"
#include "layout/StringItem.h"

IMPLEMENT_DYNAMIC(CChangeStringUndoInfo, CUndoInfo)

BOOL CChangeStringUndoInfo::AddItem(CStringItem* item) {
  if (!item) return FALSE;
  try {
    auto entry = std::make_unique<StringEntry>();
    entry->item = item;
    entry->rect = item->GetRect(FALSE);
    entry->text = item->GetText();
    item->GetLogFont(&entry->font);
    entry->textColor = item->GetTextColor();
    // Shadow offset and colour are kept even when HasShadow is FALSE, so a switched-off shadow
    // loses no settings; the background colour likewise.
    entry->shadowOffset = item->GetShadowOffset();
    entry->shadowColor = item->GetShadowColor();
    entry->shadow = item->HasShadow();
    entry->backColor = item->GetBackColor();
    entry->background = item->HasBackground();
    entry->vertical = item->IsVerticalWriting();
    entry->direction = GetItemDirection(item);
    m_entries.push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
  return TRUE;
}
