/*
 * Rebuilds, from the scripts inside a package, which entry belongs to which layout. Open closes
 * the old state, has m_info read the index, then runs ReadSet and ReadLayout until the first
 * nonzero code. Both readers fetch contents through ReadEntryBytes and turn written names into
 * entries through EntryFor, which looks them up in m_info, so the index must be loaded first.
 * ReadLayout appends in index order, which makes layout i the analysis of entry i in group 0.
 */
#include "sdk/PZUFUnpackAnalize.h"

#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "package/PathUtil.h"
#include "package/ResultCodes.h"
#include "package/TextUtil.h"
#include "platform/Fs.h"
#include "sdk/USMParser.h"
#include "sdk/ZUFDrawObject.h"
#include "sdk/ZUF_SDK_PACK.h"

namespace {

void ClearEntry(PackageFileEntry* entry) { *entry = PackageFileEntry{}; }

}  // namespace

// m_info is created once and only reset afterwards, never replaced, so GetPackageInfo can
// dereference it in a closed object too.
PZUFUnpackAnalize::PZUFUnpackAnalize() : m_info(std::make_unique<PZUFPackageInfo>()) {}
PZUFUnpackAnalize::~PZUFUnpackAnalize() { Close(); }

void PZUFUnpackAnalize::Close() {
  // Pointers handed out by GetLayout and GetSetParser end here.
  m_layouts.clear();
  m_info->Reset();
  m_setParser.reset();
  ClearEntry(&m_setFile);
  ClearEntry(&m_setThumbnail);
}

// The disk is asked at each call, so the answer can turn false while the analysed layouts are
// still in memory.
bool PZUFUnpackAnalize::IsOpen() const {
  const PathBuffer& path = m_info->GetPath();
  fs::FileInfo info;
  return !path.IsEmpty() && fs::GetFileInfo(path.path, &info) && !info.isDirectory;
}

int PZUFUnpackAnalize::Open(PathBuffer path) {
  // ReadLayout appends and ReadSet writes only when it meets a set file, so without this the
  // entries of the previous package would remain among the new ones.
  Close();
  int rc = SDKERR_OK;
  try {
    rc = m_info->Open(&path);
    if (rc == SDKERR_OK) rc = ReadSet();
    for (int i = 0; rc == SDKERR_OK && i < m_info->GetFileCount(0); ++i) rc = ReadLayout(i);
  } catch (const std::bad_alloc&) {
    rc = SDKERR_GENERAL;
  }
  if (rc != SDKERR_OK) Close();
  return rc;
}

int PZUFUnpackAnalize::EntryFor(const char* value, PackageFileEntry* entry) const {
  ClearEntry(entry);
  // A value without a backslash is all name; so is the rest of one whose only backslash is its
  // first character (the split leaves such a value alone).
  const char* name = value[0] == '\\' && std::strchr(value + 1, '\\') == nullptr ? value + 1 : value;
  // This must come before the split, which changes nothing when there is no folder part. "a.jpg"
  // and "\a.jpg" both keep the name "a.jpg" and an empty folder from here; for "pics\a.jpg" the
  // split replaces the whole value with its two parts.
  CopyTextCut(name, std::strlen(name), entry->name, sizeof entry->name);
  SplitAtLastBackslash(value, entry->folder, entry->name, sizeof entry->name);
  // The lookup uses the name alone; the folder part only decides where the file goes when it is
  // unpacked.
  return m_info->FindFile(entry->name, &entry->offset, &entry->size);
}

int PZUFUnpackAnalize::ReadEntryBytes(const PackageFileEntry& entry, std::vector<char>* bytes) const {
  // Open checked every entry against the package's length, so this never asks for more memory
  // than the file holds.
  if (entry.size > static_cast<DWORD>(INT_MAX)) return SDKERR_GENERAL;
  // An empty entry still gets one byte, so that data() can be passed on as a real pointer; the
  // size given with it stays 0.
  bytes->assign(entry.size > 0 ? entry.size : 1, '\0');
  if (entry.size == 0) return SDKERR_OK;
  return m_info->ReadFile(entry.name, bytes->data(), entry.size);
}

int PZUFUnpackAnalize::ReadSet() {
  for (int i = 0; i < m_info->GetFileCount(1); ++i) {
    char name[PackageFileEntry::kTextCapacity];
    int rc = m_info->GetEntryName(1, i, name, sizeof name);
    if (rc != SDKERR_OK) return rc;
    // Group 1 holds sounds and the camera thumbnail as well. The first set file ends the loop, and
    // a package without one is a success that leaves m_setParser null.
    if (!IsSetFileName(name)) continue;

    CopyTextCut(name, std::strlen(name), m_setFile.name, sizeof m_setFile.name);
    if ((rc = m_info->FindFile(name, &m_setFile.offset, &m_setFile.size)) != SDKERR_OK) return rc;
    std::vector<char> bytes;
    if ((rc = ReadEntryBytes(m_setFile, &bytes)) != SDKERR_OK) return rc;
    auto parser = std::make_unique<USMParser>();
    if ((rc = parser->ParseMemory(bytes.data(), m_setFile.size, nullptr)) != SDKERR_OK) return rc;

    std::string thumbnail;
    if (parser->GetValue("HEADER", "HdDSCThumbnail", &thumbnail, 255, -1, true) && !thumbnail.empty()) {
      if ((rc = EntryFor(thumbnail.c_str(), &m_setThumbnail)) != SDKERR_OK) return rc;
    }
    m_setParser = std::move(parser);
    return SDKERR_OK;
  }
  return SDKERR_OK;
}

// The layout is built in a local and appended as the last step, so a script that fails halfway
// never gets into m_layouts.
int PZUFUnpackAnalize::ReadLayout(int index) {
  auto sdk = std::make_unique<ZUF_SDK_PACK>();
  PZUFLayoutFileInfo layout;
  int rc = m_info->GetEntryName(0, index, layout.script.name, sizeof layout.script.name);
  if (rc != SDKERR_OK) return rc;
  if ((rc = m_info->FindFile(layout.script.name, &layout.script.offset, &layout.script.size)) != SDKERR_OK) {
    return rc;
  }
  std::vector<char> bytes;
  if ((rc = ReadEntryBytes(layout.script, &bytes)) != SDKERR_OK) return rc;
  // No folder: nothing in the script is resolved against a place on the disk.
  const PathBuffer noFolder;
  rc = sdk->OpenLayoutFromMemory(&noFolder, static_cast<int>(layout.script.size), bytes.data());
  if (rc != SDKERR_OK) return rc;
  if ((rc = sdk->GetLayoutHeader(&layout.header)) != SDKERR_OK) return rc;

  char written[ZUF_SDK_PACK::kNameCapacity];
  sdk->GetThumbnailFile(written);
  // An empty text means that the script names no such file, which is no error; a name that the
  // index lacks fails the whole Open.
  if (written[0] != '\0' && (rc = EntryFor(written, &layout.thumbnail)) != SDKERR_OK) return rc;
  sdk->GetSoundFile(written);
  if (written[0] != '\0' && (rc = EntryFor(written, &layout.sound)) != SDKERR_OK) return rc;

  for (int i = 0; i < layout.header.objectCount; ++i) {
    ZUFObjectInfo info;
    if ((rc = sdk->GetObjectInfo(i, &info)) != SDKERR_OK) return rc;
    if (info.kind != ZUFDrawObject::kPicture) continue;
    // Cleared for each picture so that a name left from the object before cannot be taken for this
    // one's.
    written[0] = '\0';
    if ((rc = sdk->GetPictureFile(i, written)) != SDKERR_OK) return rc;
    // Picture indexes count only pictures that name a file: for another kind, "a.jpg", an unnamed
    // picture and "b.jpg", index 1 is "b.jpg". A file used twice is listed twice.
    if (written[0] == '\0') continue;
    PackageFileEntry picture;
    if ((rc = EntryFor(written, &picture)) != SDKERR_OK) return rc;
    layout.pictures.push_back(picture);
  }
  m_layouts.push_back(std::move(layout));
  return SDKERR_OK;
}

const PZUFLayoutFileInfo* PZUFUnpackAnalize::GetLayout(int index) const {
  if (index < 0 || index >= GetLayoutCount()) return nullptr;
  return &m_layouts[static_cast<std::size_t>(index)];
}

int PZUFUnpackAnalize::GetLayoutEntry(int i, PackageFileEntry* entry) const {
  const PZUFLayoutFileInfo* layout = GetLayout(i);
  if (!layout) return PKGERR_INDEX_RANGE;
  if (!entry) return PKGERR_NULL_ARGUMENT;
  *entry = layout->script;
  return SDKERR_OK;
}

// A layout without a thumbnail answers 0 with an empty entry; the caller has to test the entry,
// not the code. The same holds for sounds.
int PZUFUnpackAnalize::GetThumbnailEntry(int i, PackageFileEntry* entry) const {
  const PZUFLayoutFileInfo* layout = GetLayout(i);
  if (!layout) return PKGERR_INDEX_RANGE;
  if (!entry) return PKGERR_NULL_ARGUMENT;
  *entry = layout->thumbnail;
  return SDKERR_OK;
}

int PZUFUnpackAnalize::GetSoundEntry(int i, PackageFileEntry* entry) const {
  const PZUFLayoutFileInfo* layout = GetLayout(i);
  if (!layout) return PKGERR_INDEX_RANGE;
  if (!entry) return PKGERR_NULL_ARGUMENT;
  *entry = layout->sound;
  return SDKERR_OK;
}

int PZUFUnpackAnalize::GetPictureEntry(int i, int j, PackageFileEntry* entry) const {
  const PZUFLayoutFileInfo* layout = GetLayout(i);
  if (!layout || j < 0 || j >= static_cast<int>(layout->pictures.size())) return PKGERR_INDEX_RANGE;
  if (!entry) return PKGERR_NULL_ARGUMENT;
  *entry = layout->pictures[static_cast<std::size_t>(j)];
  return SDKERR_OK;
}
