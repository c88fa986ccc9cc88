/*
 * Reads and writes one file and turns failures into SDK result codes. The handle is either held
 * from construction on or, for a read, opened for that one call; a size query without a handle
 * asks the file system instead. Writing and seeking need the held handle, because the position
 * lives in it.
 */
#include "package/ZUF_FileUtil.h"

#include <climits>
#include <cstring>

#include "package/FileSystemUtil.h"
#include "package/ResultCodes.h"
#include "platform/Fs.h"
#include "platform/FsStream.h"

struct ZUF_FileUtil::OpenFile {
  fs::File file;
  bool writable = false;
};

// A failed open is not reported here; IsOpen tells whether a handle is held.
ZUF_FileUtil::ZUF_FileUtil(const char* path, bool keepOpen, bool write) {
  if (path) m_path.Set(path);
  m_keepOpen = keepOpen ? 1 : 0;
  if (keepOpen) OpenFileHandle(m_path.path, write);
}

ZUF_FileUtil::~ZUF_FileUtil() { CloseFileHandle(); }

bool ZUF_FileUtil::OpenFileHandle(const char* name, bool write) {
  // An old handle goes first, so after a failed open none is held.
  m_handle.reset();
  if (!name || name[0] == '\0') return false;
  auto handle = std::make_unique<OpenFile>();
  if (!handle->file.Open(name, write ? fs::File::kCreate : fs::File::kRead)) return false;
  handle->writable = write;
  m_handle = std::move(handle);
  return true;
}

bool ZUF_FileUtil::CloseFileHandle() {
  if (!m_handle) return true;
  const bool ok = m_handle->file.Close();
  m_handle.reset();
  return ok;
}

int ZUF_FileUtil::GetSize(int* size) {
  if (!size) return SDKERR_INVALID_ARGUMENT;
  *size = 0;
  std::uint64_t n = 0;
  if (m_handle) {
    if (!m_handle->file.Size(&n)) return SDKERR_FILE_IO;
  } else {
    fs::FileInfo info;
    // A missing file and a directory both count as size 0 without an error.
    if (!fs::GetFileInfo(m_path.path, &info) || info.isDirectory) return SDKERR_OK;
    n = info.size;
  }
  if (n > static_cast<std::uint64_t>(INT_MAX)) return SDKERR_FILE_IO;
  *size = static_cast<int>(n);
  return SDKERR_OK;
}

int ZUF_FileUtil::Read(unsigned count, void* buffer, unsigned* outCount) {
  if (outCount) *outCount = 0;
  if (!buffer) return SDKERR_INVALID_ARGUMENT;
  // Also true when a file meant to stay open could not be opened; each read then tries again, from
  // the start.
  const bool transient = !m_handle;
  if (transient && !OpenFileHandle(m_path.path, false)) return SDKERR_FILE_IO;
  std::size_t got = 0;
  const bool ok = m_handle->file.Read(buffer, count, &got);
  if (outCount) *outCount = static_cast<unsigned>(got);
  // A failed close outranks even a complete read; outCount is already set by then.
  if (transient && !CloseFileHandle()) return SDKERR_FILE_IO;
  return ok && got == count ? SDKERR_OK : SDKERR_FILE_IO;
}

int ZUF_FileUtil::Write(unsigned count, const void* buffer, unsigned* outCount) {
  if (outCount) *outCount = 0;
  if (!buffer) return SDKERR_INVALID_ARGUMENT;
  if (!m_handle || !m_handle->writable) return SDKERR_FILE_IO;
  // On failure outCount stays 0, even if some of the bytes reached the file.
  if (!m_handle->file.Write(buffer, count)) return SDKERR_FILE_IO;
  if (outCount) *outCount = count;
  return SDKERR_OK;
}

int ZUF_FileUtil::Seek(LONG position) {
  if (!m_handle || position < 0) return SDKERR_FILE_IO;
  return m_handle->file.Seek(static_cast<std::uint64_t>(position)) ? SDKERR_OK : SDKERR_FILE_IO;
}

bool ZUF_FileUtil::Exists() const { return PathExists(m_path.path); }
