#pragma once
// Collects the layout scripts ("*.usd") of a folder, optionally with its subfolders.
#include <vector>

#include "package/PathBuffer.h"

class ZUFFileSearch {
 public:
  ZUFFileSearch() = default;
  virtual ~ZUFFileSearch() = default;

  // Replaces the collection. 6104 when the folder does not exist (count 0), else 0 with the count
  // of collected paths, depth first as LayoutFileEnumerator lists them; 5000 for anything
  // unexpected.
  int Collect(int* count, const char* folder, bool recursive);
  int GetCount() const { return static_cast<int>(m_paths.size()); }
  // The i-th collected path; 6101 outside the collected range.
  int GetPath(int i, PathBuffer* path) const;

 private:
  std::vector<PathBuffer> m_paths;
};
