// The clipboard form of an image: the path of a 32-bit work file in the temporary clip folder.
#include <string>

#include "ImageProcessing/Image.h"
#include "foundation/TempFolders.h"
#include "platform/Archive.h"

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
  const std::string file = GetOwnTempClipFile(path);
  if (!file.empty()) LoadBMP(file);
}
