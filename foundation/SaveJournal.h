#pragma once
// What a save of a frame writes down before it changes anything, so that a later run can put a
// save that was cut off right: the journal beside the frame, its helpers' names, and the steps
// that take a save back or finish it. FrameSave writes it; InterruptedSaves reads it.
//
// Beside the frame "NAME" (cut to kMaxNameBytes), for a save with the id <id> (8 hex digits):
//   ".NAME.zufsave-<id>"       the journal (a RecordFile), held by the save while it runs;
//   ".NAME.zufsave-<id>.part"  the journal while it is made;
//   ".zufsave-<id>"            the staging folder: the new frame file and what goes with it
//                              (a short name: a package's path through it has 260 bytes at most);
//                              the new frame file is "NAME.zufnew" there (cut as the journal's),
//                              a name no frame pattern matches until the commit gives it the
//                              frame's;
//   ".zufsave-<id>.old"        a folder the old files are set aside in (beside the frame, or in
//                              the companion folder, so each move stays on one file system);
//   ".zufsave-<id>.new"        for a frame file that is a link, the new frame file's copy
//                              beside the file the link leads to, which then takes its place.
// The journal's records: the beginning (the frame's name, what the frame file was), the staging
// folder as made (its inode: what it holds before the plan is the save's own), then, once
// everything is staged and flushed, the identities (size and check) of every file staged and of
// every entry the plan moves, as it stands before it moves, then the plan (what the new frame
// file is, folders made, asides, moves in order), then, when a save is taken back, the word that
// says so. Recovery moves or removes an entry only while it is what these identities say the
// save staged, moved in or set aside; a plan without them (an earlier version's) is obeyed in
// nothing. The frame file's
// replace is the commit: before it the staged frame file is still in the staging folder, after
// it not, and the frame file is what the plan says (for a frame file that is a link, a record
// tells that the copy made where the link points takes the place of the file there).
//
// A journal is outside input (a folder may come from a card, an archive or another user): what
// it names is obeyed only when it is what this program's save of that frame writes (CheckPlan).
#include <string>
#include <vector>

#include "platform/Fs.h"

namespace savejournal {

constexpr std::size_t kMaxNameBytes = 200;
constexpr std::size_t kIdDigits = 8;
constexpr const char* kMarker = fs::kStagingMarker;

std::string JournalName(const std::string& frameName, const std::string& id);
std::string StagingName(const std::string& id);
std::string AsideName(const std::string& id);
std::string LinkCopyName(const std::string& id);
// The staged frame file's name in the staging folder.
std::string StagedFrameName(const std::string& frameName);

struct HelperName {
  enum Kind { kJournal, kJournalPart, kStaging, kAside, kLinkCopy };
  Kind kind = kJournal;
  std::string id;
  std::string frameName;  // a journal's: the frame's name as cut
};
// Whether name is one of the names above, and which.
bool ParseHelperName(const std::string& name, HelperName* helper);
// Whether name is a helper or journal of any frame's save, of this program or of its earlier
// versions ("~save<n>.tmp", "~old<n>.tmp"): a check of the user's files passes over it.
bool IsSaveHelperName(const std::string& name);
// The frame name as a journal's name holds it.
std::string CutName(const std::string& name);
// The folder a path (Windows form) lies in, and its last name.
std::string ParentOf(const std::string& path);
std::string NameOf(const std::string& path);

// What a frame file holds: "none" when there is none, else its size and a check of its bytes.
std::string FrameIdentity(const std::string& path);
// What an entry is, not followed if a link: a file's FrameIdentity, "folder <check>" over the
// names and identities of what a folder holds, "link", "other" or "none".
std::string EntryIdentity(const std::string& path);
// The identity of a file of no bytes: what the exclusive claim of a name is, where a file system
// has neither the no-replace rename nor links, until the rename takes its place.
std::string EmptyIdentity();
// Whether the names a and b (Windows form) open one entry: the same bytes, or the same file.
bool SameEntry(const std::string& a, const std::string& b);
// Whether, in folder, the name other opens the entry listed as listed (listing: what the folder's
// listing holds): on a file system that does not tell case apart, a name that differs only in
// case and that the listing does not hold opens the listed entry. (A card served through FUSE
// gives each spelling an inode of its own, so the inodes cannot tell.)
bool OpensListed(const std::string& folder, const std::string& listed, const std::string& other,
                 const std::vector<std::string>& listing);
// The staging folder's inode as the save made it, "" when it does not stand.
std::string FolderKey(const std::string& path);

struct Move {
  std::string from, to;  // relative to the frame's folder
};
struct Identity {
  std::string path;      // relative to the frame's folder
  std::string identity;  // EntryIdentity
};
struct Journal {
  std::string frameName;
  std::string oldIdentity;
  std::string newIdentity;  // the staged frame file's, in the plan
  bool ready = false;  // the plan was written: the steps may have begun
  std::string stagingKey;  // FolderKey of the staging folder when the save made it
  // The plan came with the identities of what the save staged and moves: without them (a plan
  // of an earlier version) nothing the plan names is proven the save's.
  bool proven = false;
  std::vector<Identity> identities;  // staged files, and each moved entry at its source
  // The plan of this run's own save, never one read from a journal: what it names is its own.
  bool trusted = false;
  std::vector<std::string> madeFolders;   // relative, in the order made
  std::vector<std::string> asideFolders;  // relative
  std::vector<Move> moves;                // in the order taken
  // A frame file that is a link is replaced where the link points by a copy of the staged one
  // (linkCopy, Windows form), which stays staged until the copy is in: the frame then tells
  // whether the commit was made.
  bool copyCommit = false;
  std::string linkCopy;
  bool takenBack = false;
};

std::string BeginRecord(const std::string& frameName, const std::string& oldIdentity);
std::string PlanRecord(const Journal& plan);
std::string StagingRecord(const std::string& stagingKey);
// Written just before the plan, so a plan whose identities are known always follows them.
std::string IdentitiesRecord(const Journal& plan);
std::string CopyCommitRecord(const std::string& linkCopy);
std::string TakenBackRecord();
// The most records a journal of this program holds (the beginning, the staging folder, the
// identities, the plan, a commit by copy, the take-back): no more are read of one.
constexpr std::size_t kMaxJournalRecords = 6;
// The journal the records tell; false when the first is no beginning.
bool ParseJournal(const std::vector<std::string>& records, Journal* journal);
// The identity the journal recorded for relative, "" for none.
std::string RecordedIdentity(const Journal& journal, const std::string& relative);

// Why a journal is not what this program's save of the frame could have written.
enum class Refusal {
  kNone,
  kClimbs,    // a name climbs out of its folder ("..")
  kAbsolute,  // an absolute path, Windows form or native
  kDrive,     // a name with a drive
  kLink,      // a path passes through a link
  kOther,     // a name the save never gives, or of another save
  kOwner,     // the journal is another user's
  kUnproven,  // a plan without the identities of what it moves (an earlier version's)
  kDamaged,   // the journal cannot be read: damaged, or cut short
};
// Whether every path of journal is one the save id of the frame frameName in folder writes: the
// companion folder made; its asides (".zufsave-<id>.old" beside the frame or in the companion
// folder); the moves of single names between the staging folder, the frame's folder, the
// companion folder and those asides, as the save pairs them; no folder on the way a link; the
// copy of a commit by copy the one LinkCopyFor gives. kNone when it is.
Refusal CheckPlan(const std::string& folder, const std::string& frameName, const std::string& id,
                  const Journal& journal);
// The copy a save id of the frame file frame (a link) makes where the link points; "" when frame
// is no link that leads to a file.
std::string LinkCopyFor(const std::string& frame, const std::string& id);
// The asides the save id may have made for frameName, whatever its journal says: in the
// companion folder, and for a camera set beside the frame too.
std::vector<std::string> AsidesOf(const std::string& frameName, const std::string& id);
// The companion folder's name of a frame file's name.
std::string CompanionName(const std::string& frameName);

// The steps of a checked journal's save that has not reached its commit, taken back in reverse:
// an old file set aside goes back where its place is free; a new file moved in goes back into
// the staging folder only while it is the staged file (its recorded identity) and, where an
// old file of its name was set aside, only once that old file is in its aside; a copy left by
// a move to another volume goes only while it is the staged file's twin; an empty claim of a
// name (FsRenameNoReplace's fallback, cut before its rename) goes while the entry it was claimed
// for still stands at its source as recorded; the folders the save made are removed when
// empty. folder is the frame's folder (Windows form). *moved tells whether anything moved.
// False, with the entry that could not be put back and errno, at the first that fails.
bool TakeBack(const std::string& folder, const Journal& journal, std::string* failed, bool* moved = nullptr);
// The staging folder emptied entry by entry: a file goes only while it is what the journal
// recorded staging there, or, before the plan, while the folder is the one the save made
// (stagingKey); a folder goes when empty. False, with the staging folder, when anything stays.
bool EmptyStaging(const std::string& folder, const std::string& id, const Journal& journal, std::string* failed);
// The copy of a commit by copy (linkCopy, Windows form), only while the journal has that record
// and the copy is the staged frame file's identity. False, with it, when it stays.
bool RemoveLinkCopy(const Journal& journal, const std::string& linkCopy, std::string* failed);
// The asides (relative to folder): with finished (the new save is committed and whole) the old
// files the journal recorded setting aside go, each only while it is what was set aside; then
// every aside goes when empty. False, with the first aside that stays.
bool RemoveAsides(const std::string& folder, const Journal& journal, const std::vector<std::string>& asides,
                  bool finished, std::string* failed);

// The per-user list of saves under way: "$XDG_DATA_HOME\Morva\TORVANEX2.2\SavesInProgress",
// one file per save named by its id. "" without a data folder.
std::string ListFolder();
std::string ListRecord(const std::string& frame, const std::string& oldIdentity);
bool ParseListRecord(const std::string& record, std::string* frame, std::string* oldIdentity);
// What the frame file is once the save is committed, appended to the entry with the plan; the
// staging folder is appended as the journal tells it (StagingRecord).
std::string ListNewRecord(const std::string& newIdentity);
// What a later record of an entry tells: the new frame file's identity, or the staging folder's
// key; false for neither.
bool ParseListLaterRecord(const std::string& record, std::string* newIdentity, std::string* stagingKey);
// The most records an entry holds: the beginning, the staging folder, the new frame file.
constexpr std::size_t kMaxListRecords = 3;

}  // namespace savejournal
