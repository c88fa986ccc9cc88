#pragma once
// Localizing windows and menus right after they are made: a dialog's client size and caption,
// the font of the dialog and of every control in it, and each control's rectangle and text come
// from the section of the dialog's id in the localization file; a menu's texts come from its
// "Menu_<id>" section (sub-menus from "PopupMenu_<n>"). Missing entries leave what the window or
// menu already had.
#include <string>

#include "platform/gdi/GdiTypes.h"
#include "platform/Menu.h"
#include "platform/Window.h"

// Sizes the dialog and sets its caption from its dialog entry, gives it and every descendant
// the font (null: the system font), then places and labels each descendant from its control
// entry. Nothing for a null dialog.
void LocalizeDialog(int dialogId, Window* dialog, const std::string& iniPath, HFONT font);

// The per-control step of LocalizeDialog, for the dialog id, path and font of the call under
// way; data is not read. Always TRUE (the walk goes on).
BOOL LocalizeControlProc(Window* control, LPARAM data);

// Relabels a menu from its section: menuId is the menu's resource id, or, for a sub-menu, its
// number with the upper 16 bits set. Entries are read by their position in the menu as made;
// the first entry that cannot be read ends the localization there. The paper-mode commands
// 32882..32889 are removed in pairs when the application's localization file does not enable
// their paper (DSCPaperFlag "3.5x5", "HAGAKI", "100x150", "4x6NP"). Nothing for a null menu.
void LocalizeMenu(int menuId, Menu* menu, const std::string& iniPath);
