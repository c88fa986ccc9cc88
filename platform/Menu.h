#pragma once
// A menu as data: entries with command ids, texts, sub-menus and greyed or checked states. The
// layout model builds its context menus in this form, the localizer relabels them, and the shell
// shows one as a popup and hands back the chosen command id. Entries are addressed by position
// (from 0, MF_BYPOSITION) or by command id (MF_BYCOMMAND, the first match, sub-menus searched
// depth first), as the menus of the windowing platform are.
#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;
// The answer of the state calls for an entry that does not exist.
constexpr UINT kMenuNoEntry = 0xFFFFFFFFu;

class Menu {
 public:
  struct Entry {
    UINT commandId = 0;       // 0 for separators and sub-menus
    std::string text;         // UTF-8; a tab separates the accelerator text
    bool separator = false;
    bool grayed = false;
    bool checked = false;
    std::unique_ptr<Menu> subMenu;  // set for a popup entry
  };

  Menu() = default;
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  // ---- building ---------------------------------------------------------------------------
  void AppendItem(UINT commandId, std::string text);
  void AppendSeparator();
  // Appends a popup entry; returns the sub-menu (owned by this menu).
  Menu* AppendPopup(std::string text, std::unique_ptr<Menu> subMenu = nullptr);

  // ---- reading ----------------------------------------------------------------------------
  int GetMenuItemCount() const { return static_cast<int>(m_entries.size()); }
  // The entry at a position, or null.
  const Entry* GetEntry(int position) const;
  // The command id at a position: 0 for a separator, kMenuNoEntry for a popup or no entry.
  UINT GetMenuItemID(int position) const;
  // The sub-menu at a position, or null.
  Menu* GetSubMenu(int position) const;
  // The entry's text; "" when there is none.
  std::string GetMenuString(UINT item, UINT flags) const;
  // MF_GRAYED, MF_CHECKED, MF_POPUP and MF_SEPARATOR bits of the entry, or kMenuNoEntry.
  UINT GetMenuState(UINT item, UINT flags) const;

  // ---- changing ---------------------------------------------------------------------------
  // Removes an entry (a sub-menu with it). FALSE when there is none.
  BOOL DeleteMenu(UINT item, UINT flags);
  // Replaces an entry. With MF_POPUP in flags only the text of a popup entry changes and its
  // sub-menu stays; otherwise the entry becomes the command newId with the text (a sub-menu it
  // had is dropped), greyed and checked as flags say. FALSE when there is no such entry, or
  // MF_POPUP names an entry without a sub-menu.
  BOOL ModifyMenu(UINT item, UINT flags, UINT newId, const std::string& text);
  // Greys (MF_GRAYED or MF_DISABLED) or enables (MF_ENABLED) an entry: the previous state
  // (MF_GRAYED or MF_ENABLED), or kMenuNoEntry.
  UINT EnableMenuItem(UINT item, UINT flags);
  // Checks (MF_CHECKED) or clears an entry: the previous state (MF_CHECKED or MF_UNCHECKED), or
  // kMenuNoEntry.
  UINT CheckMenuItem(UINT item, UINT flags);

 private:
  // The entry an item and flags name, and the menu that holds it.
  Entry* Find(UINT item, UINT flags, Menu** owner = nullptr) const;

  std::vector<Entry> m_entries;
};
