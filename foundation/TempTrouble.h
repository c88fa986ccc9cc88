#pragma once
// Why a file could not be made in the program's temporary folder, and what the user reads about
// it. The working copies of the pictures, the save's pictures and an unpacked frame all live
// there, and the folder can be missing, read-only or full while everything else is fine; the
// user is told which, with the folder they know ($TMPDIR, else /tmp) in native form, so that
// they can mend it.
//
// The roads that make such files note the error of each failure (NoteTempWriteFailure), from
// whichever thread failed; a road that may fail for other reasons too watches for a note while
// it runs (TempWriteWatch).
#include <cstdint>
#include <string>

#include "platform/Window.h"

enum class TempTrouble : int {
  kNone = 0,     // the folder takes files: the failure had another cause
  kMissing,      // the folder $TMPDIR names does not exist
  kNotWritable,  // it refuses new files (read-only, no permission)
  kFull,         // it has no room (no free space or entries, or a file size limit)
};

// Notes the errno of a failed create or write in the temporary folder.
void NoteTempWriteFailure(int error);
// The error of the last failure noted (0 before any); for the road that has just seen its own
// failure noted.
int LastTempWriteError();

// Whether a failure was noted while the watch lived, and the error of the last one.
class TempWriteWatch {
 public:
  TempWriteWatch();
  bool Failed() const;
  int Error() const;

 private:
  std::uint64_t m_start;
};

// The trouble behind the error of a failed create or write in the temporary folder: first what
// a look at the folder finds (missing, or a new file refused), then what the error says (no
// room, read-only); kNone when neither tells of the folder.
TempTrouble FindTempTrouble(int error);
// The same for a failure that was the temporary folder's for certain (a working copy whose
// picture had been read): what cannot be told otherwise counts as not writable.
TempTrouble FindWorkCopyTrouble(int error);

// The text that says so: 294 missing, 295 not writable, 296 full (0 for kNone), with the folder
// as its argument.
int TempTroubleTextId(TempTrouble trouble);
// The folder the texts name, in native form.
std::string TempTroubleFolder();
// The text filled in, its line breaks expanded; "" for kNone.
std::string TempTroubleText(TempTrouble trouble);
// The text in the program's message box (stop icon) over owner; nothing for kNone.
void ShowTempTroubleMessage(TempTrouble trouble, Window* owner);
