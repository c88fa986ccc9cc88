#pragma once
// The profile rules the fuzzers check readers against, written down once: blanks around names
// and values are trimmed and one pair of double quotes around a value is removed.
#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AsciiCase.h"
#include "platform/Codepage.h"
#include "platform/Profile.h"

namespace profilerules {

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

inline std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

// A value as reading gives it from what stands after the '='.
inline std::string Value(std::string_view written) {
  std::string v = Trim(written);
  if (v.size() > 1 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return v;
}

// The file as the reader must see it, read once by the profile rules: lines end in LF, CR LF
// or a lone CR; a line that is not CP932 is no
// section and no key; names and values are trimmed, one pair of quotes around a value removed;
// names match without case; only the first section of a name, and in it the first key of a
// name, is read.
class FileText {
 public:
  // utf8: the bytes are UTF-8 text already (the user's settings file), taken line by line as
  // they stand; a line that is not UTF-8 is none.
  explicit FileText(const std::string& bytes, bool utf8 = false) {
    Section* current = nullptr;
    bool currentRead = false;
    // A UTF-8 byte-order mark before the first line is no part of it.
    std::size_t pos = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (pos < bytes.size()) {
      const std::size_t end = std::min(bytes.find_first_of("\r\n", pos), bytes.size());
      std::size_t next = end == bytes.size() ? end : end + 1;
      if (next < bytes.size() && bytes[end] == '\r' && bytes[next] == '\n') ++next;
      std::string line;
      const std::string_view raw = std::string_view(bytes).substr(pos, end - pos);
      bool valid = true;
      for (std::size_t i = 0; utf8 && valid && i < raw.size();) valid = cp932::NextCodePoint(raw, &i) < cp932::kStrayByte;
      const bool text = utf8 ? (valid && (line = std::string(raw), true)) : cp932::ToUtf8(raw, &line);
      pos = next;
      line = Trim(line);
      if (!text || line.empty() || line[0] == ';') continue;
      if (line[0] == '[') {
        const std::size_t close = line.find(']');
        const std::string name =
            Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        currentRead = !m_index.count(ascii::Lower(name));
        if (currentRead) {
          m_sections.push_back(Section{name, {}, {}});
          m_index[ascii::Lower(name)] = m_sections.size() - 1;
        }
        current = currentRead ? &m_sections.back() : nullptr;
        continue;
      }
      if (!current) continue;
      const std::size_t eq = line.find('=');
      const std::string name = Trim(line.substr(0, eq));
      const std::string value = eq == std::string::npos ? std::string() : profilerules::Value(line.substr(eq + 1));
      if (current->values.count(ascii::Lower(name))) continue;
      current->values[ascii::Lower(name)] = value;
      current->keys.push_back(name);
    }
  }
  // The whole value; nothing when the section or the key is not there.
  std::optional<std::string> Find(const std::string& section, const std::string& key) const {
    const auto s = m_index.find(ascii::Lower(section));
    if (s == m_index.end()) return std::nullopt;
    const auto& values = m_sections[s->second].values;
    const auto k = values.find(ascii::Lower(key));
    if (k == values.end()) return std::nullopt;
    return k->second;
  }
  // The value as a reader's buffer of size bytes takes it; empty when it is not there.
  std::string Value(const std::string& section, const std::string& key, DWORD size) const {
    const std::optional<std::string> value = Find(section, key);
    return value ? profile::CutToCp932Bytes(*value, size - 1) : std::string();
  }
  std::vector<std::string> Sections() const {
    std::vector<std::string> names;
    for (const Section& s : m_sections) names.push_back(s.name);
    return names;
  }
  std::vector<std::string> Keys(const std::string& section) const {
    const auto s = m_index.find(ascii::Lower(section));
    return s == m_index.end() ? std::vector<std::string>() : m_sections[s->second].keys;
  }

 private:
  struct Section {
    std::string name;
    std::vector<std::string> keys;
    std::map<std::string, std::string> values;
  };
  std::vector<Section> m_sections;  // first of each name, in file order
  std::map<std::string, std::size_t> m_index;
};

// The user's settings file as the reader must see it: UTF-8 where it starts with a byte-order
// mark (a line that is not UTF-8 left out); any other is an older file: UTF-8 as it stands where
// it is valid UTF-8 and holds a byte above 0x7F (the last version wrote that), else code page 932
// as a whole, else line by line (lines ended by LF), a line that is not code page 932 left out.
inline FileText UserFileText(const std::string& bytes) {
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return FileText(bytes, true);
  bool valid = true;
  bool beyondAscii = false;
  for (std::size_t i = 0; valid && i < bytes.size();) {
    const char32_t c = cp932::NextCodePoint(bytes, &i);
    valid = c < cp932::kStrayByte;
    beyondAscii = beyondAscii || c > 0x7F;
  }
  if (valid && beyondAscii) return FileText(bytes, true);
  std::string utf8;
  if (!cp932::ToUtf8(bytes, &utf8)) {
    utf8.clear();
    for (std::size_t pos = 0; pos < bytes.size();) {
      std::size_t end = bytes.find('\n', pos);
      end = end == std::string::npos ? bytes.size() : end + 1;
      std::string line;
      if (cp932::ToUtf8(std::string_view(bytes).substr(pos, end - pos), &line)) utf8 += line;
      pos = end;
    }
  }
  return FileText(utf8, true);
}

}  // namespace profilerules
