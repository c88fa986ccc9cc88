#pragma once
// The one entry object through which the rest of the program packs frames into packaged files,
// unpacks them into a folder, and inspects a packaged file without unpacking it.
//
// Every operation answers 0 or a result code (package/ResultCodes.h: 7000 to 7018, and the SDK's
// 5000 and 6000 to 6201 unchanged) and never lets an exception out; anything unexpected is 5000.
//
// Packing and unpacking use no state of the object. The queries work on the package opened with
// Open: it counts as open while that file exists (7016 otherwise), and a query that fails, for
// whatever reason, closes it before it answers.
#include <memory>

#include "package/PackageFileCounts.h"
#include "package/PackageFileEntry.h"
#include "package/PackageSetInfo.h"
#include "package/PathBuffer.h"
#include "platform/FsWriteFailure.h"
#include "sdk/ZUFLayoutHeader.h"

class PZUFDocument;

class PackageZUF {
 public:
  // Name buffers handed to the queries hold this many bytes.
  static constexpr std::size_t kNameBufferSize = 256;

  // File types of GetFileEntry and ReadFileData.
  enum FileType {
    kLayoutScript = 1,   // sub-index 0
    kOtherFile = 2,      // the set file, the set's camera thumbnail, the layout's sound, as present
    kThumbnail = 3,      // sub-index 0
    kPicture = 4,        // 0 to pictures - 1
    kNoFile = 5,         // an all-zero entry
    kSetThumbnail = 6,   // layout index and sub-index 0
    kSetFile = 7,        // layout index and sub-index 0
  };

  PackageZUF();
  virtual ~PackageZUF();
  PackageZUF(const PackageZUF&) = delete;
  PackageZUF& operator=(const PackageZUF&) = delete;

  // Packs the layout scripts with the files they refer to into a new package. 7017 for a count
  // below 1, a null list or a listed layout that does not exist; 7000 when the package path
  // exists (it is left as it is); the analysis's and the writer's codes. A failed pack leaves no
  // file. When the package file's own create or write is what failed (its folder full, refused
  // or read-only), that failure goes to writeFailure when given.
  int Pack(int layoutCount, const PathBuffer* layoutPaths, PathBuffer packagePath,
           fs::WriteFailure* writeFailure = nullptr);
  // Packs a frame set: its set file, camera thumbnail, pages and the files the pages refer to;
  // writeFailure as for Pack.
  int PackLayoutSet(PathBuffer setFilePath, PathBuffer packagePath,
                    fs::WriteFailure* writeFailure = nullptr);
  // Writes every file of the package into the target folder (PZUFUnpackage::Unpack): an existing
  // file is kept and 7100 stored through existingFileFlag when it is not null; 7010 when nothing
  // exists at the target. On failure everything this call created is removed again; when a
  // create or write below the target is what failed, it goes to writeFailure when given (a
  // package that does not read leaves it as it was).
  int Unpack(PathBuffer packagePath, PathBuffer targetFolder, int* existingFileFlag,
             fs::WriteFailure* writeFailure = nullptr);

  // Closes the package opened before, then reads and analyses the new one; on failure it stays
  // closed.
  int Open(PathBuffer packagePath);

  // 0 when the package holds no set file; else 2 for a camera frame set ("HdClassification" major
  // number 0) and 1 for any other set, one without "HdClassification" included.
  int GetPackageType(char* kind);
  // 7005 without a set file. name (kNameBufferSize bytes) receives the set file's name; header is
  // cleared and receives the set's revision, "HdTitle" and "HdComment"; info the set's values.
  // 7012 when "HdRevision", "HdClassification", "HdCapability" or "HdCount" is missing.
  int GetLayoutSetInfo(char* name, ZUFLayoutHeader* header, PackageSetInfo* info);
  // The name of layout i's script (kNameBufferSize bytes) and the header the SDK reported for it.
  // 7003 for a bad index.
  int GetLayoutInfo(int layoutIndex, char* name, ZUFLayoutHeader* header);
  // 7003 for a bad index.
  int GetLayoutFileCounts(int layoutIndex, PackageFileCounts* counts);
  // The entry a file type and sub-index choose (FileType). 7003 for a bad layout index (for every
  // type), a sub-index outside its range, or a layout index other than 0 for types 6 and 7; 7004
  // for a missing thumbnail or set camera thumbnail; 7005 for a missing set file; 7017 for
  // another type or a null entry.
  int GetFileEntry(int layoutIndex, int fileType, int subIndex, PackageFileEntry* entry);
  // Reads size bytes from the start of the chosen file's contents (a larger size reads on into
  // what follows in the package). 7017 for a null buffer or a size of 0, 7004 for type 5, 6002
  // when the package file has fewer bytes; otherwise as GetFileEntry.
  int ReadFileData(int layoutIndex, int fileType, int subIndex, void* buffer, unsigned size);

 private:
  int FileEntry(int layoutIndex, int fileType, int subIndex, PackageFileEntry* entry) const;
  // Runs a query on the open package: 7016 when it is not open, and a failure closes it.
  template <typename Query>
  int RunQuery(Query query);

  std::unique_ptr<PZUFDocument> m_document;
};
