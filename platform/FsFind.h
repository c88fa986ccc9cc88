#pragma once
// Listing a folder in the manner of find-first/find-next: a Windows-form pattern whose last
// component may hold '*' and '?' ("*.*" matches every name), matched without regard to case; a
// last component without them names the entry of that spelling only.
// The "." and ".." entries are never returned. A link is returned as a link, not as what it
// points to, so walkers built on this never enter one.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fs {

struct FindData {
  std::string name;  // the name as it is on disk
  bool isDirectory = false;
  bool isLink = false;
  bool readOnly = false;
  std::uint64_t size = 0;
  std::int64_t modifiedTime = 0;
};

class FindFile {
 public:
  FindFile() = default;
  FindFile(const FindFile&) = delete;
  FindFile& operator=(const FindFile&) = delete;

  // Lists the matches of pattern; false when nothing matches or the folder cannot be read.
  bool First(const std::string& pattern);
  // Moves to the next match; false at the end.
  bool Next();
  // The current match (an empty record before a successful First).
  const FindData& Data() const;

 private:
  std::vector<FindData> entries_;
  std::size_t index_ = 0;
};

// The names in folder (Windows form) that keep keeps, sorted; nothing is asked of each entry but
// its name, so a folder of thousands of names costs one pass of its listing. Empty when the
// folder cannot be read.
std::vector<std::string> FolderNames(const std::string& folder, const std::function<bool(const std::string&)>& keep);

// The Windows rule for a name pattern: '*' any run, '?' one character, "*.*" everything.
bool MatchesPattern(const std::string& name, const std::string& pattern);

}  // namespace fs
