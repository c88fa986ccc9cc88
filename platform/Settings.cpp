#include "platform/Settings.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <functional>
#include <optional>

#include "platform/AsciiCase.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "platform/Profile.h"

namespace settings {

namespace {

std::string NativeConfigHome() { return NativeUserFolder("XDG_CONFIG_HOME", ".config"); }

std::string NativeMachineConfigDir() {
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  if (dirs && *dirs == '/') {
    const std::string all = dirs;
    return all.substr(0, all.find(':'));
  }
  return "/etc/xdg";
}

}  // namespace

std::string NativeUserFolder(const char* variable, const char* fallback) {
  const char* xdg = std::getenv(variable);
  if (xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/") + "/" + fallback;
}

bool EnsurePrivateNativeFolder(const std::string& native) {
  fs::FileInfo info;
  for (std::size_t end = native.find('/', 1);; end = native.find('/', end + 1)) {
    const std::string level = fs::FromNativePath(native.substr(0, end));
    if (!fs::GetFileInfo(level, &info)) {
      if (!fs::CreateDirectory(level, 0700) && !fs::GetFileInfo(level, &info)) return false;
    } else if (!info.isDirectory) {
      return false;
    }
    if (end == std::string::npos) return true;
  }
}

std::string SafeFileName(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) c = '_';
  }
  if (out.empty() || out == "." || out == "..") out = "_";
  return out;
}

namespace {

std::string SafeName(const std::string& name) { return SafeFileName(name); }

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

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The profile rules trim blanks and remove one pair of enclosing quotes when reading; a text
// that would lose either is written inside quotes, so it reads back unchanged.
std::string StoredForm(const std::string& value) {
  if (value.empty()) return value;
  const bool quoted = value.size() > 1 && value.front() == '"' && value.back() == '"';
  if (quoted || IsBlank(value.front()) || IsBlank(value.back())) return '"' + value + '"';
  return value;
}


// The mark of the UTF-8 file, written with every save: an older file has none.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsMarked(std::string_view bytes) { return bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark; }

// The last version wrote UTF-8 without the mark, and most Japanese UTF-8 is valid code page 932
// too (写真 reads as 蜀咏悄): a file that is valid UTF-8 and holds a character beyond ASCII is
// UTF-8. Code page 932 text is seldom valid UTF-8 as a whole; a file of half-width katakana
// names only (ﾃｽ is C3 BD, ý in UTF-8) is, and reads as UTF-8, the rarer case given up.
UserSettings::Encoding OlderEncoding(std::string_view bytes) {
  const bool beyondAscii =
      std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  return beyondAscii && cp932::IsUtf8(bytes) ? UserSettings::Encoding::kUtf8 : UserSettings::Encoding::kCp932;
}

// The text of an older file in code page 932, in UTF-8: as a whole, else line by line (a line
// that is not code page 932 never read as a key, and costs no other).
std::string Cp932FileAsUtf8(const std::string& bytes) {
  std::string utf8;
  if (cp932::ToUtf8(bytes, &utf8)) return utf8;
  utf8.clear();
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    end = end == std::string::npos ? bytes.size() : end + 1;
    std::string line;
    if (cp932::ToUtf8(std::string_view(bytes).substr(pos, end - pos), &line)) utf8 += line;
    pos = end;
  }
  return utf8;
}

// Kept copies of older files beside the settings file, one per take-over that found other bytes.
constexpr int kMaxKeptCopies = 99;

std::string MachineFile(const std::string& company) {
  return fs::FromNativePath(NativeMachineConfigDir() + "/" + SafeName(company) + "/machine.ini");
}

}  // namespace

bool IsStorableText(const std::string& text) {
  return text.find_first_of("\r\n") == std::string::npos && cp932::StoredNameLength(text) >= 0;
}

UserSettings::UserSettings(std::string company, std::string appTitle)
    : m_company(SafeName(company)), m_title(SafeName(appTitle)) {}

std::string UserSettings::FilePath() const {
  return fs::FromNativePath(NativeConfigHome() + "/" + m_company + "/" + m_title + ".ini");
}

bool UserSettings::KeepOlderFile() {
  if (!m_kept.empty()) return true;
  const std::string base = NativeConfigHome() + "/" + m_company + "/" + m_title +
                           (m_encoding == Encoding::kUtf8 ? ".utf8" : ".cp932");
  for (int n = 1; n <= kMaxKeptCopies; ++n) {
    const std::string path = fs::FromNativePath(base + (n > 1 ? "." + std::to_string(n) : "") + ".ini");
    fs::FileInfo info;
    if (fs::GetFileInfo(path, &info)) {
      // A copy of these very bytes was kept by an earlier take-over that could not write the
      // file: it is the copy, and none is made again.
      std::string bytes;
      if (!info.isDirectory && fs::ReadFileBytes(path, &bytes) && bytes == m_fileBytes) {
        m_kept = path;
        m_keptBefore = true;
        return true;
      }
      continue;
    }
    // Made as a new file: an earlier copy that appeared meanwhile is never replaced.
    fs::AtomicReplace file;
    errno = 0;
    if (file.Open(path) && file.Write(m_fileBytes.data(), m_fileBytes.size()) && file.CommitNew()) {
      m_kept = path;
      return true;
    }
    if (errno == EEXIST) continue;
    m_failure = fs::FailureOf(path);
    return false;
  }
  errno = EEXIST;
  m_failure = fs::FailureOf(fs::FromNativePath(base + ".ini"));
  return false;
}

bool UserSettings::EnsureFolder() const {
  // Every missing folder down to the company's, the configuration folder's parents included,
  // is made private to the user.
  return EnsurePrivateNativeFolder(NativeConfigHome() + "/" + m_company);
}

bool UserSettings::Load() const {
  m_loaded = true;
  m_readable = true;
  m_older = false;
  m_encoding = Encoding::kMarked;
  m_kept.clear();
  m_keptBefore = false;
  m_fileBytes.clear();
  m_text = profile::ProfileText(std::string(), profile::Encoding::kUtf8);
  m_values = profile::ProfileValues();
  const std::string file = FilePath();
  fs::FileInfo info;
  if (!fs::GetFileInfo(file, &info)) return true;
  if (!fs::ReadFileBytes(file, &m_fileBytes)) {
    m_readable = false;
    return false;
  }
  m_older = !m_fileBytes.empty() && !IsMarked(m_fileBytes);
  if (m_older) m_encoding = OlderEncoding(m_fileBytes);
  m_text = profile::ProfileText(m_encoding == Encoding::kCp932 ? Cp932FileAsUtf8(m_fileBytes) : m_fileBytes,
                                profile::Encoding::kUtf8);
  m_values = m_text.Values();
  return true;
}

const profile::ProfileValues* UserSettings::Values() const {
  if (!m_loaded) Load();
  return m_readable ? &m_values : nullptr;
}

bool UserSettings::Write(const std::string& utf8) {
  const std::string file = FilePath();
  const std::string bytes = IsMarked(utf8) ? utf8 : std::string(kByteOrderMark) + utf8;
  // The older file is kept as it was, under a name that says what it is, before it is replaced.
  if (m_older && !KeepOlderFile()) return false;
  errno = 0;
  if (!fs::WriteFileBytes(file, bytes)) {
    m_failure = fs::FailureOf(file);
    return false;
  }
  m_older = false;
  m_encoding = Encoding::kMarked;
  m_fileBytes = bytes;
  m_text = profile::ProfileText(bytes, profile::Encoding::kUtf8);
  m_values = m_text.Values();
  return true;
}

UserSettings::TakeOver UserSettings::TakeOverOlderFile() {
  TakeOver result;
  m_failure = fs::WriteFailure{};
  if (!Load() || !m_older) return result;
  result.read = m_encoding;
  // A file that takes no write stays the older file: it reads the same way next time.
  result.written = EnsureFolder() && Write(m_text.Bytes());
  if (!result.written && !m_failure.Failed()) m_failure = fs::FailureOf(FilePath());
  result.kept = m_kept;
  result.keptBefore = m_keptBefore;
  result.failure = m_failure;
  return result;
}

std::string UserSettings::GetString(const std::string& section, const std::string& entry,
                                    const std::string& def) const {
  const profile::ProfileValues* values = Values();
  if (!values) return def;
  std::optional<std::string> v = values->Get(section, entry);
  return v ? *v : def;
}

bool UserSettings::SetString(const std::string& section, const std::string& entry,
                             const std::string& value) {
  return SetStrings({{section, entry, value}});
}

bool UserSettings::Change(const std::function<bool(profile::ProfileText*)>& change) {
  m_failure = fs::WriteFailure{};
  // The file as it is now: another instance may have written it since it was read.
  if (!Load()) return false;
  profile::ProfileText text = m_text;
  if (!change(&text)) return false;
  if (text.Bytes() == m_text.Bytes()) return true;
  if (!EnsureFolder()) {
    m_failure = fs::FailureOf(FilePath());
    return false;
  }
  return Write(text.Bytes());
}

bool UserSettings::SetStrings(const std::vector<Value>& values) {
  return Change([&values](profile::ProfileText* text) {
    for (const Value& v : values) {
      const std::string stored = StoredForm(v.text);
      if (!IsStorableText(v.text) || !text->Set(v.section, v.entry, &stored)) return false;
    }
    return true;
  });
}

int UserSettings::GetInt(const std::string& section, const std::string& entry, int def) const {
  const std::string marker = "\x01missing";
  const std::string text = GetString(section, entry, marker);
  if (text == marker || text.empty()) return def;
  long long n = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, n);
  if (ec != std::errc() || ptr != end || n < INT_MIN || n > INT_MAX) return def;
  return static_cast<int>(n);
}

bool UserSettings::SetInt(const std::string& section, const std::string& entry, int value) {
  return SetString(section, entry, std::to_string(value));
}

bool UserSettings::GetBinary(const std::string& section, const std::string& entry,
                             std::vector<BYTE>* out) const {
  if (!out) return false;
  const std::string marker = "\x01missing";
  const std::string hex = GetString(section, entry, marker);
  if (hex == marker || hex.size() % 2 != 0) return false;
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
  return Change([&](profile::ProfileText* text) { return text->Set(section, entry, nullptr); });
}

bool GetMachineString(const std::string& company, const std::string& keyPath,
                      const std::string& valueName, std::string* out) {
  if (!out) return false;
  std::string bytes;
  if (!fs::ReadFileBytes(MachineFile(company), &bytes)) return false;
  std::optional<std::string> v = profile::ProfileText(bytes).Get(keyPath, valueName);
  if (!v) return false;
  *out = *v;
  return true;
}

bool GetMachineDword(const std::string& company, const std::string& keyPath,
                     const std::string& valueName, DWORD* out) {
  std::string text;
  if (!out || !GetMachineString(company, keyPath, valueName, &text) || text.empty()) return false;
  std::optional<long long> n = profile::ParseProfileInt(text);
  if (!n) return false;
  *out = static_cast<DWORD>(*n);
  return true;
}

bool GetMachineSubkeys(const std::string& company, const std::string& keyPath,
                       std::vector<std::string>* out) {
  if (!out) return false;
  std::string bytes;
  if (!fs::ReadFileBytes(MachineFile(company), &bytes)) return false;
  std::string key = keyPath;
  while (!key.empty() && key.back() == '\\') key.pop_back();
  if (key.empty()) return false;
  const std::string prefix = key + '\\';
  bool exists = false;
  std::vector<std::string> names;
  for (const std::string& section : profile::ProfileText(bytes).SectionNames()) {
    if (ascii::EqualsNoCase(section, key)) {
      exists = true;
      continue;
    }
    if (section.size() <= prefix.size() ||
        !ascii::EqualsNoCase(section.substr(0, prefix.size()), prefix))
      continue;
    exists = true;
    const std::string rest = section.substr(prefix.size());
    const std::string name = rest.substr(0, rest.find('\\'));
    if (name.empty()) continue;
    bool seen = false;
    for (const std::string& n : names) seen = seen || ascii::EqualsNoCase(n, name);
    if (!seen) names.push_back(name);
  }
  if (!exists) return false;
  *out = std::move(names);
  return true;
}

}  // namespace settings
