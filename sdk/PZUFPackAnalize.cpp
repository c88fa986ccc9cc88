/*
 * Gathers the files a package will hold into numbered groups, starting from a list of layouts or
 * from a set file. Both public analyses empty the groups, refuse a target that exists and send
 * each layout through AnalyzeLayout, which opens it with the SDK and passes the layout and the
 * files it names to AddFile. AddFile keeps names unique across the groups. The first error ends
 * the run and empties the groups again, so GetFileCount and GetFile show a complete result or
 * nothing.
 */
#include "sdk/PZUFPackAnalize.h"

#include <memory>
#include <new>
#include <string>

#include "package/FileSystemUtil.h"
#include "package/PackageName.h"
#include "package/PathUtil.h"
#include "package/ResolvePath.h"
#include "package/ResultCodes.h"
#include "platform/Codepage.h"
#include "sdk/USMParser.h"
#include "sdk/ZUFDrawObject.h"
#include "sdk/ZUF_SDK_PACK.h"

using package_format::kGroupCount;
using package_format::kNameSize;

namespace {

// A file, not a folder, is there (names differing only in case count; a pattern names nothing).
bool FileIsThere(const char* path) { return PathExists(path) && !IsFolder(path); }

// A folder counts as well, so a package path taken by a folder is refused too.
bool IsThere(const PathBuffer* path) { return path && !path->IsEmpty() && PathExists(path->path); }

// The file name of a path in the form the package's name table holds it; false when the path is
// unusable or the name cannot be a package name.
int PackageNameOf(const PathBuffer& path, std::string* cp932Name) {
  if (!IsUsablePath(path.path)) return SDKERR_INVALID_ARGUMENT;
  char name[PathBuffer::kCapacity];
  if (GetFileNamePart(path.path, name, sizeof name) != SDKERR_OK) return SDKERR_INVALID_ARGUMENT;
  // Collected and new files both pass through this conversion, so AddFile compares names in their
  // stored form, not as the disk spells them.
  if (!IsSafeEntryName(name) || !cp932::ToStoredName(name, cp932Name)) return SDKERR_INVALID_ARGUMENT;
  return SDKERR_OK;
}

}  // namespace

void PZUFPackAnalize::Reset() {
  for (auto& group : m_groups) group.clear();
}

int PZUFPackAnalize::GetFileCount(int group) const {
  if (group < 0 || group >= kGroupCount) return 0;
  return static_cast<int>(m_groups[group].size());
}

int PZUFPackAnalize::GetFile(int group, int index, PathBuffer* out) const {
  if (group < 0 || group >= kGroupCount || index < 0 || index >= GetFileCount(group)) return PKGERR_GROUP_RANGE;
  if (!out) return PKGERR_NULL_ARGUMENT;
  *out = m_groups[group][static_cast<std::size_t>(index)];
  return SDKERR_OK;
}

int PZUFPackAnalize::AddFile(int group, PathBuffer path) {
  std::string name;
  const int rc = PackageNameOf(path, &name);
  if (rc != SDKERR_OK) return rc;
  // The length is that of the converted CP932 name, which can differ from its length on disk.
  if (name.size() > kNameSize - 1) return PKGERR_NAME_TOO_LONG;
  // All groups are searched, not just the target group: a sound in group 1 and a picture in group
  // 3 may not share a name either. A file already collected stays in its first group, whatever
  // group is asked for now.
  for (const auto& collected : m_groups) {
    for (const PathBuffer& other : collected) {
      std::string otherName;
      if (PackageNameOf(other, &otherName) != SDKERR_OK || !Cp932NamesEqualNoCase(name, otherName)) continue;
      // The same file used twice (a picture on several pages) is packed once, where it came first.
      if (IsSamePath(path.path, other.path)) return SDKERR_OK;
      // Two different files whose names differ at most in case, such as a\x.jpg and b\X.JPG,
      // cannot both go in.
      return PKGERR_NAME_CLASH;
    }
  }
  if (group < 0 || group >= kGroupCount) return PKGERR_GROUP_RANGE;
  m_groups[group].push_back(path);
  return SDKERR_OK;
}

int PZUFPackAnalize::AnalyzeLayouts(int count, const PathBuffer* paths, PathBuffer packagePath) {
  Reset();
  if (count < 1 || !paths) return PKGERR_NULL_ARGUMENT;
  if (IsThere(&packagePath)) return PKGERR_TARGET_EXISTS;
  int rc = SDKERR_OK;
  for (int i = 0; i < count && rc == SDKERR_OK; ++i) {
    rc = FileIsThere(paths[i].path) ? AnalyzeLayout(paths[i]) : PKGERR_NULL_ARGUMENT;
  }
  // Layouts before the failing one have already added their files; dropping them keeps a partial
  // list from being packed.
  if (rc != SDKERR_OK) Reset();
  return rc;
}

int PZUFPackAnalize::AnalyzeLayoutSet(const PathBuffer* setFile, const PathBuffer* packagePath) {
  Reset();
  if (!setFile || !packagePath) return PKGERR_NULL_ARGUMENT;
  if (IsThere(packagePath)) return PKGERR_TARGET_EXISTS;
  if (!FileIsThere(setFile->path)) return PKGERR_NULL_ARGUMENT;
  const int rc = AnalyzeSet(*setFile);
  if (rc != SDKERR_OK) Reset();
  return rc;
}

int PZUFPackAnalize::AnalyzeSet(const PathBuffer& setFile) {
  USMParser parser(setFile.path);
  int rc = parser.ParseFile(nullptr);
  if (rc != SDKERR_OK) return rc;
  BYTE major = 0;
  if (parser.GetRevisionMajor(&major) != SDKERR_OK) return PKGERR_KEY_MISSING;
  if (major != 1) return PKGERR_SET_REVISION;
  // The set file goes in before its thumbnail and pages, so it is the first entry of group 1.
  if ((rc = AddFile(1, setFile)) != SDKERR_OK) return rc;

  std::string thumbnail;
  // A set without a thumbnail, or with an empty one, is accepted; one that is named but cannot be
  // found ends the analysis.
  if (parser.GetValue("HEADER", "HdDSCThumbnail", &thumbnail, 255, -1, true) && !thumbnail.empty()) {
    PathBuffer folder = setFile;
    // GetFolderOfPath cuts the path in place, so it works on a copy and setFile stays whole for
    // finding the pages.
    if ((rc = GetFolderOfPath(folder.path)) != SDKERR_OK) return rc;
    PathBuffer resolved;
    if (ResolvePath(thumbnail.c_str(), folder.path, &resolved) != SDKERR_OK || !FileIsThere(resolved.path)) {
      return PKGERR_SET_PAGE_MISSING;
    }
    if ((rc = AddFile(1, resolved)) != SDKERR_OK) return rc;
  }

  int count = 0;
  if (parser.GetCount(&count) != SDKERR_OK) return PKGERR_KEY_MISSING;
  for (int i = 0; i < count; ++i) {
    char name[USMParser::kFileNameCapacity];
    if (parser.GetFileName(i, name) != SDKERR_OK) return PKGERR_KEY_MISSING;
    // Pages are looked for beside the set file.
    PathBuffer page = setFile;
    ReplaceFileName(&page, name);
    if (!FileIsThere(page.path)) return PKGERR_SET_PAGE_MISSING;
    if ((rc = AnalyzeLayout(page)) != SDKERR_OK) return rc;
  }
  return SDKERR_OK;
}

int PZUFPackAnalize::AnalyzeLayout(PathBuffer layoutPath) {
  // Each layout gets its own SDK object, released on every return path. The nothrow form lets a
  // failed allocation come back as an error code.
  std::unique_ptr<ZUF_SDK_PACK> sdk(new (std::nothrow) ZUF_SDK_PACK);
  if (!sdk) return SDKERR_GENERAL;
  // The SDK receives the address of this method's own copy, so the caller's path cannot be altered
  // through it.
  int rc = sdk->OpenLayout(&layoutPath);
  if (rc != SDKERR_OK) return rc;
  if ((rc = AddFile(0, layoutPath)) != SDKERR_OK) return rc;
  ZUFLayoutHeader header;
  if ((rc = sdk->GetLayoutHeader(&header)) != SDKERR_OK) return rc;

  // A referenced file goes in under the path the SDK resolved for it when it opened the layout.
  const auto addReferenced = [&](const char* written, const PathBuffer& resolved, int group) -> int {
    // An empty name means the layout refers to no such file, which is no error. A name without a
    // file behind it is one, since the package would lack a part its layout asks for.
    if (written[0] == '\0') return SDKERR_OK;
    if (resolved.IsEmpty() || !FileIsThere(resolved.path)) return PKGERR_REFERENCED_FILE_MISSING;
    return AddFile(group, resolved);
  };
  char written[ZUF_SDK_PACK::kNameCapacity];
  sdk->GetThumbnailFile(written);
  // Thumbnails go to group 2, sounds to group 1 and pictures to group 3, while the layout itself
  // went to group 0.
  if ((rc = addReferenced(written, header.thumbnail, 2)) != SDKERR_OK) return rc;
  sdk->GetSoundFile(written);
  if ((rc = addReferenced(written, header.sound, 1)) != SDKERR_OK) return rc;

  for (int i = 0; i < header.objectCount; ++i) {
    ZUFObjectInfo info;
    if ((rc = sdk->GetObjectInfo(i, &info)) != SDKERR_OK) return rc;
    if (info.kind != ZUFDrawObject::kPicture) continue;
    // The buffer is shared by all objects, so it is emptied first; otherwise a name left from the
    // previous picture could be taken for this one's.
    written[0] = '\0';
    if ((rc = sdk->GetPictureFile(i, written)) != SDKERR_OK) return rc;
    if ((rc = addReferenced(written, info.picture.picturePath, 3)) != SDKERR_OK) return rc;
  }
  return SDKERR_OK;
}
