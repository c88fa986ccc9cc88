#pragma once
// What the layout lists show of a packaged frame (".fdp") without unpacking it: the title, the
// paper and the first page's thumbnail, which is copied out into a work folder.
#include <string>

struct PackagePreview {
  std::string title;
  std::string paperName;   // localized; text 247 for a frame set
  int paperId = -1;        // a single layout's paper id; -1 for a set or an unknown paper
  std::string thumbnail;   // the copied thumbnail; "" for none
};

// kind 0 (a single layout) and kind 2 (a camera frame set) are read; with anySet also kind 1
// (another frame set). A kind not read, or a package that cannot be opened, leaves out empty:
// FALSE. thumbnailName is the name of the file made in workFolder ("" for a new unique name
// beginning with "jpg"); a thumbnail whose packed size exceeds the package file is not copied.
bool ReadPackagePreview(const std::string& path, bool anySet, const std::string& workFolder,
                        const std::string& thumbnailName, PackagePreview* out);
