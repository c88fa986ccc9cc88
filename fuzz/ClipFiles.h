#pragma once
// A picture's record names two files in the program's own clip folder (a copy of its working
// copy and its preview); a reader takes no other. The folder's name is made when the process
// runs, so inputs write "{clip}" and "{preview}" where a record names them, and the harness puts
// in the files it made: a small picture for both, removed when the run ends. Every write of a
// picture makes two new clip files: a harness removes them once it has read the record back, and
// compares two writes with their names as marks.
#include <cstdlib>
#include <string>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "foundation/Folders.h"
#include "foundation/TempFolders.h"
#include "platform/Fs.h"
#include "platform/Types.h"

namespace clipfiles {

struct Files {
  std::string clip, preview;
  Files() {
    // Made read-only, as every new temporary file is.
    if (!CreateTempClipFile(&clip, TRUE) || !CreateTempClipFile(&preview, TRUE) ||
        !fs::SetReadOnly(clip, false) || !fs::SetReadOnly(preview, false))
      std::abort();
    // The preview as the program writes it, a 32-bit work file.
    CImage picture;
    if (!picture.Create(40, 30)) std::abort();
    picture.FillRect(0, 0, 20, 30, 0x2080F0);
    if (picture.SaveBMP(clip) != IMG_OK || picture.SaveBMP(preview) != IMG_OK) std::abort();
  }
  // With the instance's folder, where the pictures read took their working copies.
  ~Files() {
    for (const std::string* name : {&clip, &preview})
      if (!name->empty()) DeleteFileForce(*name);
    DeleteInstanceWorkFolders();
  }
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;
};

inline const Files& Made() {
  static const Files files;
  return files;
}

// The input with the clip files' names in place of their marks.
inline std::string WithClipFiles(std::string bytes) {
  const std::pair<const char*, const std::string*> marks[] = {{"{clip}", &Made().clip},
                                                              {"{preview}", &Made().preview}};
  for (const auto& [mark, name] : marks) {
    const std::string m = mark;
    for (std::size_t at = bytes.find(m); at != std::string::npos; at = bytes.find(m, at + name->size()))
      bytes.replace(at, m.size(), *name);
  }
  return bytes;
}

// The record bytes a write made, with each clip file they name removed (the harness's own
// stay) and its name made a mark.
inline std::string WithoutWrittenClipFiles(std::string bytes) {
  std::string folder;
  if (!GetTempClipFolder(&folder, FALSE)) return bytes;
  for (std::size_t at = bytes.find(folder); at != std::string::npos; at = bytes.find(folder, at + 1)) {
    const std::size_t end = bytes.find('\n', at);
    const std::string name = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (name != Made().clip && name != Made().preview) DeleteFileForce(name);
    bytes.replace(at, name.size(), "{clip}");
  }
  return bytes;
}

}  // namespace clipfiles
