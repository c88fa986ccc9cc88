#include "package/PZUFPackage.h"

#include <cstring>
#include <string>

#include "package/PackageName.h"
#include "package/PathUtil.h"
#include "package/ResultCodes.h"
#include "package/ZUF_FileUtil.h"
#include "platform/codepage.h"
#include "platform/fs.h"

using namespace package_format;

void PZUFPackage::Reset() {
  m_header = Header{};
  for (Directory& d : m_directories) d = Directory{};
}

int PZUFPackage::Write(PathBuffer packagePath, int count0, const PathBuffer* files0, int count1,
                       const PathBuffer* files1, int count2, const PathBuffer* files2, int count3,
                       const PathBuffer* files3, int count4, const PathBuffer* files4) {
  const int counts[kGroupCount] = {count0, count1, count2, count3, count4};
  const PathBuffer* const files[kGroupCount] = {files0, files1, files2, files3, files4};
  Reset();
  int rc = Build(counts, files);
  if (rc == SDKERR_OK) rc = WriteContents(packagePath, counts, files);
  if (rc != SDKERR_OK) Reset();
  return rc;
}

int PZUFPackage::Build(const int* counts, const PathBuffer* const* files) {
  m_header = MakeHeader();
  for (int g = 0; g < kGroupCount; ++g) {
    if (counts[g] < 0 || (counts[g] > 0 && !files[g])) return SDKERR_INVALID_ARGUMENT;
    Directory& d = m_directories[g];
    d = MakeDirectory(g, static_cast<DWORD>(counts[g]));
    for (int i = 0; i < counts[g]; ++i) {
      const PathBuffer& path = files[g][i];
      if (!IsUsablePath(path.path)) return SDKERR_INVALID_ARGUMENT;
      int size = 0;
      ZUF_FileUtil file(path.path, false, false);
      if (file.GetSize(&size) != SDKERR_OK) return SDKERR_FILE_IO;
      char name[PathBuffer::kCapacity];
      if (GetFileNamePart(path.path, name, sizeof name) != SDKERR_OK) return SDKERR_INVALID_ARGUMENT;
      std::string cp;
      if (!IsSafeEntryName(name) || !cp932::FromUtf8(name, &cp) || cp.size() > kNameSize - 1) {
        return SDKERR_INVALID_ARGUMENT;
      }
      NameRecord record{};
      std::memcpy(record.data(), cp.data(), cp.size());
      d.sizes.push_back(static_cast<DWORD>(size));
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
    if (n > 0) {
      d.entries[1].value = static_cast<DWORD>(position + kDirectorySize);
      d.entries[2].value = static_cast<DWORD>(position + kDirectorySize + 4 * n);
      d.entries[3].value = static_cast<DWORD>(position + kDirectorySize + 8 * n);
    }
    position += kDirectorySize + kBytesPerFile * n;
    const DWORD link = g + 1 < kGroupCount ? static_cast<DWORD>(position) : 0;
    d.entries[4].value = link;
    d.next = link;
    for (DWORD size : d.sizes) {
      d.offsets.push_back(static_cast<DWORD>(data));
      data += size;
    }
  }
  // Offsets and sizes are 32 bits: the whole package must stay below 4 GiB.
  if (data > 0xFFFFFFFFull) return SDKERR_INVALID_ARGUMENT;
  return SDKERR_OK;
}

int PZUFPackage::WriteContents(const PathBuffer& packagePath, const int* counts,
                               const PathBuffer* const* files) {
  if (!IsUsablePath(packagePath.path) || packagePath.IsEmpty()) return SDKERR_INVALID_ARGUMENT;
  fs::FileInfo existing;
  if (fs::GetFileInfo(packagePath.path, &existing, /*followLinks=*/false)) return PKGERR_TARGET_EXISTS;

  std::string index;
  AppendHeader(m_header, &index);
  for (const Directory& d : m_directories) AppendDirectory(d, &index);

  ZUF_FileUtil package(packagePath.path, true, true);
  if (!package.IsOpen()) return SDKERR_FILE_IO;
  int rc = SDKERR_OK;
  unsigned written = 0;
  rc = package.Write(static_cast<unsigned>(index.size()), index.data(), &written);
  for (int g = 0; g < kGroupCount && rc == SDKERR_OK; ++g) {
    for (int i = 0; i < counts[g] && rc == SDKERR_OK; ++i) {
      const DWORD expected = m_directories[g].sizes[static_cast<std::size_t>(i)];
      std::string bytes;
      // A file that changed since its length went into the size table would shift every offset
      // after it.
      if (!fs::ReadFileBytes(files[g][i].path, &bytes) || bytes.size() != expected) {
        rc = SDKERR_FILE_IO;
        break;
      }
      if (!bytes.empty()) rc = package.Write(expected, bytes.data(), &written);
    }
  }
  if (!package.CloseFileHandle() && rc == SDKERR_OK) rc = SDKERR_FILE_IO;
  if (rc != SDKERR_OK) fs::DeleteFile(packagePath.path);
  return rc;
}
