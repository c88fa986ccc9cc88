// The picture chooser's folder namespace: ID lists as bytes (sizes, joins, copies, allocation
// failures), names that have an item ID, and paths parsed into lists and back.
#include "dialogs/FolderNamespace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/ModalServices.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"
#include "tests/foundation/FakeModalServices.h"

namespace {

// The raw bytes of a list including its two-byte end mark. The length is passed explicitly because
// the size fields contain zeros that would cut a C string short.
std::string Bytes(LPCITEMIDLIST pidl) {
  return std::string(reinterpret_cast<const char*>(pidl), GetIDListSize(pidl));
}

// A list of the names, made by joining one-item lists.
IDListPtr List(std::initializer_list<const char*> names) {
  // Two bytes hold just the end mark, so this starts as an empty list, and List({}) returns it as
  // it is. In the loop the join is finished before reset frees the old list.
  IDListPtr list(AllocIDList(2));
  for (const char* name : names) {
    IDListPtr item(MakeItemIDList(name));
    list.reset(ConcatIDLists(list.get(), item.get()));
  }
  return list;
}

// Refuses every request, to reach the paths that run out of memory. Free only counts, as there is
// never a block of its own to release.
class FailingAllocator : public ShellAllocator {
 public:
  void* Alloc(std::size_t) override { return nullptr; }
  void Free(void*) override { ++frees; }
  int frees = 0;
};

TEST(FolderNamespaceTest, AnItemIsItsSizeAndItsNameAsSpelledOnDisk) {
  IDListPtr item(MakeItemIDList("写真\u301C"));
  ASSERT_NE(item, nullptr);
  // 2 size bytes + 9 UTF-8 name bytes, then the list's two zero bytes.
  EXPECT_EQ(Bytes(item.get()), std::string("\x0b\x00\xe5\x86\x99\xe7\x9c\x9f\xe3\x80\x9c\x00\x00", 13));
  // The name must come back byte for byte, in UTF-8, although the name is also required to have a
  // code page 932 form.
  std::string name;
  EXPECT_TRUE(GetItemName(item.get(), &name));
  EXPECT_EQ(name, "写真\u301C");
  EXPECT_EQ(GetNextItemID(GetNextItemID(item.get())), nullptr);  // the end has no next item

  EXPECT_EQ(MakeItemIDList(""), nullptr);
  EXPECT_EQ(MakeItemIDList("\xF0\x9F\x98\x80"), nullptr);  // no code page 932 form
  EXPECT_EQ(MakeItemIDList("x\u00A5"), nullptr);             // the frame files read ¥ as '\\'
}

TEST(FolderNamespaceTest, ListSizesJoinsAndCopies) {
  IDListPtr a = List({"Z:\\", "home"});
  IDListPtr b = List({"pics"});
  ASSERT_TRUE(a && b);
  EXPECT_EQ(GetIDListSize(nullptr), 0u);
  // "Z:\" takes 2 size bytes and 3 name bytes, "home" takes 2 and 4, and the end mark adds 2: 13
  // bytes in all.
  EXPECT_EQ(GetIDListSize(a.get()), 5u + 6u + 2u);

  const struct {
    const char* why;
    LPCITEMIDLIST first;
    LPCITEMIDLIST second;
    std::string bytes;
  } joins[] = {
      {"a null first list copies the second", nullptr, b.get(), Bytes(b.get())},
      {"both lists in order", a.get(), b.get(),
       Bytes(a.get()).substr(0, GetIDListSize(a.get()) - 2) + Bytes(b.get())},
      {"a null second list still ends the result", a.get(), nullptr, Bytes(a.get())},
      {"two null lists make an empty one", nullptr, nullptr, std::string(2, '\0')},
  };
  // Joining drops the first list's end mark and keeps the second's: 13 - 2 bytes of a, then the 8
  // of b, give 19.
  for (const auto& j : joins) {
    SCOPED_TRACE(j.why);
    IDListPtr joined(ConcatIDLists(j.first, j.second));
    ASSERT_NE(joined, nullptr);
    // Even with nothing to put in front, the result is a new block. Returning the second list
    // itself would have two owners free the same memory.
    EXPECT_NE(joined.get(), j.second);
    EXPECT_EQ(Bytes(joined.get()), j.bytes);
  }

  // Copies the first item only and ends it as a list of its own, so "home" is left behind. An
  // empty list has no item to copy and gives null.
  IDListPtr first(CopyItemID(GetShellAllocator(), a.get()));
  EXPECT_EQ(Bytes(first.get()), Bytes(List({"Z:\\"}).get()));
  IDListPtr empty(AllocIDList(2));
  EXPECT_EQ(CopyItemID(GetShellAllocator(), empty.get()), nullptr);
}

TEST(FolderNamespaceTest, AllocationFailuresGiveNull) {
  FailingAllocator failing;
  // Built with the default allocator, so that the failures below come from the call under test and
  // not from its input.
  IDListPtr b = List({"pics"});
  EXPECT_EQ(AllocIDList(8, &failing), nullptr);
  EXPECT_EQ(ConcatIDLists(nullptr, b.get(), &failing), nullptr);
  EXPECT_EQ(CopyItemID(&failing, b.get()), nullptr);
  EXPECT_EQ(MakeItemIDList("x", &failing), nullptr);
}

TEST(FolderNamespaceTest, PathsParseIntoListsOfExistingFoldersAndBack) {
  FakeModalServices modal;
  // Z: is the only drive offered, which is why C:\Windows is refused below and the root lists
  // exactly one entry.
  modal.drives = {DriveRoot{"Z:\\", DRIVE_FIXED}};
  const std::string base = zuftest::TempFolder() + "/Pictures";
  zuftest::WriteNativeFile(base + "/Trip/a.jpg", "x");
  const std::string windows = fs::FromNativePath(base);
  std::shared_ptr<ShellFolder> desktop = ShellFolder::GetDesktopFolder();

  IDListPtr trip = desktop->ParseDisplayName(windows + "\\Trip");
  ASSERT_NE(trip, nullptr);
  std::string path;
  EXPECT_TRUE(SHGetPathFromIDList(trip.get(), &path));
  EXPECT_EQ(path, windows + "\\Trip");

  // Z-drive paths are checked against the disk, and only folders pass. The parent step is refused
  // although "Trip\..\Trip" leads to a folder that exists: steps are not resolved, so a list has
  // no second spelling for the same folder.
  const struct {
    const char* why;
    std::string path;
  } refused[] = {
      {"a missing folder", windows + "\\Gone"},
      {"a file", windows + "\\Trip\\a.jpg"},
      {"a drive that is not offered", "C:\\Windows"},
      {"a parent step", windows + "\\Trip\\..\\Trip"},
      {"no path", ""},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.why);
    EXPECT_EQ(desktop->ParseDisplayName(r.path), nullptr);
  }

  // The root lists the drives; a drive shows its native root.
  std::vector<IDListPtr> drives = desktop->EnumObjects(SHCONTF_FOLDERS);
  // Asserted, not expected, because drives[0] is read next.
  ASSERT_EQ(drives.size(), 1u);
  std::string shown;
  EXPECT_TRUE(GetItemDisplayName(desktop.get(), drives[0].get(), &shown));
  EXPECT_EQ(shown, "/");
  EXPECT_FALSE(SHGetPathFromIDList(List({}).get(), &path));  // the root is no file-system folder
}

}  // namespace
