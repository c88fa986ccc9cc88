/*
 * Looks texts up by number in the localization script and gives them out as a message box or a
 * string, with escaped line breaks expanded before any arguments are filled in.
 */
#include "foundation/LocalizedMessage.h"

#include "Script/LocalizeScript.h"
#include "foundation/ModalServices.h"
#include "foundation/Text.h"

int LocalizedMessageBox(int textId, UINT type, const std::vector<FormatArg>* args, Window* owner) {
  CLocalizeScript script;
  std::string text;
  std::string caption;
  if (!script.GetCaption(textId, &text)) text.clear();
  if (!script.GetCaption(kMessageCaptionId, &caption)) caption.clear();
  UnescapeNewline(&text);
  UnescapeNewline(&caption);
  // Filled in last, so a backslash inside an argument, as in a path, is not taken for an escape.
  if (args) text = FormatLocalizedText(text, *args);
  return ShowMessageBox(owner, textId, text, caption, type);
}

void ShowLocalizedMessage(int textId, UINT boxFlags) { LocalizedMessageBox(textId, boxFlags); }

std::string LocalizedText(int textId, const std::vector<FormatArg>& args) {
  CLocalizeScript script;
  std::string text;
  if (!script.GetCaption(textId, &text)) return "";
  UnescapeNewline(&text);
  return FormatLocalizedText(text, args);
}
