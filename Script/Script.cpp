#include "Script/Script.h"

#include <cstring>
#include <string_view>

#include "Script/ScriptNumber.h"
#include "foundation/Check.h"
#include "foundation/Text.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"

namespace {

constexpr char kWhiteSpace[] = " \t\n\v\f\r";
constexpr char kEndOfFile = 0x1A;

void TrimLeft(std::string* s) {
  const std::size_t first = s->find_first_not_of(kWhiteSpace);
  if (first == std::string::npos) s->clear();
  else s->erase(0, first);
}

void TrimRight(std::string* s) {
  const std::size_t last = s->find_last_not_of(kWhiteSpace);
  if (last == std::string::npos) s->clear();
  else s->erase(last + 1);
}

std::string Trimmed(std::string s) {
  TrimLeft(&s);
  TrimRight(&s);
  return s;
}

// Every failure inside an operation is the integer 0 thrown through the check helpers; anything
// else that escapes (an allocation failure) ends the operation the same way.
template <typename Body>
BOOL Guarded(Body body) {
  try {
    return body();
  } catch (...) {
    return FALSE;
  }
}

#define SCRIPT_CHECK(condition) BoolCheck((condition) ? 1 : 0, 0, __FILE__, __LINE__)

// The file's lines as UTF-8. A comment is never read, so its bytes need not be code page 932: a
// line that does not convert whole is taken without its comment, which must then convert. The
// scan for the comment may run on the file's bytes, since none of '"', '%' and ';' is ever the
// trail byte of a double-byte character.
bool LinesToUtf8(const std::string& bytes, std::string* text, cp932::ByteForms* forms) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  std::string line;
  for (std::size_t pos = 0; pos < bytes.size();) {
    std::size_t end = bytes.find('\n', pos);
    end = end == std::string::npos ? bytes.size() : end + 1;
    const std::string_view raw(bytes.data() + pos, end - pos);
    pos = end;
    if (cp932::ToUtf8(raw, &line, forms)) {
      out += line;
      continue;
    }
    const bool ended = raw.back() == '\n';
    const std::string kept = CutScriptComment(std::string(raw.substr(0, raw.size() - (ended ? 1 : 0))));
    if (kept.size() + (ended ? 1 : 0) == raw.size()) return false;  // no comment to leave out
    if (!cp932::ToUtf8(kept, &line, forms)) return false;
    out += line;
    if (ended) out += '\n';
  }
  *text = std::move(out);
  return true;
}

}  // namespace

CScript::~CScript() { Abandon(); }

void CScript::Abandon() { Reset(); }

void CScript::Reset() {
  m_strPath.clear();
  m_mode = Mode::kNone;
  std::string().swap(m_text);
  m_pos = 0;
}

BOOL CScript::OpenRead(const std::string& path) {
  return Guarded([&] {
    SCRIPT_CHECK(m_mode == Mode::kNone);
    fs::FileInfo info;
    SCRIPT_CHECK(fs::GetFileInfo(path, &info));
    SCRIPT_CHECK(!info.isDirectory && info.size <= kMaxFileSize);
    std::string bytes;
    SCRIPT_CHECK(fs::ReadFileBytes(path, &bytes));
    SCRIPT_CHECK(bytes.size() <= kMaxFileSize);
    // Text mode: a 0x1A byte ends the file. It is never a trail byte, so the cut is safe.
    const std::size_t eof = bytes.find(kEndOfFile);
    if (eof != std::string::npos) bytes.resize(eof);
    std::string text;
    cp932::ByteForms forms;
    SCRIPT_CHECK(LinesToUtf8(bytes, &text, &forms));
    m_text = std::move(text);
    m_forms = std::move(forms);
    m_pos = 0;
    m_strPath = path;
    m_mode = Mode::kRead;
    return TRUE;
  });
}

BOOL CScript::OpenWrite(const std::string& path) {
  return Guarded([&] {
    SCRIPT_CHECK(m_mode == Mode::kNone);
    // A file that cannot be written fails the open; the probe's new file is removed at once.
    // A frame file that is a link is written where it points, the link kept.
    fs::AtomicReplace probe;
    SCRIPT_CHECK(!path.empty() && probe.Open(path, fs::AtomicReplace::kFollowLinks));
    probe.Drop();
    m_text.clear();
    m_pos = 0;
    m_strPath = path;
    m_mode = Mode::kWrite;
    return TRUE;
  });
}

BOOL CScript::Close() {
  if (m_mode == Mode::kNone) return FALSE;
  BOOL result = TRUE;
  if (m_mode == Mode::kWrite) {
    try {
      result = fs::WriteFileBytes(m_strPath, m_text) ? TRUE : FALSE;
    } catch (...) {
      result = FALSE;
    }
  }
  Reset();
  return result;
}

BOOL CScript::WriteLine(const std::string& text) {
  return Guarded([&] {
    SCRIPT_CHECK(m_mode == Mode::kWrite);
    // A line end, NUL or end-of-file byte inside the text would change the lines of the file.
    SCRIPT_CHECK(text.find_first_of(std::string("\r\n\0\x1a", 4)) == std::string::npos);
    // Names are held as spelled on disk; here, the one place a script takes them, each goes in
    // its stored form (〜 as ～), which the readers find again. Texts are in their held form
    // (cp932::TextForm) already, which this leaves as it is.
    std::string bytes;
    SCRIPT_CHECK(cp932::FromUtf8(cp932::NameForm(text), &bytes, m_forms));
    m_text += bytes;
    m_text += "\r\n";
    return TRUE;
  });
}

BOOL CScript::WriteSection(const std::string& name) { return WriteLine("[" + name + "]"); }

BOOL CScript::WriteKeyValue(const std::string& key, const std::string& value) {
  return WriteLine(key + "=" + value);
}

BOOL CScript::WriteKeyInt(const std::string& key, long long number) {
  return WriteKeyValue(key, FormatScriptInt(number));
}

BOOL CScript::ReadLine(std::string* line) {
  if (m_mode != Mode::kRead || m_pos >= m_text.size()) return FALSE;
  std::size_t end = m_text.find('\n', m_pos);
  std::size_t next = end + 1;
  if (end == std::string::npos) end = next = m_text.size();
  std::size_t length = end - m_pos;
  if (length > 0 && m_text[m_pos + length - 1] == '\r' && end < m_text.size()) --length;
  line->assign(m_text, m_pos, length);
  m_pos = next;
  return TRUE;
}

BOOL CScript::ReadSignificantLine(std::string* text) {
  return Guarded([&] {
    SCRIPT_CHECK(text != nullptr);
    std::string line;
    while (ReadLine(&line)) {
      CutScriptComment(&line);
      TrimLeft(&line);
      TrimRight(&line);
      if (!line.empty()) {
        *text = std::move(line);
        return TRUE;
      }
    }
    return FALSE;
  });
}

BOOL CScript::IsSectionLine(const std::string& text) {
  return text.size() >= 2 && text.front() == '[' && text.back() == ']';
}

BOOL CScript::ReadSectionName(std::string* name) {
  return Guarded([&] {
    SCRIPT_CHECK(name != nullptr);
    std::string line;
    SCRIPT_CHECK(ReadSignificantLine(&line));
    SCRIPT_CHECK(IsSectionLine(line));
    *name = line.substr(1, line.size() - 2);
    return TRUE;
  });
}

BOOL CScript::ReadKeyValue(const std::string& key, std::string* value) {
  const std::size_t start = m_pos;
  const BOOL ok = Guarded([&] {
    SCRIPT_CHECK(value != nullptr);
    std::string line;
    SCRIPT_CHECK(ReadSignificantLine(&line));
    const std::size_t equals = line.find('=');
    SCRIPT_CHECK(equals != std::string::npos && equals > 0);
    std::string name = line.substr(0, equals);
    TrimRight(&name);
    SCRIPT_CHECK(name == key);
    std::string text = line.substr(equals + 1);
    TrimLeft(&text);
    *value = std::move(text);
    return TRUE;
  });
  if (!ok) m_pos = start;
  return ok;
}

BOOL CScript::ReadKeyValueBuffer(const std::string& key, char* buffer, std::size_t size) {
  const std::size_t start = m_pos;
  const BOOL ok = Guarded([&] {
    SCRIPT_CHECK(buffer != nullptr && size > 0);
    std::string value;
    SCRIPT_CHECK(ReadKeyValue(key, &value));
    SCRIPT_CHECK(value.size() < size && value.find('\0') == std::string::npos);
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    return TRUE;
  });
  if (!ok) m_pos = start;
  return ok;
}

BOOL CScript::StripComment(std::string* text) {
  if (!text) return FALSE;
  CutScriptComment(text);
  return TRUE;
}

BOOL CScript::QuoteString(std::string* text) {
  if (!text) return FALSE;
  text->insert(text->begin(), '"');
  text->push_back('"');
  return TRUE;
}

BOOL CScript::UnquoteString(std::string* text) {
  if (!text || text->size() < 2 || text->front() != '"' || text->back() != '"') return FALSE;
  *text = text->substr(1, text->size() - 2);
  return TRUE;
}

BOOL CScript::UnquoteBuffer(char* buffer) {
  if (!buffer) return FALSE;
  const std::size_t length = std::strlen(buffer);
  if (length < 2 || buffer[0] != '"' || buffer[length - 1] != '"') return FALSE;
  std::memmove(buffer, buffer + 1, length - 2);
  buffer[length - 2] = '\0';
  return TRUE;
}

BOOL CScript::EscapePercent(std::string* text) {
  if (!text) return FALSE;
  std::string out;
  out.reserve(text->size());
  for (char c : *text) {
    out += c;
    if (c == '%') out += '%';
  }
  *text = std::move(out);
  return TRUE;
}

BOOL CScript::EscapeQuotes(std::string* text) {
  if (!text) return FALSE;
  std::string out;
  out.reserve(text->size());
  for (char c : *text) {
    if (c == '"') out += '%';
    out += c;
  }
  *text = std::move(out);
  return TRUE;
}

BOOL CScript::UnescapeQuotes(std::string* text) {
  if (!text) return FALSE;
  std::size_t pos = 0;
  while ((pos = text->find("%\"", pos)) != std::string::npos) {
    text->erase(pos, 1);
    ++pos;
  }
  return TRUE;
}

BOOL CScript::UnescapePercent(std::string* text) {
  if (!text) return FALSE;
  std::size_t pos = 0;
  while ((pos = text->find("%%", pos)) != std::string::npos) {
    text->erase(pos, 1);
    ++pos;
  }
  return TRUE;
}

int CScript::SplitArgument(const std::string& list, std::string* argument) {
  if (argument) argument->clear();
  std::size_t search = 0;
  for (;;) {
    std::size_t delimiter = list.find(',', search);
    if (delimiter == std::string::npos) delimiter = list.find(')', search);
    if (delimiter == std::string::npos) return 0;
    const std::size_t open = list.find('"', search);
    if (open == std::string::npos || open > delimiter) {
      if (argument) *argument = Trimmed(list.substr(0, delimiter));
      return static_cast<int>(delimiter + 1);
    }
    // Skip the quoted part; a quote after an odd run of percent signs is part of the text.
    std::size_t from = open + 1;
    std::size_t close;
    for (;;) {
      close = list.find('"', from);
      if (close == std::string::npos) return 0;
      std::size_t run = 0;
      while (close - run > from && list[close - run - 1] == '%') ++run;
      if (run % 2 == 0) break;
      from = close + 1;
    }
    search = close + 1;
  }
}

namespace {

// The length of the run of percent signs that ends just before position end.
std::size_t PercentRunBefore(const std::string& text, std::size_t end) {
  std::size_t run = 0;
  while (run < end && text[end - 1 - run] == '%') ++run;
  return run;
}

// Every double quote in the text in the escaped form (after an odd run of percent signs).
bool QuotesInsideEscaped(const std::string& text) {
  for (std::size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 1)) {
    if (PercentRunBefore(text, at) % 2 == 0) return false;
  }
  return true;
}

}  // namespace

bool CScript::IsQuotableValue(const std::string& text) {
  // A key's value is the rest of its line, so a quote inside harms nothing unless it turns a
  // ';' after it into the start of a comment.
  const std::string quoted = '"' + text + '"';
  return CutScriptComment(quoted) == quoted;
}

bool CScript::IsQuotableText(const std::string& text) {
  return QuotesInsideEscaped(text) && PercentRunBefore(text, text.size()) % 2 == 0;
}
