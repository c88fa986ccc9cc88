#include "foundation/InterruptedSaves.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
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
bool ListedSave(const std::string& id, std::string* frame, std::string* old, std::string* fresh = nullptr,
                std::string* stagingKey = nullptr) {
  const std::string list = savejournal::ListFolder();
  if (list.empty() || !IsId(id)) return false;
  for (const std::string& entry : {list + "\\" + id, list + "\\" + id + ".part"}) {
    fs::RecordFile file;
    if (IsLinkAt(entry) || !file.Take(entry) || !file.IsMine()) continue;
    const std::vector<std::string> records = file.Read(savejournal::kMaxListRecords);
    if (records.empty() || !savejournal::ParseListRecord(records[0], frame, old)) continue;
    std::string freshFound, keyFound;
    for (std::size_t i = 1; i < records.size(); ++i) savejournal::ParseListLaterRecord(records[i], &freshFound, &keyFound);
    if (fresh) *fresh = freshFound;
    if (stagingKey) *stagingKey = keyFound;
    return true;
  }
  return false;
}

// What a journal's telling is keyed by: its path, size and time, never its bytes (another
// user's journal may be of any size).
std::string JournalKey(const std::string& path) {
  fs::FileInfo info;
  if (!fs::GetFileInfo(path, &info, false)) return fs::ToNativePath(path);
  return fs::ToNativePath(path) + " " + std::to_string(info.size) + " " + std::to_string(info.modifiedTime);
}

// Whether the journal entry found in folder is one of the frame name's save id: the same name,
// or, on a file system that does not tell case apart, the same file.
bool IsJournalOf(const std::string& folder, const std::string& entry, const savejournal::HelperName& helper,
                 const std::string& name, const std::vector<std::string>& listing) {
  if (helper.frameName == savejournal::CutName(name)) return true;
  const std::string own = savejournal::JournalName(name, helper.id) +
                          (helper.kind == HelperName::kJournalPart ? ".part" : "");
  return savejournal::OpensListed(folder, entry, own, listing);
}

// An entry of this user's that no run holds and that tells no save goes.
void DropDamagedEntry(const std::string& list, const std::string& id) {
  for (const std::string& entry : {list + "\\" + id, list + "\\" + id + ".part"}) {
    fs::RecordFile file;
    if (IsLinkAt(entry) || !file.Take(entry) || !file.IsMine()) continue;
    std::string frame, old;
    const std::vector<std::string> records = file.Read(savejournal::kMaxListRecords);
    if (records.empty() || !savejournal::ParseListRecord(records[0], &frame, &old)) file.Remove();
  }
}

// One save (one id) of the frame name in folder, as recovery finds it and puts it right.
class CutSave {
 public:
  // listing: the frame's folder's names that can be the frame's or its saves' helpers'
  // (FrameFolderNames), listed once for every save found there.
  CutSave(const std::string& folder, const std::string& name, const std::string& id,
          std::vector<std::string> listing)
      : m_folder(folder), m_name(name), m_frame(folder + "\\" + name), m_id(id), m_listing(std::move(listing)) {}

  // What the journal, the helpers and the list tell. byList: the start's list alone leads here.
  // Always true (a journal of another frame shows as kOtherFrame).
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
  std::optional<InterruptedSave> Unproven(const std::string& staging);
  std::optional<InterruptedSave> Unchanged() const;
  std::optional<InterruptedSave> Refused(Refusal refusal);
  bool OldIsNone() const { return m_old == "none"; }
  // The journal goes, with the empty claim of its name a cut rename left; then the list entry.
  bool RemoveJournal();
  // Once the steps are put right: the staged files, the copy of a commit by copy and the
  // journal; false, with the answer to give, when one of them stays.
  bool RemoveOwnFiles(std::optional<InterruptedSave>* stopped);

  std::string m_folder, m_name, m_frame, m_id;
  std::vector<std::string> m_listing;
  std::string m_journalPath;
  std::string m_claim;  // an empty file under the journal's name while its part holds the records
  fs::RecordFile m_journal;
  Journal m_plan;
  bool m_parsed = false;
  Refusal m_refusal = Refusal::kNone;
  int m_takeError = 0;  // why the journal could not be taken, when not for its owner
  std::string m_old;  // what the frame file was when the save began; "" unknown
  std::string m_listedNew;  // what the list says the frame file is once the save is committed
  std::string m_listedStaging;  // the staging folder's key, as the list tells it
  SaveFindings m_found;
};

void CutSave::FindJournal() {
  std::string journal = In(savejournal::JournalName(m_name, m_id));
  std::string part = journal + ".part";
  // Taken under the spelling the folder lists, as the run that made it holds it: a card that
  // does not tell case apart, served through FUSE, keeps a lock to the spelling it was taken by.
  {
    const auto listed = [&](const std::string& name) {
      return std::find(m_listing.begin(), m_listing.end(), name) != m_listing.end();
    };
    const std::string journalName = NameOf(journal), partName = NameOf(part);
    for (const std::string& entry : m_listing) {
      if (!listed(journalName) && fs::EqualsNoCase(entry, journalName) && Exists(journal)) journal = In(entry);
      if (!listed(partName) && fs::EqualsNoCase(entry, partName) && Exists(part)) part = In(entry);
    }
  }
  m_journalPath = Exists(journal) ? journal : Exists(part) ? part : "";
  // Where the file system has no no-replace rename, the journal's name is claimed by an empty
  // file before its part takes it: a run cut in between leaves both.
  fs::FileInfo claim;
  if (m_journalPath == journal && Exists(part) && !IsLinkAt(journal) && !IsLinkAt(part) &&
      fs::GetFileInfo(journal, &claim, false) && !claim.isDirectory && claim.size == 0) {
    m_claim = journal;
    m_journalPath = part;
  }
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
  m_parsed = savejournal::ParseJournal(m_journal.Read(savejournal::kMaxJournalRecords), &m_plan);
  if (!m_parsed) {
    m_found.journal = SaveFindings::kUnreadable;
    return;
  }
  if (m_plan.frameName != m_name) {
    const std::string recorded = savejournal::JournalName(m_plan.frameName, m_id);
    if (fs::EqualsNoCase(m_plan.frameName, m_name) &&
        std::find(m_listing.begin(), m_listing.end(), recorded) != m_listing.end() &&
        savejournal::OpensListed(m_folder, recorded, NameOf(m_journalPath), m_listing)) {
      // A card that does not tell case apart: the frame opened as "FRAME.ZUK" is the journal's
      // "frame.zuk", and its helpers are named after the journal's spelling.
      m_name = m_plan.frameName;
    } else if (savejournal::CutName(m_plan.frameName) == savejournal::CutName(m_name) &&
               Exists(In(m_plan.frameName))) {
      m_found.journal = SaveFindings::kOtherFrame;
      return;
    } else {
      m_refusal = Refusal::kOther;
      return;
    }
  }
  m_refusal = savejournal::CheckPlan(m_folder, m_name, m_id, m_plan);
  if (m_refusal == Refusal::kNone && m_plan.ready && !m_plan.proven) m_refusal = Refusal::kUnproven;
  if (m_refusal != Refusal::kNone) return;
  m_old = m_plan.oldIdentity;
  m_found.journal = m_plan.takenBack ? SaveFindings::kTakenBack
                    : m_plan.ready   ? SaveFindings::kPlanned
                                     : SaveFindings::kBegun;
}

bool CutSave::Find(bool byList) {
  FindJournal();
  m_found.byList = byList;
  std::string listedFrame, listedOld, listedNew;
  m_found.listed = ListedSave(m_id, &listedFrame, &listedOld, &listedNew, &m_listedStaging) &&
                   (listedFrame == m_frame || (fs::EqualsNoCase(listedFrame, m_frame) && ParentOf(listedFrame) == m_folder &&
                                               savejournal::OpensListed(m_folder, NameOf(listedFrame), m_name, m_listing)));
  if (m_found.listed) m_listedNew = listedNew;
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
    const std::string home = ParentOf(aside);
    // Only a folder of its own, in a folder that is none of a link's: else it is no aside of
    // the save's, and is neither moved from nor named as where old files are kept.
    if (!Exists(aside) || IsLinkAt(aside) || IsLinkAt(home) || !FolderExists(aside)) continue;
    for (const std::string& name : Entries(aside)) {
      const std::string place = home + "\\" + name;
      // A save never sets aside its frame file or a helper: such a name stays where it is.
      if (fs::EqualsNoCase(name, m_name) || savejournal::IsSaveHelperName(name) || Exists(place)) continue;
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

std::optional<InterruptedSave> CutSave::Unproven(const std::string& staging) {
  if (!FirstTelling("unproven " + fs::ToNativePath(staging))) return std::nullopt;
  return Answer(InterruptedSave::kUnproven, m_frame, staging);
}

bool CutSave::RemoveOwnFiles(std::optional<InterruptedSave>* stopped) {
  std::string stays;
  // A copy that is not the staged frame file stays as it is, named once.
  if (!savejournal::EmptyStaging(m_folder, m_id, m_plan, &stays) ||
      !savejournal::RemoveLinkCopy(m_plan, savejournal::LinkCopyFor(m_frame, m_id), &stays)) {
    *stopped = Unproven(stays);
    return false;
  }
  if (!RemoveJournal()) {
    *stopped = Leftover(m_frame, m_journalPath, errno);
    return false;
  }
  return true;
}

std::optional<InterruptedSave> CutSave::Unchanged() const {
  return Answer(OldIsNone() ? InterruptedSave::kNeverSaved : InterruptedSave::kUnchanged, m_frame);
}

std::optional<InterruptedSave> CutSave::Refused(Refusal refusal) {
  if (!FirstTelling("refused " + JournalKey(m_journalPath))) return std::nullopt;
  InterruptedSave answer = Answer(InterruptedSave::kRefused, m_frame, m_journalPath);
  answer.refusal = static_cast<int>(refusal);
  return answer;
}

bool CutSave::RemoveJournal() {
  errno = 0;
  if (m_journal.IsOpen() && !m_journal.Remove()) return false;
  fs::FileInfo claim;
  if (!m_claim.empty() && fs::GetFileInfo(m_claim, &claim, false) && !claim.isLink && !claim.isDirectory &&
      claim.size == 0)
    fs::DeleteFile(m_claim);
  ForgetListed(m_id);
  return true;
}

std::optional<InterruptedSave> CutSave::Carry(RecoveryStep step) {
  std::string stays;
  switch (step) {
    case RecoveryStep::kNothing:
    case RecoveryStep::kWait:
      return std::nullopt;
    case RecoveryStep::kRefuse:
      // The list entry stays too: it is what leads a later start to the journal told of.
      if (m_takeError != 0) return Leftover(m_frame, m_journalPath, m_takeError);
      return Refused(m_refusal);
    case RecoveryStep::kFinish: {
      // What an aside holds beyond what the save set aside is someone's: it goes back or stays.
      savejournal::RemoveAsides(m_folder, m_plan, m_plan.asideFolders, true, &stays);
      bool moved = false;
      const std::string kept = PutBackAsides(&moved);
      if (std::optional<InterruptedSave> stopped; !RemoveOwnFiles(&stopped)) return stopped;
      if (!kept.empty()) return Kept(kept);
      if (moved) return Answer(InterruptedSave::kPutBack, m_frame, m_folder);
      return Answer(InterruptedSave::kNewSave, m_frame);
    }
    case RecoveryStep::kTakeBack: {
      if (m_found.journal == SaveFindings::kPlanned) m_journal.Append(savejournal::TakenBackRecord());
      bool moved = false;
      errno = 0;
      if (!savejournal::TakeBack(m_folder, m_plan, &stays, &moved)) return Leftover(m_frame, stays, errno);
      bool putBack = false;
      const std::string kept = PutBackAsides(&putBack);
      if (std::optional<InterruptedSave> stopped; !RemoveOwnFiles(&stopped)) return stopped;
      if (!kept.empty()) return Kept(kept);
      if (!moved && !putBack) return Unchanged();
      return Answer(OldIsNone() ? InterruptedSave::kNeverSaved : InterruptedSave::kOldSave, m_frame);
    }
    case RecoveryStep::kForget: {
      ForgetListed(m_id);
      // Without a journal only the entry tells which save the frame holds.
      const std::string now = savejournal::FrameIdentity(m_frame);
      if (!m_old.empty() && now == m_old) return Unchanged();
      if (!m_listedNew.empty() && now == m_listedNew) return Answer(InterruptedSave::kNewSave, m_frame);
      return std::nullopt;
    }
    case RecoveryStep::kPutBack: {
      bool moved = false;
      const std::string kept = PutBackAsides(&moved);
      std::string unproven;
      bool damaged = false, unchanged = false;
      if (m_found.journal == SaveFindings::kUnreadable) {
        // Nothing a journal that cannot be read names is removed: only the journal itself, when
        // it is this user's listed one, cut before its first record was whole (still a part).
        const bool part = m_journalPath.size() > 5 && m_journalPath.compare(m_journalPath.size() - 5, 5, ".part") == 0;
        if (m_found.staging) unproven = In(savejournal::StagingName(m_id));
        else if (part && m_found.listed && m_journal.IsOpen() && RemoveJournal()) unchanged = true;
        else damaged = true;
      } else if (m_journal.IsOpen()) {
        // An obeyed journal whose frame is neither save: its staged files go, then the journal.
        if (!savejournal::EmptyStaging(m_folder, m_id, m_plan, &stays)) unproven = stays;
        else if (!savejournal::RemoveLinkCopy(m_plan, savejournal::LinkCopyFor(m_frame, m_id), &stays)) unproven = stays;
        else RemoveJournal();
      } else {
        // Without a journal only this user's list entry can prove the staging folder the one
        // the save made; nothing else does.
        Journal byList;
        if (m_found.listed) byList.stagingKey = m_listedStaging;
        if (m_found.staging && (byList.stagingKey.empty() || !savejournal::EmptyStaging(m_folder, m_id, byList, &stays)))
          unproven = In(savejournal::StagingName(m_id));
        if (m_found.listed) ForgetListed(m_id);
      }
      if (!kept.empty()) return Kept(kept);
      if (!unproven.empty()) return Unproven(unproven);
      if (moved) return Answer(InterruptedSave::kPutBack, m_frame, m_folder);
      if (damaged) return Refused(Refusal::kDamaged);
      if (unchanged) return Unchanged();
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// The names in folder that can be the frame name's own or helpers or journals of a save: one
// listing of the folder, by the names alone (a DCIM folder holds thousands).
std::vector<std::string> FrameFolderNames(const std::string& folder, const std::string& name) {
  return fs::FolderNames(folder, [&name](const std::string& entry) {
    HelperName helper;
    return fs::EqualsNoCase(entry, name) || savejournal::ParseHelperName(entry, &helper);
  });
}

// The ids of the saves whose helpers or journals lie beside the frame name in folder or in its
// companion folder; a helper of a save whose journal names another frame is that frame's.
std::set<std::string> SavesOf(const std::string& folder, const std::string& name, const std::vector<std::string>& beside) {
  std::set<std::string> journals, others, helpers;
  const auto scan = [&](const std::string& where, bool besideFrame) {
    for (const std::string& entry : besideFrame ? beside : Entries(where)) {
      HelperName helper;
      if (!savejournal::ParseHelperName(entry, &helper)) continue;
      const bool journal = helper.kind == HelperName::kJournal || helper.kind == HelperName::kJournalPart;
      if (journal && besideFrame) {
        (IsJournalOf(where, entry, helper, name, beside) ? journals : others).insert(helper.id);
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

// Whether a run holds a journal of a save of the frame name in folder, other than the one of the
// id own (this run's claim).
bool AnyHeld(const std::string& folder, const std::string& name, const std::vector<std::string>& beside,
             const std::string& own = "") {
  for (const std::string& entry : beside) {
    HelperName helper;
    if (!savejournal::ParseHelperName(entry, &helper) || helper.id == own ||
        (helper.kind != HelperName::kJournal && helper.kind != HelperName::kJournalPart) ||
        !IsJournalOf(folder, entry, helper, name, beside))
      continue;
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

namespace {

constexpr unsigned Is(SaveFindings::Journal j) { return 1u << j; }
constexpr unsigned Is(SaveFindings::Frame f) { return 1u << f; }
constexpr unsigned kAny = ~0u;
constexpr unsigned kNo = 1u, kYes = 2u;

}  // namespace

const std::vector<RecoveryRow>& RecoveryRows() {
  using F = SaveFindings;
  using S = RecoveryStep;
  // journal, frame, the save's files whole, listed, leftovers, by the list alone -> step
  static const std::vector<RecoveryRow> rows{
      {Is(F::kHeld), kAny, kAny, kAny, kAny, kAny, S::kWait},
      {Is(F::kNotObeyed), kAny, kAny, kAny, kAny, kAny, S::kRefuse},
      {Is(F::kOtherFrame), kAny, kAny, kAny, kAny, kAny, S::kNothing},
      {Is(F::kPlanned), Is(F::kFrameNew), kYes, kAny, kAny, kAny, S::kFinish},
      {Is(F::kPlanned) | Is(F::kTakenBack) | Is(F::kBegun), Is(F::kFrameOld), kAny, kAny, kAny, kAny, S::kTakeBack},
      {Is(F::kUnreadable), kAny, kAny, kAny, kAny, kAny, S::kPutBack},
      {Is(F::kNoJournal), kAny, kAny, kAny, kYes, kYes, S::kNothing},
      {Is(F::kNoJournal), kAny, kAny, kAny, kYes, kNo, S::kPutBack},
      {Is(F::kNoJournal), kAny, kAny, kYes, kNo, kAny, S::kForget},
      {Is(F::kNoJournal), kAny, kAny, kNo, kNo, kAny, S::kNothing},
      {kAny, kAny, kAny, kAny, kAny, kAny, S::kPutBack},
  };
  return rows;
}

RecoveryStep DecideRecovery(const SaveFindings& f) {
  const auto flag = [](bool b) { return b ? kYes : kNo; };
  // The save's files whole: every staged file in its place and the staged frame file gone, or
  // the copy of a commit by copy in.
  const unsigned whole = flag(f.movedIn && (!f.staged || f.copyCommit));
  const unsigned leftovers = flag(f.asides || f.staging);
  for (const RecoveryRow& row : RecoveryRows()) {
    if ((row.journal & Is(f.journal)) && (row.frame & Is(f.frame)) && (row.whole & whole) &&
        (row.listed & flag(f.listed)) && (row.leftovers & leftovers) && (row.byList & flag(f.byList)))
      return row.step;
  }
  return RecoveryStep::kPutBack;
}

std::vector<InterruptedSave> RecoverFrameSaves(const std::string& frame, int waitMs,
                                               const std::function<void()>& waiting, const std::string& claimed) {
  std::vector<InterruptedSave> answers;
  const std::string folder = ParentOf(frame);
  const std::string name = NameOf(frame);
  if (folder.empty() || name.empty() || folder == frame || !FolderExists(folder)) return answers;
  // The folder is listed once: a wait asks again only whether the journals found are held (a
  // DCIM folder holds thousands of names).
  const std::vector<std::string> beside = FrameFolderNames(folder, name);
  // A save another run holds is waited for, then left whole: nothing of the frame is touched.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (AnyHeld(folder, name, beside, claimed)) {
    if (std::chrono::steady_clock::now() >= until) {
      answers.push_back(Answer(InterruptedSave::kBusy, frame));
      return answers;
    }
    if (waiting) waiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (const std::string& id : SavesOf(folder, name, beside)) {
    if (id == claimed) continue;
    CutSave save(folder, name, id, beside);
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
    const std::vector<std::string> beside = FrameFolderNames(folder, name);
    if (AnyHeld(folder, name, beside)) continue;
    CutSave save(folder, name, id, beside);
    if (!save.Find(true)) continue;
    const RecoveryStep step = DecideRecovery(save.Found());
    if (std::optional<InterruptedSave> answer = save.Carry(step)) answers.push_back(*answer);
  }
  return answers;
}
