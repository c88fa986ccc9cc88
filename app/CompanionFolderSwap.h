#pragma once
// The frame's own files in its companion folder give way to the ones a save staged: planned on
// the save, which sets the old ones ("Image<nnn>.jpg/.eff", the thumbnail) aside in a folder
// inside the companion folder (the same file system, whatever is mounted there) and then moves
// the new ones in, or makes the companion folder when it is missing. The user's other files,
// and the helpers of other saves, stay. A companion folder that refuses any of it fails the
// save while the frame file is still the old one, and every step is taken back.
#include <string>

class FrameSave;

class CompanionFolderSwap {
 public:
  // Plans the files of fresh (a staged folder) into companion on save.
  static void Plan(FrameSave* save, const std::string& fresh, const std::string& companion);

  // Whether name is one of the files a save writes into a companion folder.
  static bool IsFrameFile(const std::string& name);
};
