#include "foundation/InterruptedSaves.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <thread>

#include "foundation/Folders.h"
#include "foundation/SaveJournal.h"
#include "platform/Fs.h"
#include "platform/FsFind.h"
#include "platform/FsRecordFile.h"

namespace {

using savejournal::HelperName;
using savejournal::Journal;
using savejournal::NameOf;
using savejournal::ParentOf;
using savejournal::Refusal;

constexpr const char* kNamedFolder = "SetAsideNamed";

bool Exists(const std::string& path) {
  fs::FileInfo info;
  return fs::GetFileInfo(path, &info, false);
}

bool IsLinkAt(const std::string& path) {
  fs::FileInfo info;
  return fs::GetFileInfo(path, &info, false) && info.isLink;
}

bool IsId(const std::string& text) {
  if (text.size() != savejournal::kIdDigits) return false;
  for (const char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  fs::FindFile find;
  for (bool more = find.First(folder + "\\*.*"); more; more = find.Next()) names.push_back(find.Data().name);
  return names;
}

InterruptedSave Answer(InterruptedSave::Outcome outcome, const std::string& frame, const std::string& leftover = "",
                       int error = 0) {
  return InterruptedSave{outcome, frame, leftover, error, 0};
}

InterruptedSave Leftover(const std::string& frame, const std::string& leftover, int error) {
  return Answer(InterruptedSave::kLeftover, frame, leftover, error != 0 ? error : EIO);
}

// Whether what key tells has not been told before: the user hears of a folder left, or a journal
// not obeyed, once. Without a data folder, every time.
bool FirstTelling(const std::string& key) {
  const std::string list = savejournal::ListFolder();
  if (list.empty()) return true;
  const std::string folder = ParentOf(list) + "\\" + kNamedFolder;
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (const unsigned char c : key) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char name[17];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
  const std::string record = folder + "\\" + name;
  if (Exists(record)) return false;
  if (!FolderExists(folder)) CreateFolderPath(folder);
  fs::RecordFile told;
  told.Create(record, key);
  return true;
}

void ForgetListed(const std::string& id) {
  const std::string list = savejournal::ListFolder();
  if (list.empty()) return;
  for (const std::string& entry : {list + "\\" + id, list + "\\" + id + ".part"}) {
    if (Exists(entry) && !IsLinkAt(entry)) fs::DeleteFile(entry);
  }
}

// The frame and what its file was when the save id began, by this user's list of saves under
// way; false when the list names no such save.
bool ListedSave(const std::string& id, std::string* frame, std::string* old) {
  const std::string list = savejournal::ListFolder();
  if (list.empty() || !IsId(id)) return false;
  for (const std::string& entry : {list + "\\" + id, list + "\\" + id + ".part"}) {
    fs::RecordFile file;
    if (IsLinkAt(entry) || !file.Take(entry) || !file.IsMine()) continue;
    const std::vector<std::string> records = file.Read();
    if (!records.empty() && savejournal::ParseListRecord(records[0], frame, old)) return true;
  }
  return false;
}

// An entry of this user's that no run holds and that tells no save goes.
void DropDamagedEntry(const std::string& list, const std::string& id) {
  for (const std::string& entry : {list + "\\" + id, list + "\\" + id + ".part"}) {
    fs::RecordFile file;
    if (IsLinkAt(entry) || !file.Take(entry) || !file.IsMine()) continue;
    std::string frame, old;
    const std::vector<std::string> records = file.Read();
    if (records.empty() || !savejournal::ParseListRecord(records[0], &frame, &old)) file.Remove();
  }
}

// One save (one id) of the frame name in folder, as recovery finds it and puts it right.
class CutSave {
 public:
  CutSave(const std::string& folder, const std::string& name, const std::string& id)
      : m_folder(folder), m_name(name), m_frame(folder + "\\" + name), m_id(id) {}

  // False for a journal of another frame whose name begins alike: that frame's to put right.
  // byList: the start's list alone leads here.
  bool Find(bool byList = false);
  const SaveFindings& Found() const { return m_found; }
  std::optional<InterruptedSave> Carry(RecoveryStep step);

 private:
  void FindJournal();
  std::string In(const std::string& relative) const { return m_folder + "\\" + relative; }
  std::vector<std::string> Asides() const;
  // Every old file in the asides moved back where its place is free; the first aside that still
  // holds anything, or "".
  std::string PutBackAsides(bool* moved);
  std::optional<InterruptedSave> Kept(const std::string& kept);
  bool OldIsNone() const { return m_old == "none"; }

  std::string m_folder, m_name, m_frame, m_id;
  std::string m_journalPath;
  fs::RecordFile m_journal;
  Journal m_plan;
  bool m_parsed = false;
  bool m_otherFrame = false;
  Refusal m_refusal = Refusal::kNone;
  int m_takeError = 0;  // why the journal could not be taken, when not for its owner
  std::string m_old;  // what the frame file was when the save began; "" unknown
  SaveFindings m_found;
};

void CutSave::FindJournal() {
  const std::string journal = In(savejournal::JournalName(m_name, m_id));
  const std::string part = journal + ".part";
  m_journalPath = Exists(journal) ? journal : Exists(part) ? part : "";
  if (m_journalPath.empty()) {
    m_found.journal = SaveFindings::kNoJournal;
    return;
  }
  m_found.journal = SaveFindings::kNotObeyed;
  if (IsLinkAt(m_journalPath)) {
    m_refusal = Refusal::kLink;
    return;
  }
  errno = 0;
  if (!m_journal.Take(m_journalPath)) {
    // Another user's journal may not be taken, but a save under way still shows.
    const int error = errno;
    if (error == EWOULDBLOCK || fs::RecordFile::IsHeld(m_journalPath)) {
      m_found.journal = SaveFindings::kHeld;
    } else if (error == EACCES || error == EPERM) {
      m_refusal = Refusal::kOwner;
    } else if (error == EINVAL) {
      m_refusal = Refusal::kOther;  // no file: a folder or a device under a journal's name
    } else {
      // Not to be read now (a disk failing): left as it is, and what refused it told.
      m_takeError = error != 0 ? error : EIO;
    }
    return;
  }
  if (!m_journal.IsMine()) {
    m_refusal = Refusal::kOwner;
    return;
  }
  m_parsed = savejournal::ParseJournal(m_journal.Read(), &m_plan);
  if (!m_parsed) {
    m_found.journal = SaveFindings::kUnreadable;
    return;
  }
  if (m_plan.frameName != m_name) {
    m_otherFrame = true;
    return;
  }
  m_refusal = savejournal::CheckPlan(m_folder, m_name, m_id, m_plan);
  if (m_refusal != Refusal::kNone) return;
  m_old = m_plan.oldIdentity;
  m_found.journal = m_plan.takenBack ? SaveFindings::kTakenBack
                    : m_plan.ready   ? SaveFindings::kPlanned
                                     : SaveFindings::kBegun;
}

bool CutSave::Find(bool byList) {
  FindJournal();
  if (m_otherFrame) return false;
  m_found.byList = byList;
  std::string listedFrame, listedOld;
  m_found.listed = ListedSave(m_id, &listedFrame, &listedOld) && listedFrame == m_frame;
  if (m_old.empty() && m_found.listed) m_old = listedOld;
  const std::string staging = In(savejournal::StagingName(m_id));
  m_found.staging = Exists(staging);
  m_found.staged = Exists(staging + "\\" + savejournal::StagedFrameName(m_name));
  const bool obeyed = m_found.journal == SaveFindings::kPlanned || m_found.journal == SaveFindings::kTakenBack;
  m_found.copyCommit = obeyed && m_plan.copyCommit;
  const std::string now = savejournal::FrameIdentity(m_frame);
  const bool isNew = obeyed && !m_plan.newIdentity.empty() && now == m_plan.newIdentity &&
                     (now != m_old || !m_found.staged || m_found.copyCommit);
  m_found.frame = isNew                             ? SaveFindings::kFrameNew
                  : !m_old.empty() && now == m_old ? SaveFindings::kFrameOld
                                                    : SaveFindings::kFrameOther;
  m_found.movedIn = obeyed;
  const std::string stagingName = savejournal::StagingName(m_id);
  for (const savejournal::Move& move : m_plan.moves) {
    if (!obeyed || move.from.compare(0, stagingName.size() + 1, stagingName + "\\") != 0) continue;
    if (Exists(In(move.from)) || !Exists(In(move.to))) m_found.movedIn = false;
  }
  for (const std::string& aside : Asides()) m_found.asides = m_found.asides || Exists(In(aside));
  return true;
}

// A checked plan names no others, and a save whose journal is gone can have made only these.
std::vector<std::string> CutSave::Asides() const { return savejournal::AsidesOf(m_name, m_id); }

std::string CutSave::PutBackAsides(bool* moved) {
  std::string kept;
  for (const std::string& relative : Asides()) {
    const std::string aside = In(relative);
    if (!Exists(aside)) continue;
    const std::string home = ParentOf(aside);
    // Only a folder of its own, in a folder that is none of a link's: else it stays, named.
    if (IsLinkAt(aside) || IsLinkAt(home) || !FolderExists(aside)) {
      if (kept.empty()) kept = aside;
      continue;
    }
    for (const std::string& name : Entries(aside)) {
      const std::string place = home + "\\" + name;
      // A save never sets aside its frame file or a helper: such a name stays where it is.
      if (name == m_name || savejournal::IsSaveHelperName(name) || Exists(place)) continue;
      if (fs::MoveFile(aside + "\\" + name, place)) *moved = true;
    }
    if (!fs::RemoveDirectory(aside) && kept.empty()) kept = aside;
  }
  return kept;
}

std::optional<InterruptedSave> CutSave::Kept(const std::string& kept) {
  if (!FirstTelling("kept " + fs::ToNativePath(kept))) return std::nullopt;
  return Answer(InterruptedSave::kKept, m_frame, kept);
}

std::optional<InterruptedSave> CutSave::Carry(RecoveryStep step) {
  std::string stays;
  switch (step) {
    case RecoveryStep::kNothing:
    case RecoveryStep::kWait:
      return std::nullopt;
    case RecoveryStep::kRefuse: {
      if (m_takeError != 0) return Leftover(m_frame, m_journalPath, m_takeError);
      ForgetListed(m_id);
      const std::string key = "refused " + fs::ToNativePath(m_journalPath) + " " +
                              savejournal::FrameIdentity(m_journalPath);
      if (!FirstTelling(key)) return std::nullopt;
      InterruptedSave answer = Answer(InterruptedSave::kRefused, m_frame, m_journalPath);
      answer.refusal = static_cast<int>(m_refusal);
      return answer;
    }
    case RecoveryStep::kFinish:
      errno = 0;
      if (!savejournal::RemoveAsides(m_folder, m_plan.asideFolders, true, &stays) ||
          !savejournal::RemoveStaged(m_folder, m_name, m_id, savejournal::LinkCopyFor(m_frame, m_id), &stays))
        return Leftover(m_frame, stays, errno);
      errno = 0;
      if (!m_journal.Remove()) return Leftover(m_frame, m_journalPath, errno);
      ForgetListed(m_id);
      return Answer(InterruptedSave::kNewSave, m_frame);
    case RecoveryStep::kTakeBack: {
      if (m_found.journal == SaveFindings::kPlanned) m_journal.Append(savejournal::TakenBackRecord());
      errno = 0;
      if (m_found.journal != SaveFindings::kUnreadable && !savejournal::TakeBack(m_folder, m_plan, &stays))
        return Leftover(m_frame, stays, errno);
      bool moved = false;
      const std::string kept = PutBackAsides(&moved);
      errno = 0;
      if (!savejournal::RemoveStaged(m_folder, m_name, m_id, savejournal::LinkCopyFor(m_frame, m_id), &stays))
        return Leftover(m_frame, stays, errno);
      if (m_journal.IsOpen() && !m_journal.Remove()) return Leftover(m_frame, m_journalPath, errno);
      ForgetListed(m_id);
      if (!kept.empty()) return Kept(kept);
      return Answer(OldIsNone() ? InterruptedSave::kNeverSaved : InterruptedSave::kOldSave, m_frame);
    }
    case RecoveryStep::kForget:
      ForgetListed(m_id);
      if (m_found.frame != SaveFindings::kFrameOld) return Answer(InterruptedSave::kNewSave, m_frame);
      return Answer(OldIsNone() ? InterruptedSave::kNeverSaved : InterruptedSave::kOldSave, m_frame);
    case RecoveryStep::kPutBack: {
      bool moved = false;
      std::string kept = PutBackAsides(&moved);
      // The journal of this user's and the staging folder hold nothing of the old save; without
      // either, a staging folder this user's list does not name as the frame's is no save's that
      // can be told, and stays.
      if (m_journal.IsOpen() || m_found.listed) {
        if (!savejournal::RemoveStaged(m_folder, m_name, m_id, savejournal::LinkCopyFor(m_frame, m_id), &stays)) {
          if (kept.empty()) kept = stays;
        } else if (m_journal.IsOpen()) {
          m_journal.Remove();
        }
        ForgetListed(m_id);
      } else if (m_found.staging && kept.empty()) {
        kept = In(savejournal::StagingName(m_id));
      }
      if (!kept.empty()) return Kept(kept);
      if (moved) return Answer(InterruptedSave::kPutBack, m_frame, m_folder);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// The ids of the saves whose helpers or journals lie beside the frame name in folder or in its
// companion folder; a helper of a save whose journal names another frame is that frame's.
std::set<std::string> SavesOf(const std::string& folder, const std::string& name) {
  std::set<std::string> journals, others, helpers;
  const auto scan = [&](const std::string& where, bool besideFrame) {
    for (const std::string& entry : Entries(where)) {
      HelperName helper;
      if (!savejournal::ParseHelperName(entry, &helper)) continue;
      const bool journal = helper.kind == HelperName::kJournal || helper.kind == HelperName::kJournalPart;
      if (journal && besideFrame) {
        (helper.frameName == savejournal::CutName(name) ? journals : others).insert(helper.id);
      } else if (helper.kind == HelperName::kAside || (besideFrame && helper.kind == HelperName::kStaging)) {
        helpers.insert(helper.id);
      }
    }
  };
  scan(folder, true);
  const std::string companion = folder + "\\" + savejournal::CompanionName(name);
  if (FolderExists(companion) && !IsLinkAt(companion)) scan(companion, false);
  std::set<std::string> ids = journals;
  for (const std::string& id : helpers) {
    if (!others.count(id)) ids.insert(id);
  }
  return ids;
}

// Whether a run holds a journal of a save of the frame name in folder.
bool AnyHeld(const std::string& folder, const std::string& name) {
  for (const std::string& entry : Entries(folder)) {
    HelperName helper;
    if (!savejournal::ParseHelperName(entry, &helper) || helper.frameName != savejournal::CutName(name)) continue;
    if (fs::RecordFile::IsHeld(folder + "\\" + entry)) return true;
  }
  return false;
}

// The earlier version's folders of old files in the companion folder ("~old<n>.tmp"), each
// named once: nothing of them is moved or removed.
void NameEarlierAsides(const std::string& frame, const std::string& companion, std::vector<InterruptedSave>* answers) {
  if (!FolderExists(companion) || IsLinkAt(companion)) return;
  for (const std::string& entry : Entries(companion)) {
    HelperName helper;
    if (entry.compare(0, 4, "~old") != 0 || !savejournal::IsSaveHelperName(entry) ||
        savejournal::ParseHelperName(entry, &helper))
      continue;
    const std::string path = companion + "\\" + entry;
    if (FolderExists(path) && FirstTelling("kept " + fs::ToNativePath(path)))
      answers->push_back(Answer(InterruptedSave::kKept, frame, path));
  }
}

}  // namespace

RecoveryStep DecideRecovery(const SaveFindings& f) {
  using F = SaveFindings;
  switch (f.journal) {
    case F::kHeld: return RecoveryStep::kWait;
    case F::kNotObeyed: return RecoveryStep::kRefuse;
    case F::kPlanned:
      if (f.frame == F::kFrameNew && f.movedIn && (!f.staged || f.copyCommit)) return RecoveryStep::kFinish;
      [[fallthrough]];
    case F::kTakenBack:
    case F::kBegun:
    case F::kUnreadable:
      // An unreadable journal's save is taken back only as far as the list tells it began from
      // the frame file as it stands, and set nothing aside the take-back could not put back.
      if (f.frame == F::kFrameOld && (f.journal != F::kUnreadable || !f.asides)) return RecoveryStep::kTakeBack;
      return RecoveryStep::kPutBack;
    case F::kNoJournal:
      // Without a journal, an entry of the list is no reason to touch a folder.
      if ((f.asides || f.staging) && f.byList) return RecoveryStep::kNothing;
      if (f.asides || f.staging) return RecoveryStep::kPutBack;
      return f.listed ? RecoveryStep::kForget : RecoveryStep::kNothing;
  }
  return RecoveryStep::kPutBack;
}

std::vector<InterruptedSave> RecoverFrameSaves(const std::string& frame, int waitMs) {
  std::vector<InterruptedSave> answers;
  const std::string folder = ParentOf(frame);
  const std::string name = NameOf(frame);
  if (folder.empty() || name.empty() || folder == frame || !FolderExists(folder)) return answers;
  // A save another run holds is waited for, then left whole: nothing of the frame is touched.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (AnyHeld(folder, name)) {
    if (std::chrono::steady_clock::now() >= until) {
      answers.push_back(Answer(InterruptedSave::kBusy, frame));
      return answers;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (const std::string& id : SavesOf(folder, name)) {
    CutSave save(folder, name, id);
    if (!save.Find()) continue;
    const RecoveryStep step = DecideRecovery(save.Found());
    if (step == RecoveryStep::kWait) {
      answers.push_back(Answer(InterruptedSave::kBusy, frame));
      return answers;
    }
    if (std::optional<InterruptedSave> answer = save.Carry(step)) answers.push_back(*answer);
  }
  NameEarlierAsides(frame, folder + "\\" + savejournal::CompanionName(name), &answers);
  return answers;
}

std::vector<InterruptedSave> RecoverListedSaves() {
  std::vector<InterruptedSave> answers;
  const std::string list = savejournal::ListFolder();
  if (list.empty() || !FolderExists(list)) return answers;
  std::set<std::string> ids;
  for (const std::string& entry : Entries(list)) {
    const std::string id = entry.size() == savejournal::kIdDigits + 5 && entry.compare(8, 5, ".part") == 0
                               ? entry.substr(0, savejournal::kIdDigits)
                               : entry;
    if (IsId(id)) ids.insert(id);
  }
  for (const std::string& id : ids) {
    std::string frame, old;
    if (!ListedSave(id, &frame, &old)) {
      DropDamagedEntry(list, id);
      continue;  // under way, or not this user's
    }
    const std::string folder = ParentOf(frame);
    const std::string name = NameOf(frame);
    if (folder == frame || name.empty() || !FolderExists(folder)) continue;  // its medium is not there now
    if (AnyHeld(folder, name)) continue;
    CutSave save(folder, name, id);
    if (!save.Find(true)) continue;
    const RecoveryStep step = DecideRecovery(save.Found());
    if (std::optional<InterruptedSave> answer = save.Carry(step)) answers.push_back(*answer);
  }
  return answers;
}
