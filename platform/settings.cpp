/*
 * Keeps a user's settings as text entries in a profile file per application, and reads
 * machine-wide values from a second file. Integers and bytes are turned into text and stored
 * through SetString, which creates the folders before it writes; bytes are read back through
 * GetString. An object holds just its two cleaned names and no file contents, so every call builds
 * the path again. Paths are put together in native form and converted to Windows form for the file
 * and profile calls.
 */
#include "platform/settings.h"

#include <cstdlib>
#include <optional>

#include "platform/fs.h"
#include "platform/profile.h"

namespace settings {

namespace {

std::string NativeConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative path is passed over, as the XDG rules ask, and the folder under HOME is used
  // instead.
  if (xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/") + "/.config";
}

std::string NativeMachineConfigDir() {
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  if (dirs && *dirs == '/') {
    const std::string all = dirs;
    // The first folder of the list is taken: "/opt/xdg:/etc/xdg" gives "/opt/xdg". Without a ':'
    // find returns npos and substr keeps the whole text.
    return all.substr(0, all.find(':'));
  }
  return "/etc/xdg";
}

// File names may not hold separators: a title with one would leave the folder.
std::string SafeName(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    // Without the cast, the bytes of non-ASCII UTF-8 letters would be negative where char is
    // signed, and would be replaced like control characters.
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) c = '_';
  }
  // These would name no file at all, the folder itself or its parent.
  if (out.empty() || out == "." || out == "..") out = "_";
  return out;
}

std::string ToHex(const void* data, std::size_t size) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  const BYTE* p = static_cast<const BYTE*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

UserSettings::UserSettings(std::string company, std::string appTitle)
    : m_company(SafeName(company)), m_title(SafeName(appTitle)) {}

std::string UserSettings::FilePath() const {
  return fs::FromNativePath(NativeConfigHome() + "/" + m_company + "/" + m_title + ".ini");
}

bool UserSettings::EnsureFolder() const {
  // Every missing folder down to the company's, the configuration folder's parents included,
  // is made private to the user.
  const std::string native = NativeConfigHome() + "/" + m_company;
  fs::FileInfo info;
  // The search starts at 1 to pass over the root. For "/home/u/.config/Acme" the levels are
  // "/home", "/home/u", "/home/u/.config" and, with end at npos, the whole path, after which the
  // loop returns.
  for (std::size_t end = native.find('/', 1);; end = native.find('/', end + 1)) {
    const std::string level = fs::FromNativePath(native.substr(0, end));
    if (!fs::GetFileInfo(level, &info)) {
      // A failed creation is accepted when the level exists by now, since another process may have
      // made it in between.
      if (!fs::CreateDirectory(level, 0700) && !fs::GetFileInfo(level, &info)) return false;
    } else if (!info.isDirectory) {
      return false;
    }
    if (end == std::string::npos) return true;
  }
}

std::string UserSettings::GetString(const std::string& section, const std::string& entry,
                                    const std::string& def) const {
  const std::string file = FilePath();
  std::string bytes;
  if (!fs::ReadFileBytes(file, &bytes)) return def;
  std::optional<std::string> v = profile::ProfileText(bytes).Get(section, entry);
  return v ? *v : def;
}

bool UserSettings::SetString(const std::string& section, const std::string& entry,
                             const std::string& value) {
  if (!EnsureFolder()) return false;
  return WritePrivateProfileString(section.c_str(), entry.c_str(), value.c_str(),
                                   FilePath().c_str()) != FALSE;
}

int UserSettings::GetInt(const std::string& section, const std::string& entry, int def) const {
  const std::string file = FilePath();
  // The profile call returns an unsigned number; the cast turns a negative default back into
  // itself.
  return static_cast<int>(GetPrivateProfileInt(section.c_str(), entry.c_str(), def, file.c_str()));
}

bool UserSettings::SetInt(const std::string& section, const std::string& entry, int value) {
  return SetString(section, entry, std::to_string(value));
}

bool UserSettings::GetBinary(const std::string& section, const std::string& entry,
                             std::vector<BYTE>* out) const {
  if (!out) return false;
  // Tells a missing entry from an empty one: the marker is not hexadecimal, so no valid value
  // equals it, while an empty value gives true and no bytes.
  const std::string marker = "\x01missing";
  const std::string hex = GetString(section, entry, marker);
  if (hex == marker || hex.size() % 2 != 0) return false;
  // Filled apart from *out, which stays untouched when a later digit is not valid.
  std::vector<BYTE> bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes.push_back(static_cast<BYTE>(hi * 16 + lo));
  }
  *out = std::move(bytes);
  return true;
}

bool UserSettings::SetBinary(const std::string& section, const std::string& entry,
                             const void* data, std::size_t size) {
  if (!data && size) return false;
  return SetString(section, entry, ToHex(data, size));
}

bool UserSettings::Delete(const std::string& section, const std::string& entry) {
  // A null value makes the profile call remove the entry. No folder is created first, as there is
  // nothing to store.
  return WritePrivateProfileString(section.c_str(), entry.c_str(), nullptr,
                                   FilePath().c_str()) != FALSE;
}

bool GetMachineString(const std::string& company, const std::string& keyPath,
                      const std::string& valueName, std::string* out) {
  if (!out) return false;
  // The company becomes part of the path and is cleaned; the key path is a section name and keeps
  // its backslashes.
  const std::string file =
      fs::FromNativePath(NativeMachineConfigDir() + "/" + SafeName(company) + "/machine.ini");
  std::string bytes;
  if (!fs::ReadFileBytes(file, &bytes)) return false;
  std::optional<std::string> v = profile::ProfileText(bytes).Get(keyPath, valueName);
  if (!v) return false;
  *out = *v;
  return true;
}

bool GetMachineDword(const std::string& company, const std::string& keyPath,
                     const std::string& valueName, DWORD* out) {
  std::string text;
  if (!out || !GetMachineString(company, keyPath, valueName, &text) || text.empty()) return false;
  // The number is parsed with 64 bits and then reduced to 32, so a parsed -1 is stored as
  // 0xFFFFFFFF.
  std::optional<long long> n = profile::ParseProfileInt(text);
  if (!n) return false;
  *out = static_cast<DWORD>(*n);
  return true;
}

}  // namespace settings
