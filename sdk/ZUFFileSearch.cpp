/*
 * Gathers layout script paths from a folder and hands them out by index; after a failed Collect
 * the list is empty, so GetPath refuses every index.
 */
#include "sdk/ZUFFileSearch.h"

#include "package/FileSystemUtil.h"
#include "package/ResultCodes.h"
#include "sdk/LayoutFileEnumerator.h"

int ZUFFileSearch::Collect(int* count, const char* folder, bool recursive) {
  if (count) *count = 0;
  try {
    m_paths.clear();
    if (!folder || !IsFolder(folder)) return SDKERR_NO_SEARCH_FOLDER;
    LayoutFileEnumerator files(folder, "*.usd", recursive);
    files.Enumerate();
    LayoutFileEnumerator::FoundFile f;
    while (files.Next(&f)) m_paths.push_back(f.path);
    if (count) *count = GetCount();
    return SDKERR_OK;
  } catch (...) {
    // Drops the paths gathered before the exception, so that GetCount agrees with the 0 already
    // written to count.
    m_paths.clear();
    return SDKERR_GENERAL;
  }
}

int ZUFFileSearch::GetPath(int i, PathBuffer* path) const {
  if (i < 0 || i >= GetCount()) return SDKERR_FRAME_INDEX;
  if (path) *path = m_paths[static_cast<std::size_t>(i)];
  return SDKERR_OK;
}
