#pragma once
// The files a package lists, as the package targets compare them with what an unpack wrote: the
// set file, its thumbnail, every layout script and each layout's thumbnail, sound and pictures
// (PZUFUnpackAnalize's reading of the package), each with the index's bytes and its place below
// a target folder.
#include <optional>
#include <string>
#include <vector>

#include "package/PZUFPackageInfo.h"
#include "package/PackageFileEntry.h"
#include "package/ResolvePath.h"
#include "package/ResultCodes.h"
#include "sdk/PZUFUnpackAnalize.h"

namespace fuzzpackage {

// Every listed file that has bytes; an entry may be listed more than once.
inline std::vector<PackageFileEntry> Listed(const PZUFUnpackAnalize& analysis) {
  std::vector<PackageFileEntry> listed{analysis.GetSetFileEntry(), analysis.GetSetThumbnailEntry()};
  for (int i = 0; i < analysis.GetLayoutCount(); ++i) {
    const PZUFLayoutFileInfo& layout = *analysis.GetLayout(i);
    listed.insert(listed.end(), {layout.script, layout.thumbnail, layout.sound});
    listed.insert(listed.end(), layout.pictures.begin(), layout.pictures.end());
  }
  std::vector<PackageFileEntry> sized;
  for (const PackageFileEntry& entry : listed) {
    if (entry.size > 0) sized.push_back(entry);
  }
  return sized;
}

// The bytes the index holds under a name; nothing when it holds no such name or they do not read.
inline std::optional<std::string> IndexBytes(const PZUFPackageInfo& info, const char* name) {
  DWORD offset = 0, size = 0;
  if (info.FindFile(name, &offset, &size) != SDKERR_OK) return std::nullopt;
  std::string bytes(size, '\0');
  if (size > 0 && info.ReadFile(name, bytes.data(), size) != SDKERR_OK) return std::nullopt;
  return bytes;
}

// Where an unpack below target (the program's path form, existing) places entry; nothing when it
// has no place there.
inline std::optional<std::string> PlacedPath(const PackageFileEntry& entry, const std::string& target) {
  PathBuffer placed;
  if (MakeTargetPath(entry.folder, entry.name, target.c_str(), &placed, nullptr) != SDKERR_OK) return std::nullopt;
  return std::string(placed.View());
}

}  // namespace fuzzpackage
