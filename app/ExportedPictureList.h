#pragma once
// The temporary picture files a save writes before its script is filled: one path per
// exported item, appended in item order from the front-most item backwards. The caller makes
// and empties the list; the export only appends. The script writers copy each file under its
// final name in the companion folder and delete it.
#include <string>
#include <vector>

#include "platform/Types.h"

class ExportedPictureList {
 public:
  void Add(const std::string& path) { m_paths.push_back(path); }
  int GetSize() const { return static_cast<int>(m_paths.size()); }
  BOOL IsEmpty() const { return m_paths.empty() ? TRUE : FALSE; }
  // "" outside the list.
  std::string GetAt(int index) const;
  void RemoveAll() { m_paths.clear(); }

  // Moves file index to target: renamed when no file has that name yet, else copied onto it
  // (replacing it) and the temporary file deleted. FALSE, with the temporary file kept, when
  // index lies outside the list or the move fails.
  BOOL MoveTo(int index, const std::string& target) const;

 private:
  std::vector<std::string> m_paths;
};
