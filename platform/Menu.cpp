/*
 * Keeps a menu as a tree: each Menu owns a vector of entries, and a popup entry owns its sub-menu.
 * Calls that take an item and flags go through Find, then read or change the entry it returns.
 * Entry pointers point into the vector, so adding or removing entries in that menu can invalidate
 * them.
 */
#include "platform/Menu.h"

void Menu::AppendItem(UINT commandId, std::string text) {
  Entry e;
  e.commandId = commandId;
  e.text = std::move(text);
  m_entries.push_back(std::move(e));
}

void Menu::AppendSeparator() {
  Entry e;
  e.separator = true;
  m_entries.push_back(std::move(e));
}

Menu* Menu::AppendPopup(std::string text, std::unique_ptr<Menu> subMenu) {
  Entry e;
  e.text = std::move(text);
  e.subMenu = subMenu ? std::move(subMenu) : std::make_unique<Menu>();
  // The sub-menu stays where it is on the heap when its entry moves, so this pointer outlives a
  // reallocation of m_entries.
  Menu* result = e.subMenu.get();
  m_entries.push_back(std::move(e));
  return result;
}

const Menu::Entry* Menu::GetEntry(int position) const {
  if (position < 0 || position >= GetMenuItemCount()) return nullptr;
  return &m_entries[static_cast<size_t>(position)];
}

UINT Menu::GetMenuItemID(int position) const {
  const Entry* e = GetEntry(position);
  if (!e || e->subMenu) return kMenuNoEntry;
  return e->separator ? 0 : e->commandId;
}

Menu* Menu::GetSubMenu(int position) const {
  const Entry* e = GetEntry(position);
  return e ? e->subMenu.get() : nullptr;
}

Menu::Entry* Menu::Find(UINT item, UINT flags, Menu** owner) const {
  auto* self = const_cast<Menu*>(this);
  // MF_BYCOMMAND is 0 and cannot be tested as a bit, so a missing MF_BYPOSITION means a command
  // id.
  if (flags & MF_BYPOSITION) {
    if (item >= m_entries.size()) return nullptr;
    if (owner) *owner = self;
    return &self->m_entries[item];
  }
  for (Entry& e : self->m_entries) {
    if (e.subMenu) {
      // The recursion sets owner to the menu that holds the match, at whatever depth. The popup
      // entry itself is never matched by id, only by position.
      if (Entry* inner = e.subMenu->Find(item, flags, owner)) return inner;
    } else if (!e.separator && e.commandId == item) {
      if (owner) *owner = self;
      return &e;
    }
  }
  return nullptr;
}

std::string Menu::GetMenuString(UINT item, UINT flags) const {
  const Entry* e = Find(item, flags);
  return e ? e->text : std::string();
}

UINT Menu::GetMenuState(UINT item, UINT flags) const {
  const Entry* e = Find(item, flags);
  if (!e) return kMenuNoEntry;
  UINT state = 0;
  if (e->grayed) state |= MF_GRAYED;
  if (e->checked) state |= MF_CHECKED;
  if (e->subMenu) state |= MF_POPUP;
  if (e->separator) state |= MF_SEPARATOR;
  return state;
}

BOOL Menu::DeleteMenu(UINT item, UINT flags) {
  Menu* owner = nullptr;
  Entry* e = Find(item, flags, &owner);
  if (!e) return FALSE;
  // The entry's offset in its owner's array gives the iterator; the owner may be a sub-menu, so
  // erasing from this menu's vector would be wrong.
  owner->m_entries.erase(owner->m_entries.begin() + (e - owner->m_entries.data()));
  return TRUE;
}

BOOL Menu::ModifyMenu(UINT item, UINT flags, UINT newId, const std::string& text) {
  Entry* e = Find(item, flags);
  if (!e) return FALSE;
  if (flags & MF_POPUP) {
    if (!e->subMenu) return FALSE;
    e->text = text;
    return TRUE;
  }
  e->subMenu.reset();
  // The flags that located the entry also set its whole state here, so a bit left out clears
  // grayed or checked.
  e->separator = (flags & MF_SEPARATOR) != 0;
  e->commandId = e->separator ? 0 : newId;
  e->text = e->separator ? std::string() : text;
  e->grayed = (flags & (MF_GRAYED | MF_DISABLED)) != 0;
  e->checked = (flags & MF_CHECKED) != 0;
  return TRUE;
}

UINT Menu::EnableMenuItem(UINT item, UINT flags) {
  Entry* e = Find(item, flags);
  if (!e) return kMenuNoEntry;
  UINT previous = e->grayed ? MF_GRAYED : MF_ENABLED;
  // MF_DISABLED and MF_GRAYED share one field, so either reads back as MF_GRAYED.
  e->grayed = (flags & (MF_GRAYED | MF_DISABLED)) != 0;
  return previous;
}

UINT Menu::CheckMenuItem(UINT item, UINT flags) {
  Entry* e = Find(item, flags);
  if (!e) return kMenuNoEntry;
  UINT previous = e->checked ? MF_CHECKED : MF_UNCHECKED;
  e->checked = (flags & MF_CHECKED) != 0;
  return previous;
}
