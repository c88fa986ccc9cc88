/*
 * Walks a frame's folder depth first and hands each file to a visitor, which can end the walk by
 * answering false. The search for unreadable files always goes on and collects them all, while the
 * search for a read-only file stops at the first.
 */
#include "foundation/FrameFolderChecks.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "foundation/SaveJournal.h"
#include "platform/Fs.h"
#include "platform/FsFind.h"

namespace {

// Visits the files below folder, links and save helpers left out, in name order, until visit
// answers false; false then.
bool VisitFrameFiles(const std::string& folder, const std::function<bool(const std::string&, const fs::FindData&)>& visit) {
  std::vector<fs::FindData> entries;
  fs::FindFile find;
  for (bool more = find.First(folder + "\\*.*"); more; more = find.Next()) entries.push_back(find.Data());
  // Sorting makes the order independent of the file system's, so the same folder reports the same
  // file first each time.
  std::sort(entries.begin(), entries.end(),
            [](const fs::FindData& a, const fs::FindData& b) { return a.name < b.name; });
  for (const fs::FindData& e : entries) {
    if (e.isLink || savejournal::IsSaveHelperName(e.name)) continue;
    const std::string path = folder + "\\" + e.name;
    // A false from a sub-folder's walk is passed up through each level, so one refusal ends the
    // whole walk and not just that folder's.
    if (e.isDirectory ? !VisitFrameFiles(path, visit) : !visit(path, e)) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> FindUnreadableFrameFiles(const std::string& folder) {
  std::vector<std::string> found;
  VisitFrameFiles(folder, [&](const std::string& path, const fs::FindData&) {
    // Cleared so that only this open's own error is judged; failures other than a refusal are not
    // reported.
    errno = 0;
    const int fd = fs::OpenForReading(path);
    if (fd >= 0) close(fd);
    else if (errno == EACCES || errno == EPERM) found.push_back(path);
    return true;
  });
  return found;
}

bool FindReadOnlyFrameFile(const std::string& folder, std::string* file) {
  // The walk answers false only when the visitor stopped it, that is when a file was found, hence
  // the negation. Without a find *file keeps its old value.
  return !VisitFrameFiles(folder, [&](const std::string& path, const fs::FindData& e) {
    if (!e.readOnly) return true;
    *file = path;
    return false;
  });
}
