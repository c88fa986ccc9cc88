#pragma once
// The program's settings store. The user part (company key, application title, sections such
// as "App Info") is a profile file at $XDG_CONFIG_HOME/<company>/<title>.ini (default
// ~/.config); the machine part, which other programs install, is read-only: profile files in the
// first folder of $XDG_CONFIG_DIRS (default /etc/xdg) under <company>/, one section per key path.
#include <string>
#include <vector>

#include "platform/types.h"

namespace settings {

class UserSettings {
 public:
  UserSettings(std::string company, std::string appTitle);

  // Windows-form path of the settings file.
  std::string FilePath() const;

  std::string GetString(const std::string& section, const std::string& entry,
                        const std::string& def) const;
  bool SetString(const std::string& section, const std::string& entry, const std::string& value);
  int GetInt(const std::string& section, const std::string& entry, int def) const;
  bool SetInt(const std::string& section, const std::string& entry, int value);
  // Binary values are kept as hexadecimal text; false when missing or not valid.
  bool GetBinary(const std::string& section, const std::string& entry,
                 std::vector<BYTE>* out) const;
  bool SetBinary(const std::string& section, const std::string& entry, const void* data,
                 std::size_t size);
  bool Delete(const std::string& section, const std::string& entry);

 private:
  bool EnsureFolder() const;

  std::string m_company;
  std::string m_title;
};

// Machine part: the value `valueName` of the key path `keyPath` (for example
// "Software\MORVA\Sablewick"), read from <config dir>/<company>/machine.ini. False when missing.
bool GetMachineString(const std::string& company, const std::string& keyPath,
                      const std::string& valueName, std::string* out);
bool GetMachineDword(const std::string& company, const std::string& keyPath,
                     const std::string& valueName, DWORD* out);

}  // namespace settings
