// Folder listing with Windows name patterns.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "platform/Fs.h"
#include "platform/FsFind.h"
#include "platform/FsInternal.h"

namespace fs {

namespace {

// Lists folder entries whose names fit a Windows pattern, and tests single names against one.
// FindFile::First does all the disk work: it reads the matches into entries_ and sorts them, so
// Next only moves index_ and Data only reads the record there. Both sides are folded to code
// points before the glob runs, which makes matching ignore case and lets '?' stand for one code
// point, not one byte.
bool Matches(const std::u32string& name, std::size_t n, const std::u32string& pat, std::size_t p) {
  // Iterative glob with one back-track point for the last '*'.
  std::size_t starP = std::u32string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == U'?' || pat[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pat.size() && pat[p] == U'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u32string::npos) {
      // The last '*' swallows one more character and matching resumes after it. For "*ab" on
      // "aab", 'b' fails against the second 'a', so n goes back to 1 and "ab" then fits.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == U'*') ++p;
  // Once the name is used up, only stars may be left over: "a*" fits "a", "a?" does not.
  return p == pat.size();
}

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

void Describe(const struct stat& st, FindData* d) {
  d->isLink = S_ISLNK(st.st_mode);
  d->isDirectory = S_ISDIR(st.st_mode);
  d->readOnly = !d->isLink && (st.st_mode & S_IWUSR) == 0;
  d->size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  d->modifiedTime = static_cast<std::int64_t>(st.st_mtim.tv_sec);
}

}  // namespace

bool MatchesPattern(const std::string& name, const std::string& pattern) {
  // "*.*" must also match names without a dot, such as "README", which the glob would reject.
  if (pattern == "*.*" || pattern == "*") return true;
  return Matches(detail::FoldedCodePoints(name), 0, detail::FoldedCodePoints(pattern), 0);
}

bool FindFile::First(const std::string& pattern) {
  entries_.clear();
  index_ = 0;
  const std::size_t cut = pattern.find_last_of("\\/");
  const std::string namePattern = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
  // A pattern ending in a separator names no entry.
  if (namePattern.empty()) return false;
  if (namePattern.size() == 2 && namePattern[1] == ':') return false;  // a bare drive

  if (!HasWildcard(namePattern)) {
    // One name: the entry of that spelling.
    const std::string native = ToNativePath(pattern);
    struct stat st;
    if (native.empty() || lstat(native.c_str(), &st) != 0) return false;
    FindData d;
    const std::size_t slash = native.find_last_of('/');
    d.name = slash == std::string::npos ? native : native.substr(slash + 1);
    if (d.name.empty() || d.name == "." || d.name == "..") d.name = namePattern;
    Describe(st, &d);
    entries_.push_back(std::move(d));
    return true;
  }

  // The separator stays with the folder, so "C:\*.txt" lists "C:\" and not the bare "C:".
  std::string folder = cut == std::string::npos ? "." : ToNativePath(pattern.substr(0, cut + 1));
  if (folder.empty()) return false;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  if (folder.back() != '/') folder += '/';
  while (dirent* e = readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    const std::string name = e->d_name;
    if (!MatchesPattern(name, namePattern)) continue;
    struct stat st;
    if (lstat((folder + e->d_name).c_str(), &st) != 0) continue;  // vanished meanwhile
    FindData d;
    d.name = name;
    Describe(st, &d);
    entries_.push_back(std::move(d));
  }
  closedir(dir);
  // readdir promises no order. This one compares bytes, so "B" comes before "a".
  std::sort(entries_.begin(), entries_.end(), [](const FindData& a, const FindData& b) { return a.name < b.name; });
  return !entries_.empty();
}

std::vector<std::string> FolderNames(const std::string& folder, const std::function<bool(const std::string&)>& keep) {
  std::vector<std::string> names;
  const std::string native = ToNativePath(folder);
  if (native.empty()) return names;
  DIR* dir = opendir(native.c_str());
  if (!dir) return names;
  while (dirent* e = readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (keep(e->d_name)) names.push_back(e->d_name);
  }
  closedir(dir);
  // Sorted for the same reason as the matches in First.
  std::sort(names.begin(), names.end());
  return names;
}

const FindData& FindFile::Data() const {
  // The shared empty record keeps the reference valid when there is no match. A reference into
  // entries_ lasts only until the next First, which clears them.
  static const FindData none;
  return index_ < entries_.size() ? entries_[index_] : none;
}

bool FindFile::Next() {
  // Adding 1 to index_ avoids size() - 1, which would wrap around on an empty list. At the end
  // index_ stays put, so Data still gives the last match.
  if (index_ + 1 >= entries_.size()) return false;
  ++index_;
  return true;
}

}  // namespace fs
