#include "platform/Profile.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/AsciiCase.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"

namespace profile {

namespace {

struct Line {
  std::size_t begin;  // first byte
  std::size_t end;    // one past the last byte before CR LF / LF
  std::size_t next;   // first byte of the following line
};

// A text editor may start the file with a UTF-8 byte-order mark; the first line begins after it.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::size_t TextStart(std::string_view bytes) {
  return bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
}

// Lines end in CR LF, LF or a lone CR (neither byte is ever part of a double-byte character).
std::vector<Line> SplitLines(const std::string& bytes) {
  std::vector<Line> lines;
  std::size_t pos = TextStart(bytes);
  while (pos < bytes.size()) {
    const std::size_t end = std::min(bytes.find_first_of("\r\n", pos), bytes.size());
    std::size_t next = end == bytes.size() ? end : end + 1;
    if (next < bytes.size() && bytes[end] == '\r' && bytes[next] == '\n') ++next;
    lines.push_back({pos, end, next});
    pos = next;
  }
  return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// What one line of the file is, read in UTF-8. A line whose bytes are not CP932 counts as
// neither a section nor a key.
struct Parsed {
  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::string name;   // section or key name, trimmed
  std::string value;  // key value, trimmed, quotes removed
};

// The text of a file's bytes in its encoding; false when they are not valid in it.
bool Decode(std::string_view bytes, Encoding encoding, std::string* text, cp932::ByteForms* forms = nullptr) {
  if (encoding == Encoding::kUtf8) {
    if (!cp932::IsUtf8(bytes)) return false;
    text->assign(bytes);
    return true;
  }
  return forms ? cp932::ToUtf8(bytes, text, forms) : cp932::ToUtf8(bytes, text);
}

bool Encode(const std::string& text, Encoding encoding, std::string* bytes, const cp932::ByteForms& forms) {
  if (encoding == Encoding::kUtf8) {
    if (!cp932::IsUtf8(text)) return false;
    *bytes = text;
    return true;
  }
  return cp932::FromUtf8(text, bytes, forms);
}

Parsed ParseUtf8Line(const std::string& text) {
  Parsed p;
  std::string t = Trim(text);
  if (t.empty() || t[0] == ';') return p;
  if (t[0] == '[') {
    std::size_t close = t.find(']');
    p.kind = Parsed::kSection;
    p.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return p;
  }
  p.kind = Parsed::kKey;
  std::size_t eq = t.find('=');
  if (eq == std::string::npos) {
    p.name = t;
    return p;
  }
  p.name = Trim(t.substr(0, eq));
  std::string v = Trim(t.substr(eq + 1));
  if (v.size() > 1 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  p.value = v;
  return p;
}

Parsed ParseLine(const std::string& bytes, Encoding encoding, const Line& line) {
  std::string text;
  if (!Decode(std::string_view(bytes).substr(line.begin, line.end - line.begin), encoding, &text))
    return Parsed{};
  return ParseUtf8Line(text);
}

// The lines of a file for reading. A valid file is converted once (LF is never part of a
// double-byte character, so lines stay lines); otherwise line by line, skipping bad ones.
std::vector<Parsed> ParseAll(const std::string& bytes, Encoding encoding) {
  std::vector<Parsed> parsed;
  std::string utf8;
  if (Decode(std::string_view(bytes).substr(TextStart(bytes)), encoding, &utf8)) {
    for (const Line& line : SplitLines(utf8))
      parsed.push_back(ParseUtf8Line(utf8.substr(line.begin, line.end - line.begin)));
  } else {
    for (const Line& line : SplitLines(bytes)) parsed.push_back(ParseLine(bytes, encoding, line));
  }
  return parsed;
}

// The parsed lines of one section (header excluded), or nothing.
std::optional<std::vector<Parsed>> SectionLines(const std::string& bytes, Encoding encoding,
                                                const std::string& section) {
  std::vector<Parsed> all = ParseAll(bytes, encoding);
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].kind != Parsed::kSection || !ascii::EqualsNoCase(all[i].name, section)) continue;
    std::vector<Parsed> out;
    for (std::size_t j = i + 1; j < all.size() && all[j].kind != Parsed::kSection; ++j)
      out.push_back(all[j]);
    return out;
  }
  return std::nullopt;
}

// Line range of a section: the index of its header and one past its last line.
struct SectionRange {
  std::size_t header;
  std::size_t end;
};

std::optional<SectionRange> FindSection(const std::string& bytes, Encoding encoding,
                                        const std::vector<Line>& lines, const std::string& section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Parsed p = ParseLine(bytes, encoding, lines[i]);
    if (p.kind != Parsed::kSection || !ascii::EqualsNoCase(p.name, section)) continue;
    std::size_t j = i + 1;
    while (j < lines.size() && ParseLine(bytes, encoding, lines[j]).kind != Parsed::kSection) ++j;
    return SectionRange{i, j};
  }
  return std::nullopt;
}

std::string LineEnding(const std::string& bytes) {
  std::size_t lf = bytes.find('\n');
  if (lf != std::string::npos && (lf == 0 || bytes[lf - 1] != '\r')) return "\n";
  if (lf == std::string::npos && bytes.find('\r') != std::string::npos) return "\r";
  return "\r\n";
}

bool UsableName(const std::string& name) {
  return !name.empty() && name.find_first_of("\r\n") == std::string::npos;
}

// A name the reader gives back as written: a ']' would end a section's name early, and a key
// line that starts like a section or a comment is read as one.
bool UsableSectionName(const std::string& name) {
  return UsableName(name) && name.find(']') == std::string::npos;
}
bool UsableKeyName(const std::string& name) {
  return UsableName(name) && name.find('=') == std::string::npos && name[0] != '[' && name[0] != ';';
}

// What ends the file's last line before a line is added after it: nothing when it ends in LF,
// else the missing LF (after a lone CR, which the reader takes as that line's end) or a whole
// line end. Without it the new line would be read as part of the last one.
std::string LastLineCloser(const std::string& bytes, const std::string& eol) {
  if (bytes.empty() || bytes.back() == '\n' || (bytes.back() == '\r' && eol == "\r")) return std::string();
  return bytes.back() == '\r' ? "\n" : eol;
}

}  // namespace

std::optional<std::string> ProfileText::Get(const std::string& section,
                                            const std::string& key) const {
  std::optional<std::vector<Parsed>> lines = SectionLines(m_bytes, m_encoding, Trim(section));
  if (!lines) return std::nullopt;
  const std::string wanted = Trim(key);
  for (const Parsed& p : *lines) {
    if (p.kind == Parsed::kKey && ascii::EqualsNoCase(p.name, wanted)) return p.value;
  }
  return std::nullopt;
}

ProfileValues ProfileText::Values() const {
  ProfileValues values;
  // As Get reads: the first section of a name, and in it the first key of a name.
  std::map<std::string, std::string>* current = nullptr;
  for (Parsed& p : ParseAll(m_bytes, m_encoding)) {
    if (p.kind == Parsed::kSection) {
      const auto [at, first] = values.m_values.try_emplace(ascii::Lower(p.name));
      current = first ? &at->second : nullptr;
    } else if (p.kind == Parsed::kKey && current) {
      current->try_emplace(ascii::Lower(p.name), std::move(p.value));
    }
  }
  return values;
}

std::optional<std::string> ProfileValues::Get(const std::string& section, const std::string& key) const {
  const auto s = m_values.find(ascii::Lower(Trim(section)));
  if (s == m_values.end()) return std::nullopt;
  const auto k = s->second.find(ascii::Lower(Trim(key)));
  if (k == s->second.end()) return std::nullopt;
  return k->second;
}

bool ProfileText::Set(const std::string& section, const std::string& key,
                      const std::string* value) {
  const std::string sec = Trim(section), k = Trim(key);
  if (!UsableSectionName(sec) || !UsableKeyName(k)) return false;
  if (value && value->find_first_of("\r\n") != std::string::npos) return false;
  // A character held twice is written in the form the file already uses for it.
  cp932::ByteForms forms;
  forms.Learn(m_bytes);
  std::string newLine;
  if (value && !Encode(k + "=" + *value, m_encoding, &newLine, forms)) return false;

  const std::string eol = LineEnding(m_bytes);
  std::vector<Line> lines = SplitLines(m_bytes);
  std::optional<SectionRange> range = FindSection(m_bytes, m_encoding, lines, sec);
  if (!range) {
    if (!value) return true;  // nothing to delete
    std::string header;
    if (!Encode("[" + sec + "]", m_encoding, &header, forms)) return false;
    m_bytes += LastLineCloser(m_bytes, eol) + header + eol + newLine + eol;
    return true;
  }
  if (!value) {
    // Every line of the key goes: a later one would otherwise be read in its place.
    for (std::size_t i = range->end; i-- > range->header + 1;) {
      Parsed p = ParseLine(m_bytes, m_encoding, lines[i]);
      if (p.kind == Parsed::kKey && ascii::EqualsNoCase(p.name, k))
        m_bytes.erase(lines[i].begin, lines[i].next - lines[i].begin);
    }
    return true;
  }
  for (std::size_t i = range->header + 1; i < range->end; ++i) {
    Parsed p = ParseLine(m_bytes, m_encoding, lines[i]);
    if (p.kind != Parsed::kKey || !ascii::EqualsNoCase(p.name, k)) continue;
    m_bytes.replace(lines[i].begin, lines[i].end - lines[i].begin, newLine);
    return true;
  }
  // A new key goes after the section's last non-blank line, so blank separators stay below it.
  std::size_t last = range->header;
  for (std::size_t i = range->header + 1; i < range->end; ++i) {
    if (!Trim(m_bytes.substr(lines[i].begin, lines[i].end - lines[i].begin)).empty()) last = i;
  }
  const Line& after = lines[last];
  if (after.next == m_bytes.size() && !LastLineCloser(m_bytes, eol).empty()) {
    // After the file's last line, which has no LF: the file keeps ending without one.
    m_bytes += LastLineCloser(m_bytes, eol) + newLine;
  } else {
    m_bytes.insert(after.next, newLine + eol);
  }
  return true;
}

bool ProfileText::DeleteSection(const std::string& section) {
  // Every section of the name goes: a later one would otherwise be read in its place.
  while (true) {
    std::vector<Line> lines = SplitLines(m_bytes);
    std::optional<SectionRange> range = FindSection(m_bytes, m_encoding, lines, Trim(section));
    if (!range) return true;
    const std::size_t from = lines[range->header].begin;
    const std::size_t to = range->end < lines.size() ? lines[range->end].begin : m_bytes.size();
    m_bytes.erase(from, to - from);
  }
}

std::vector<std::string> ProfileText::SectionNames() const {
  std::vector<std::string> names;
  for (const Parsed& p : ParseAll(m_bytes, m_encoding)) {
    if (p.kind == Parsed::kSection) names.push_back(p.name);
  }
  return names;
}

std::vector<std::string> ProfileText::KeyNames(const std::string& section) const {
  std::vector<std::string> names;
  std::optional<std::vector<Parsed>> lines = SectionLines(m_bytes, m_encoding, Trim(section));
  if (!lines) return names;
  for (const Parsed& p : *lines) {
    if (p.kind == Parsed::kKey) names.push_back(p.name);
  }
  return names;
}

std::optional<long long> ParseProfileInt(const std::string& value) {
  std::size_t i = 0;
  while (i < value.size() && IsBlank(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  int base = 10;
  if (i + 1 < value.size() && value[i] == '0') {
    const char p = ascii::ToLower(value[i + 1]);
    if (p == 'x') base = 16;
    else if (p == 'o') base = 8;
    else if (p == 'b') base = 2;
    if (base != 10) i += 2;
  }
  unsigned long long n = 0;
  for (; i < value.size(); ++i) {
    const char c = ascii::ToLower(value[i]);
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else break;
    if (d >= base) break;
    n = n * base + d;
    n &= 0xFFFFFFFFull;  // the value is a 32-bit word; longer numbers wrap as they do there
  }
  const long long v = static_cast<long long>(n);
  return negative ? -v : v;
}

std::string CutToCp932Bytes(const std::string& text, std::size_t maxBytes) {
  std::size_t used = 0, i = 0;
  while (i < text.size()) {
    const int len = cp932::Utf8CharLength(text, i);
    const int bytes = cp932::ByteLength(std::string_view(text).substr(i, len));
    const std::size_t need = bytes < 0 ? static_cast<std::size_t>(len) : bytes;
    if (used + need > maxBytes) break;
    used += need;
    i += len;
  }
  return text.substr(0, i);
}

}  // namespace profile

namespace {

profile::ProfileText LoadProfile(const char* file) {
  std::string bytes;
  if (file) fs::ReadFileBytes(file, &bytes);
  return profile::ProfileText(std::move(bytes));
}

// The localization file is asked for every text the program shows, and reading its bytes costs
// little beside converting and parsing them, so each file's parse is kept with the bytes it came
// from and used while the file still holds exactly those bytes.

struct CachedProfile {
  std::string bytes;
  profile::ProfileValues values;
};

std::mutex g_cacheMutex;
std::unordered_map<std::string, CachedProfile> g_cache;
constexpr std::size_t kMaxCachedFiles = 16;

std::optional<std::string> Lookup(const char* section, const char* key, const char* file) {
  if (!section || !key || !file) return std::nullopt;
  std::string bytes;
  if (!fs::ReadFileBytes(file, &bytes)) return std::nullopt;
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  auto it = g_cache.find(file);
  if (it == g_cache.end() || it->second.bytes != bytes) {
    if (g_cache.size() >= kMaxCachedFiles) g_cache.clear();
    profile::ProfileValues values = profile::ProfileText(bytes).Values();
    it = g_cache.insert_or_assign(file, CachedProfile{std::move(bytes), std::move(values)}).first;
  }
  return it->second.values.Get(section, key);
}

}  // namespace

std::string GetPrivateProfileText(const char* section, const char* key, const char* def,
                                  const char* file, DWORD size) {
  if (size == 0) return {};
  std::optional<std::string> v = Lookup(section, key, file);
  const std::string text = v ? *v : (def ? std::string(def) : std::string());
  return profile::CutToCp932Bytes(text, size - 1);
}

DWORD GetPrivateProfileString(const char* section, const char* key, const char* def, char* buf,
                              DWORD size, const char* file) {
  if (!buf || size == 0) return 0;
  std::optional<std::string> v = Lookup(section, key, file);
  const std::string text = v ? *v : (def ? std::string(def) : std::string());
  // Cut to the buffer in UTF-8 bytes, never inside a character.
  std::size_t n = 0;
  while (n < text.size()) {
    const int len = cp932::Utf8CharLength(text, n);
    if (n + len > size - 1) break;
    n += len;
  }
  std::memcpy(buf, text.data(), n);
  buf[n] = '\0';
  return static_cast<DWORD>(n);
}

UINT GetPrivateProfileInt(const char* section, const char* key, int def, const char* file) {
  std::optional<std::string> v = Lookup(section, key, file);
  if (!v || v->empty()) return static_cast<UINT>(def);
  std::optional<long long> n = profile::ParseProfileInt(*v);
  return n ? static_cast<UINT>(*n) : static_cast<UINT>(def);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file) {
  if (!section || !file) return FALSE;
  profile::ProfileText text = LoadProfile(file);
  const std::string before = text.Bytes();
  bool ok;
  if (!key) {
    ok = text.DeleteSection(section);
  } else {
    std::string v = value ? value : "";
    ok = text.Set(section, key, value ? &v : nullptr);
  }
  if (!ok) return FALSE;
  if (text.Bytes() == before && !before.empty()) return TRUE;  // nothing changed
  return fs::WriteFileBytes(file, text.Bytes()) ? TRUE : FALSE;
}
