/*
 * Works out the localization file's path afresh on each call.
 */
#include "app/AppFoundationServices.h"

#include "foundation/Paths.h"

std::string AppFoundationServices::GetLocalizeFilePath() {
  std::string folder;
  if (!GetModuleFolder(&folder)) return "";
  return JoinPath(folder, "Localize.ini");
}
