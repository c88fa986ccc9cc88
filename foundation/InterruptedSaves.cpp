#include "foundation/InterruptedSaves.h"

#include <cerrno>
#include <map>
#include <optional>

#include "foundation/Folders.h"
#include "foundation/Paths.h"
#include "foundation/SaveJournal.h"
#include "platform/Fs.h"
#include "platform/FsFind.h"
#include "platform/FsRecordFile.h"

namespace {

using savejournal::NameOf;
using savejournal::ParentOf;

using savejournal::Journal;

bool Exists(const std::string& path) {
  fs::FileInfo info;
  return fs::GetFileInfo(path, &info, false);
}

InterruptedSave Leftover(const std::string& frame, const std::string& leftover, int error) {
  return InterruptedSave{InterruptedSave::kLeftover, frame, leftover, error != 0 ? error : EIO};
}

void ForgetListed(const std::string& id) {
  const std::string list = savejournal::ListFolder();
  if (list.empty()) return;
  const std::string entry = list + "\\" + id;
  if (Exists(entry)) fs::DeleteFile(entry);
}

// What frame's file was when the save id began, by the user's list of saves under way; false
// when the list names no such save of frame's.
bool ListedOldIdentity(const std::string& id, const std::string& frame, std::string* old) {
  const std::string list = savejournal::ListFolder();
  fs::RecordFile entry;
  if (list.empty() || !entry.Take(list + "\\" + id)) return false;
  const std::vector<std::string> records = entry.Read();
  std::string listed;
  return !records.empty() && savejournal::ParseListRecord(records[0], &listed, old) && listed == frame;
}

// The answer for a save that ended before anything of it was lasting but its beginning, when
// the frame is still what it began from.
std::optional<InterruptedSave> BeganOnly(const std::string& frame, const std::string& old) {
  if (savejournal::FrameIdentity(frame) != old) return std::nullopt;
  return InterruptedSave{old == "none" ? InterruptedSave::kNeverSaved : InterruptedSave::kOldSave, frame, "", 0};
}

// The saves whose helpers or journals of frameName lie in folder, by id: which kinds of entry.
struct Found {
  bool journal = false, part = false, helper = false;
};
std::map<std::string, Found> SavesIn(const std::string& folder, const std::string& frameName) {
  std::map<std::string, Found> found;
  fs::FindFile find;
  for (bool more = find.First(folder + "\\*.*"); more; more = find.Next()) {
    savejournal::HelperName helper;
    if (!savejournal::ParseHelperName(find.Data().name, &helper)) continue;
    if (helper.kind == savejournal::HelperName::kJournal || helper.kind == savejournal::HelperName::kJournalPart) {
      if (helper.frameName != savejournal::CutName(frameName)) continue;
      Found& f = found[helper.id];
      (helper.kind == savejournal::HelperName::kJournal ? f.journal : f.part) = true;
    } else {
      found[helper.id].helper = true;
    }
  }
  return found;
}

// Whether a journal of the save id, of any frame, lies in folder.
bool AnyJournalOf(const std::string& folder, const std::string& id) {
  fs::FindFile find;
  for (bool more = find.First(folder + "\\*.*"); more; more = find.Next()) {
    savejournal::HelperName helper;
    if (savejournal::ParseHelperName(find.Data().name, &helper) && helper.id == id &&
        (helper.kind == savejournal::HelperName::kJournal || helper.kind == savejournal::HelperName::kJournalPart))
      return true;
  }
  return false;
}

// The save whose journal of frameName with id lies in folder, put right; nothing to answer when
// another process runs it or a later save overtook it.
std::optional<InterruptedSave> RecoverJournal(const std::string& folder, const std::string& frameName,
                                              const std::string& id) {
  const std::string frame = folder + "\\" + frameName;
  const std::string path = folder + "\\" + savejournal::JournalName(frameName, id);
  fs::RecordFile file;
  errno = 0;
  if (!file.Take(path)) {
    if (errno == EWOULDBLOCK) return std::nullopt;  // a save under way
    return Leftover(frame, path, errno);
  }
  Journal journal;
  // A journal of another frame whose name begins alike is that frame's to put right.
  if (savejournal::ParseJournal(file.Read(), &journal) && journal.frameName != frameName) return std::nullopt;
  const std::string staged = folder + "\\" + savejournal::StagingName(id) + "\\" + frameName;
  const bool committed =
      journal.ready && !journal.takenBack &&
      (!Exists(staged) ||
       (journal.copyCommit && savejournal::FrameIdentity(frame) == savejournal::FrameIdentity(staged)));
  // A frame file that is neither the old one nor the new was saved again since: the cut-off save's
  // moves are that save's files now, and stay as they are.
  const bool overtaken = !committed && savejournal::FrameIdentity(frame) != journal.oldIdentity;
  std::string stays;
  if (!committed && !overtaken && journal.ready) {
    if (!journal.takenBack) file.Append(savejournal::TakenBackRecord());
    errno = 0;
    if (!savejournal::TakeBack(folder, journal, &stays)) return Leftover(frame, stays, errno);
  }
  errno = 0;
  const bool takenBack = !committed && !overtaken;
  if (!savejournal::RemoveHelpers(folder, frameName, id, journal, takenBack, &stays))
    return Leftover(frame, stays, errno);
  errno = 0;
  if (!file.Remove()) return Leftover(frame, path, errno);
  ForgetListed(id);
  if (overtaken) return std::nullopt;
  if (committed) return InterruptedSave{InterruptedSave::kNewSave, frame, "", 0};
  return InterruptedSave{journal.oldIdentity == "none" ? InterruptedSave::kNeverSaved : InterruptedSave::kOldSave,
                         frame, "", 0};
}

// The helpers of a save whose journal is gone, or was never put in its place: nothing of any
// frame depends on them. A journal still being made is left to its save; one cut off while it
// was made tells that the save had begun, and no more.
std::optional<InterruptedSave> RemoveOrphans(const std::string& folder, const std::string& frameName,
                                             const std::string& id, const Found& found) {
  std::optional<InterruptedSave> answer;
  const std::string frame = folder + "\\" + frameName;
  if (found.part) {
    fs::RecordFile part;
    errno = 0;
    if (!part.Take(folder + "\\" + savejournal::JournalName(frameName, id) + ".part")) {
      if (errno == EWOULDBLOCK) return std::nullopt;
    } else {
      Journal journal;
      if (savejournal::ParseJournal(part.Read(), &journal) && journal.frameName == frameName)
        answer = BeganOnly(frame, journal.oldIdentity);
    }
  } else if (AnyJournalOf(folder, id)) {
    return std::nullopt;  // another frame's save
  }
  // A journal cut off before its first record: the list of saves under way still tells.
  std::string listedOld;
  if (!answer && ListedOldIdentity(id, frame, &listedOld)) answer = BeganOnly(frame, listedOld);
  std::string stays;
  errno = 0;
  if (!savejournal::RemoveHelpers(folder, frameName, id, Journal{}, false, &stays))
    return Leftover(folder + "\\" + frameName, stays, errno);
  ForgetListed(id);
  return answer;
}

}  // namespace

std::vector<InterruptedSave> RecoverFrameSaves(const std::string& frame) {
  std::vector<InterruptedSave> answers;
  const std::string folder = ParentOf(frame);
  const std::string name = NameOf(frame);
  if (folder.empty() || name.empty() || !FolderExists(folder)) return answers;
  for (const auto& [id, found] : SavesIn(folder, name)) {
    std::optional<InterruptedSave> answer =
        found.journal ? RecoverJournal(folder, name, id) : RemoveOrphans(folder, name, id, found);
    if (answer) answers.push_back(*answer);
  }
  // Folders set aside in the companion folder by saves whose journal is gone.
  const std::string companion = folder + "\\" + GetFileNamePart(frame, FALSE);
  if (FolderExists(companion)) {
    for (const auto& [id, found] : SavesIn(companion, name)) {
      if (!found.helper || AnyJournalOf(folder, id)) continue;
      const std::string aside = companion + "\\" + savejournal::AsideName(id);
      errno = 0;
      if (FolderExists(aside) && !DeleteFolder(aside)) answers.push_back(Leftover(frame, aside, errno ? errno : EACCES));
    }
  }
  return answers;
}

std::vector<InterruptedSave> RecoverListedSaves() {
  std::vector<InterruptedSave> answers;
  const std::string list = savejournal::ListFolder();
  if (list.empty() || !FolderExists(list)) return answers;
  std::vector<std::string> ids;
  fs::FindFile find;
  for (bool more = find.First(list + "\\*.*"); more; more = find.Next()) {
    if (!find.Data().isDirectory && !find.Data().isLink) ids.push_back(find.Data().name);
  }
  for (const std::string& id : ids) {
    const std::string entryPath = list + "\\" + id;
    fs::RecordFile entry;
    if (!entry.Take(entryPath)) continue;  // a save under way, or not this user's to read
    const std::vector<std::string> records = entry.Read();
    std::string frame, old;
    if (records.empty() || !savejournal::ParseListRecord(records[0], &frame, &old)) {
      entry.Remove();
      continue;
    }
    const std::string folder = ParentOf(frame);
    const std::string name = NameOf(frame);
    if (!FolderExists(folder)) continue;  // its medium is not there now
    entry.Close();
    if (Exists(folder + "\\" + savejournal::JournalName(name, id))) {
      if (std::optional<InterruptedSave> answer = RecoverJournal(folder, name, id)) answers.push_back(*answer);
      continue;
    }
    // No journal: the save ended before making it, or after removing it; the frame file tells.
    std::string stays;
    savejournal::RemoveHelpers(folder, name, id, Journal{}, false, &stays);
    const std::string now = savejournal::FrameIdentity(frame);
    const InterruptedSave::Outcome outcome = now != old          ? InterruptedSave::kNewSave
                                             : old == "none"     ? InterruptedSave::kNeverSaved
                                                                 : InterruptedSave::kOldSave;
    answers.push_back(InterruptedSave{outcome, frame, "", 0});
    fs::DeleteFile(entryPath);
  }
  return answers;
}
