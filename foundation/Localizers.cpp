/*
 * Applies the sizes, captions and font of a localization file to dialogs and menus. LocalizeDialog
 * sets up the window itself, then has EnumChildWindows pass its controls to LocalizeControlProc,
 * which takes the dialog number, file path and font from g_state, so that must be filled before
 * the enumeration. Menus need no shared state: LocalizeMenu walks the script's positions and calls
 * itself for submenus.
 */
#include "foundation/Localizers.h"

#include "Script/LocalizeScript.h"
#include "foundation/Text.h"
#include "platform/gdi/Font.h"

namespace {

// What LocalizeControlProc reads during one LocalizeDialog call.
struct DialogLocalizeState {
  int dialogId = 0;
  std::string iniPath;
  HFONT font = nullptr;
};
DialogLocalizeState g_state;

const LOGFONT* LogOf(HFONT font) { return font ? &font->Log() : nullptr; }

// The flag key of a paper-mode command, or null for any other command.
const char* PaperFlagKey(int command) {
  switch (command) {
    case 32882:
    case 32883:
      return "3.5x5";
    case 32884:
    case 32885:
      return "HAGAKI";
    case 32886:
    case 32887:
      return "100x150";
    case 32888:
    case 32889:
      return "4x6NP";
    default:
      return nullptr;
  }
}

}  // namespace

void LocalizeDialog(int dialogId, Window* dialog, const std::string& iniPath, HFONT font) {
  if (!dialog) return;
  CLocalizeScript script(iniPath);
  LocalizeDialogInfo info;
  if (script.GetDialogInfo(dialogId, &info)) {
    dialog->SetClientSize(info.width, info.height);
    std::string caption;
    script.GetCaption(info.captionId, &caption);
    dialog->SetWindowText(caption);
  }
  dialog->SetFont(LogOf(font), true);

  // A dialog localized from inside another's localization gets the outer state back after it.
  DialogLocalizeState previous = g_state;
  g_state = DialogLocalizeState{dialogId, iniPath, font};
  EnumChildWindows(dialog, LocalizeControlProc, 0);
  g_state = previous;
}

BOOL LocalizeControlProc(Window* control, LPARAM) {
  if (!control) return TRUE;
  CLocalizeScript script(g_state.iniPath);
  std::string text = control->GetWindowText();
  control->SetFont(LogOf(g_state.font), true);
  // Puts back the text read before SetFont if the font change altered it; the same is done after
  // MoveWindow.
  if (control->GetWindowText() != text) control->SetWindowText(text);

  LocalizeControlInfo info;
  if (script.GetControlInfo(g_state.dialogId, control->GetDlgCtrlID(), &info)) {
    control->MoveWindow(info.x, info.y, info.width, info.height);
    if (control->GetWindowText() != text) control->SetWindowText(text);
    std::string caption;
    if (script.GetCaption(info.captionId, &caption) && !caption.empty())
      control->SetWindowText(caption);
  }
  // TRUE keeps the enumeration going to the next control.
  return TRUE;
}

void LocalizeMenu(int menuId, Menu* menu, const std::string& iniPath) {
  if (!menu) return;
  CLocalizeScript script(iniPath);
  int deleted = 0;
  for (int position = 0;; ++position) {
    int command = 0;
    std::string text;
    if (!script.GetMenuItem(menuId, position, &command, &text)) break;
    UnescapeTab(&text);
    // Script positions count the entries as they stood before any deletion: after two deletions,
    // script position 5 is menu position 3.
    const UINT at = static_cast<UINT>(position - deleted);
    // The entry keeps its text but still uses up its position.
    if (command == 0) continue;
    if (command < 0) {
      menu->ModifyMenu(at, MF_BYPOSITION | MF_POPUP, 0, text);
      // The submenu's number in the script has the high word all ones and the negated command in
      // the low word: -5 gives 0xFFFF0005, which is -65531.
      const int number = static_cast<int>(0xFFFF0000u | ((0u - static_cast<UINT>(command)) & 0xFFFFu));
      LocalizeMenu(number, menu->GetSubMenu(static_cast<int>(at)), iniPath);
      continue;
    }
    if (const char* key = PaperFlagKey(command)) {
      // The paper switches are the application's own, whichever file labels the menu.
      CLocalizeScript appScript;
      if (appScript.GetDSCPaperFlag(key) <= 0) {
        // Counted only when the entry really went, or the later positions would be off by one.
        if (menu->DeleteMenu(at, MF_BYPOSITION)) ++deleted;
        continue;
      }
    }
    menu->ModifyMenu(at, MF_BYPOSITION | MF_STRING, static_cast<UINT>(command), text);
  }
}
