#pragma once
// The frame's own files in its companion folder give way to the ones a save staged, in a way
// that can be taken back: the old files are first set aside in a folder inside the companion
// folder (the same file system, whatever is mounted there), then the new ones are moved in.
// Until Keep is called, destruction (a failure of any later step, the frame file's own replace
// included) removes the new files and puts the old ones back, so the folder is as it was. A
// companion folder that refuses any of it fails before the frame file is touched.
#include <string>
#include <vector>

class CompanionFolderSwap {
 public:
  CompanionFolderSwap() = default;
  ~CompanionFolderSwap();
  CompanionFolderSwap(const CompanionFolderSwap&) = delete;
  CompanionFolderSwap& operator=(const CompanionFolderSwap&) = delete;

  // The files of fresh take the place of the frame files ("Image<nnn>.jpg/.eff", the
  // thumbnail) of companion, which is made when missing; the user's other files stay. A step
  // that fails throws its fs::WriteFailure, naming a path in companion, once every step made so
  // far has been taken back.
  void Install(const std::string& fresh, const std::string& companion);
  // The new files stay; the old ones set aside are deleted.
  void Keep();

  // Whether name is one of the files a save writes into a companion folder.
  static bool IsFrameFile(const std::string& name);

 private:
  void Undo();

  std::string m_companion;
  std::string m_aside;  // the folder inside companion that holds the old files
  bool m_createdCompanion = false;
  std::vector<std::string> m_setAside;   // names moved into m_aside
  std::vector<std::string> m_installed;  // names moved into m_companion
};
