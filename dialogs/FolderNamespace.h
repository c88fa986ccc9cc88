#pragma once
// The folder namespace the picture chooser's tree browses: a root whose children are the drive
// roots the program offers, and below them the file-system folders. Items are named by ID
// lists: an item ID is a 2-byte little-endian size (counting itself) followed by the item's name
// as spelled on disk, in UTF-8; a list is its items one after the other, ended by two zero bytes.
// A name the frame files cannot hold (no code page 932 form even in its stored form,
// cp932::NameForm) has no ID, so such an entry is not part of the namespace.
//
// Everything is answered at once from platform/fs, so a walk down a path can expand each level
// as it goes.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"

struct SHITEMID {
  BYTE cb[2];  // little-endian size of the item, these two bytes included; 0 ends a list
  BYTE abID[1];
};
struct ITEMIDLIST {
  SHITEMID mkid;
};
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;

// Where ID lists and records come from; tests put in one that fails.
class ShellAllocator {
 public:
  virtual ~ShellAllocator() = default;
  virtual void* Alloc(std::size_t size) = 0;
  virtual void Free(void* block) = 0;
};
// The process' allocator (the C heap).
ShellAllocator* GetShellAllocator();

// ---- ID lists -------------------------------------------------------------------------------

// The size field of the first item; 0 for null or a list's end.
UINT GetItemIDSize(LPCITEMIDLIST pidl);
// The item after the first one; null for null, for a list's end and for a size below 2.
LPITEMIDLIST GetNextItemID(LPCITEMIDLIST pidl);
// Bytes of the list with its 2-byte end; 0 for null.
UINT GetIDListSize(LPCITEMIDLIST pidl);
// size zeroed bytes from allocator; null when it fails.
LPITEMIDLIST AllocIDList(UINT size, ShellAllocator* allocator = GetShellAllocator());
// A new list: first without its end, then second. A null list counts as empty; null when the
// memory cannot be had.
LPITEMIDLIST ConcatIDLists(LPCITEMIDLIST first, LPCITEMIDLIST second,
                           ShellAllocator* allocator = GetShellAllocator());
// The first item of pidl as a new one-item list with its end; null for an empty list or when
// allocation fails.
LPITEMIDLIST CopyItemID(ShellAllocator* allocator, LPCITEMIDLIST pidl);
// Frees a list made by the functions above (null allowed).
void FreeIDList(LPITEMIDLIST pidl, ShellAllocator* allocator = GetShellAllocator());
// A one-item list naming name (UTF-8); null when the name is empty, the frame files cannot hold
// it or it is too long for an item.
LPITEMIDLIST MakeItemIDList(const std::string& name,
                            ShellAllocator* allocator = GetShellAllocator());
// The name of the first item (UTF-8); false for an empty list.
bool GetItemName(LPCITEMIDLIST pidl, std::string* name);

// ---- folders --------------------------------------------------------------------------------

constexpr ULONG SFGAO_CANCOPY = 0x00000001;
constexpr ULONG SFGAO_CANMOVE = 0x00000002;
constexpr ULONG SFGAO_CANLINK = 0x00000004;
constexpr ULONG SFGAO_CANRENAME = 0x00000010;
constexpr ULONG SFGAO_CANDELETE = 0x00000020;
constexpr ULONG SFGAO_SHARE = 0x00020000;
constexpr ULONG SFGAO_FILESYSTEM = 0x40000000;
constexpr ULONG SFGAO_FOLDER = 0x20000000;
constexpr ULONG SFGAO_HASSUBFOLDER = 0x80000000;

constexpr DWORD SHCONTF_FOLDERS = 0x20;
constexpr DWORD SHCONTF_NONFOLDERS = 0x40;
constexpr DWORD SHCONTF_INCLUDEHIDDEN = 0x80;

// A list owned by its holder, freed with the shell allocator.
struct IDListDeleter {
  void operator()(ITEMIDLIST* pidl) const { FreeIDList(pidl); }
};
using IDListPtr = std::unique_ptr<ITEMIDLIST, IDListDeleter>;

class ShellFolder {
 public:
  // The root of the namespace.
  static std::shared_ptr<ShellFolder> GetDesktopFolder();

  bool IsRoot() const { return m_path.empty(); }
  // The folder's Windows-form path with its trailing backslash; "" for the root.
  const std::string& GetPath() const { return m_path; }

  // Root only: the absolute ID list of an existing folder given by its Windows-form path (a
  // drive among the offered roots, then existing folders); null otherwise.
  IDListPtr ParseDisplayName(const std::string& path) const;
  // The folder of a child (a one-item list); null when it is no folder of this one.
  std::shared_ptr<ShellFolder> BindToObject(LPCITEMIDLIST child) const;
  // The children of the kinds flags asks for (SHCONTF_...), in the order the folder lists them.
  std::vector<IDListPtr> EnumObjects(DWORD flags) const;
  // The attributes of a child among requested; 0 when it does not exist.
  ULONG GetAttributesOf(LPCITEMIDLIST child, ULONG requested) const;
  // The child's name as the user sees it: a drive's native root, a folder's own name.
  bool GetDisplayNameOf(LPCITEMIDLIST child, std::string* name) const;
  // Orders two children: drives by letter, folders by name without regard to case. False when
  // an item cannot be read (the order is then unknown).
  bool CompareIDs(LPCITEMIDLIST a, LPCITEMIDLIST b, int* order) const;

 private:
  explicit ShellFolder(std::string path) : m_path(std::move(path)) {}
  // The Windows-form path of a child; "" when it has no name.
  std::string ChildPath(LPCITEMIDLIST child) const;

  std::string m_path;
};

// The display name of folder's child (normal form) into name, limited to 259 bytes in code
// page 932; FALSE on failure.
BOOL GetItemDisplayName(const ShellFolder* folder, LPCITEMIDLIST child, std::string* name);
// The Windows-form path of an absolute list (the drive root keeps its backslash); FALSE for the
// root and for a path of 260 bytes or more in code page 932.
BOOL SHGetPathFromIDList(LPCITEMIDLIST absolute, std::string* path);
