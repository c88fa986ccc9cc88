#pragma once
// Lists the files of a folder that match a name pattern, optionally with those of every subfolder.
// A recursive walk is depth first: the files of the subfolders come before those of the folder
// itself. Links are never followed: a linked folder is not entered and a linked file not listed.
// A save's helpers (SaveJournal.h: its staging folder, the folders it sets old files aside in,
// its journal) are passed over: what a save under way or cut off holds is no frame of its own.
// Entries come in name order, so results do not depend on the order the disk keeps them in.
#include <string>
#include <vector>

#include "package/PathBuffer.h"

class LayoutFileEnumerator {
 public:
  struct FoundFile {
    std::string name;  // as it is on disk
    PathBuffer path;   // folder and name, Windows form
    bool readOnly = false;
  };

  // The folder (a backslash is appended when missing), the pattern ("*.usd") and the walk.
  LayoutFileEnumerator(const char* folder, const char* pattern, bool recursive);

  // Lists the files and moves the read position to the start. A file whose full path would be
  // longer than a PathBuffer holds is left out.
  void Enumerate();
  // The next listed file; false at the end.
  bool Next(FoundFile* file);
  int GetCount() const { return static_cast<int>(m_files.size()); }

 private:
  void ListFolder(const std::string& folder);

  std::string m_folder;
  std::string m_pattern;
  bool m_recursive = false;
  std::vector<FoundFile> m_files;
  std::size_t m_position = 0;
};
