/*
 * Looks up paper ids by key and display names by id.
 */
#include "app/PaperNames.h"

#include "Script/LocalizeScript.h"
#include "layout/PaperTable.h"

int PaperIdFromName(const std::string& key) { return FindPaperByKeyName(key); }

std::string GetPaperSizeName(int paperId) {
  PaperSizeStringList list;
  if (!CLocalizeScript().GetPaperSizeStrings(&list)) return "";
  for (const auto& entry : list) {
    // The first match wins; an unreadable list gives "" too.
    if (entry->paperId == paperId) return entry->text;
  }
  return "";
}
