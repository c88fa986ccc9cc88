/*
 * Writes a package file from five groups of source files in two stages. Build measures the files
 * and works out all table and content positions in memory; WriteContents then writes the header
 * and directories in one piece and copies the contents behind them. Both stages walk groups and
 * files in the same order, which is what makes the computed offsets true. The stamps taken while
 * measuring tie the stages together: a file that no longer matches its stamp ends the write with
 * an error.
 */
#include "package/PZUFPackage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "package/PackageName.h"
#include "package/PathUtil.h"
#include "package/ResultCodes.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"

using namespace package_format;

void PZUFPackage::Reset() {
  m_header = Header{};
  for (Directory& d : m_directories) d = Directory{};
  for (auto& stamps : m_stamps) stamps.clear();
}

int PZUFPackage::Write(PathBuffer packagePath, int count0, const PathBuffer* files0, int count1,
                       const PathBuffer* files1, int count2, const PathBuffer* files2, int count3,
                       const PathBuffer* files3, int count4, const PathBuffer* files4) {
  const int counts[kGroupCount] = {count0, count1, count2, count3, count4};
  const PathBuffer* const files[kGroupCount] = {files0, files1, files2, files3, files4};
  Reset();
  m_writeFailure = fs::WriteFailure{};
  int rc = Build(counts, files);
  if (rc == SDKERR_OK) {
    // Runs when the files are measured and nothing is written yet; a source file changed from here
    // on fails the stamp comparison in the copy.
    AfterMeasuring();
    rc = WriteContents(packagePath, counts, files);
  }
  // A failed write leaves no half-built tables behind, but m_writeFailure is kept so that the
  // cause can still be read.
  if (rc != SDKERR_OK) Reset();
  return rc;
}

int PZUFPackage::Build(const int* counts, const PathBuffer* const* files) {
  m_header = MakeHeader();
  for (int g = 0; g < kGroupCount; ++g) {
    // A null list is accepted for a group with no files.
    if (counts[g] < 0 || (counts[g] > 0 && !files[g])) return SDKERR_INVALID_ARGUMENT;
    Directory& d = m_directories[g];
    d = MakeDirectory(g, static_cast<DWORD>(counts[g]));
    for (int i = 0; i < counts[g]; ++i) {
      const PathBuffer& path = files[g][i];
      if (!IsUsablePath(path.path)) return SDKERR_INVALID_ARGUMENT;
      // The stamp lets the copy tell whether the file is still the one measured here.
      fs::File file;
      fs::File::Stamp stamp;
      if (!file.Open(path.path, fs::File::kRead) || !file.GetStamp(&stamp)) return SDKERR_FILE_IO;
      // Sizes are stored in 32 bits, so a larger file would be cut by the cast below.
      if (stamp.size > 0xFFFFFFFFull) return SDKERR_INVALID_ARGUMENT;
      char name[PathBuffer::kCapacity];
      if (GetFileNamePart(path.path, name, sizeof name) != SDKERR_OK) return SDKERR_INVALID_ARGUMENT;
      std::string cp;
      if (!IsSafeEntryName(name) || !cp932::ToStoredName(name, &cp) || cp.size() > kNameSize - 1) {
        return SDKERR_INVALID_ARGUMENT;
      }
      // The record starts zeroed and the name is at most kNameSize - 1 bytes, so at least one zero
      // byte follows it.
      NameRecord record{};
      std::memcpy(record.data(), cp.data(), cp.size());
      d.sizes.push_back(static_cast<DWORD>(stamp.size));
      m_stamps[g].push_back(stamp);
      d.names.push_back(record);
    }
  }

  // Every position is known before anything is written: tables follow their directory, the
  // contents follow the last table.
  std::uint64_t position = kHeaderSize;
  std::uint64_t dataStart = kHeaderSize;
  for (const Directory& d : m_directories) dataStart += kDirectorySize + kBytesPerFile * d.FileCount();
  std::uint64_t data = dataStart;
  for (int g = 0; g < kGroupCount; ++g) {
    Directory& d = m_directories[g];
    const std::uint64_t n = d.FileCount();
    // With n = 3 the tables start 0, 12 and 24 bytes after the end of the directory. An empty
    // group keeps its directory and its place in the chain but gets no table positions.
    if (n > 0) {
      d.entries[1].value = static_cast<DWORD>(position + kDirectorySize);
      d.entries[2].value = static_cast<DWORD>(position + kDirectorySize + 4 * n);
      d.entries[3].value = static_cast<DWORD>(position + kDirectorySize + 8 * n);
    }
    position += kDirectorySize + kBytesPerFile * n;
    // Position now stands at the next group's directory; the last group ends the chain with 0.
    const DWORD link = g + 1 < kGroupCount ? static_cast<DWORD>(position) : 0;
    d.entries[4].value = link;
    d.next = link;
    for (DWORD size : d.sizes) {
      // With the data starting at 1000, files of 10 and 20 bytes get offsets 1000 and 1010, and
      // the next group goes on at 1030. A sum too large for the cast is caught by the limit check
      // below, and Write then clears the tables.
      d.offsets.push_back(static_cast<DWORD>(data));
      data += size;
    }
  }
  // The reader measures a package in a signed 32-bit length, so no package may be longer than
  // that counts (2 GiB - 1); the format's unsigned offsets alone would allow 4 GiB.
  if (data > static_cast<std::uint64_t>(kMaxPackageBytes)) return SDKERR_INVALID_ARGUMENT;
  return SDKERR_OK;
}

namespace {

constexpr std::size_t kCopyPiece = 1 << 20;

// Copies the file into the package, exactly as it was measured: same file, same stamp before
// and after, exactly its length of bytes.
int CopyInto(const PathBuffer& path, const fs::File::Stamp& measured, std::vector<char>* piece,
             fs::AtomicReplace* package, const PathBuffer& packagePath,
             fs::WriteFailure* written) {
  fs::File file;
  fs::File::Stamp stamp;
  if (!file.Open(path.path, fs::File::kRead) || !file.GetStamp(&stamp) || !(stamp == measured)) {
    return SDKERR_FILE_IO;
  }
  std::uint64_t left = measured.size;
  while (left > 0) {
    // A file of 2.5 MiB takes three reads, of 1, 1 and 0.5 MiB. A short read means the file has
    // shrunk and ends the copy.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece->size()));
    std::size_t got = 0;
    if (!file.Read(piece->data(), want, &got) || got != want) return SDKERR_FILE_IO;
    // Cleared so that an error left by an earlier call is not reported as the cause of this
    // write's failure.
    errno = 0;
    if (!package->Write(piece->data(), got)) {
      *written = fs::FailureOf(packagePath.path);
      return SDKERR_FILE_IO;
    }
    left -= got;
  }
  // One more byte is asked for and must not come; otherwise the file has grown past its measured
  // length.
  std::size_t extra = 0;
  char probe = 0;
  if (!file.Read(&probe, 1, &extra) || extra != 0) return SDKERR_FILE_IO;
  // The first comparison cannot see a change made while the bytes were being read, so the stamp is
  // taken again.
  if (!file.GetStamp(&stamp) || !(stamp == measured)) return SDKERR_FILE_IO;
  return SDKERR_OK;
}

}  // namespace

int PZUFPackage::WriteContents(const PathBuffer& packagePath, const int* counts,
                               const PathBuffer* const* files) {
  if (!IsUsablePath(packagePath.path) || packagePath.IsEmpty()) return SDKERR_INVALID_ARGUMENT;
  fs::FileInfo existing;
  // Links are not followed, so a link at the target path itself counts as an existing target.
  if (fs::GetFileInfo(packagePath.path, &existing, /*followLinks=*/false)) return PKGERR_TARGET_EXISTS;

  std::string index;
  AppendHeader(m_header, &index);
  for (const Directory& d : m_directories) AppendDirectory(d, &index);

  fs::AtomicReplace package;
  errno = 0;
  if (!package.Open(packagePath.path, fs::AtomicReplace::kRefuseLinks)) {
    // The cause is captured before the lookup below, which may overwrite errno. If something has
    // appeared at the path since the first check, that is reported instead.
    const fs::WriteFailure failure = fs::FailureOf(packagePath.path);
    if (fs::GetFileInfo(packagePath.path, &existing, false)) return PKGERR_TARGET_EXISTS;
    m_writeFailure = failure;
    return SDKERR_FILE_IO;
  }
  errno = 0;
  if (!package.Write(index.data(), index.size())) {
    m_writeFailure = fs::FailureOf(packagePath.path);
    return SDKERR_FILE_IO;
  }
  std::vector<char> piece(kCopyPiece);
  for (int g = 0; g < kGroupCount; ++g) {
    for (int i = 0; i < counts[g]; ++i) {
      const int rc = CopyInto(files[g][i], m_stamps[g][static_cast<std::size_t>(i)], &piece,
                              &package, packagePath, &m_writeFailure);
      if (rc != SDKERR_OK) return rc;  // the package handle removes the unfinished file
    }
  }
  errno = 0;
  // The package takes its final name only here, after all contents are copied. EEXIST means that
  // another file took the name in the meantime, and it is reported as an existing target and not
  // as a write failure.
  if (!package.CommitNew()) {
    const fs::WriteFailure failure = fs::FailureOf(packagePath.path);
    if (failure.error == EEXIST) return PKGERR_TARGET_EXISTS;
    m_writeFailure = failure;
    return SDKERR_FILE_IO;
  }
  return SDKERR_OK;
}
