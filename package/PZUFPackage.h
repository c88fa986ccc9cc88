#pragma once
// Writes a packaged frame file from the file lists of its five groups.
#include <cstdint>
#include <vector>

#include "package/PackageDirectory.h"
#include "package/PathBuffer.h"
#include "platform/FsStream.h"
#include "platform/FsWriteFailure.h"

class PZUFPackage {
 public:
  PZUFPackage() = default;
  virtual ~PZUFPackage() = default;

  // The longest package a reader opens: its length is measured in a signed 32-bit number.
  static constexpr std::int64_t kMaxPackageBytes = 0x7FFFFFFF;

  // Packs the files of groups 0 to 4, each given as a count and that many paths, into a new
  // package. 7000 when something exists at the package path (it is left alone, also when it
  // appears while the package is written); 6100 for a bad list, a path that cannot be handled, a
  // name that is not a plain name of at most 12 CP932 bytes, or a package that would be longer
  // than kMaxPackageBytes (the reader opens none longer); 6002 when a file cannot be read, has changed in any way since it was measured (or
  // changes while it is copied), or the package cannot be written. The package is written beside
  // its place and takes its name only when complete, so a failed write leaves no file.
  int Write(PathBuffer packagePath, int count0, const PathBuffer* files0, int count1,
            const PathBuffer* files1, int count2, const PathBuffer* files2, int count3,
            const PathBuffer* files3, int count4, const PathBuffer* files4);

  // Frees the tables and clears header and directories.
  void Reset();

  // The create or write of the package file that failed in the last Write (a 6002 that the
  // target's folder caused: full, refused, read-only), taken when it failed; none otherwise.
  const fs::WriteFailure& GetWriteFailure() const { return m_writeFailure; }

 protected:
  // Called once every file is measured and before the first is copied; a test changes a source
  // file here to see the pack fail. Does nothing in the program.
  virtual void AfterMeasuring() {}

 private:
  int Build(const int* counts, const PathBuffer* const* files);
  int WriteContents(const PathBuffer& packagePath, const int* counts, const PathBuffer* const* files);

  package_format::Header m_header;
  package_format::Directory m_directories[package_format::kGroupCount];
  // Each file's state when it was measured, group by group in table order.
  std::vector<fs::File::Stamp> m_stamps[package_format::kGroupCount];
  fs::WriteFailure m_writeFailure;
};
