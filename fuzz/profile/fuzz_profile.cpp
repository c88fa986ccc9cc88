// Reads arbitrary bytes as a profile file, then sets and removes keys and sections through the
// program's profile calls, and reads the file back after each change: every key set reads back
// as the value written (as the reading rules give it: trimmed, one pair of quotes removed),
// every key removed is gone, and every other key keeps the value it had; a refused write leaves
// the file as it was. What the file holds at the start, and after each change, is also read by
// the profile rules written down in ProfileRules.h, not by the reader checked: the reader must
// give exactly that.
//
// Input: the file's bytes up to the first NUL, then operations separated by NUL. An operation is
// a kind byte (modulo 3: set, remove the key, delete the section) followed by the section, the
// key and the value, separated by 0x01. A name "\x02" + n stands for the n-th section (or key
// of the section) the file holds at that moment.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/ProfileRules.h"
#include "fuzz/ScratchFolder.h"
#include "platform/AsciiCase.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "platform/Profile.h"

// The file is scratch: flushing it to the disk on every write would only slow the run down.
extern "C" int fsync(int) { return 0; }

namespace {

constexpr DWORD kWholeValue = 1u << 20;

// A wrong result: what went wrong, for the one who reads the crash.
[[noreturn]] void Fail(const char* what, const std::string& section, const std::string& key) {
  std::fprintf(stderr, "fuzz_profile: %s [%s] %s\n", what, section.c_str(), key.c_str());
  __builtin_trap();
}

// A text as the file gives it back once written: the code page's own round trip (a character
// some other character's code reads back as is the code page's business, checked by its own
// tests, not this reader's).
std::string AsWritten(const std::string& utf8) {
  std::string bytes, back;
  if (!cp932::FromUtf8(utf8, &bytes) || !cp932::ToUtf8(bytes, &back)) return utf8;
  return back;
}

// The key a name is found by: trimmed, single-byte letters without case.
std::string NameKey(const std::string& name) { return ascii::Lower(AsWritten(profilerules::Trim(name))); }

// What reading gives for a value written as it stands.
std::string ValueRead(const std::string& value) { return AsWritten(profilerules::Value(value)); }

// Names a write must never refuse: single-byte letters, digits and '_'; values of printable
// single-byte characters.
bool IsPlainName(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) return false;
  }
  return true;
}
bool IsPlainValue(const std::string& s) {
  for (char c : s) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

struct Key {
  std::string name;  // a name the key is asked for by
  std::string value;
};
struct Section {
  std::string name;
  std::map<std::string, Key> keys;  // by NameKey
};
// What the file must give: sections and keys by NameKey.
using Model = std::map<std::string, Section>;

std::string ReadBack(const std::string& file) {
  std::string bytes;
  if (!fs::ReadFileBytes(file, &bytes)) bytes.clear();
  return bytes;
}

Model ModelOf(const profile::ProfileText& text) {
  Model model;
  for (const std::string& name : text.SectionNames()) {
    const std::string key = NameKey(name);
    if (model.count(key)) continue;  // only the first section of a name is read
    Section& section = model[key];
    section.name = name;
    for (const std::string& k : text.KeyNames(name)) {
      const std::string kk = NameKey(k);
      if (section.keys.count(kk)) continue;
      const std::optional<std::string> v = text.Get(name, k);
      if (!v) Fail("a listed key does not read", name, k);
      section.keys[kk] = Key{k, *v};
    }
  }
  return model;
}

// The file as the profile rules read it, without the reader checked.
Model ModelOf(const profilerules::FileText& file) {
  Model model;
  for (const std::string& name : file.Sections()) {
    Section& section = model[NameKey(name)];
    section.name = name;
    for (const std::string& k : file.Keys(name)) section.keys[NameKey(k)] = Key{k, *file.Find(name, k)};
  }
  return model;
}

// Every key of now is in the model with the same value.
void CheckNothingMore(const Model& model, const Model& now, const char* whose) {
  for (const auto& [sk, section] : now) {
    const auto it = model.find(sk);
    for (const auto& [kk, key] : section.keys) {
      if (it == model.end()) Fail(whose, section.name, key.name);
      const auto k = it->second.keys.find(kk);
      if (k == it->second.keys.end() || k->second.value != key.value) Fail(whose, section.name, key.name);
    }
  }
}

// The file on disk gives exactly what the model holds, through the text and through the
// program's file lookups, and nothing the model does not hold.
void Check(const Model& model, const std::string& file) {
  const profile::ProfileText text(ReadBack(file));
  for (const auto& [sk, section] : model) {
    for (const auto& [kk, key] : section.keys) {
      const std::optional<std::string> got = text.Get(section.name, key.name);
      if (!got) Fail("a key is missing", section.name, key.name);
      if (*got != key.value) Fail("a key has another value", section.name, key.name);
      const std::string looked = GetPrivateProfileText(section.name.c_str(), key.name.c_str(), "\x01",
                                                       file.c_str(), kWholeValue);
      if (looked != *got) Fail("the file lookup differs from the text", section.name, key.name);
    }
  }
  CheckNothingMore(model, ModelOf(text), "the reader lists a key the file should not hold");
  CheckNothingMore(model, ModelOf(profilerules::FileText(text.Bytes())), "the file holds a key it should not");
}

std::vector<std::string_view> Split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = s.find(separator, from);
    parts.push_back(s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
  return parts;
}

// A name of the operation: as given, or one the file holds now.
std::string Pick(std::string_view field, const std::vector<std::string>& held) {
  if (field.size() == 2 && field[0] == '\x02') {
    if (held.empty()) return std::string();
    return held[static_cast<unsigned char>(field[1]) % held.size()];
  }
  return std::string(field);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = input.find('\0');
  const std::string_view bytes = input.substr(0, end);
  const std::string file = fs::FromNativePath(fuzzscratch::Folder("fuzz_profile") + "/settings.ini");
  if (!fs::OverwriteFile(file, bytes.data(), bytes.size())) abort();

  Model model = ModelOf(profilerules::FileText(std::string(bytes)));
  Check(model, file);
  if (end == std::string_view::npos) return 0;

  for (std::string_view op : Split(input.substr(end + 1), '\0')) {
    if (op.empty()) continue;
    const int kind = static_cast<unsigned char>(op[0]) % 3;
    const std::vector<std::string_view> fields = Split(op.substr(1), '\x01');
    const profile::ProfileText before(ReadBack(file));
    const std::string section = Pick(fields[0], before.SectionNames());
    const std::string key = fields.size() > 1 ? Pick(fields[1], before.KeyNames(section)) : std::string();
    const std::string value = fields.size() > 2 ? std::string(fields[2]) : std::string();
    // The calls take C strings.
    if (section.find('\0') != std::string::npos || key.find('\0') != std::string::npos) continue;

    BOOL ok;
    if (kind == 2) {
      ok = WritePrivateProfileString(section.c_str(), nullptr, nullptr, file.c_str());
    } else {
      ok = WritePrivateProfileString(section.c_str(), key.c_str(), kind == 0 ? value.c_str() : nullptr,
                                     file.c_str());
    }
    if (!ok) {
      if (ReadBack(file) != before.Bytes()) Fail("a refused write changed the file", section, key);
      const bool plainKey = kind == 2 || IsPlainName(key);
      if (IsPlainName(section) && plainKey && (kind != 0 || IsPlainValue(value))) {
        Fail("a plain write was refused", section, key);
      }
      continue;
    }
    const std::string sk = NameKey(section);
    if (kind == 2) {
      model.erase(sk);
    } else if (kind == 1) {
      const auto it = model.find(sk);
      if (it != model.end()) it->second.keys.erase(NameKey(key));
    } else {
      Section& s = model[sk];
      if (s.name.empty()) s.name = AsWritten(section);
      s.keys[NameKey(key)] = Key{AsWritten(key), ValueRead(value)};
    }
    Check(model, file);
  }
  return 0;
}
