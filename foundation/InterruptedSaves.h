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
// open, the save, the companion folder's leftovers) decides by one table, DecideRecovery:
//
//   journal                 frame file        staged / moved in     list   asides  -> step
//   held by another run     any               any                   any    any     -> kWait
//   not obeyed (a name of   any               any                   any    any     -> kRefuse
//     another shape, not
//     this user's)
//   plan                    the new one       gone (or the copy is  any    any     -> kFinish
//                                             in) / all in place
//   plan, taken back,       the old one       any                   any    any     -> kTakeBack
//     or the beginning
//   none                    any               -                     named  none    -> kForget
//   none                    any               -                     none   none    -> kNothing
//   none, by the list alone any               -                     named  some    -> kNothing
//     (the entry stays for the frame's own open, which puts its helpers right)
//   anything else: damaged or cut short, the frame renamed or changed since, a save not
//   whole, an aside or a staging folder whose journal is gone                      -> kPutBack
//
//   kWait     nothing changes; the open and the save wait a short while for the other run, then
//             tell which frame another program is saving (kBusy) and go no further.
//   kRefuse   nothing moves or goes, the journal stays; the user is told once which file and why
//             (a journal that cannot be read now, as on a failing disk, is told as a leftover).
//   kFinish   the asides go with what they hold, then the staged files and the journal.
//   kTakeBack the moves go back, the folders the save made and the asides go when empty, then
//             the staged files and the journal; an old file that cannot go back stays, named.
//   kForget   a save that ended before its journal or after removing it: its entry goes, and
//             the frame file tells which save it holds.
//   kPutBack  each old file in an aside goes back where it was when its place is free; an
//             aside left holding anything stays and is named once (the folder), never removed.
//             A journal of this user's goes, with the staging folder (new files only); without
//             one, the staging folder goes only where this user's list names the save as the
//             frame's, else it stays and is named once.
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

// The cut-off saves of the frame at path, by the journals and helpers beside it and in its
// companion folder, each put right by the table; one answer per save put right or left, none
// for a save with nothing to tell. A save another run holds is waited for up to waitMs; one
// still held then answers kBusy, and nothing of the frame is changed.
std::vector<InterruptedSave> RecoverFrameSaves(const std::string& frame, int waitMs = 0);
// The saves the user's list of saves under way names (a run that ended during a save leaves its
// entry), each put right as above. An entry whose frame's folder is not there now (a memory
// card taken out) stays for a later start; one held by a run under way is passed over.
std::vector<InterruptedSave> RecoverListedSaves();

// How long the open and the save wait for another run's save of the frame.
constexpr int kSaveUnderWayWaitMs = 3000;
