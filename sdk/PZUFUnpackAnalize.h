#pragma once
// An opened package and what belongs to what in it: the set file (the first group-1 entry whose
// name ends in ".USM"), the set's camera thumbnail, and for each layout script of group 0 its
// thumbnail, sound and pictures, found by reading the script out of the package and following its
// references through the frame SDK. Names a script refers to are split at their last backslash
// into a folder part and a name; the name must be in the package.
//
// Closed after construction and after every failure; open after a successful Open while the
// package file exists. The package file is not held open between calls.
#include <memory>
#include <vector>

#include "package/PZUFPackageInfo.h"
#include "package/PackageFileEntry.h"
#include "package/PathBuffer.h"
#include "sdk/PZUFLayoutFileInfo.h"

class USMParser;

class PZUFUnpackAnalize {
 public:
  PZUFUnpackAnalize();
  virtual ~PZUFUnpackAnalize();
  PZUFUnpackAnalize(const PZUFUnpackAnalize&) = delete;
  PZUFUnpackAnalize& operator=(const PZUFUnpackAnalize&) = delete;

  // Closes, then reads the package's index (PZUFPackageInfo::Open codes), parses the set file
  // when there is one (the parser's code), and analyses every layout (the SDK's codes). 7004 when
  // a name the set file or a layout refers to is not in the package, 5000 when memory runs out.
  // Any failure closes again.
  int Open(PathBuffer path);
  void Close();
  // The path of the last successful Open names an existing file.
  bool IsOpen() const;

  bool HasSetFile() const { return m_setParser != nullptr; }
  // All empty when absent.
  const PackageFileEntry& GetSetFileEntry() const { return m_setFile; }
  const PackageFileEntry& GetSetThumbnailEntry() const { return m_setThumbnail; }
  // The parsed set file, null without one.
  const USMParser* GetSetParser() const { return m_setParser.get(); }

  int GetLayoutCount() const { return static_cast<int>(m_layouts.size()); }
  // Null for an index outside the list.
  const PZUFLayoutFileInfo* GetLayout(int index) const;
  // The entries of layout i; 7003 for a layout index outside the list or a picture index outside
  // its picture list, 7017 for a null entry.
  int GetLayoutEntry(int i, PackageFileEntry* entry) const;
  int GetThumbnailEntry(int i, PackageFileEntry* entry) const;
  int GetSoundEntry(int i, PackageFileEntry* entry) const;
  int GetPictureEntry(int i, int j, PackageFileEntry* entry) const;

  const PZUFPackageInfo& GetPackageInfo() const { return *m_info; }

 private:
  int ReadSet();
  int ReadLayout(int index);
  // An entry for a name as a script writes it: folder part and name, placed by the name.
  int EntryFor(const char* value, PackageFileEntry* entry) const;
  int ReadEntryBytes(const PackageFileEntry& entry, std::vector<char>* bytes) const;

  std::unique_ptr<PZUFPackageInfo> m_info;
  std::vector<PZUFLayoutFileInfo> m_layouts;
  PackageFileEntry m_setFile;
  PackageFileEntry m_setThumbnail;
  std::unique_ptr<USMParser> m_setParser;
};
