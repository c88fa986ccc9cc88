/*
 * Presents drives and folders as a browsable namespace in which each child is named by a
 * byte-packed ID list. ShellFolder turns a child's ID into a path through ChildPath; BindToObject
 * and GetAttributesOf then ask the disk afresh, so an ID may outlive the folder it names. Paths
 * become lists in ParseDisplayName, and lists become paths in SHGetPathFromIDList. A list must go
 * back to the allocator it came from. An empty m_path marks the root, whose children are drives.
 */
#include "dialogs/FolderNamespace.h"

#include <cstdlib>
#include <cstring>

#include "foundation/ModalServices.h"
#include "foundation/Paths.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "platform/FsFind.h"

namespace {

class HeapAllocator : public ShellAllocator {
 public:
  // malloc(0) may return null, which callers would take for a failed allocation.
  void* Alloc(std::size_t size) override { return std::malloc(size == 0 ? 1 : size); }
  void Free(void* block) override { std::free(block); }
};

const BYTE* Bytes(LPCITEMIDLIST pidl) { return reinterpret_cast<const BYTE*>(pidl); }

// The most bytes of name an item can hold next to its 2-byte size.
constexpr std::size_t kMaxNameBytes = 0xFFFF - 2;

bool IsDriveName(const std::string& name) {
  return name.size() == 3 && name[1] == ':' && name[2] == '\\' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Bytes compared with ASCII letters folded.
int CompareBytesFolded(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Compared as unsigned, so that bytes from 0x80 up sort after ASCII whether or not char is
    // signed.
    const auto ca = static_cast<unsigned char>(UpperAscii(a[i]));
    const auto cb = static_cast<unsigned char>(UpperAscii(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Names in the order of their code page 932 bytes with ASCII letters folded, as the file names'
// own order; twins that only their spelling on disk tells apart, by that spelling: only the
// same name is the same folder.
int CompareFolded(const std::string& a, const std::string& b) {
  // Three keys in turn: the folded stored forms when both names have one, the folded UTF-8 bytes,
  // then the exact bytes. "Data" and "DATA" tie when folded and the last key puts "DATA" first, so
  // 0 means identical names.
  std::string x, y;
  if (cp932::ToStoredName(a, &x) && cp932::ToStoredName(b, &y)) {
    if (const int order = CompareBytesFolded(x, y)) return order;
  }
  if (const int order = CompareBytesFolded(a, b)) return order;
  return a == b ? 0 : (a < b ? -1 : 1);
}

// A name the frame files can hold, in its stored form.
bool IsHoldableName(const std::string& name) { return cp932::StoredNameLength(name) >= 0; }

// The name of the first item, spelled as on disk (UTF-8).
bool RawName(LPCITEMIDLIST pidl, std::string* bytes) {
  const UINT size = GetItemIDSize(pidl);
  // Size 2 is an item without a name and 0 is the list's end; neither has bytes to give.
  if (size <= 2) return false;
  bytes->assign(reinterpret_cast<const char*>(Bytes(pidl) + 2), size - 2);
  return true;
}

// Empty parts are dropped, so leading, doubled and trailing backslashes make no difference:
// "\Data\\Old\" gives "Data" and "Old".
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// A name that stays one component of a Windows-form path.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('\\') == std::string::npos;
}

bool IsFolder(const std::string& path) {
  fs::FileInfo info;
  return fs::GetFileInfo(path, &info, true) && info.isDirectory;
}

}  // namespace

ShellAllocator* GetShellAllocator() {
  static HeapAllocator heap;
  return &heap;
}

// ---- ID lists -------------------------------------------------------------------------------

UINT GetItemIDSize(LPCITEMIDLIST pidl) {
  if (!pidl) return 0;
  // The size is put together byte by byte, since items follow each other unpadded and may start at
  // an odd address.
  return static_cast<UINT>(Bytes(pidl)[0]) | (static_cast<UINT>(Bytes(pidl)[1]) << 8);
}

LPITEMIDLIST GetNextItemID(LPCITEMIDLIST pidl) {
  const UINT size = GetItemIDSize(pidl);
  // A size of 0 would give the same item again and a walk over the list would not end.
  if (size < 2) return nullptr;
  return reinterpret_cast<LPITEMIDLIST>(const_cast<BYTE*>(Bytes(pidl)) + size);
}

UINT GetIDListSize(LPCITEMIDLIST pidl) {
  if (!pidl) return 0;
  // Starts from the two end bytes: a list of "C:\" (3 + 2 bytes) and "Data" (4 + 2) comes to 2 + 5
  // + 6 = 13.
  UINT total = 2;
  for (LPCITEMIDLIST item = pidl; GetItemIDSize(item) >= 2; item = GetNextItemID(item))
    total += GetItemIDSize(item);
  return total;
}

LPITEMIDLIST AllocIDList(UINT size, ShellAllocator* allocator) {
  if (!allocator) return nullptr;
  void* block = allocator->Alloc(size);
  if (!block) return nullptr;
  // CopyItemID and MakeItemIDList write only the item and rely on these zeros for the list's end.
  std::memset(block, 0, size);
  return static_cast<LPITEMIDLIST>(block);
}

LPITEMIDLIST ConcatIDLists(LPCITEMIDLIST first, LPCITEMIDLIST second, ShellAllocator* allocator) {
  // Only the first list's end is cut off: joining "C:\" (7 bytes with its end) and "Data" (8)
  // takes 5 + 8 = 13 bytes.
  const UINT firstBytes = first ? GetIDListSize(first) - 2 : 0;
  // A null second list is empty too: the result still ends in its two zero bytes.
  const UINT secondBytes = second ? GetIDListSize(second) : 2;
  LPITEMIDLIST out = AllocIDList(firstBytes + secondBytes, allocator);
  if (!out) return nullptr;
  auto* bytes = reinterpret_cast<BYTE*>(out);
  if (firstBytes) std::memcpy(bytes, first, firstBytes);
  if (second) std::memcpy(bytes + firstBytes, second, secondBytes);
  return out;
}

LPITEMIDLIST CopyItemID(ShellAllocator* allocator, LPCITEMIDLIST pidl) {
  const UINT size = GetItemIDSize(pidl);
  if (size < 2) return nullptr;
  LPITEMIDLIST out = AllocIDList(size + 2, allocator);
  if (!out) return nullptr;
  std::memcpy(out, pidl, size);
  return out;
}

void FreeIDList(LPITEMIDLIST pidl, ShellAllocator* allocator) {
  if (pidl && allocator) allocator->Free(pidl);
}

LPITEMIDLIST MakeItemIDList(const std::string& name, ShellAllocator* allocator) {
  // The item keeps the name as spelled on disk; one the frame files cannot hold is none.
  if (name.empty() || !IsHoldableName(name) || !cp932::IsUtf8(name) || name.size() > kMaxNameBytes) return nullptr;
  const std::string& bytes = name;
  // The size counts its own two bytes: "Data" has size 6, stored as 06 00, in a block of 8 bytes
  // with the end. The name limit above keeps it within 16 bits.
  const UINT size = static_cast<UINT>(bytes.size() + 2);
  LPITEMIDLIST out = AllocIDList(size + 2, allocator);
  if (!out) return nullptr;
  auto* p = reinterpret_cast<BYTE*>(out);
  p[0] = static_cast<BYTE>(size & 0xFF);
  p[1] = static_cast<BYTE>(size >> 8);
  std::memcpy(p + 2, bytes.data(), bytes.size());
  return out;
}

bool GetItemName(LPCITEMIDLIST pidl, std::string* name) {
  std::string bytes;
  if (!name || !RawName(pidl, &bytes) || !cp932::IsUtf8(bytes)) return false;
  *name = bytes;
  return true;
}

// ---- folders --------------------------------------------------------------------------------

std::shared_ptr<ShellFolder> ShellFolder::GetDesktopFolder() {
  return std::shared_ptr<ShellFolder>(new ShellFolder(std::string()));
}

// Under the root only a drive name counts; below it ".", ".." and names with a backslash are
// refused, so the result stays one level under m_path. Child "Old" of "C:\Data\" gives
// "C:\Data\Old\".
std::string ShellFolder::ChildPath(LPCITEMIDLIST child) const {
  std::string name;
  if (!GetItemName(child, &name)) return std::string();
  if (IsRoot()) return IsDriveName(name) ? std::string(1, UpperAscii(name[0])) + ":\\" : std::string();
  if (!IsPlainName(name)) return std::string();
  return m_path + name + "\\";
}

// Walks down from the drive one component at a time and gives up at the first that is not an
// existing folder, so no partial list comes back. "c:\Data" yields the items "C:\" and "Data".
IDListPtr ShellFolder::ParseDisplayName(const std::string& path) const {
  if (!IsRoot() || path.size() < 2 || path[1] != ':') return nullptr;
  const std::string drive = std::string(1, UpperAscii(path[0])) + ":\\";
  bool offered = false;
  for (const DriveRoot& root : GetDriveRoots())
    offered = offered || (root.root.size() >= 2 && UpperAscii(root.root[0]) == drive[0]);
  if (!offered || !IsFolder(drive)) return nullptr;
  IDListPtr list(MakeItemIDList(drive));
  std::string folder = drive;
  for (const std::string& part : SplitPath(path.substr(2))) {
    if (!IsPlainName(part)) return nullptr;
    folder += part + "\\";
    if (!IsFolder(folder)) return nullptr;
    IDListPtr item(MakeItemIDList(part));
    if (!list || !item) return nullptr;
    // ConcatIDLists copies the old list before reset frees it. A failed allocation leaves null,
    // which the next turn or the caller sees.
    list.reset(ConcatIDLists(list.get(), item.get()));
  }
  return list;
}

// A child that has gone or become a file since it was listed gives null.
std::shared_ptr<ShellFolder> ShellFolder::BindToObject(LPCITEMIDLIST child) const {
  const std::string path = ChildPath(child);
  if (path.empty() || !IsFolder(path)) return nullptr;
  return std::shared_ptr<ShellFolder>(new ShellFolder(path));
}

std::vector<IDListPtr> ShellFolder::EnumObjects(DWORD flags) const {
  std::vector<IDListPtr> children;
  if (IsRoot()) {
    if (!(flags & SHCONTF_FOLDERS)) return children;
    for (const DriveRoot& root : GetDriveRoots()) {
      if (root.root.size() < 2 || root.root[1] != ':') continue;
      if (IDListPtr item{MakeItemIDList(std::string(1, UpperAscii(root.root[0])) + ":\\")})
        children.push_back(std::move(item));
    }
    return children;
  }
  fs::FindFile find;
  if (!find.First(m_path + "*.*")) return children;
  do {
    const fs::FindData& d = find.Data();
    if (!(flags & SHCONTF_INCLUDEHIDDEN) && !d.name.empty() && d.name[0] == '.') continue;
    // A link through which IsFolder finds a directory is filtered as a folder, not as a file.
    const bool folder = d.isDirectory || (d.isLink && IsFolder(m_path + d.name));
    if (folder ? !(flags & SHCONTF_FOLDERS) : !(flags & SHCONTF_NONFOLDERS)) continue;
    // Drops "." and "..", which a directory listing may contain.
    if (!IsPlainName(d.name)) continue;
    if (IDListPtr item{MakeItemIDList(d.name)}) children.push_back(std::move(item));
  } while (find.Next());
  return children;
}

ULONG ShellFolder::GetAttributesOf(LPCITEMIDLIST child, ULONG requested) const {
  const std::string path = ChildPath(child);
  fs::FileInfo info;
  if (path.empty() || !fs::GetFileInfo(path, &info, true)) return 0;
  ULONG attributes = SFGAO_FILESYSTEM | SFGAO_CANCOPY | SFGAO_CANLINK;
  // A drive can be copied and linked, but not moved, renamed or deleted.
  if (!IsRoot()) attributes |= SFGAO_CANMOVE | SFGAO_CANRENAME | SFGAO_CANDELETE;
  if (info.isDirectory) {
    attributes |= SFGAO_FOLDER;
    // Finding a subfolder means reading the directory, so it is done only on request and stops at
    // the first hit.
    if (requested & SFGAO_HASSUBFOLDER) {
      fs::FindFile find;
      if (find.First(path + "*.*")) {
        do {
          if (find.Data().isDirectory) {
            attributes |= SFGAO_HASSUBFOLDER;
            break;
          }
        } while (find.Next());
      }
    }
  }
  return attributes & requested;
}

bool ShellFolder::GetDisplayNameOf(LPCITEMIDLIST child, std::string* name) const {
  if (!name) return false;
  std::string own;
  if (!GetItemName(child, &own)) return false;
  if (IsRoot()) {
    if (!IsDriveName(own)) return false;
    *name = fs::ToNativePath(own);
    return !name->empty();
  }
  *name = own;
  return true;
}

bool ShellFolder::CompareIDs(LPCITEMIDLIST a, LPCITEMIDLIST b, int* order) const {
  std::string x, y;
  // RawName makes no UTF-8 check, so items that GetItemName refuses can still be ordered.
  if (!order || !RawName(a, &x) || !RawName(b, &y)) return false;
  *order = CompareFolded(x, y);
  return true;
}

BOOL GetItemDisplayName(const ShellFolder* folder, LPCITEMIDLIST child, std::string* name) {
  std::string shown;
  if (!folder || !name || !folder->GetDisplayNameOf(child, &shown)) return FALSE;
  if (!IsHoldableName(shown) || IsPathTooLong(shown)) return FALSE;
  *name = shown;
  return TRUE;
}

// Joins the item names, the first of which must be a drive: "C:\", "Data" and "Old" give
// "C:\Data\Old", without the final backslash that ShellFolder's own paths have. The output is
// written only on success.
BOOL SHGetPathFromIDList(LPCITEMIDLIST absolute, std::string* path) {
  if (!absolute || !path || GetItemIDSize(absolute) < 2) return FALSE;
  std::string out;
  for (LPCITEMIDLIST item = absolute; GetItemIDSize(item) >= 2; item = GetNextItemID(item)) {
    std::string name;
    if (!GetItemName(item, &name)) return FALSE;
    if (out.empty()) {
      if (!IsDriveName(name)) return FALSE;
      out = std::string(1, UpperAscii(name[0])) + ":\\";
    } else {
      if (out.back() != '\\') out += '\\';
      out += name;
    }
  }
  if (!IsHoldableName(out) || IsPathTooLong(out)) return FALSE;
  *path = out;
  return TRUE;
}
