#pragma once
// Writes every file of a package into a target folder and the folders below it, so that its
// layout scripts open from there with their references intact; removes everything it created
// when it fails.
//
// Nothing is written outside the target: names come from the package's name tables (checked by
// the reader) and from the scripts (folder parts are confined to the target: drives and leading
// backslashes dropped, ".." stops at the target). Files are created exclusively, never through a
// link, and a link met below the target fails the unpack instead of being followed.
#include <string>
#include <vector>

#include "package/PackageFileEntry.h"
#include "package/PathBuffer.h"
#include "platform/FsWriteFailure.h"

class PZUFPackageInfo;
class PZUFUnpackAnalize;

class PZUFUnpackage {
 public:
  // Extracts, in this order, the set file, the set's camera thumbnail, every layout script, then
  // for each layout its thumbnail, its sound and its pictures. An entry of size 0 is not written.
  // A file that already exists where an entry goes is kept as it is, and 7100 is stored through
  // existingFileFlag when it is not null (the flag is otherwise not touched); the same entry met
  // again at a place this call already wrote is passed over without a note.
  // 7010 when nothing exists at the target folder; the analysis's codes (PZUFUnpackAnalize::Open);
  // 6002 when a folder or file cannot be created or written, or a link or a non-file stands where
  // a file or folder goes; 5000 when memory runs out. On failure every file and folder this call
  // created is removed again; files that existed before are never touched. A folder or file that
  // could not be created or written goes to writeFailure when given, with the error its call
  // gave (a package that does not read is no such failure).
  int Unpack(PathBuffer packagePath, PathBuffer targetFolder, int* existingFileFlag,
             fs::WriteFailure* writeFailure = nullptr);

 private:
  struct Created {
    std::string path;
    bool folder = false;
  };

  int ExtractAll(const PZUFUnpackAnalize& analysis, int* existingFileFlag);
  int Extract(const PZUFPackageInfo& package, const PackageFileEntry& entry, int* existingFileFlag);
  bool AlreadyWritten(const std::string& path) const;
  void RollBack();

  PathBuffer m_target;
  std::vector<Created> m_created;  // in the order of creation
  fs::WriteFailure m_writeFailure;  // the first create or write below the target that failed
};
