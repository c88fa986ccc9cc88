/*
 * Keeps one current layout folder per thread and finds the shared default folder, which goes to
 * the caller without changing the thread's own.
 */
#include "sdk/LayoutFolder.h"

#include <string>

#include "foundation/SystemFolders.h"
#include "package/FileSystemUtil.h"
#include "package/ResultCodes.h"

namespace {

thread_local PathBuffer t_layoutFolder;

}  // namespace

void SetLayoutFolder(const PathBuffer& folder) { t_layoutFolder = folder; }

const PathBuffer& GetLayoutFolder() { return t_layoutFolder; }

int GetDefaultLayoutFolder(PathBuffer* out) {
  if (!out) return SDKERR_INVALID_ARGUMENT;
  std::string common;
  if (!GetCommonFilesFolder(&common)) common = "c:\\Program Files\\Common Files";
  if (!out->Set(common + "\\UDL") || !IsFolder(out->path)) {
    // Set may already have stored the path, so a folder that is not there must be emptied out.
    out->Clear();
    return SDKERR_NO_LAYOUT_FOLDER;
  }
  return SDKERR_OK;
}
