#include "foundation/FramePictureFolder.h"

#include <vector>

#include "foundation/Folders.h"
#include "platform/Fs.h"
#include "platform/FsFind.h"

namespace {

// The kinds of frame file that keep their pictures in a companion folder.
const char* const kFrameExtensions[] = {".zuk", ".usd", ".usm"};

// The entries of folder whose names start with start in any case: a case twin of start, and the
// frame files spelled as one. Only those are looked at, not a large folder's every entry.
std::vector<fs::FindData> EntriesStartingWith(const std::string& folder, const std::string& start) {
  std::vector<fs::FindData> entries;
  fs::FindFile find;
  const bool plain = start.find_first_of("*?") == std::string::npos;
  if (find.First(folder + "\\" + (plain ? start : std::string()) + "*")) {
    do {
      entries.push_back(find.Data());
    } while (find.Next());
  }
  return entries;
}

// A frame file beside is spelled as the folder: the folder is that frame's companion.
bool IsAFramesFolder(const std::vector<fs::FindData>& entries, const std::string& name) {
  for (const fs::FindData& e : entries) {
    if (e.isDirectory || e.name.size() <= name.size() || e.name.compare(0, name.size(), name) != 0) continue;
    const std::string ext = e.name.substr(name.size());
    for (const char* frame : kFrameExtensions) {
      if (fs::EqualsNoCase(ext, frame)) return true;
    }
  }
  return false;
}

bool IsFolderThere(const std::vector<fs::FindData>& entries, const std::string& name) {
  for (const fs::FindData& e : entries) {
    if (e.isDirectory && e.name == name) return true;
  }
  return false;
}

}  // namespace

std::string FramePictureFolder(const std::string& folder, const std::string& own, const std::string& named) {
  const std::string companion = folder + "\\" + own;
  if (FolderExists(companion)) return companion;
  if (named != own) {
    const std::vector<fs::FindData> beside = EntriesStartingWith(folder, named);
    if (IsFolderThere(beside, named) && !IsAFramesFolder(beside, named)) return folder + "\\" + named;
  }
  const std::vector<fs::FindData> entries = EntriesStartingWith(folder, own);
  const std::string* only = nullptr;
  for (const fs::FindData& e : entries) {
    if (!e.isDirectory || e.name == own || !fs::EqualsNoCase(e.name, own) || IsAFramesFolder(entries, e.name)) continue;
    if (only) return companion;  // two answer it: neither is taken
    only = &e.name;
  }
  return only ? folder + "\\" + *only : companion;
}
