// Feeds arbitrary bytes to the settings store above the profile files: the user's settings file,
// the machine store ("machine.ini") and the sibling program's version file, then changes to the
// user's settings. Every answer must be what the files hold as the profile rules read them
// (ProfileRules.h, not the reader checked) under the store's own value rules:
// - a text reads as the file's value, and a text set reads back exactly, and the file then
//   holds it under the rules (its quotes kept where the rules would take them off or trim it);
// - a number is a whole decimal number in the range of int, anything else the default;
// - a binary is hexadecimal text of an even length, anything else refused;
// - the machine store's texts, numbers (a sign, then decimal digits or a "0x", "0o" or "0b"
//   number, up to the first other character) and subkeys (the names one level below a key,
//   once each, in the order the file first names them);
// - the version: the first pair of "Translation" ("0x" hexadecimal or decimal words) names the
//   section "StringFileInfo\" + %04X%04X, and its "FileVersion" reads as the C library's atof
//   reads it in the "C" locale.
// A change the store refuses leaves the file as it was; one it makes changes only its key.
//
// Input: user file, machine file, version file and changes, separated by NUL. A change is a
// kind byte (modulo 6: text, number, binary, delete, two texts at once, read a number), then
// section, entry and value, separated by 0x01; names are made of letters, digits and blanks.
#include <locale.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/SiblingApps.h"
#include "fuzz/ProfileRules.h"
#include "fuzz/ScratchFolder.h"
#include "platform/AsciiCase.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "platform/Settings.h"

// The files are scratch: flushing them to the disk on every write would only slow the run down.
extern "C" int fsync(int) { return 0; }

namespace {

constexpr char kCompany[] = "Morva";  // the sibling programs' machine store
constexpr char kTitle[] = "FuzzEditor";
constexpr char kSiblingKey[] = "SOFTWARE\\MORVA\\MORVA Vellomatic3.0";

[[noreturn]] void Fail(const char* what, const std::string& section, const std::string& key) {
  std::fprintf(stderr, "fuzz_settings: %s [%s] %s\n", what, section.c_str(), key.c_str());
  __builtin_trap();
}

const std::string& Root() { return fuzzscratch::Folder("fuzz_settings"); }
std::string UserFile() { return Root() + "/config/" + kCompany + "/" + kTitle + ".ini"; }
std::string MachineFile() { return Root() + "/etc/" + kCompany + "/machine.ini"; }

std::string Read(const std::string& native) {
  std::string bytes;
  if (!fs::ReadFileBytes(fs::FromNativePath(native), &bytes)) bytes.clear();
  return bytes;
}

// The copies a take-over keeps beside the file, one per distinct older file: each input starts
// without them, or after enough inputs every change would be refused for want of a free name.
void RemoveKeptCopies() {
  const std::string prefix = std::string(kTitle) + ".";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(Root() + "/config/" + kCompany, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && name != prefix + "ini") std::filesystem::remove(entry.path(), ec);
  }
}

void Write(const std::string& native, std::string_view bytes) {
  if (!fs::OverwriteFile(fs::FromNativePath(native), bytes.data(), bytes.size())) abort();
}

std::vector<std::string_view> Split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t from = 0;;) {
    const std::size_t at = s.find(separator, from);
    parts.push_back(s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return parts;
    from = at + 1;
  }
}

// A text as the file gives it back once written: the code page's own round trip.
std::string AsWritten(const std::string& utf8) {
  std::string bytes, back;
  if (!cp932::FromUtf8(utf8, &bytes) || !cp932::ToUtf8(bytes, &back)) return utf8;
  return back;
}

// ---- the store's value rules, read from the file's text ----------------------------------------

std::optional<int> WholeNumber(const std::string& text) {
  long long n = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, n);
  if (text.empty() || ec != std::errc() || ptr != end || n < INT_MIN || n > INT_MAX) return std::nullopt;
  return static_cast<int>(n);
}

std::optional<std::vector<BYTE>> Hexadecimal(const std::string& text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<BYTE> bytes;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    unsigned value = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
    if (ec != std::errc() || ptr != text.data() + i + 2) return std::nullopt;
    bytes.push_back(static_cast<BYTE>(value));
  }
  return bytes;
}

// A machine number: blanks, a sign, then a prefixed or decimal number up to the first other
// character; nothing without a digit, or for more digits than this model follows.
std::optional<long long> MachineNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i + 1 < text.size() && text[i] == '0') {
    const char p = ascii::ToLower(text[i + 1]);
    base = p == 'x' ? 16 : p == 'o' ? 8 : p == 'b' ? 2 : 10;
    if (base != 10) i += 2;
  }
  long long value = 0;
  int digits = 0;
  for (; i < text.size(); ++i) {
    const char c = ascii::ToLower(text[i]);
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 99;
    if (d >= base) break;
    value = value * base + d;
    if (++digits > 7) return std::nullopt;
  }
  if (digits == 0) return std::nullopt;
  return negative ? -value : value;
}

// One translation word: blanks around, "0x" hexadecimal or decimal digits, at most 0xFFFF.
std::optional<unsigned> Word(const std::string& text) {
  const std::string t = profilerules::Trim(text);
  const bool hex = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
  const std::string digits = hex ? t.substr(2) : t;
  if (digits.empty() || digits.size() > 6) return std::nullopt;
  unsigned value = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
  if (ec != std::errc() || ptr != digits.data() + digits.size() || value > 0xFFFF) return std::nullopt;
  if (!hex && digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return value;
}

float VersionOf(const profilerules::FileText& file) {
  const std::optional<std::string> translation = file.Find("VarFileInfo", "Translation");
  if (!translation) return -1.0f;
  const std::size_t comma = translation->find(',');
  if (comma == std::string::npos) return -1.0f;
  const std::size_t next = translation->find(',', comma + 1);
  const auto language = Word(translation->substr(0, comma));
  const auto codePage = Word(translation->substr(comma + 1, next == std::string::npos ? next : next - comma - 1));
  if (!language || !codePage) return -1.0f;
  char section[32];
  std::snprintf(section, sizeof section, "StringFileInfo\\%04X%04X", *language, *codePage);
  const std::optional<std::string> version = file.Find(section, "FileVersion");
  if (!version) return -1.0f;
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return static_cast<float>(strtod_l(version->c_str(), nullptr, c));
}

// ---- checks --------------------------------------------------------------------------------------

// Every value of the user's file, through every getter.
void CheckUserReads(const settings::UserSettings& store) {
  const profilerules::FileText file = profilerules::UserFileText(Read(UserFile()));
  for (const std::string& section : file.Sections()) {
    for (const std::string& key : file.Keys(section)) {
      const std::string value = *file.Find(section, key);
      if (store.GetString(section, key, "\x01") != value) Fail("a text is not the file's", section, key);
      const std::optional<int> number = WholeNumber(value);
      if (store.GetInt(section, key, INT_MIN + 7) != (number ? *number : INT_MIN + 7)) {
        Fail("a number is not the file's", section, key);
      }
      std::vector<BYTE> bytes{0x5A};
      const std::optional<std::vector<BYTE>> hex = Hexadecimal(value);
      const bool read = store.GetBinary(section, key, &bytes);
      if (read != hex.has_value() || (hex && bytes != *hex)) Fail("a binary is not the file's", section, key);
    }
  }
}

void CheckMachineReads(const std::string& bytes) {
  const profilerules::FileText file(bytes);
  std::vector<std::string> keys;
  for (const std::string& section : file.Sections()) {
    for (const std::string& key : file.Keys(section)) {
      const std::string value = *file.Find(section, key);
      std::string got = "\x01";
      if (!settings::GetMachineString(kCompany, section, key, &got) || got != value) {
        Fail("a machine text is not the file's", section, key);
      }
      DWORD number = 0x5A5A;
      const bool read = settings::GetMachineDword(kCompany, section, key, &number);
      const std::optional<long long> want = MachineNumber(value);
      if (want && (!read || number != static_cast<DWORD>(*want))) Fail("a machine number is not the file's", section, key);
      if (value.empty() && read) Fail("an empty machine value read as a number", section, key);
    }
    // Subkeys of every level of the section's path.
    for (std::size_t at = section.find('\\'); at != std::string::npos; at = section.find('\\', at + 1)) {
      keys.push_back(section.substr(0, at));
    }
    keys.push_back(section);
  }
  for (const std::string& key : keys) {
    if (key.empty() || key.back() == '\\' || key.find('\x01') != std::string::npos) continue;
    std::vector<std::string> want;
    bool exists = false;
    for (const std::string& section : file.Sections()) {
      if (ascii::EqualsNoCase(section, key)) exists = true;
      if (section.size() <= key.size() + 1 || !ascii::EqualsNoCase(section.substr(0, key.size() + 1), key + "\\")) {
        continue;
      }
      exists = true;
      const std::string rest = section.substr(key.size() + 1);
      const std::string name = rest.substr(0, rest.find('\\'));
      bool seen = name.empty();
      for (const std::string& n : want) seen = seen || ascii::EqualsNoCase(n, name);
      if (!seen) want.push_back(name);
    }
    std::vector<std::string> got{"\x01"};
    const bool read = settings::GetMachineSubkeys(kCompany, key, &got);
    if (read != exists || (exists && got != want)) Fail("the subkeys are not the file's", key, "");
  }
}

void CheckVersion(std::string_view version) {
  // The sibling program lies in the scratch folder; its version file beside it.
  const std::string program = Root() + "/vello.exe";
  Write(MachineFile(), "[" + std::string(kSiblingKey) + "]\nPATH=" + fs::FromNativePath(program) + "\n");
  Write(program + ".version", version);
  const float got = GetVellomaticVersion();
  const float want = VersionOf(profilerules::FileText(std::string(version)));
  if (!(got == want || (got != got && want != want))) Fail("the version is not the file's", "", "");
}

// A name of letters, digits and blanks made from the input.
std::string Name(std::string_view field) {
  static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzAB0123456789_ ";
  std::string name;
  for (char c : field) name += alphabet[static_cast<unsigned char>(c) % (sizeof alphabet - 1)];
  return name;
}

// After a change that was made: the key holds want (or is gone), and every other key is as it was.
void CheckChange(const profilerules::FileText& before, const std::string& section, const std::string& entry,
                 const std::optional<std::string>& want) {
  const profilerules::FileText after = profilerules::UserFileText(Read(UserFile()));
  const std::string s = profilerules::Trim(section), e = profilerules::Trim(entry);
  if (after.Find(s, e) != want) Fail("the file does not hold the value set", section, entry);
  for (const profilerules::FileText* a : {&before, &after}) {
    const profilerules::FileText* b = a == &before ? &after : &before;
    for (const std::string& sec : a->Sections()) {
      for (const std::string& key : a->Keys(sec)) {
        if (ascii::EqualsNoCase(sec, s) && ascii::EqualsNoCase(key, e)) continue;
        if (a->Find(sec, key) != b->Find(sec, key)) Fail("a change touched another value", sec, key);
      }
    }
  }
}

void Change(settings::UserSettings& store, std::string_view op) {
  if (op.empty()) return;
  const int kind = static_cast<unsigned char>(op[0]) % 6;
  const std::vector<std::string_view> f = Split(op.substr(1), '\x01');
  const std::string section = Name(f[0]);
  const std::string entry = f.size() > 1 ? Name(f[1]) : std::string();
  const std::string value = f.size() > 2 ? std::string(f[2]) : std::string();
  if (profilerules::Trim(section).empty() || profilerules::Trim(entry).empty()) return;
  const std::string bytes = Read(UserFile());
  const profilerules::FileText before = profilerules::UserFileText(bytes);
  bool ok = false;
  std::optional<std::string> want;
  switch (kind) {
    case 0:
    case 4: {
      if (!settings::IsStorableText(value)) return;
      want = AsWritten(value);
      if (kind == 0) {
        ok = store.SetString(section, entry, value);
      } else {
        // The same key twice: the last value is the one kept.
        ok = store.SetStrings({{section, entry, "first"}, {section, entry, value}});
      }
      if (ok && store.GetString(section, entry, "\x01") != *want) Fail("a text set does not read back", section, entry);
      break;
    }
    case 1: {
      const int n = static_cast<int>(std::hash<std::string>()(value));
      want = std::to_string(n);
      ok = store.SetInt(section, entry, n);
      if (ok && store.GetInt(section, entry, n ^ 1) != n) Fail("a number set does not read back", section, entry);
      break;
    }
    case 2: {
      static const char digits[] = "0123456789ABCDEF";
      want = std::string();
      for (char c : value) *want += std::string{digits[(c >> 4) & 15], digits[c & 15]};
      ok = store.SetBinary(section, entry, value.data(), value.size());
      std::vector<BYTE> back;
      if (ok && (!store.GetBinary(section, entry, &back) || back != std::vector<BYTE>(value.begin(), value.end()))) {
        Fail("a binary set does not read back", section, entry);
      }
      break;
    }
    case 3:
      ok = store.Delete(section, entry);
      break;
    default:
      CheckUserReads(store);
      return;
  }
  if (!ok) {
    if (Read(UserFile()) != bytes) Fail("a refused change changed the file", section, entry);
    return;
  }
  CheckChange(before, section, entry, want);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& root = Root();
  for (const char* folder : {"/config", "/config/Morva", "/etc", "/etc/Morva", "/home"}) {
    if (mkdir((root + folder).c_str(), 0700) != 0) abort();
  }
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  setenv("XDG_CONFIG_DIRS", (root + "/etc").c_str(), 1);
  setenv("HOME", (root + "/home").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> parts = Split(std::string_view(reinterpret_cast<const char*>(data), size), '\0');
  RemoveKeptCopies();
  Write(UserFile(), parts[0]);
  Write(MachineFile(), parts.size() > 1 ? parts[1] : std::string_view());
  settings::UserSettings store(kCompany, kTitle);
  CheckUserReads(store);
  CheckMachineReads(std::string(parts.size() > 1 ? parts[1] : std::string_view()));
  CheckVersion(parts.size() > 2 ? parts[2] : std::string_view());
  for (std::size_t i = 3; i < parts.size() && i < 40; ++i) Change(store, parts[i]);
  return 0;
}
