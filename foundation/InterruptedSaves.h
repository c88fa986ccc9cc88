#pragma once
// Saves that a run left cut off (killed, crashed, the machine's power gone), found by their
// journals (SaveJournal.h) and put right: taken back when they ended before their commit, so
// the frame is the old save again, or finished after it, so it is the new one; byte for byte
// and name for name, and without a helper left.
//
// What recovery finds is outside input: a folder may come from a card, an archive or another
// user. It acts only on what this program's save of the frame could have written (the frame file,
// single names directly in the frame's folder and its companion folder, and that save's own
// helpers of the same id), and nothing a save set aside is removed before the new save it made
// way for is known committed and whole. Every road (the start's list of saves under way, the
// open, the save, the companion folder's leftovers) decides by one table, DecideRecovery, whose
// rows are tried in order:
//
//   journal                  frame file    the save's files           list   leftovers byList -> step
//   held by another run      any           any                        any    any       any    -> kWait
//   not obeyed (a link, a    any           any                        any    any       any    -> kRefuse
//     name the save never gives, another user's, a plan without identities, not to be read now)
//   of another frame whose   any           any                        any    any       any    -> kNothing
//     name is cut alike (that frame's own open puts it right)
//   plan                     the new one   all moved in, staged gone  any    any       any    -> kFinish
//                                          (or the copy is in)
//   plan, taken back, or     the old one   any                        any    any       any    -> kTakeBack
//     the beginning
//   damaged or cut short     any           any                        any    any       any    -> kPutBack
//   none                     any           -                          any    some      yes    -> kNothing
//     (the entry stays for the frame's own open, which puts its helpers right)
//   none                     any           -                          any    some      no     -> kPutBack
//   none                     any           -                          named  none      any    -> kForget
//   none                     any           -                          none   none      any    -> kNothing
//   anything else: the frame renamed or changed since, a save not whole                      -> kPutBack
//
// ("leftovers": an aside holds anything, or the staging folder stands.) Wherever a step moves
// or removes an entry, it does so only while the entry is what the journal recorded the save
// staged, moved in or set aside (SaveJournal.h); anything else stays, or goes back where it
// was when its place is free, and is named once.
//
//   kWait     nothing changes; the open and the save wait a short while for the other run, then
//             tell which frame another program is saving (kBusy) and go no further.
//   kRefuse   nothing moves or goes, the journal and the list entry stay; the user is told once
//             which file and why (a journal that cannot be read now, as on a failing disk, is
//             told as a leftover).
//   kFinish   the old files recorded set aside go, then the staged files, the copy of a commit
//             by copy and the journal (kNewSave); whatever else an aside holds goes back where
//             it was when its place is free (kPutBack) or stays, named (kKept).
//   kTakeBack the moves go back, the folders the save made and the asides go when empty, then
//             the staged files and the journal (kOldSave, kNeverSaved; kUnchanged when nothing
//             had moved); an old file that cannot go back stays, named (kKept).
//   kForget   a save that ended before its journal or after removing it: its entry goes, and
//             the frame file tells which save it holds, by the entry (kUnchanged, kNewSave;
//             nothing told when it is neither).
//   kPutBack  each old file in an aside goes back where it was when its place is free (kPutBack);
//             an aside left holding anything stays and is named once (kKept), never removed. A
//             journal of this user's goes once the staging folder is empty of what it recorded;
//             a damaged one removes nothing: its staging folder stays (kUnproven), and so does
//             the journal, told once (kRefused), unless it is this user's listed journal cut
//             before its first record (kUnchanged). Without a journal, a staging folder is the
//             save's only where this user's list entry tells it as the folder the save made
//             (it is emptied then); else it stays, named once (kUnproven).
#include <functional>
#include <string>
#include <vector>

struct InterruptedSave {
  enum Outcome {
    kOldSave,     // the frame is its save from before the one cut off
    kNeverSaved,  // the cut-off save was the frame's first: there is no frame file
    kNewSave,     // the frame is the cut-off save, finished
    kLeftover,    // something could not be put right: leftover, error
    kRefused,     // a journal this program's save did not write: leftover, refusal
    kKept,        // old files set aside that could not go back: leftover, the folder
    kPutBack,     // old files set aside went back where they were: leftover, their folder
    kBusy,        // another run is saving the frame: nothing was read or changed
    kUnproven,    // a staging folder holding what its journal does not prove the save's: leftover
    kUnchanged,   // the save was cut off before it changed anything of the frame
  };
  Outcome outcome = kOldSave;
  std::string frame;     // the frame file, Windows form
  std::string leftover;  // Windows form
  int error = 0;         // errno of what refused
  int refusal = 0;       // a savejournal::Refusal, for kRefused
};

// What recovery finds of one save (one id) of a frame.
struct SaveFindings {
  enum Journal {
    kNoJournal,
    kHeld,        // another run holds it: that save is under way
    kNotObeyed,   // a name of another shape, or another user's journal
    kUnreadable,  // damaged, or cut short before its beginning
    kBegun,       // the beginning only: nothing has moved
    kPlanned,     // the plan: the steps may have begun
    kTakenBack,   // the plan, and the word that its save is being taken back
    kOtherFrame,  // of another frame whose name is cut alike, which stands
  };
  enum Frame { kFrameOld, kFrameNew, kFrameOther };
  Journal journal = kNoJournal;
  Frame frame = kFrameOther;  // the frame file against what the journal (or the list) says
  bool staged = false;        // the staged frame file is still in the staging folder
  bool copyCommit = false;    // the commit is a copy where the frame file's link points
  bool movedIn = false;       // every staged file the plan moves in stands in its place
  bool listed = false;        // this user's list of saves under way names the save
  bool asides = false;        // an aside of the save holds anything
  bool staging = false;       // the staging folder stands
  bool byList = false;        // found by the start's list alone, not by the frame's open or save
};

enum class RecoveryStep { kNothing, kWait, kRefuse, kFinish, kTakeBack, kForget, kPutBack };
RecoveryStep DecideRecovery(const SaveFindings& found);

// One row of the table: each column matches when its bit is set (by the value's enum, or 1 for
// false and 2 for true); the first row that matches gives the step.
struct RecoveryRow {
  unsigned journal, frame, whole, listed, leftovers, byList;
  RecoveryStep step;
};
// The rows, in order (the table above).
const std::vector<RecoveryRow>& RecoveryRows();

// The cut-off saves of the frame at path, by the journals and helpers beside it and in its
// companion folder, each put right by the table; one answer per save put right or left, none
// for a save with nothing to tell. A save another run holds is waited for up to waitMs (waiting
// called every few milliseconds meanwhile, so a window stays painted); one still held then
// answers kBusy, and nothing of the frame is changed. The frame's folder is listed once, by
// names alone. claimed: the id of a save of the frame this run has claimed (FrameSaveClaim), which
// is neither waited for nor put right; the one listing, taken after the claim, then also tells
// whether that save must give way to another run's (kBusy).
std::vector<InterruptedSave> RecoverFrameSaves(const std::string& frame, int waitMs = 0,
                                               const std::function<void()>& waiting = {},
                                               const std::string& claimed = "");
// The saves the user's list of saves under way names (a run that ended during a save leaves its
// entry), each put right as above. An entry whose frame's folder is not there now (a memory
// card taken out) stays for a later start; one held by a run under way is passed over.
std::vector<InterruptedSave> RecoverListedSaves();

// How long the open and the save wait for another run's save of the frame.
constexpr int kSaveUnderWayWaitMs = 3000;
