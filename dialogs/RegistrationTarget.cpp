/*
 * Builds the file paths for registering a layout and judges whether a card still has room. The
 * functions keep no state. IsCardFull touches no disk and relies on the count it is given, which
 * CountCardFrames can supply for one kind of file.
 */
#include "dialogs/RegistrationTarget.h"

#include "platform/AsciiCase.h"
#include "platform/FsFind.h"

namespace {

bool EndsWithNoCase(const std::string& name, const char* suffix) {
  const std::string s(suffix);
  // The size test comes first because substr would throw on a start position that wrapped below
  // zero.
  return name.size() >= s.size() && ascii::EqualsNoCase(name.substr(name.size() - s.size()), s);
}

}  // namespace

std::string RegistrationTargetPath(int mode, const std::string& sharedFolder,
                                   const std::string& drive, const std::string& name,
                                   bool cameraSet) {
  // With drive "E:\", mode 1 and name "ABC", a single frame gives "E:\MVUDL\ABC.usd".
  const std::string folder = mode == 0 ? sharedFolder + "\\" : drive + kCardFrameFolder;
  return folder + name + (cameraSet ? "_0.usm" : ".usd");
}

std::vector<std::string> FrameSetPagePaths(const std::string& folder, const std::string& name) {
  std::vector<std::string> pages;
  pages.reserve(kFrameSetPageSuffixes.size());
  for (const char* suffix : kFrameSetPageSuffixes)
    pages.push_back(folder + "\\" + name + suffix + ".usd");
  return pages;
}

int CountCardFrames(const std::string& drive, bool frameSets) {
  fs::FindFile find;
  if (!find.First(drive + kCardFrameFolder + "*.*")) return 0;
  int count = 0;
  do {
    const fs::FindData& d = find.Data();
    if (d.isDirectory) continue;
    if (EndsWithNoCase(d.name, frameSets ? ".usm" : ".usd")) ++count;
  } while (find.Next());
  return count;
}

// In mode 1 a set passes at 92 files, since 92 + 8 = 100, and is refused at 93.
bool IsCardFull(int mode, int count, bool cameraSet) {
  // A set written as single frames brings its eight pages.
  if (mode == 1) return count >= kCardFrameLimit || (cameraSet && count > kCardFrameLimit - 8);
  if (mode == 2) return cameraSet && count >= kCardFrameLimit;
  return false;
}
