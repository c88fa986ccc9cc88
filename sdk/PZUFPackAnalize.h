#pragma once
// The pack analysis: opens every layout to be packed through the frame SDK, follows its
// references to a thumbnail, a sound and pictures, checks that each referenced file exists and
// that all names can live side by side in one flat name table, and collects the paths in the five
// file groups of a package (0 layout scripts; 1 the set file, its camera thumbnail and sounds;
// 2 thumbnails; 3 pictures; 4 never filled).
//
// Invariant: no two collected paths have the same file name (name with extension, compared as
// the package reader compares names), and every name is a plain name of at most 12 CP932 bytes.
// Every operation answers 0 or a result code (package/ResultCodes.h); any failure of an analysis
// empties all groups again.
#include <vector>

#include "package/PackageDirectory.h"
#include "package/PathBuffer.h"

class PZUFPackAnalize {
 public:
  // The layouts of a pack: 7017 for a count below 1 or a null list, 7000 when something exists at
  // the package path, 7017 for a listed layout that does not exist, else what AnalyzeLayout gives
  // for each in order.
  int AnalyzeLayouts(int count, const PathBuffer* paths, PathBuffer packagePath);
  // A frame set: 7000 when the package path exists, 7017 for a missing set file (or a null
  // argument), the parser's code when it cannot be read, 7012 without a readable "HdRevision"
  // major number, 7014 when it is not 1; then the set file, its camera thumbnail ("HdDSCThumbnail"
  // resolved against the set's folder; 7013 when it cannot be resolved or does not exist) and
  // every page named by "HdFilename" beside the set file (7012 when "HdCount" or a name is
  // missing, 7013 for a missing page), each page analysed as by AnalyzeLayout.
  int AnalyzeLayoutSet(const PathBuffer* setFile, const PathBuffer* packagePath);
  // One layout: the SDK's open code when it cannot be opened; the script into group 0; its
  // thumbnail into group 2 and its sound into group 1 when the script names them; each picture
  // object's file, in script order, into group 3. 7009 when a named file does not exist where the
  // SDK resolved it (an insert frame that names a file has no resolved path, so it fails too).
  int AnalyzeLayout(PathBuffer layoutPath);
  // One file into a group: 6100 for an unusable path or a name without a CP932 form or with a
  // separator, drive or control character; 7018 for a name of more than 12 CP932 bytes; 0 without
  // adding anything when the same path (without regard to case) is already collected; 7015 when a
  // different path with the same name is; 7007 for a group outside 0 to 4.
  int AddFile(int group, PathBuffer path);

  // 0 for a group outside 0 to 4.
  int GetFileCount(int group) const;
  // 7007 for a group outside 0 to 4 or an index outside the group; a null out gives 7017.
  int GetFile(int group, int index, PathBuffer* out) const;
  const std::vector<PathBuffer>& Group(int group) const { return m_groups[group]; }

  void Reset();

 private:
  int AnalyzeSet(const PathBuffer& setFile);

  std::vector<PathBuffer> m_groups[package_format::kGroupCount];
};
