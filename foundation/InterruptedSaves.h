#pragma once
// Saves that a run left cut off (killed, crashed, the machine's power gone), found by their
// journals (SaveJournal.h) and put right: taken back when they ended before their commit, so
// the frame is the old save again, or finished after it, so it is the new one; byte for byte
// and name for name, and without a helper left. A save another process still runs is left
// alone. What cannot be put right (another user's files, a folder this user may not write) is
// answered, never passed over; the journal then stays for a later try.
#include <string>
#include <vector>

struct InterruptedSave {
  enum Outcome {
    kOldSave,    // the frame is its save from before the one cut off
    kNeverSaved, // the cut-off save was the frame's first: there is no frame file
    kNewSave,    // the frame is the cut-off save, finished
    kLeftover,   // something could not be put right: leftover, error
  };
  Outcome outcome = kOldSave;
  std::string frame;     // the frame file, Windows form
  std::string leftover;  // Windows form
  int error = 0;         // errno of what refused
};

// The cut-off saves of the frame at path, by the journals beside it; the helpers of saves whose
// journal is gone go too. One answer per save put right or left over, none for a save that a
// later one of the frame's has overtaken.
std::vector<InterruptedSave> RecoverFrameSaves(const std::string& frame);
// The saves the user's list of saves under way names (a run that ended during a save leaves its
// entry), each put right as above. An entry whose frame's folder is not there now (a memory
// card taken out) stays for a later start.
std::vector<InterruptedSave> RecoverListedSaves();
