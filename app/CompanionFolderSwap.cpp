#include "app/CompanionFolderSwap.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "foundation/Folders.h"
#include "foundation/FrameSave.h"
#include "platform/Fs.h"
#include "platform/FsFind.h"

namespace {

constexpr const char* kThumbnailName = "THUMB.USF";

// The plain files directly in folder, in byte order, so a save's steps come in one order.
std::vector<std::string> PlainFiles(const std::string& folder) {
  std::vector<std::string> names;
  fs::FindFile find;
  if (find.First(folder + "\\*.*")) {
    do {
      const fs::FindData& d = find.Data();
      if (!d.isDirectory && !d.isLink) names.push_back(d.name);
    } while (find.Next());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

bool CompanionFolderSwap::IsFrameFile(const std::string& name) {
  if (fs::EqualsNoCase(name, kThumbnailName)) return true;
  if (name.size() != 12 || !fs::EqualsNoCase(name.substr(0, 5), "Image")) return false;
  for (std::size_t i = 5; i < 8; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  }
  const std::string ext = name.substr(8);
  return fs::EqualsNoCase(ext, ".jpg") || fs::EqualsNoCase(ext, ".eff");
}

void CompanionFolderSwap::Plan(FrameSave* save, const std::string& fresh, const std::string& companion) {
  if (!FolderExists(companion)) {
    save->MakeFolder(companion);
  } else {
    // Even a folder without old files must show now that it takes the new ones.
    const std::string aside = save->AsideFolderIn(companion);
    for (const std::string& name : PlainFiles(companion)) {
      if (IsFrameFile(name)) save->SetAside(companion + "\\" + name, aside);
    }
  }
  for (const std::string& name : PlainFiles(fresh)) save->MoveIn(fresh + "\\" + name, companion + "\\" + name);
}
