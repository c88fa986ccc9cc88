#pragma once
// The packed files of one layout of an opened package: its script, thumbnail and sound entries,
// the header the frame SDK reported for it, and one entry per picture object that names a file,
// in the order of the script's objects. An absent entry is all empty (IsEmptyFileEntry).
#include <vector>

#include "package/PackageFileEntry.h"
#include "sdk/ZUFLayoutHeader.h"

class PZUFLayoutFileInfo {
 public:
  PZUFLayoutFileInfo() = default;
  PZUFLayoutFileInfo(const PZUFLayoutFileInfo&) = default;
  PZUFLayoutFileInfo& operator=(const PZUFLayoutFileInfo&) = default;
  virtual ~PZUFLayoutFileInfo() = default;

  PackageFileEntry script;  // folder part empty, name from the name table
  PackageFileEntry thumbnail;
  PackageFileEntry sound;
  ZUFLayoutHeader header;
  std::vector<PackageFileEntry> pictures;
};
