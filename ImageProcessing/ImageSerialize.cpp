// The clipboard form of an image: the path of a 32-bit work file in the temporary clip folder.
#include <string>
#include <vector>

#include "ImageProcessing/Image.h"
#include "foundation/Paths.h"
#include "foundation/TempFolders.h"
#include "platform/archive.h"
#include "platform/fs.h"

namespace {

// An absolute Windows-form path with "/" taken as "\", empty and "." components dropped and
// ".." resolved; "" when the path is not absolute or ".." would climb above the drive.
std::string CanonicalPath(const std::string& path) {
  if (path.size() < 3 || path[1] != ':' || (path[2] != '\\' && path[2] != '/')) return "";
  const char drive = path[0];
  if (!((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z'))) return "";
  std::vector<std::string> parts;
  std::string part;
  auto flush = [&]() -> bool {
    if (part == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
    return true;
  };
  for (std::size_t i = 3; i < path.size(); ++i) {
    const char c = path[i];
    if (c == '\\' || c == '/') {
      if (!flush()) return "";
    } else {
      part += c;
    }
  }
  if (!flush()) return "";
  std::string out(1, drive);
  out += ":";
  for (const std::string& p : parts) out += "\\" + p;
  if (parts.empty()) out += "\\";
  return out;
}

// The canonical form of path when it names a regular file (not a link) lying directly in the
// temporary clip folder, both paths made canonical first; else "". Clipboard data can come
// from any program, so nothing else is read.
std::string OwnClipFile(const std::string& path) {
  std::string folder;
  if (!GetTempClipFolder(&folder, FALSE)) return "";
  const std::string canonicalFolder = CanonicalPath(folder);
  const std::string canonicalFile = CanonicalPath(path);
  if (canonicalFolder.empty() || canonicalFile.empty()) return "";
  if (!PathEqualsNoCase(GetFolderPart(canonicalFile), canonicalFolder)) return "";
  if (GetFileNamePart(canonicalFile, TRUE).empty()) return "";
  fs::FileInfo info;
  if (!fs::GetFileInfo(canonicalFile, &info, false)) return "";
  if (info.isLink || info.isDirectory) return "";
  return canonicalFile;
}

}  // namespace

void CImage::Serialize(CArchive& archive) {
  if (archive.IsStoring()) {
    std::string path;
    if (CreateTempClipFile(&path, TRUE)) SaveBMP(path);
    archive.WriteString(path + "\n");
    return;
  }
  std::string path;
  Release();
  if (!archive.ReadString(&path)) return;
  const std::string file = OwnClipFile(path);
  if (!file.empty()) LoadBMP(file);
}
