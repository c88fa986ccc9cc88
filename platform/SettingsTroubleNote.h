#pragma once
// What the program keeps about a settings file that took no write, outside that file's folder
// (the folder may be what refuses): a small note at $XDG_STATE_HOME/<company>/<title>.note
// (default ~/.local/state), in a folder made private to the user. It holds two things:
// - the trouble a start told the user (the settings file and the error), so that a later start
//   that meets the same trouble says nothing again; forgotten once the file takes a write;
// - the failure that kept the changes of a run that ended at a signal from being written, which
//   nobody could be asked about then: the next start tells it, once.
// A note that cannot be written (a full disk holding the state folder too) is lost: the trouble
// is then told again, the lesser fault.
#include <string>

#include "platform/FsWriteFailure.h"

namespace settings {

class TroubleNote {
 public:
  // company and appTitle as for UserSettings.
  TroubleNote(const std::string& company, const std::string& appTitle);

  // Windows-form path of the note.
  const std::string& FilePath() const { return m_path; }

  // A start told the user that file (Windows form) takes no write, for error.
  bool WasTold(const std::string& file, int error) const;
  bool SetTold(const std::string& file, int error);
  // The file took a write: a later trouble is told again.
  void ForgetTold();

  // The failure that lost an ended run's changes (its path: the settings file).
  bool SetUnsaved(const fs::WriteFailure& failure);
  // That failure, taken out of the note; error 0 when there is none.
  fs::WriteFailure TakeUnsaved();

 private:
  struct Entry {
    int error = 0;
    std::string file;  // Windows form
  };
  struct Note {
    Entry told;
    Entry unsaved;
  };
  Note Read() const;
  bool Write(const Note& note) const;

  std::string m_path;
};

}  // namespace settings
