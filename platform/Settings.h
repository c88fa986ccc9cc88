#pragma once
// The program's settings store. The user part (company key, application title, sections such
// as "App Info") is a profile file at $XDG_CONFIG_HOME/<company>/<title>.ini (default
// ~/.config) in UTF-8, marked so by a byte-order mark written with every save, names kept as
// spelled on disk. A file without the mark is an older one: in UTF-8 when it is valid UTF-8 and
// holds a character beyond ASCII (the last version wrote UTF-8 without the mark), else in code
// page 932. The start-up takes it over once (TakeOverOlderFile). The machine part, which other
// programs install, is read-only: profile files in the first folder of $XDG_CONFIG_DIRS
// (default /etc/xdg) under <company>/, one section per key path.
#include <functional>
#include <string>
#include <vector>

#include "platform/FsWriteFailure.h"
#include "platform/Profile.h"
#include "platform/Types.h"

namespace settings {

class UserSettings {
 public:
  UserSettings(std::string company, std::string appTitle);

  // Windows-form path of the settings file.
  std::string FilePath() const;

  enum class Encoding { kMarked, kCp932, kUtf8 };
  // What the take-over of an older file found and did.
  struct TakeOver {
    Encoding read = Encoding::kMarked;  // what the file held: kMarked for a file with the mark or none
    bool written = false;               // the file has been written back with the mark
    // The older file as kept beside it, named for its encoding: "<title>.cp932.ini" or
    // "<title>.utf8.ini", or with a number (".2", ".3", ...) where an earlier kept copy with
    // other bytes has that name. Empty when the copy could not be written.
    std::string kept;
    bool keptBefore = false;  // an earlier take-over had already kept these very bytes
    fs::WriteFailure failure;  // the copy's or the file's, when either could not be written
  };

  // An older file (one without the mark) is kept beside it, never over another kept copy, and
  // written back in UTF-8 with the mark, every key kept. Its values are those the encoding it is
  // in gives; from code page 932 the names are in their stored form (cp932::NameForm). A file
  // that takes no write stays as it is and reads the same way each time; the copy made for it
  // is the one a later take-over finds, so none is made again.
  TakeOver TakeOverOlderFile();

  // The failure of the last change that could not be written (the file or the kept copy);
  // cleared by every change.
  const fs::WriteFailure& LastWriteFailure() const { return m_failure; }

  // The file is read and parsed once, at the first read, and kept; every change reads it again
  // first (an instance of another start may have written it), then writes it whole. A file that
  // cannot be read gives every default and takes no change.

  // A stored text reads back exactly as it was set, blanks and quotes at its ends included.
  std::string GetString(const std::string& section, const std::string& entry,
                        const std::string& def) const;
  bool SetString(const std::string& section, const std::string& entry, const std::string& value);
  // An integer value is a whole decimal number in the range of int; anything else stored under
  // the name (a text, a number with trailing characters) reads as def, as a value of another
  // type does in a registry.
  int GetInt(const std::string& section, const std::string& entry, int def) const;
  bool SetInt(const std::string& section, const std::string& entry, int value);

  struct Value {
    std::string section;
    std::string entry;
    std::string text;
  };
  // Writes several values with one replacement of the file: all of them, or (false) none.
  bool SetStrings(const std::vector<Value>& values);
  // Binary values are kept as hexadecimal text; false when missing or not valid.
  bool GetBinary(const std::string& section, const std::string& entry,
                 std::vector<BYTE>* out) const;
  bool SetBinary(const std::string& section, const std::string& entry, const void* data,
                 std::size_t size);
  bool Delete(const std::string& section, const std::string& entry);

 private:
  bool EnsureFolder() const;
  // Reads the file into m_text (UTF-8); false when it exists but cannot be read.
  bool Load() const;
  // The values read, or null when the file cannot be read.
  const profile::ProfileValues* Values() const;
  // Applies change to the file as it is now and writes it when it changed.
  bool Change(const std::function<bool(profile::ProfileText*)>& change);
  // Writes the text with the mark, the older file kept first.
  bool Write(const std::string& utf8);
  // Keeps the older file beside it (see TakeOver::kept); false when it cannot.
  bool KeepOlderFile();

  std::string m_company;
  std::string m_title;
  mutable bool m_loaded = false;
  mutable bool m_readable = true;
  mutable bool m_older = false;     // the file read has no mark
  mutable Encoding m_encoding = Encoding::kMarked;
  mutable std::string m_kept;  // where the older file is kept, once it is
  mutable bool m_keptBefore = false;
  fs::WriteFailure m_failure;
  mutable std::string m_fileBytes;  // as read
  mutable profile::ProfileText m_text;
  mutable profile::ProfileValues m_values;  // m_text parsed
};

// A per-user XDG folder in native form: the variable's value when it is an absolute path, else
// fallback (such as ".config") under $HOME.
std::string NativeUserFolder(const char* variable, const char* fallback);
// Every missing folder of the native path made, private to the user; false when one cannot be
// made or something else stands at its place.
bool EnsurePrivateNativeFolder(const std::string& native);

// A company or title as the name of a file or folder: separators and control characters become
// '_' (a title with one would leave the folder), and an empty name, "." or ".." is "_".
std::string SafeFileName(const std::string& name);

// Whether a text can be stored as a value: it holds no line break, and its stored form
// (cp932::NameForm) has a CP932 form, as every name the frame files can hold.
bool IsStorableText(const std::string& text);

// Machine part: the value `valueName` of the key path `keyPath` (for example
// "Software\MORVA\Sablewick"), read from <config dir>/<company>/machine.ini. False when missing.
bool GetMachineString(const std::string& company, const std::string& keyPath,
                      const std::string& valueName, std::string* out);
bool GetMachineDword(const std::string& company, const std::string& keyPath,
                     const std::string& valueName, DWORD* out);
// The names of the direct subkeys of keyPath, once each, in the order the file first names them.
// A section "A\B\C" makes "B" a subkey of "A" even when no section "A\B" exists. False when
// the key does not exist (neither a section of that name nor one below it) or the file cannot
// be read; nothing is ever created.
bool GetMachineSubkeys(const std::string& company, const std::string& keyPath,
                       std::vector<std::string>* out);

}  // namespace settings
