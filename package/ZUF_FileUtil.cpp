#include "package/ZUF_FileUtil.h"

#include <climits>
#include <cstring>

#include "package/FileSystemUtil.h"
#include "package/ResultCodes.h"
#include "platform/fs.h"

struct ZUF_FileUtil::OpenFile {
  std::string bytes;
  std::size_t position = 0;
  bool writable = false;
  bool dirty = false;
};

ZUF_FileUtil::ZUF_FileUtil(const char* path, bool keepOpen, bool write) {
  if (path) m_path.Set(path);
  m_keepOpen = keepOpen ? 1 : 0;
  if (keepOpen) OpenFileHandle(m_path.path, write);
}

ZUF_FileUtil::~ZUF_FileUtil() { CloseFileHandle(); }

bool ZUF_FileUtil::OpenFileHandle(const char* name, bool write) {
  m_handle.reset();
  if (!name || name[0] == '\0') return false;
  auto file = std::make_unique<OpenFile>();
  if (write) {
    // Created anew now, so a file that cannot be created fails here as it would on open.
    if (!fs::OverwriteFile(name, nullptr, 0)) return false;
    file->writable = true;
  } else if (!fs::ReadFileBytes(name, &file->bytes)) {
    return false;
  }
  m_handle = std::move(file);
  return true;
}

bool ZUF_FileUtil::CloseFileHandle() {
  if (!m_handle) return true;
  bool ok = true;
  if (m_handle->writable && m_handle->dirty) {
    ok = fs::OverwriteFile(m_path.path, m_handle->bytes.data(), m_handle->bytes.size());
  }
  m_handle.reset();
  return ok;
}

int ZUF_FileUtil::GetSize(int* size) {
  if (!size) return SDKERR_INVALID_ARGUMENT;
  *size = 0;
  std::uint64_t n = 0;
  if (m_handle) {
    n = m_handle->bytes.size();
  } else {
    fs::FileInfo info;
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
  const bool transient = !m_handle;
  if (transient && !OpenFileHandle(m_path.path, false)) return SDKERR_FILE_IO;
  OpenFile& f = *m_handle;
  const std::size_t available = f.position < f.bytes.size() ? f.bytes.size() - f.position : 0;
  const std::size_t n = count < available ? count : available;
  if (n > 0) std::memcpy(buffer, f.bytes.data() + f.position, n);
  f.position += n;
  if (outCount) *outCount = static_cast<unsigned>(n);
  if (transient && !CloseFileHandle()) return SDKERR_FILE_IO;
  return n == count ? SDKERR_OK : SDKERR_FILE_IO;
}

int ZUF_FileUtil::Write(unsigned count, const void* buffer, unsigned* outCount) {
  if (outCount) *outCount = 0;
  if (!buffer) return SDKERR_INVALID_ARGUMENT;
  if (!m_handle || !m_handle->writable) return SDKERR_FILE_IO;
  OpenFile& f = *m_handle;
  if (f.position > f.bytes.size()) f.bytes.resize(f.position, '\0');
  const std::size_t overlap = std::min<std::size_t>(count, f.bytes.size() - f.position);
  std::memcpy(f.bytes.data() + f.position, buffer, overlap);
  f.bytes.append(static_cast<const char*>(buffer) + overlap, count - overlap);
  f.position += count;
  f.dirty = true;
  if (outCount) *outCount = count;
  return SDKERR_OK;
}

int ZUF_FileUtil::Seek(LONG position) {
  if (!m_handle || position < 0) return SDKERR_FILE_IO;
  m_handle->position = static_cast<std::size_t>(position);
  return SDKERR_OK;
}

bool ZUF_FileUtil::Exists() const { return PathExists(m_path.path); }
