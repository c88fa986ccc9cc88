#include "foundation/FrameSave.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <set>

#include "foundation/Check.h"
#include "foundation/Folders.h"
#include "foundation/Paths.h"
#include "platform/Fs.h"
#include "platform/FsFind.h"
#include "platform/FsSystem.h"
#include "platform/FsWriteFailure.h"

namespace {

using savejournal::NameOf;
using savejournal::ParentOf;

std::string NewId() {
  std::random_device random;
  char id[savejournal::kIdDigits + 1];
  std::snprintf(id, sizeof id, "%08x", static_cast<unsigned>(random()));
  return id;
}

// Every folder whose entries the moves changed, each flushed once.
bool SyncFoldersOf(const std::string& root, const std::vector<savejournal::Move>& moves,
                   std::size_t first, std::size_t end) {
  std::set<std::string> folders;
  for (std::size_t i = first; i < end; ++i) {
    folders.insert(ParentOf(root + "\\" + moves[i].from));
    folders.insert(ParentOf(root + "\\" + moves[i].to));
  }
  for (const std::string& folder : folders) {
    if (!fs::SyncFolder(folder)) return false;
  }
  return true;
}

bool IsLinkAt(const std::string& path) {
  fs::FileInfo info;
  return fs::GetFileInfo(path, &info, false) && info.isLink;
}

// The identity of every file below folder (relative names under relative), in *out.
void StagedIdentities(const std::string& folder, const std::string& relative,
                      std::vector<savejournal::Identity>* out) {
  fs::FindFile find;
  std::vector<std::string> names;
  for (bool more = find.First(folder + "\\*.*"); more; more = find.Next()) names.push_back(find.Data().name);
  for (const std::string& name : names) {
    const std::string path = folder + "\\" + name;
    fs::FileInfo info;
    if (!fs::GetFileInfo(path, &info, false)) continue;
    if (info.isDirectory && !info.isLink) StagedIdentities(path, relative + "\\" + name, out);
    else out->push_back({relative + "\\" + name, savejournal::EntryIdentity(path)});
  }
}

}  // namespace

FrameSave::FrameSave(const std::string& frame)
    : m_frame(frame), m_folder(ParentOf(frame)), m_name(NameOf(frame)) {}

FrameSave::~FrameSave() {
  if (s_claimed == this) s_claimed = nullptr;
  if (!m_committed) TakeBack();
}

std::string FrameSave::StagedFrame() const { return m_staging + "\\" + savejournal::StagedFrameName(m_name); }

std::string FrameSave::StagedAs() const { return m_staging + "\\" + m_name; }

std::string FrameSave::Relative(const std::string& path) const {
  const std::string prefix = m_folder + "\\";
  // Only the program's own paths come here: one outside the frame's folder is a fault of its.
  BoolCheck(path.size() > prefix.size() && fs::EqualsNoCase(path.substr(0, prefix.size()), prefix), 0,
            __FILE__, __LINE__);
  return path.substr(prefix.size());
}

FrameSave* FrameSave::s_claimed = nullptr;

void FrameSave::Begin() {
  if (TakeOverClaim()) {
    MakeStaging();
    return;
  }
  WriteDownBegun();
  // Two saves of one frame at once would set each other's files aside: the later one gives way.
  if (m_durable && AnotherSaveUnderWay()) {
    errno = EALREADY;
    TakeBackAndThrow(m_frame);
  }
  MakeStaging();
}

bool FrameSave::TakeOverClaim() {
  FrameSave* claim = s_claimed;
  if (!claim || claim == this || claim->m_frame != m_frame || !claim->m_begun) return false;
  s_claimed = nullptr;
  // The claim wrote down what the frame file was; should it have changed since, the save begins
  // anew from what it is.
  if (savejournal::FrameIdentity(m_frame) != claim->m_old) {
    claim->TakeBack();
    return false;
  }
  m_plan.trusted = true;
  m_durable = claim->m_durable;
  m_linked = claim->m_linked;
  m_old = claim->m_old;
  m_id = claim->m_id;
  m_staging = claim->m_staging;
  m_journal = std::move(claim->m_journal);
  m_listed = std::move(claim->m_listed);
  m_begun = true;
  claim->m_begun = false;
  return true;
}

void FrameSave::WriteDownBegun() {
  // This run's own plan is its own: its take-back and finish need no proof.
  m_plan.trusted = true;
  m_durable = !fs::IsInTempRoot(m_frame);
  fs::FileInfo info;
  m_linked = fs::GetFileInfo(m_frame, &info, false) && info.isLink;
  // A fresh account has no frame folder yet: it is made with every missing level.
  if (!FolderExists(m_folder)) fs::RequireWritten(m_folder, [&] { return CreateFolderPath(m_folder); });
  m_old = m_durable ? savejournal::FrameIdentity(m_frame) : std::string();
  const std::string& old = m_old;
  // The list lets the next start find the save; the journal beside the frame is what counts,
  // so a data folder that takes no list costs the save nothing.
  const std::string list = m_durable ? savejournal::ListFolder() : std::string();
  const bool listed = !list.empty() && CreateFolderPath(list);
  for (int attempt = 0;; ++attempt) {
    m_id = NewId();
    m_staging = m_folder + "\\" + savejournal::StagingName(m_id);
    if (!m_durable) break;
    if (listed) m_listed.Create(list + "\\" + m_id, savejournal::ListRecord(m_frame, old));
    errno = 0;
    // Readable by all, so that another user's run can tell the save under way; it holds names
    // only, never the files' bytes.
    if (m_journal.Create(m_folder + "\\" + savejournal::JournalName(m_name, m_id),
                         savejournal::BeginRecord(m_name, old), true))
      break;
    const fs::WriteFailure failure = fs::FailureOf(m_folder);
    m_listed.Remove();
    // Only a name in use sends the search on: any other refusal is the folder's.
    if (failure.error != EEXIST || attempt >= 8) throw failure;
  }
  m_begun = true;
}

void FrameSave::MakeStaging() {
  errno = 0;
  if (!fs::CreateDirectory(m_staging, 0700)) TakeBackAndThrow(m_folder);
  // What the folder holds before the plan is the save's own only while it is this folder.
  errno = 0;
  const std::string staged = savejournal::StagingRecord(savejournal::FolderKey(m_staging));
  if (m_durable && !m_journal.Append(staged)) TakeBackAndThrow(m_folder);
  // The list tells it too: a journal lost, the user's own list still proves the folder the save's.
  if (m_durable) m_listed.Append(staged);
}

bool FrameSave::AnotherSaveUnderWay() const {
  const std::vector<std::string> names = fs::FolderNames(m_folder, [](const std::string& name) {
    savejournal::HelperName helper;
    return savejournal::ParseHelperName(name, &helper);
  });
  // A claim of this run's that this save did not take over (another frame's) is no other run's.
  const std::string claimed = s_claimed ? s_claimed->m_id : std::string();
  for (const std::string& name : names) {
    savejournal::HelperName helper;
    if (!savejournal::ParseHelperName(name, &helper) || helper.id == m_id || helper.id == claimed) continue;
    if (helper.kind != savejournal::HelperName::kJournal && helper.kind != savejournal::HelperName::kJournalPart)
      continue;
    // On a card that does not tell case apart, another run's "FRAME.ZUK" is this frame.
    const std::string own = savejournal::JournalName(m_name, helper.id) +
                            (helper.kind == savejournal::HelperName::kJournalPart ? ".part" : "");
    if (helper.frameName != savejournal::CutName(m_name) && !savejournal::OpensListed(m_folder, name, own, names))
      continue;
    // Asked under the name listed: the other run holds the file by that name.
    if (fs::RecordFile::IsHeld(m_folder + "\\" + name)) return true;
  }
  return false;
}

void FrameSave::MakeFolder(const std::string& live) {
  if (!FolderExists(live)) m_plan.madeFolders.push_back(Relative(live));
}

std::string FrameSave::AsideFolderIn(const std::string& folder) {
  const std::string aside = folder + "\\" + savejournal::AsideName(m_id);
  const std::string relative = Relative(aside);
  for (const std::string& known : m_plan.asideFolders) {
    if (known == relative) return aside;
  }
  m_plan.asideFolders.push_back(relative);
  return aside;
}

void FrameSave::SetAside(const std::string& live, const std::string& aside) {
  m_plan.moves.push_back({Relative(live), Relative(aside + "\\" + NameOf(live))});
  m_settingAside.push_back(true);
}

void FrameSave::MoveIn(const std::string& staged, const std::string& live) {
  m_plan.moves.push_back({Relative(staged), Relative(live)});
  m_settingAside.push_back(false);
}

void FrameSave::Apply() {
  BoolCheck(m_begun, 0, __FILE__, __LINE__);
  errno = 0;
  // What was staged waited for no flush (fs::IsBelowStagingFolder): it is flushed at once.
  if (m_durable && !fs::SyncTree(m_staging)) TakeBackAndThrow(m_staging);
  // What the frame file is once committed: the next run tells the commit by it.
  if (m_durable) m_plan.newIdentity = savejournal::FrameIdentity(StagedFrame());
  // A later run knows what of the plan is the save's by the identities, recorded before it.
  if (m_durable) {
    StagedIdentities(m_staging, savejournal::StagingName(m_id), &m_plan.identities);
    for (const savejournal::Move& move : m_plan.moves) {
      if (!savejournal::RecordedIdentity(m_plan, move.from).empty()) continue;
      const std::string source = m_folder + "\\" + move.from;
      m_plan.identities.push_back({move.from, savejournal::EntryIdentity(source)});
      // A folder set aside (a camera set's) is removed file by file after the commit: each of
      // its files is recorded too.
      if (FolderExists(source) && !IsLinkAt(source)) StagedIdentities(source, move.from, &m_plan.identities);
    }
  }
  errno = 0;
  if (m_durable && (!m_journal.Append(savejournal::IdentitiesRecord(m_plan)) ||
                    !m_journal.Append(savejournal::PlanRecord(m_plan))))
    TakeBackAndThrow(m_folder);
  // The list tells the frame file of the new save too, so that a run that finds the entry alone
  // knows which save the frame holds.
  if (m_durable) m_listed.Append(savejournal::ListNewRecord(m_plan.newIdentity));
  m_applied = true;
  for (const std::string& made : m_plan.madeFolders) {
    const std::string path = m_folder + "\\" + made;
    errno = 0;
    if (!FolderExists(path) && !fs::CreateDirectory(path)) TakeBackAndThrow(path);
    if (m_durable) fs::SyncFolder(ParentOf(path));
  }
  for (const std::string& aside : m_plan.asideFolders) {
    const std::string path = m_folder + "\\" + aside;
    errno = 0;
    // The folder that refuses it is what the user must mend.
    if (!fs::CreateDirectory(path, 0700)) TakeBackAndThrow(ParentOf(path));
  }
  // The old files are set aside, and that is on the disk, before a new one takes a name.
  std::size_t phase = 0;
  for (std::size_t i = 0; i < m_plan.moves.size(); ++i) {
    if (m_durable && !m_settingAside[i] && (i == 0 || m_settingAside[i - 1])) {
      errno = 0;
      if (!SyncFoldersOf(m_folder, m_plan.moves, phase, i)) TakeBackAndThrow(m_folder);
      phase = i;
    }
    const savejournal::Move& move = m_plan.moves[i];
    const std::string from = m_folder + "\\" + move.from;
    const std::string to = m_folder + "\\" + move.to;
    errno = 0;
    if (!fs::MoveFile(from, to)) TakeBackAndThrow(m_settingAside[i] ? from : to);
  }
  errno = 0;
  if (m_durable && !SyncFoldersOf(m_folder, m_plan.moves, phase, m_plan.moves.size()))
    TakeBackAndThrow(m_folder);
}

void FrameSave::Commit() {
  BoolCheck(m_applied, 0, __FILE__, __LINE__);
  errno = 0;
  if (m_linked) {
    CopyOverLinkedFrame();
  } else if (!fs::ReplaceWith(StagedFrame(), m_frame, m_durable)) {
    TakeBackAndThrow(m_frame);
  }
  m_committed = true;
  Finish(false);
}

// A frame file that is a link is written where the link points, the link kept: a copy of the
// staged frame file beside the file there takes its place, so that file too is the old one or the
// new one whole. A link that points nowhere fails.
void FrameSave::CopyOverLinkedFrame() {
  std::string target;
  errno = 0;
  if (!fs::ResolveLinks(m_frame, &target)) TakeBackAndThrow(m_frame);
  m_plan.linkCopy = ParentOf(target) + "\\" + savejournal::LinkCopyName(m_id);
  m_plan.copyCommit = true;
  errno = 0;
  if (m_durable && !m_journal.Append(savejournal::CopyCommitRecord(m_plan.linkCopy))) TakeBackAndThrow(m_folder);
  errno = 0;
  if (!fs::CopyFile(StagedFrame(), m_plan.linkCopy, true, m_durable) ||
      !fs::ReplaceWith(m_plan.linkCopy, target, m_durable))
    TakeBackAndThrow(target);
}

void FrameSave::Finish(bool takenBack) {
  std::string stays;
  // Taken back, an aside holds nothing of the old save: a file still in it stays, and is named.
  if (savejournal::RemoveAsides(m_folder, m_plan, m_plan.asideFolders, !takenBack, &stays) &&
      savejournal::EmptyStaging(m_folder, m_id, m_plan, &stays))
    savejournal::RemoveLinkCopy(m_plan, m_plan.linkCopy, &stays);
  // A helper that stays is named by the next open of the frame, which the journal leads to.
  if (stays.empty()) m_journal.Remove();
  m_journal.Close();
  m_listed.Remove();
  m_begun = false;
}

void FrameSave::TakeBackAndThrow(const std::string& path) {
  const fs::WriteFailure failure = fs::FailureOf(path);
  TakeBack();
  throw failure;
}

void FrameSave::TakeBack() {
  if (!m_begun) return;
  if (m_applied) {
    // Written first, so that a run ending while it takes the save back is taken back in turn.
    if (m_durable) m_journal.Append(savejournal::TakenBackRecord());
    std::string stays;
    if (!savejournal::TakeBack(m_folder, m_plan, &stays)) {
      // An old file that cannot go back stays set aside, journal and all, rather than be lost.
      m_journal.Close();
      m_listed.Close();
      m_begun = false;
      return;
    }
  }
  Finish(true);
}
