/*
 * Turns values of an ini file into numbers, texts and records. A reader fetches one value by
 * section and key through Read, cuts composite values with SplitFields and converts the numeric
 * fields with ToInt; a failed check throws, and Guarded makes that a 0. A missing key reads as an
 * empty value, so both take the same route. The only state is the path fixed at construction, so
 * the readers may be called in any order.
 */
#include "Script/LocalizeScript.h"

#include <climits>
#include <cstring>

#include "foundation/Check.h"
#include "foundation/Paths.h"
#include "foundation/FoundationServices.h"
#include "foundation/Text.h"
#include "platform/Codepage.h"
#include "platform/Profile.h"

namespace {

// Numbers are read as the C library's atoi does: blanks, a sign, then digits up to the first
// other character; nothing numeric gives 0. Out-of-range values are clamped.
int ToInt(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  // At most one sign is taken, so "--5" gives 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i++] - '0');
    // Clamping in each round keeps long digit runs from overflowing. The limit is one above
    // INT_MAX so that -2147483648 survives the negation; a positive 2147483648 is cut to
    // 2147483647 below.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

// Splits a composite value into count fields: each field but the last runs to the first comma
// of what remains (a missing comma gives an empty field); the last is the rest, commas and all.
// An empty field throws, except the last when it may be empty.
std::vector<std::string> SplitFields(const std::string& value, int count, bool lastMayBeEmpty) {
  BoolCheck(!value.empty(), 0, __FILE__, __LINE__);
  std::vector<std::string> fields;
  std::string rest = value;
  // With count 2, "12,Open, then print" gives "12" and "Open, then print".
  for (int i = 0; i + 1 < count; ++i) {
    const std::size_t comma = rest.find(',');
    const std::string field = comma == std::string::npos ? std::string() : rest.substr(0, comma);
    // Must come before the cut below: without a comma, npos + 1 wraps to 0 and would keep the
    // whole rest.
    BoolCheck(!field.empty(), 0, __FILE__, __LINE__);
    fields.push_back(field);
    rest = rest.substr(comma + 1);
  }
  BoolCheck(lastMayBeEmpty || !rest.empty(), 0, __FILE__, __LINE__);
  fields.push_back(rest);
  return fields;
}

bool IsSep(char c) { return c == '\\' || c == '/'; }

// A file name that stays in the folder it is joined to.
bool IsPlainRelativeName(const std::string& name) {
  // A colon is refused at any position, so "C:name", which has no separator, fails too.
  if (name.empty() || IsSep(name[0]) || name.find(':') != std::string::npos) return false;
  std::size_t i = 0;
  // Walks the components between separators: "a\..\b" is refused at its second one, while "a..b"
  // passes because only a component of exactly two dots counts. The last component sets i past the
  // size, which ends the loop.
  while (i <= name.size()) {
    std::size_t end = name.find_first_of("\\/", i);
    if (end == std::string::npos) end = name.size();
    if (end - i == 2 && name.compare(i, 2, "..") == 0) return false;
    i = end + 1;
  }
  return true;
}

// Runs a reader body; any failure thrown inside becomes 0.
template <typename Body>
int Guarded(Body body) {
  try {
    body();
    return 1;
  } catch (...) {
    return 0;
  }
}

}  // namespace

CLocalizeScript::CLocalizeScript() : m_strFilePath(GetLocalizeFilePath()) {}

CLocalizeScript::CLocalizeScript(std::string path) : m_strFilePath(std::move(path)) {}

CLocalizeScript::~CLocalizeScript() = default;

std::string CLocalizeScript::Read(const std::string& section, const std::string& key, DWORD size) const {
  // Without a path each value counts as absent, the same as a missing key.
  if (m_strFilePath.empty()) return std::string();
  return GetPrivateProfileText(section.c_str(), key.c_str(), "", m_strFilePath.c_str(), size);
}

int CLocalizeScript::GetDialogInfo(int dialogId, LocalizeDialogInfo* out) {
  return Guarded([&] {
    NullCheck(out, 0, __FILE__, __LINE__);
    const std::string id = std::to_string(dialogId);
    const std::vector<std::string> f = SplitFields(Read(id, id), 3, false);
    out->captionId = ToInt(f[0]);
    out->width = ToInt(f[1]);
    out->height = ToInt(f[2]);
  });
}

int CLocalizeScript::GetControlInfo(int dialogId, int controlId, LocalizeControlInfo* out) {
  return Guarded([&] {
    NullCheck(out, 0, __FILE__, __LINE__);
    const std::vector<std::string> f = SplitFields(Read(std::to_string(dialogId), std::to_string(controlId)), 5, false);
    out->captionId = ToInt(f[0]);
    out->x = ToInt(f[1]);
    out->y = ToInt(f[2]);
    out->width = ToInt(f[3]);
    out->height = ToInt(f[4]);
  });
}

int CLocalizeScript::GetFont(int fontId, LocalizeFont* out) {
  return Guarded([&] {
    NullCheck(out, 0, __FILE__, __LINE__);
    // The charset takes the rest, so a face name cannot hold a comma: "9,A,B,128" gives face "A"
    // and charset 0, read from "B,128".
    const std::vector<std::string> f = SplitFields(Read("Font", std::to_string(fontId)), 3, false);
    out->pointSize = ToInt(f[0]);
    // A face cut short would name another font (or none): refuse it instead. A zero byte inside
    // it would cut it where the face field is read.
    const int bytes = cp932::ByteLength(f[1]);
    // Two limits apply: the CP932 length must stay below LF_FACESIZE, and the UTF-8 bytes must
    // leave room for the terminator. With LF_FACESIZE 32, 31 half-width katakana are 31 bytes in
    // CP932 and 93 in UTF-8, which fits the 96-byte field.
    BoolCheck(bytes >= 0 && bytes < LF_FACESIZE && f[1].size() < sizeof out->faceName &&
                  f[1].find('\0') == std::string::npos,
              0, __FILE__, __LINE__);
    // Clearing the whole field supplies the terminator, since the copy below brings none, and
    // removes the tail of a longer earlier name.
    std::memset(out->faceName, 0, sizeof out->faceName);
    std::memcpy(out->faceName, f[1].data(), f[1].size());
    out->charSet = ToInt(f[2]);
  });
}

int CLocalizeScript::GetCaption(int textId, std::string* out) {
  return Guarded([&] {
    NullCheck(out, 0, __FILE__, __LINE__);
    *out = Read("Caption", std::to_string(textId));
    UnescapeReturn(out);
    UnescapeNewline(out);
    // Has to precede the "None" step, which empties the text on purpose and still succeeds.
    BoolCheck(!out->empty(), 0, __FILE__, __LINE__);
    if (*out == "None") out->clear();
  });
}

int CLocalizeScript::GetPaperSizeStrings(PaperSizeStringList* list) {
  if (!list) return 0;
  list->clear();
  const int result = Guarded([&] {
    // The first gap ends the list: keys 1, 2 and 4 give two entries. No key 1 at all is a success
    // with an empty list, while one malformed value discards the entries read before it.
    for (int key = 1;; ++key) {
      const std::string value = Read("PaperSizeString", std::to_string(key));
      if (value.empty()) break;
      const std::vector<std::string> f = SplitFields(value, 2, false);
      auto entry = std::make_unique<PaperSizeStringEntry>();
      entry->paperId = ToInt(f[0]);
      entry->text = f[1];
      list->push_back(std::move(entry));
    }
  });
  if (!result) list->clear();
  return result;
}

int CLocalizeScript::GetMenuItem(int menuId, int position, int* commandId, std::string* text) {
  return Guarded([&] {
    NullCheck(commandId, 0, __FILE__, __LINE__);
    NullCheck(text, 0, __FILE__, __LINE__);
    // As unsigned, a negative id also counts as a popup: 65541 gives "PopupMenu_5", -1 gives
    // "PopupMenu_65535" and 65535 still gives "Menu_65535".
    const unsigned id = static_cast<unsigned>(menuId);
    const std::string section =
        id > 65535u ? "PopupMenu_" + std::to_string(id & 0xFFFFu) : "Menu_" + std::to_string(menuId);
    // The comma is required even when the text is empty: "0," succeeds, "0" alone fails.
    const std::vector<std::string> f = SplitFields(Read(section, std::to_string(position)), 2, true);
    *commandId = ToInt(f[0]);
    // The command id is already stored here, so it changes even when an empty text makes the call
    // fail.
    BoolCheck(*commandId == 0 || !f[1].empty(), 0, __FILE__, __LINE__);
    *text = f[1];
  });
}

int CLocalizeScript::GetDrawStringFont(const std::string& name, std::string* face) {
  return Guarded([&] {
    NullCheck(face, 0, __FILE__, __LINE__);
    *face = Read("DrawStringFont", name, 32);
    BoolCheck(!face->empty(), 0, __FILE__, __LINE__);
  });
}

int CLocalizeScript::GetDefaultRollPaperLength(int paperId, int* length) {
  const char* key = nullptr;
  // These keys equal the names GetPaperKeyName gives for the same ids; keep the two in step.
  switch (paperId) {
    case 6: key = "R89"; break;
    case 7: key = "R100"; break;
    case 8: key = "RA4"; break;
    case 9: key = "RA3N"; break;
    case 10: key = "R5IN"; break;
    default: return 0;
  }
  return Guarded([&] {
    NullCheck(length, 0, __FILE__, __LINE__);
    const std::string value = Read("DefaultRollPaperLength", key);
    BoolCheck(!value.empty(), 0, __FILE__, __LINE__);
    *length = ToInt(value);
  });
}

// Has its own try block because failure is -1 here, not Guarded's 0. A missing key reads as 0 and
// so also ends as -1.
int CLocalizeScript::GetDSCPaperFlag(const char* key) {
  if (!key) return -1;
  try {
    const int value = ToInt(Read("DSCPaperFlag", key));
    return value > 0 ? value : -1;
  } catch (...) {
    return -1;
  }
}

int CLocalizeScript::GetResourceFileName(const char* name, std::string* out, BOOL withFolder) {
  // Tested outside the guarded body because the failure path below clears the text through this
  // pointer.
  if (!out) return 0;
  const int result = Guarded([&] {
    NullCheck(name, 0, __FILE__, __LINE__);
    // Stays empty without withFolder, so the join yields the bare name. The join adds no
    // separator, so the folder has to bring its own.
    std::string folder;
    if (withFolder) BoolCheck(GetModuleFolder(&folder), 0, __FILE__, __LINE__);
    const std::string value = Read("Resources", name);
    // The name is joined to the program's folder: it must stay in it.
    BoolCheck(IsPlainRelativeName(value), 0, __FILE__, __LINE__);
    *out = folder + value;
  });
  if (!result) out->clear();
  return result;
}
