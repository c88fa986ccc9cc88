#pragma once
// Private-profile (INI) files with the rules the program's settings and localization file rely
// on: section and key names match case-insensitively, blanks around names and values are
// trimmed, one pair of enclosing double quotes is removed, a missing key gives the default,
// CR LF and LF lines are both read, and a write patches only the line it changes. Names match in
// UTF-8, so the two codes of a character CP932 holds twice are one name, and a written line
// uses the code the file already uses for such a character.
//
// The file's bytes are code page 932 (a ProfileText may be told UTF-8); every text of this
// interface is UTF-8. File names are
// Windows-form paths, opened through platform/fs.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace profile {

// How a file's bytes hold its text.
enum class Encoding { kCp932, kUtf8 };

class ProfileValues;

// The profile rules over the bytes of one file held in memory, in code page 932 unless told.
// In UTF-8 every text goes as it is; bytes that are not valid UTF-8 count as no line.
class ProfileText {
 public:
  ProfileText() = default;
  explicit ProfileText(std::string bytes, Encoding encoding = Encoding::kCp932)
      : m_bytes(std::move(bytes)), m_encoding(encoding) {}

  const std::string& Bytes() const { return m_bytes; }

  // The value of section/key, or nothing when the key is missing.
  std::optional<std::string> Get(const std::string& section, const std::string& key) const;
  // Sets a key (adding it at the end of its section, or the section at the end of the text);
  // a null value deletes the key, every line of it in the section. False when a text has no
  // CP932 form, a value holds CR or LF, or a name would not read back: empty, CR or LF, a ']'
  // in a section's name, a '=' in a key's name or a key's name starting with '[' or ';'.
  bool Set(const std::string& section, const std::string& key, const std::string* value);
  // Deletes every section of the name with all its keys.
  bool DeleteSection(const std::string& section);

  std::vector<std::string> SectionNames() const;
  std::vector<std::string> KeyNames(const std::string& section) const;

  // Every value, the text parsed once: for a store that answers many reads from one text.
  ProfileValues Values() const;

 private:
  std::string m_bytes;
  Encoding m_encoding = Encoding::kCp932;
};

// The values of a text as ProfileText::Get gives them, looked up without parsing it again.
class ProfileValues {
 public:
  ProfileValues() = default;
  std::optional<std::string> Get(const std::string& section, const std::string& key) const;

 private:
  friend class ProfileText;
  // By section, then key, names trimmed and ASCII letters lowered; the first of each.
  std::map<std::string, std::map<std::string, std::string>> m_values;
};

// Integer parsing of a profile value: optional blanks and sign, then decimal digits or a
// "0x" / "0o" / "0b" prefixed number, up to the first other character.
std::optional<long long> ParseProfileInt(const std::string& value);

// Cuts a UTF-8 text so that its CP932 form holds at most maxBytes bytes, never inside a
// character.
std::string CutToCp932Bytes(const std::string& text, std::size_t maxBytes);

}  // namespace profile

// The value of section/key cut to size - 1 bytes (never inside a character) into buf, or the
// default; returns the number of bytes copied. A size of 0 copies nothing.
DWORD GetPrivateProfileString(const char* section, const char* key, const char* def, char* buf,
                              DWORD size, const char* file);
// The same as a string: the CP932 form of the value is cut to size - 1 bytes.
std::string GetPrivateProfileText(const char* section, const char* key, const char* def,
                                  const char* file, DWORD size = 4096);
// The integer value, or def when the key is missing or empty.
UINT GetPrivateProfileInt(const char* section, const char* key, int def, const char* file);
// Writes a value (null deletes the key; a null key deletes the section). FALSE when the file
// cannot be written or a text has no CP932 form; the file is then unchanged.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file);
