#pragma once
// Why a file could not be made in the program's temporary folder, and what the user reads about
// it. The working copies of the pictures, the save's pictures and an unpacked frame all live
// there, and the folder can be missing, read-only or full while everything else is fine; the
// user is told which, with the folder they know ($TMPDIR, else /tmp) in native form, so that
// they can mend it.
//
// The create or write that failed in the folder gives its failure as a value (fs::WriteFailure,
// with the file it concerned): it is returned, kept by the object that failed, or thrown to the
// road's boundary, and the road that tells the user reads that value alone.
#include <string>

#include "platform/FsWriteFailure.h"
#include "platform/Window.h"

enum class TempTrouble : int {
  kNone = 0,     // the folder takes files: the failure had another cause
  kMissing,      // the folder $TMPDIR names does not exist
  kNotWritable,  // it refuses new files (read-only, no permission)
  kFull,         // it has no room (no free space or entries, a quota)
  kTooLarge,     // a file outgrew the process's file-size limit (ulimit -f)
};

// Whether the failure concerns the temporary folder: its file lies in the folder $TMPDIR names
// (or is that folder).
bool IsInTempFolder(const fs::WriteFailure& failure);

// The trouble behind a failed create or write: kNone when its file lies outside the temporary
// folder; else first what a look at the folder finds (missing, or a new file refused), then
// what the error says (no room, read-only); kNone when neither tells of the folder.
TempTrouble FindTempTrouble(const fs::WriteFailure& failure);
// The same for a failure that was the temporary folder's for certain (a working copy whose
// picture had been read): what cannot be told otherwise counts as not writable.
TempTrouble FindWorkCopyTrouble(const fs::WriteFailure& failure);

// The text that says so: 294 missing, 295 not writable, 296 full, 314 over the file-size limit
// (0 for kNone), with the folder as its argument.
int TempTroubleTextId(TempTrouble trouble);
// The folder the texts name, in native form.
std::string TempTroubleFolder();
// The text filled in, its line breaks expanded; "" for kNone.
std::string TempTroubleText(TempTrouble trouble);
// The text in the program's message box (stop icon) over owner; nothing for kNone.
void ShowTempTroubleMessage(TempTrouble trouble, Window* owner);
