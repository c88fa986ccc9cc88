/*
 * Reads a CP932 layout script into sections and keys and answers lookups on them. ParseFile and
 * ParseMemory clear the old state and hand the bytes to ParseBytes, which cuts them at 0x1A and
 * runs Parse; that loops over ReadLine, converts to UTF-8 and lets ParseLine append to m_sections.
 * The getters search m_sections, so a parse has to come first. Inside the parse a syntax failure
 * travels as a thrown int, which ParseBytes turns into the returned code. Sections read before
 * such a failure stay in place, so the code must be checked before the getters are used.
 */
#include "sdk/ZUFParser.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <new>
#include <string>

#include "package/PackageName.h"
#include "package/ResultCodes.h"
#include "package/ZUF_FileUtil.h"
#include "platform/Codepage.h"
#include "sdk/SdkText.h"

namespace {

constexpr char kEndOfFile = 0x1A;
constexpr char kHeader[] = "HEADER";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string WithoutQuotes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '"') out += c;
  }
  return out;
}

// Digits from text[*i] as a saturating decimal number.
int DigitRun(std::string_view text, std::size_t* i) {
  // The value stops at INT_MAX, so a long run of digits cannot overflow; without a digit the
  // result is 0 and *i stays.
  long long value = 0;
  for (; *i < text.size() && text[*i] >= '0' && text[*i] <= '9'; ++*i) {
    value = std::min<long long>(value * 10 + (text[*i] - '0'), INT_MAX);
  }
  return static_cast<int>(value);
}

// Clamped, not cut to the low byte: revision 258 becomes 255, where a plain cast would give 2, a
// different and valid-looking revision.
BYTE ToByte(int value) { return static_cast<BYTE>(std::clamp(value, 0, 255)); }

// The bytes at the start of a line (as read from the file, code page 932) that the parser takes;
// 0 for a line it passes over. What it passes over is never converted, so it may hold any byte:
// comment and blank lines, key lines before the first section, without "=" or "(" or with a
// name that is too long, the comment after a value and the rest of a section header line after
// its "]". Every delimiter looked for but "]" is below the trail bytes of double-byte characters,
// so those scans may run on the bytes themselves.
std::size_t TakenBytes(std::string_view raw, bool haveSection, std::size_t maxNameBytes) {
  // These steps mirror ParseLine: same order of tests, same delimiters, same quote rule. A change
  // in one needs the same change in the other, or bytes that ParseLine wants are cut off or a
  // comment is converted after all.
  std::size_t i = 0;
  while (i < raw.size() && IsBlank(raw[i])) ++i;
  if (i == raw.size() || raw[i] == ';') return 0;
  if (raw[i] == '[') {
    // Goes by whole characters because 0x5D can be the second byte of one: in 83 5D it is part of
    // a character and does not end the name.
    for (std::size_t j = i + 1; j < raw.size(); j += IsCp932LeadByte(static_cast<unsigned char>(raw[j])) ? 2 : 1) {
      if (raw[j] == ']') return j + 1;
    }
    return raw.size();  // no end: the parse fails on it
  }
  if (!haveSection) return 0;
  std::size_t j = i;
  std::size_t nameBytes = 0;
  for (; j < raw.size() && raw[j] != '=' && raw[j] != '('; ++j) {
    if (raw[j] != ' ') ++nameBytes;
  }
  if (j == raw.size() || nameBytes >= maxNameBytes) return 0;
  std::size_t v = raw[j] == '=' ? j + 1 : j;
  while (v < raw.size() && raw[v] == ' ') ++v;
  bool quoted = false;
  std::size_t e = v;
  for (; e < raw.size(); ++e) {
    if (raw[e] == '"') {
      if (!(e > v && raw[e - 1] == '%')) quoted = !quoted;
    } else if (raw[e] == ';' && !quoted) {
      break;
    }
  }
  // HdTitle="a;b" ;note gives 14: the semicolon inside the quotes is kept, the one at offset 14
  // starts the comment.
  return e;
}

}  // namespace

ZUFParser::ZUFParser(const char* path) {
  if (path) m_path.Set(path);
}

int ZUFParser::ParseFile(const char* stopSection) {
  try {
    Clear();
    ZUF_FileUtil file(m_path.path, true, false);
    if (!file.Exists()) return SDKERR_FILE_NOT_FOUND;
    if (!file.IsOpen()) return SDKERR_FILE_IO;
    int size = 0;
    if (file.GetSize(&size) != SDKERR_OK) return SDKERR_FILE_IO;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (size > 0 && file.Read(static_cast<unsigned>(size), bytes.data(), nullptr) != SDKERR_OK) {
      return SDKERR_FILE_IO;
    }
    return ParseBytes(bytes, stopSection);
  } catch (...) {
    return SDKERR_GENERAL;
  }
}

int ZUFParser::ParseMemory(const void* block, std::size_t length, const char* stopSection) {
  try {
    Clear();
    if (!block && length > 0) return SDKERR_INVALID_ARGUMENT;
    // A null block with length 0 is an empty script, not an error.
    return ParseBytes(std::string_view(static_cast<const char*>(block), block ? length : 0), stopSection);
  } catch (...) {
    return SDKERR_GENERAL;
  }
}

int ZUFParser::ParseBytes(std::string_view bytes, const char* stopSection) {
  try {
    // A 0x1A byte ends a script file, as the editor's own reader takes it: a frame after it is
    // none of the file's. It is never a trail byte, so the cut is safe.
    Parse(bytes.substr(0, bytes.find(kEndOfFile)), stopSection);
    return SDKERR_OK;
  } catch (int code) {
    return code;
  } catch (...) {
    return SDKERR_GENERAL;
  }
}

bool ZUFParser::ReadLine(std::string_view bytes, std::size_t* pos, std::string* line) {
  line->clear();
  if (*pos >= bytes.size()) return false;
  const std::size_t start = *pos;
  // CR and LF are below every CP932 trail byte, so each one found is a character of its own.
  std::size_t end = start;
  while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
  *pos = end;
  if (*pos < bytes.size()) {
    ++*pos;
    // Takes CR LF or LF CR as one line end. Two equal end bytes are joined as well, which loses
    // just an empty line that Parse would skip.
    if (*pos < bytes.size() && (bytes[*pos] == '\r' || bytes[*pos] == '\n')) ++*pos;
  }
  std::string_view raw = bytes.substr(start, end - start);
  // A zero byte ends the text of the line, but *pos is already past the whole line.
  raw = raw.substr(0, raw.find('\0'));
  // At most kMaxLineBytes, never half a double-byte character.
  std::size_t keep = 0;
  while (keep < raw.size()) {
    const std::size_t len = IsCp932LeadByte(static_cast<unsigned char>(raw[keep])) ? 2 : 1;
    if (keep + len > static_cast<std::size_t>(kMaxLineBytes)) break;
    keep += len;
  }
  line->assign(raw.substr(0, std::min(keep, raw.size())));
  return true;
}

void ZUFParser::Parse(std::string_view bytes, const char* stopSection) {
  std::size_t pos = 0;
  std::string raw, line;
  bool inStopSection = false;
  while (ReadLine(bytes, &pos, &raw)) {
    if (raw.empty()) continue;
    // Each line is converted when it is reached, so what follows a stop section is never looked at.
    const bool ascii = std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
      line.swap(raw);
    } else {
      const std::size_t taken = TakenBytes(raw, !m_sections.empty(), ZUF_Key::kMaxNameBytes);
      if (taken == 0) continue;
      if (!cp932::ToUtf8(std::string_view(raw).substr(0, taken), &line)) throw static_cast<int>(SDKERR_SYNTAX);
    }
    if (ParseLine(line, stopSection, &inStopSection)) return;
  }
}

bool ZUFParser::ParseLine(std::string_view line, const char* stopSection, bool* inStopSection) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i == line.size() || line[i] == ';') return false;

  if (line[i] == '[') {
    const std::size_t close = line.find(']', i + 1);
    if (close == std::string_view::npos) throw static_cast<int>(SDKERR_SYNTAX);
    m_sections.push_back(std::make_unique<ZUF_Section>(line.substr(i + 1, close - i - 1)));
    if (stopSection) {
      if (m_sections.back()->GetName() == stopSection) {
        *inStopSection = true;
      } else if (*inStopSection) {
        // The section after the stop section is already in m_sections, without keys. Parsing ends
        // here and not at the stop section's own header, since the keys below that header still
        // had to be read.
        return true;
      }
    }
    return false;
  }

  if (m_sections.empty()) return false;
  std::string name;
  std::size_t j = i;
  for (; j < line.size() && line[j] != '=' && line[j] != '('; ++j) {
    // Spaces are dropped anywhere in the name, so "Hd Title =" is stored as HdTitle; tabs inside
    // it stay.
    if (line[j] != ' ') name += line[j];
  }
  if (j == line.size()) return false;
  if (sdktext::Width(name) >= static_cast<std::size_t>(ZUF_Key::kMaxNameBytes)) return false;

  const BYTE form = line[j] == '=' ? ZUF_Key::kFormValue : ZUF_Key::kFormFunction;
  // A function value keeps its "(", so that name and value joined give the command again: DrawLine
  // and (1, 2, ...).
  std::size_t v = form == ZUF_Key::kFormValue ? j + 1 : j;
  while (v < line.size() && line[v] == ' ') ++v;
  bool quoted = false;
  std::size_t e = v;
  for (; e < line.size(); ++e) {
    if (line[e] == '"') {
      // A quote right after % is text and does not open or close a quotation. For the first
      // character of the value the byte before it lies outside the value and is not looked at.
      if (!(e > v && line[e - 1] == '%')) quoted = !quoted;
    } else if (line[e] == ';' && !quoted) {
      break;
    }
  }
  try {
    m_sections.back()->AddKey(std::make_unique<ZUF_Key>(form, name, line.substr(v, e - v)));
  } catch (const std::bad_alloc&) {
    // A key that cannot be stored is skipped like any other unreadable line.
  }
  return false;
}

const ZUF_Section* ZUFParser::GetSection(int index) const {
  if (index < 0 || index >= GetSectionCount()) return nullptr;
  return m_sections[static_cast<std::size_t>(index)].get();
}

// The first section of a name wins; a later one with the same name can be reached by index through
// GetSection.
const ZUF_Section* ZUFParser::FindSection(std::string_view name) const {
  for (const auto& s : m_sections) {
    if (s->GetName() == name) return s.get();
  }
  return nullptr;
}

int ZUFParser::GetKeyCount(const char* section) const {
  const ZUF_Section* s = section ? FindSection(section) : nullptr;
  return s ? s->GetKeyCount() : 0;
}

bool ZUFParser::GetValue(const char* section, const char* key, std::string* value, int maxBytes,
                         int occurrence, bool stripQuotes) const {
  if (value) value->clear();
  if (!section || !key || !value) return false;
  const ZUF_Section* s = FindSection(section);
  const ZUF_Key* k = s ? s->FindKey(key, occurrence) : nullptr;
  if (!k) return false;
  // Quotes go before the cut so that they do not use up maxBytes: with a limit of 4, "abcd" in
  // quotes gives abcd, while cutting first would give abc.
  const std::string text = stripQuotes ? WithoutQuotes(k->GetValue()) : k->GetValue();
  value->assign(sdktext::Cut(text, static_cast<std::size_t>(std::max(maxBytes, 0))));
  return true;
}

bool ZUFParser::GetValue(const char* section, const char* key, char* buffer, int size, int occurrence,
                         bool stripQuotes) const {
  if (buffer && size > 0) buffer[0] = '\0';
  std::string value;
  if (!GetValue(section, key, &value, INT_MAX, occurrence, stripQuotes)) return false;
  sdktext::CopyToBuffer(value, buffer, size);
  return true;
}

const ZUF_Key* ZUFParser::FunctionKey(const char* section, int n) const {
  const ZUF_Section* s = section ? FindSection(section) : nullptr;
  if (!s || n < 0 || n >= s->GetKeyCount()) return nullptr;
  return s->FindFunctionKey(n);
}

bool ZUFParser::GetFunctionLine(const char* section, int n, std::string* line, int maxBytes,
                                BYTE* drawKind) const {
  if (line) line->clear();
  const ZUF_Key* k = FunctionKey(section, n);
  if (!k || !line) return false;
  *line = k->GetFunctionText(static_cast<std::size_t>(std::max(maxBytes, 0)));
  if (drawKind) *drawKind = k->GetDrawKind();
  return true;
}

bool ZUFParser::GetFunctionLine(const char* section, int n, char* buffer, int size, BYTE* drawKind) const {
  if (buffer && size > 0) buffer[0] = '\0';
  const ZUF_Key* k = FunctionKey(section, n);
  if (!k) return false;
  if (drawKind) *drawKind = k->GetDrawKind();
  if (!buffer || size <= 0) return true;
  sdktext::CopyToBuffer(k->GetName(), buffer, size);
  // The value goes right behind the name, over its zero byte, with the room that is left.
  const int used = static_cast<int>(std::char_traits<char>::length(buffer));
  sdktext::CopyToBuffer(k->GetValue(), buffer + used, size - used);
  return true;
}

// Quotes stay in, so these keys are expected bare: around a direction or margins they lead to
// SDKERR_SYNTAX, around a revision the major number becomes 0.
bool ZUFParser::GetHeaderValue(const char* key, int maxBytes, std::string* value) const {
  return GetValue(kHeader, key, value, maxBytes, -1, false);
}

int ZUFParser::ParseVersionMajor(std::string_view text) {
  text = text.substr(0, std::min<std::size_t>(text.size(), 10));
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return DigitRun(text, &i);
}

int ZUFParser::ParseVersionMinor(std::string_view text) {
  text = text.substr(0, std::min<std::size_t>(text.size(), 10));
  std::size_t i = text.find('.');
  if (i == std::string_view::npos) return 0;
  ++i;
  // The digits count as a whole number, not as a fraction: 2.10 gives 10 and 2.05 gives 5.
  return DigitRun(text, &i);
}

int ZUFParser::GetRevisionMajor(BYTE* major) const {
  std::string v;
  if (!GetHeaderValue("HdRevision", 10, &v)) return SDKERR_SYNTAX;
  if (major) *major = ToByte(ParseVersionMajor(v));
  return SDKERR_OK;
}

int ZUFParser::GetRevisionMinor(BYTE* minor) const {
  std::string v;
  if (!GetHeaderValue("HdRevision", 10, &v)) return SDKERR_SYNTAX;
  if (minor) *minor = ToByte(ParseVersionMinor(v));
  return SDKERR_OK;
}

int ZUFParser::GetDirection(BYTE* direction) const {
  std::string v;
  if (!GetHeaderValue("HdDirection", 15, &v)) return SDKERR_SYNTAX;
  BYTE d;
  if (v == "Vertical") {
    d = 0;
  } else if (v == "Horizontal") {
    d = 1;
  } else {
    return SDKERR_SYNTAX;
  }
  if (direction) *direction = d;
  return SDKERR_OK;
}

int ZUFParser::GetMargins(int* margins) const {
  constexpr std::size_t kPositions = 31;  // 30 characters and the zero bytes after them
  constexpr std::size_t kMaxNumber = 9;
  std::string v;
  if (!GetHeaderValue("HdMargines", 30, &v)) return SDKERR_SYNTAX;
  int found[4] = {};
  int stored = 0;
  std::string number;
  for (std::size_t i = 0; i < kPositions; ++i) {
    // Past the end c is a zero byte, which closes a number as a comma does. A full list gets its
    // fourth value that way, and missing margins become 0: "10,20" gives 10, 20, 0, 0.
    const char c = i < v.size() ? v[i] : '\0';
    if (c == ',' || c == '\0') {
      int value = 0;
      // from_chars leaves value at 0 when number is empty or a lone minus sign, so "1,,3,4" gives
      // 0 for the second margin.
      std::from_chars(number.data(), number.data() + number.size(), value);
      found[stored++] = value;
      number.clear();
      if (stored == 4) {
        if (margins) std::copy(found, found + 4, margins);
        return SDKERR_OK;
      }
    } else if (c == ' ') {
      continue;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      // At most nine characters keep the number within int, so from_chars cannot run out of range.
      if (number.size() == kMaxNumber) return SDKERR_SYNTAX;
      number += c;
    } else {
      return SDKERR_SYNTAX;
    }
  }
  // Reached when the value is so long that fewer than four numbers were closed within the 31
  // positions.
  return SDKERR_SYNTAX;
}
