#pragma once
// What the packaged-save and registration dialogs propose from the document's current path: the
// frame name, and for the packaged save the target folder.
#include <functional>
#include <string>

// A frame-name check of the document: 0 accepts the name.
using FrameNameCheck = std::function<int(const std::string& name)>;

// The file title of a path ending in ".usd" or ".fdp" (a single frame) or ".usm" or ".fdp" (a
// camera set), extensions without regard to case, when check accepts it; a camera set's name is
// its first six characters. "" when there is none.
std::string ProposeFrameName(const std::string& path, bool cameraSet, const FrameNameCheck& check);

struct PackagedSaveProposal {
  std::string name;    // "" when none
  std::string folder;  // without a trailing '\'
};

// The packaged save's proposal. A path in a shared frame folder (inSharedFolder) is taken as the
// same file name in documentsFolder, so frames never go back there; the folder is the path's,
// or documentsFolder when there is no path.
PackagedSaveProposal ProposePackagedSave(const std::string& path, bool cameraSet,
                                         bool inSharedFolder, const std::string& documentsFolder,
                                         const FrameNameCheck& check);

// Whether a path lies in one of the shared frame folders a packaged file must stay out of: the
// photo-printing program's or a registered one, the current shared folder, the legacy one.
bool IsInSharedFrameFolder(const std::string& path);

// The user's documents folder without its trailing '\'; "" when unknown.
std::string DocumentsFolderWithoutSlash();
