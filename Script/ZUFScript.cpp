/*
 * Saves a document script as text, one draw call per entry, and parses such text back into a heap
 * block of entry records. Write, Read and ReadHeader run inside ScriptGuarded; their helpers check
 * with SCRIPT_REQUIRE, and a failed check ends the whole operation. The flag m_dsc.isDSC chooses
 * the header sections and page line when writing, and is itself set from the first section name
 * when reading. ReadDrawLine takes arguments by position, so its order and that of WriteDrawLines
 * have to change together.
 */
#include "Script/ZUFScript.h"

#include <initializer_list>
#include <vector>

#include "Script/DrawLineArguments.h"
#include "Script/LayoutScriptDrawLines.h"
#include "Script/ScriptGuard.h"
#include "Script/ScriptNumber.h"
#include "foundation/MemoryBlock.h"

namespace {

using drawline::Byte;
using drawline::Int;
using drawline::Join;
using drawline::Number;
using drawline::NumberIn;
using drawline::Quote;
using drawline::Split;
using drawline::Unquoted;

constexpr char kHeaderSection[] = "HEADER";
constexpr char kCameraSection[] = "DSC_ZUF_HEADER";
constexpr char kPageLine[] = "[PAGE]";
constexpr char kCameraPageLine[] = "[BASE_PAPER_INFO]";

// A plain text keeps its line breaks, backslashes, percent signs and double quotes on one
// quoted line: backslashes doubled and CR, LF written as \r, \n; then the percent and quote
// escapes. UTF-8 has no trail byte equal to '\', so a byte scan leaves every character whole.
std::string EscapeCharText(const std::string& text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text) {
    // Doubling the backslash keeps a typed backslash and n apart from a real line break: the typed
    // pair is written as two backslashes and n, the break as one backslash and n.
    if (c == '\\') s += "\\\\";
    else if (c == '\r') s += "\\r";
    else if (c == '\n') s += "\\n";
    else s += c;
  }
  // Percent signs go first: the quote escape itself contains a percent sign, which a later percent
  // pass would double.
  CScript::EscapePercent(&s);
  CScript::EscapeQuotes(&s);
  CScript::QuoteString(&s);
  return s;
}

// The reverse, on the unquoted argument; a backslash before any other character stays.
std::string UnescapeCharText(std::string s) {
  // Undone in the opposite order to EscapeCharText, quotes before percent signs.
  CScript::UnescapeQuotes(&s);
  CScript::UnescapePercent(&s);
  std::string text;
  text.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Both characters of a pair are consumed at once. For two backslashes and n, the pair gives
    // one backslash and the n then stands as a plain letter. A lone backslash at the very end has
    // no partner and is kept.
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char next = s[i + 1];
      if (next == '\\' || next == 'r' || next == 'n') {
        text += next == '\\' ? '\\' : (next == 'r' ? '\r' : '\n');
        ++i;
        continue;
      }
    }
    text += s[i];
  }
  return text;
}

// A macro text is written as it stands but read back with the percent escapes undone, so a
// doubled percent sign would come back single and an escaped quote bare: such a text is refused
// rather than changed.
std::string QuoteMacroText(const char* text) {
  const std::string s = text;
  SCRIPT_REQUIRE(s.find("%%") == std::string::npos && s.find("%\"") == std::string::npos);
  return Quote(s);
}

std::string Revision(double value) { return FormatFixedZeroPadded(value, 5, 2); }

}  // namespace

CZUFScript::~CZUFScript() { FreeEntries(); }

void CZUFScript::FreeEntries() {
  if (m_pEntries) HeapFreeBlock(m_pEntries, nullptr);
  m_pEntries = nullptr;
  // The count goes to zero along with the pointer, because WriteDrawLines refuses a count without
  // a block.
  SetEntryCount(0);
}

void CZUFScript::SetDefaults() {
  ResetHeader();
  // Replacing the whole struct also clears isDSC, so the document becomes an ordinary one again.
  // The entries stay; Clear is the call that drops them too.
  m_dsc = DSCScriptHeader();
}

void CZUFScript::Clear() {
  FreeEntries();
  SetDefaults();
}

BOOL CZUFScript::SetTitle(const std::string& text) {
  if (!CLayoutScript::SetTitle(text)) return FALSE;
  // The camera copy is made only while isDSC is set, so SetDSC has to come before SetTitle and
  // SetComment; setting the flag copies nothing by itself.
  if (m_dsc.isDSC) SetScriptField(m_dsc.dscTitle, kScriptTextBytes, text);
  return TRUE;
}

BOOL CZUFScript::SetComment(const std::string& text) {
  if (!CLayoutScript::SetComment(text)) return FALSE;
  if (m_dsc.isDSC) SetScriptField(m_dsc.dscComment, kScriptTextBytes, text);
  return TRUE;
}

ZUFScriptEntry* CZUFScript::GetEntry(WORD index) {
  if (!m_pEntries || index >= m_nEntryCount) return nullptr;
  return &m_pEntries[index];
}

void CZUFScript::SetEntries(ZUFScriptEntry* entries) {
  // Handing over the block already held does not free it. The count is not touched here, so the
  // caller sets it with SetEntryCount, as ReadPagePart does.
  if (m_pEntries && m_pEntries != entries) HeapFreeBlock(m_pEntries, nullptr);
  m_pEntries = entries;
}

// ---- writing ------------------------------------------------------------------------------

BOOL CZUFScript::Write(const std::string& path) {
  return ScriptGuarded([&] {
    SCRIPT_REQUIRE(OpenWrite(path));
    CScriptCloseGuard guard(this);
    if (m_dsc.isDSC) {
      WriteCameraSection();
      WriteCameraHeaderSection();
      SCRIPT_REQUIRE(WriteLine(kCameraPageLine));
    } else {
      WriteHeaderSection();
      SCRIPT_REQUIRE(WriteLine(kPageLine));
    }
    WriteDrawLines();
    // Closing may be the moment when the last data fails to reach the disk, so its result decides
    // whether the save succeeded. The reading methods have nothing left to lose there and ignore
    // it.
    SCRIPT_REQUIRE(guard.Close());
    return TRUE;
  });
}

void CZUFScript::WriteCameraSection() {
  SCRIPT_REQUIRE(WriteSection(kCameraSection));
  SCRIPT_REQUIRE(WriteKeyValue("HdRevision", Revision(m_dsc.dscRevision)));
  SCRIPT_REQUIRE(WriteKeyValue("HdTitle", QuoteHeaderText(m_dsc.dscTitle)));
  SCRIPT_REQUIRE(WriteKeyValue("HdComment", QuoteHeaderText(m_dsc.dscComment)));
  SCRIPT_REQUIRE(WriteKeyValue("HdClassification", Revision(m_dsc.classification)));
}

void CZUFScript::WriteDrawLines() {
  // No entries and no block is a valid document with an empty page; the loop below relies on the
  // block for any other count.
  SCRIPT_REQUIRE(m_nEntryCount == 0 || m_pEntries != nullptr);
  for (int i = 0; i < m_nEntryCount; ++i) {
    const ZUFScriptEntry& e = m_pEntries[i];
    std::vector<std::string> args;
    std::string name;
    // In each kind visible is the last argument, because the reader accepts a line without it and
    // then takes the item as shown.
    switch (e.type) {
      case kEntryPicture: {
        const ZUFPictureRecord& p = e.picture;
        name = "DrawPicture";
        args = PictureArguments(p);
        // These follow the nine common picture values, so the reader finds the range at places 9
        // to 12 and visible at 13.
        for (INT value : {p.rangeLeft, p.rangeTop, p.rangeRight, p.rangeBottom, p.visible}) {
          args.push_back(Int(value));
        }
        break;
      }
      case kEntryLine:
        name = "DrawLine";
        args = LineArguments(e.line);
        args.push_back(Int(e.line.visible));
        break;
      case kEntryStrings:
        name = "DrawStrings";
        args = StringsArguments(e.strings);
        // Place 2 is the macro text. It is replaced by the checked form, so a text that reading
        // would alter ends the save.
        args[2] = QuoteMacroText(e.strings.macroText);
        args.push_back(Int(e.strings.visible));
        break;
      case kEntryChar: {
        const ZUFCharRecord& c = e.chars;
        name = "DrawChar";
        args = {Quote(c.fontFace), EscapeCharText(c.text)};
        // The list type is spelled out because INT and BYTE values are mixed, and no common
        // element type could be deduced from them. With the two texts in front, the 23 values make
        // 25 arguments.
        for (long long value : std::initializer_list<long long>{
                 c.left, c.top, c.right, c.bottom, c.direction, c.reserved, c.textRed, c.textGreen,
                 c.textBlue, c.shadowRed, c.shadowGreen, c.shadowBlue, c.backRed, c.backGreen,
                 c.backBlue, c.transparent, c.shadowX, c.shadowY, c.fontHeight, c.style,
                 c.vertical, c.charSet, c.visible}) {
          args.push_back(Int(value));
        }
        break;
      }
      default:
        // An unknown type fails the save instead of silently leaving an item out.
        SCRIPT_REQUIRE(false);
    }
    SCRIPT_REQUIRE(WriteLine(name + "(" + Join(args) + ")"));
  }
}

// ---- reading ------------------------------------------------------------------------------

BOOL CZUFScript::Read(const std::string& path) {
  // Clearing comes before the file is opened, so even a failed open leaves an empty document and
  // not the previous one.
  Clear();
  return ScriptGuarded([&] {
    SCRIPT_REQUIRE(OpenRead(path));
    CScriptCloseGuard guard(this);
    ReadDocument(false);
    guard.Close();
    return TRUE;
  });
}

BOOL CZUFScript::ReadHeader(const std::string& path) {
  Clear();
  return ScriptGuarded([&] {
    SCRIPT_REQUIRE(OpenRead(path));
    CScriptCloseGuard guard(this);
    ReadDocument(true);
    guard.Close();
    return TRUE;
  });
}

void CZUFScript::ReadDocument(bool headerOnly) {
  std::string section;
  SCRIPT_REQUIRE(ReadSectionName(&section));
  if (section == kHeaderSection) {
    m_dsc.isDSC = 0;
    ReadHeaderKeys();
    // With headerOnly the page is not looked at, so a damaged page does not make ReadHeader fail
    // on an ordinary document.
    if (!headerOnly) ReadPagePart(kPageLine);
  } else if (section == kCameraSection) {
    m_dsc.isDSC = 1;
    ReadCameraKeys();
    SCRIPT_REQUIRE(ReadSectionName(&section));
    SCRIPT_REQUIRE(section == kHeaderSection);
    ReadCameraHeaderKeys();
    // A camera document's preview needs its entries.
    ReadPagePart(kCameraPageLine);
  } else {
    SCRIPT_REQUIRE(false);
  }
}

void CZUFScript::ReadCameraKeys() {
  std::string value;
  SCRIPT_REQUIRE(ReadKeyValue("HdRevision", &value));
  m_dsc.dscRevision = ReadRevision(value);
  // The revision is required, but the title, comment and classification may be missing; their
  // fields then keep the defaults that Clear restored.
  if (ReadKeyValue("HdTitle", &value)) {
    const std::string title = Unquoted(value);
    StoreScriptField(m_dsc.dscTitle, kScriptTextBytes, title);
    // Stored in the common header as well, which keeps both copies equal just as SetTitle does.
    StoreScriptField(m_header.title, kScriptTextBytes, title);
  }
  if (ReadKeyValue("HdComment", &value)) {
    const std::string comment = Unquoted(value);
    StoreScriptField(m_dsc.dscComment, kScriptTextBytes, comment);
    StoreScriptField(m_header.comment, kScriptTextBytes, comment);
  }
  if (ReadKeyValue("HdClassification", &value)) m_dsc.classification = ReadRevision(value);
}

void CZUFScript::ReadPagePart(const char* pageLine) {
  const bool camera = m_dsc.isDSC != 0;
  try {
    int count = 0;
    // ReadPage passes the lambda a line and the entry to fill. The block is attached to the script
    // only after ReadPage has returned, so a bad line never leaves a half-read list behind.
    void* block = ReadPage(
        pageLine, sizeof(ZUFScriptEntry),
        [this](const std::string& line, void* entry) {
          ReadDrawLine(line, static_cast<ZUFScriptEntry*>(entry));
        },
        &count);
    SetEntries(static_cast<ZUFScriptEntry*>(block));
    SetEntryCount(count);
  } catch (...) {
    // A camera document whose areas cannot be read is nothing; an ordinary one keeps its header.
    if (camera) Clear();
    else FreeEntries();
    // Thrown on after the tidying so that ScriptGuarded still reports the failure to the caller.
    throw;
  }
}

void CZUFScript::ReadDrawLine(const std::string& line, ZUFScriptEntry* entry) const {
  // The first parenthesis ends the name; later ones, such as those inside a quoted text, stay in
  // the list, as does the closing one.
  const std::size_t paren = line.find('(');
  SCRIPT_REQUIRE(paren != std::string::npos);
  const std::string name = line.substr(0, paren);
  const std::string list = line.substr(paren + 1);

  if (name == "DrawPicture") {
    // The two numbers bound the argument count: places 0 to 12 are sure to exist, and only place
    // 13 needs a size test before it is read.
    const std::vector<std::string> a = Split(list, 13, 14);
    ZUFPictureRecord& p = entry->picture;
    entry->type = kEntryPicture;
    ReadPictureArguments(a, &p);
    p.rangeLeft = Number(a[9]);
    p.rangeTop = Number(a[10]);
    p.rangeRight = Number(a[11]);
    p.rangeBottom = Number(a[12]);
    p.visible = a.size() > 13 ? Number(a[13]) : 1;
  } else if (name == "DrawLine") {
    const std::vector<std::string> a = Split(list, 8, 9);
    entry->type = kEntryLine;
    ReadLineArguments(a, &entry->line);
    entry->line.visible = a.size() > 8 ? Byte(a[8]) : 1;
  } else if (name == "DrawStrings") {
    const std::vector<std::string> a = Split(list, 13, 14);
    ZUFStringsRecord& s = entry->strings;
    entry->type = kEntryStrings;
    ReadStringsArguments(a, &s);
    // The escapes are undone on a copy, quotes before percent signs, and the result is stored back
    // over the field.
    std::string macro = s.macroText;
    CScript::UnescapeQuotes(&macro);
    CScript::UnescapePercent(&macro);
    StoreScriptField(s.macroText, kScriptMacroTextBytes, macro);
    s.visible = a.size() > 13 ? Byte(a[13]) : 1;
  } else if (name == "DrawChar") {
    const std::vector<std::string> a = Split(list, 23, 25);
    ZUFCharRecord& c = entry->chars;
    entry->type = kEntryChar;
    StoreScriptField(c.fontFace, kScriptFontNameBytes, Unquoted(a[0]));
    // The outer quotes come off before the escapes are undone, and storing comes last so that the
    // size limit applies to the real text and not to its longer escaped form.
    StoreScriptField(c.text, kScriptCharTextBytes, UnescapeCharText(Unquoted(a[1])));
    c.left = Number(a[2]);
    c.top = Number(a[3]);
    c.right = Number(a[4]);
    c.bottom = Number(a[5]);
    // An empty box is accepted, a reversed one is not: with left 100, right 100 passes and right
    // 99 ends the reading.
    SCRIPT_REQUIRE(c.right >= c.left && c.bottom >= c.top);
    c.direction = NumberIn(a[6], 0, 3);
    c.reserved = Number(a[7]);
    BYTE* colours[] = {&c.textRed, &c.textGreen, &c.textBlue,  &c.shadowRed, &c.shadowGreen,
                       &c.shadowBlue, &c.backRed, &c.backGreen, &c.backBlue};
    // The pointer table follows the order of the arguments, nine colours from place 8 to 16; i =
    // 4, for example, puts a[12] into shadowGreen.
    for (std::size_t i = 0; i < 9; ++i) *colours[i] = Byte(a[8 + i]);
    c.transparent = Number(a[17]);
    c.shadowX = Number(a[18]);
    c.shadowY = Number(a[19]);
    c.fontHeight = Number(a[20]);
    c.style = NumberIn(a[21], 0, 3);
    c.vertical = NumberIn(a[22], 0, 1);
    // Both trailing arguments are optional: a line of 23 lacks charSet and visible, a line of 24
    // lacks only visible. Each missing one becomes 1.
    c.charSet = a.size() > 23 ? Byte(a[23]) : 1;
    c.visible = a.size() > 24 ? Byte(a[24]) : 1;
  } else {
    SCRIPT_REQUIRE(false);
  }
}
