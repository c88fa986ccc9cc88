/*
 * Reads the title, paper and first thumbnail of a package while it is open for the length of one
 * call. ReadPackagePreview clears the result, opens the package, asks for its kind and then takes
 * the single-layout or the set branch; both get the picture through CopyThumbnail. A missing
 * thumbnail is no failure: its path merely stays empty.
 */
#include "dialogs/PackagePreview.h"

#include <cstring>
#include <vector>

#include "Script/LocalizeScript.h"
#include "app/PaperNames.h"
#include "foundation/Folders.h"
#include "platform/FsSystem.h"
#include "sdk/PackageZUF.h"

namespace {

constexpr int kCameraPaperTextId = 247;

// Stops at the field's size, so a name that fills its field without a terminating zero is not read
// past the end.
std::string Text(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// Page 0's thumbnail, copied into the work folder; "" when it has none or it cannot be copied.
std::string CopyThumbnail(PackageZUF& package, const std::string& packagePath,
                          const std::string& workFolder, const std::string& name) {
  PackageFileCounts counts;
  if (package.GetLayoutFileCounts(0, &counts) != 0 || counts.thumbnails < 1) return {};
  PackageFileEntry entry;
  if (package.GetFileEntry(0, PackageZUF::kThumbnail, 0, &entry) != 0 || entry.size == 0) return {};
  // The size comes from the package's table: nothing is allocated beyond what the file holds.
  if (entry.size > GetFileLength(packagePath)) return {};
  std::vector<unsigned char> bytes(entry.size);
  if (package.ReadFileData(0, PackageZUF::kThumbnail, 0, bytes.data(), entry.size) != 0) return {};
  if (workFolder.empty()) return {};
  std::string file;
  // With a given name, a later preview into the same folder uses the same path; without one, each
  // call asks for a new file.
  if (name.empty()) {
    if (!fs::GetTempFileName(workFolder, "jpg", &file)) return {};
  } else {
    file = workFolder + "\\" + name;
  }
  if (!WriteBufferToFile(file, bytes.data(), entry.size)) return {};
  return file;
}

std::string CameraPaperText() {
  std::string text;
  CLocalizeScript script;
  // The caption may be partly filled on failure, so an unavailable text is shown as empty.
  if (!script.GetCaption(kCameraPaperTextId, &text)) text.clear();
  return text;
}

}  // namespace

bool ReadPackagePreview(const std::string& path, bool anySet, const std::string& workFolder,
                        const std::string& thumbnailName, PackagePreview* out) {
  if (!out) return false;
  *out = PackagePreview();
  PackageZUF package;
  PathBuffer packagePath;
  if (!packagePath.Set(path) || package.Open(packagePath) != 0) return false;
  char kind = 0;
  if (package.GetPackageType(&kind) != 0) return false;
  char name[PackageZUF::kNameBufferSize] = {};
  if (kind == 0) {
    ZUFLayoutHeader header;
    // When this query fails the function still returns true, with an empty title and paperId left
    // at -1.
    if (package.GetLayoutInfo(0, name, &header) == 0) {
      out->title = Text(header.title, sizeof header.title);
      out->paperId = PaperIdFromName(Text(header.paperName, sizeof header.paperName));
      out->paperName = GetPaperSizeName(out->paperId);
      out->thumbnail = CopyThumbnail(package, path, workFolder, thumbnailName);
    }
    return true;
  }
  // Kind 1 without anySet falls through to the final false, with the result already cleared.
  if (kind == 2 || (kind == 1 && anySet)) {
    ZUFLayoutHeader setHeader;
    PackageSetInfo info;
    if (package.GetLayoutSetInfo(name, &setHeader, &info) != 0) return false;
    out->title = Text(setHeader.title, sizeof setHeader.title);
    // The paper text is set once a page answers, so a set with count 0 has none. If count is 3 and
    // page 1 fails, the text and thumbnail from page 0 are kept and the result is still true.
    for (int page = 0; page < info.count; ++page) {
      ZUFLayoutHeader header;
      // A failed query closes the package, so no later page can answer.
      if (package.GetLayoutInfo(page, name, &header) != 0) break;
      out->paperName = CameraPaperText();
      if (page == 0) out->thumbnail = CopyThumbnail(package, path, workFolder, thumbnailName);
    }
    return true;
  }
  return false;
}
