/*
 * Tests, measures, deletes and creates files and folders through the fs layer. The walks share
 * ListFolder, which gathers a folder's entries before the caller acts on them, so deleting and
 * recursing happen after the search is over. Deletions go on past an entry that fails, and
 * CreateFolderPath leaves its reason in errno for the caller.
 */
#include "foundation/Folders.h"

#include <unistd.h>

#include <cerrno>

#include "foundation/Paths.h"
#include "foundation/SystemFolders.h"
#include "platform/Fs.h"
#include "platform/FsFind.h"

namespace {

// Adds the separator only where it is missing, so a drive root such as "C:\" does not become
// "C:\\" when a name is joined to it.
std::string WithBackslash(const std::string& folder) {
  return (!folder.empty() && folder.back() == '\\') ? folder : folder + "\\";
}

// Every entry of folder but "." and "..", links reported as links.
bool ListFolder(const std::string& folder, std::vector<fs::FindData>* entries) {
  fs::FindFile find;
  entries->clear();
  fs::FileInfo info;
  // The search alone cannot tell a missing folder from an empty one, so the folder itself is
  // looked up first: false means no folder, true with no entries means an empty one.
  if (!fs::GetFileInfo(folder, &info, false) || !info.isDirectory) return false;
  if (!find.First(WithBackslash(folder) + "*.*")) return true;  // an empty folder
  do {
    entries->push_back(find.Data());
  } while (find.Next());
  return true;
}

}  // namespace

BOOL FileExists(const std::string& path) {
  fs::FileInfo info;
  return fs::GetFileInfo(path, &info) && !info.isDirectory;
}

BOOL FolderExists(const std::string& path) {
  fs::FileInfo info;
  return fs::GetFileInfo(path, &info) && info.isDirectory;
}

BOOL IsReadOnlyFile(const std::string& path) {
  fs::FileInfo info;
  return fs::GetFileInfo(path, &info) && info.readOnly;
}

BOOL FolderHasReadOnlyFile(const std::string& folder) {
  std::vector<fs::FindData> entries;
  if (!ListFolder(folder, &entries)) return FALSE;
  for (const fs::FindData& e : entries) {
    // Following links could lead the recursion out of the tree, or round in a circle when a link
    // points to a folder above.
    if (e.isLink) continue;
    if (e.isDirectory) {
      if (FolderHasReadOnlyFile(WithBackslash(folder) + e.name)) return TRUE;
    } else if (e.readOnly) {
      return TRUE;
    }
  }
  return FALSE;
}

BOOL FindUnreadableFile(const std::string& folder, std::string* file) {
  std::vector<fs::FindData> entries;
  if (!ListFolder(folder, &entries)) return FALSE;
  for (const fs::FindData& e : entries) {
    if (e.isLink) continue;
    const std::string path = WithBackslash(folder) + e.name;
    if (e.isDirectory) {
      if (FindUnreadableFile(path, file)) return TRUE;
      continue;
    }
    // Cleared so that the test below does not read an error left by an earlier call.
    errno = 0;
    const int fd = fs::OpenForReading(path);
    if (fd >= 0) {
      close(fd);
      continue;
    }
    // Only a refusal of permission counts. A file that fails to open for another reason, such as
    // having vanished since the listing, is passed over.
    if (errno == EACCES || errno == EPERM) {
      if (file) *file = path;
      return TRUE;
    }
  }
  return FALSE;
}

std::uint64_t GetFileLength(const std::string& path) {
  fs::FileInfo info;
  return fs::GetFileInfo(path, &info) ? info.size : 0;
}

std::uint64_t GetFolderFilesSize(const std::string& folder) {
  std::vector<fs::FindData> entries;
  std::uint64_t total = 0;
  if (!ListFolder(folder, &entries)) return 0;
  for (const fs::FindData& e : entries) {
    if (!e.isLink && !e.isDirectory) total += e.size;
  }
  return total;
}

BOOL DeleteFileForce(const std::string& path) {
  fs::FileInfo info;
  // Looked up without following links, and skipped for a link, so that deleting a link does not
  // change the read-only state of the file it points to.
  if (fs::GetFileInfo(path, &info, false) && !info.isLink) fs::SetReadOnly(path, false);
  return fs::DeleteFile(path);
}

BOOL DeleteFolder(const std::string& folder) {
  fs::FileInfo info;
  if (!fs::GetFileInfo(folder, &info, false)) return FALSE;
  // Trailing backslashes are dropped so that a link is removed by its own name; the length test
  // keeps a drive root such as "C:\" whole.
  std::string path = folder;
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  // Must come before the walk below, which would otherwise delete the contents of the folder a
  // link points to.
  if (info.isLink) return fs::DeleteFile(path);
  if (!info.isDirectory) return FALSE;
  std::vector<fs::FindData> entries;
  // The result is not needed: without a listing there are no entries to delete, and the removal at
  // the end gives the answer.
  ListFolder(folder, &entries);
  for (const fs::FindData& e : entries) {
    const std::string child = WithBackslash(folder) + e.name;
    // A link that is listed as a folder too is caught by the link test at the start of
    // DeleteFolder, so only the link goes.
    if (e.isDirectory) DeleteFolder(child);
    else if (e.isLink) fs::DeleteFile(child);
    else DeleteFileForce(child);  // work folders must not stay behind for a read-only file
  }
  return fs::RemoveDirectory(path);
}

BOOL DeleteFolderContentsExcept(const std::string& folder, const std::vector<std::string>* keep) {
  std::vector<fs::FindData> entries;
  if (!ListFolder(folder, &entries)) return FALSE;
  for (const fs::FindData& e : entries) {
    // Built just as the caller must spell the paths in keep. Only direct entries are compared, so
    // a kept path deeper down does not hold back the sub-folder above it.
    const std::string child = WithBackslash(folder) + e.name;
    bool kept = false;
    if (keep) {
      for (const std::string& k : *keep) kept = kept || k == child;
    }
    if (kept) continue;
    if (e.isDirectory) DeleteFolder(child);
    else fs::DeleteFile(child);
  }
  return TRUE;
}

BOOL CreateFolderPath(const std::string& folder) {
  if (folder.empty()) return FALSE;
  if (FolderExists(folder)) return TRUE;
  // The closing backslash makes the last level end in a separator like the others: "C:\a\b" is
  // handled as "C:", "C:\a" and "C:\a\b".
  const std::string path = WithBackslash(folder);
  std::string udl;
  const bool haveUdl = IsWin2000OrLater() && GetUDLDataFolder(&udl);
  std::size_t from = 0;
  int error = 0;
  for (;;) {
    const std::size_t sep = path.find('\\', from);
    if (sep == std::string::npos) break;
    const std::string level = path.substr(0, sep);
    from = sep + 1;
    // An empty level, from a leading backslash, and a bare drive such as "C:" are not folders to
    // create.
    if (level.empty() || (level.size() == 2 && level[1] == ':')) continue;
    if (FolderExists(level)) continue;
    bool made = false;
    errno = 0;
    if (haveUdl && PathEqualsNoCase(level, udl)) {
      // The shared layout folder: others may read the frames in it, only the owner may change them.
      made = fs::CreateDirectory(level, 0755);
      if (made) fs::SetReadOnly(level, false);
    } else {
      made = fs::CreateDirectory(level);
    }
    // The first error is kept, since the levels below fail only as a result of it. EIO stands in
    // when the failed call set no errno.
    if (!made && error == 0) error = errno != 0 ? errno : EIO;
  }
  // The folder's presence decides, not the loop's results: a level that another process made in
  // the meantime fails here to be created, yet the path is complete.
  if (FolderExists(folder)) return TRUE;
  errno = error != 0 ? error : ENOENT;
  return FALSE;
}

BOOL WriteBufferToFile(const std::string& path, const void* data, UINT size) {
  if (path.empty() || !data) return FALSE;
  return fs::OverwriteFile(path, data, size);
}
