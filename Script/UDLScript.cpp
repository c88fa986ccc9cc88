/*
 * Stores one layout script as a HEADER section of keys and a [PAGE] section of draw lines, and
 * reads it back into a header record and one heap block of entries. Write and Read are mirror
 * images: the header part runs first, then the page part, and keys are read in the order they are
 * written. The steps report failure by throwing through UDL_CHECK, Guarded turns that into FALSE,
 * and CloseGuard abandons the open file on the way out. The setters and GetEntry work on the same
 * header and block, which Read and ReadHeader clear before they open the file.
 */
#include "Script/UDLScript.h"

#include <memory>
#include <vector>

#include "Script/PaperTable.h"
#include "Script/ScriptNumber.h"
#include "foundation/Check.h"
#include "foundation/MemoryBlock.h"
#include "foundation/Paths.h"
#include "foundation/Text.h"

namespace {

// Leaves the whole operation by an exception when the condition is false, so code using it has to
// run under Guarded.
#define UDL_CHECK(condition) BoolCheck((condition) ? 1 : 0, 0, __FILE__, __LINE__)

constexpr char kHeaderSection[] = "HEADER";
// Carries its brackets because it is written and compared as a whole line, while kHeaderSection
// goes through the section calls, which deal with the brackets themselves.
constexpr char kPageLine[] = "[PAGE]";
constexpr char kPossible[] = "Possible";
constexpr char kImpossible[] = "Impossible";
constexpr char kVertical[] = "Vertical";
constexpr char kHorizontal[] = "Horizontal";

// Papers 6 to 10 are the roll papers of a single-frame script (11 has no key at all).
bool IsRollPaper(int paper) { return paper >= 6 && paper <= 10; }

// The order is top, bottom, left, right. The reader recognises a margin kind by comparing against
// this same text, so a change of order or spacing here makes existing files unreadable. An unknown
// kind gives an empty text, which the writer refuses.
std::string MarginText(int kind) {
  PaperMarginValues m;
  if (!GetMarginValues(kind, &m)) return std::string();
  return FormatScriptInt(m.top) + "," + FormatScriptInt(m.bottom) + "," + FormatScriptInt(m.left) +
         "," + FormatScriptInt(m.right);
}

// Which margin kinds a single-frame script may pair with which papers.
bool IsMarginAllowed(int kind, int paper) {
  const bool roll = IsRollPaper(paper);
  switch (kind) {
    case 0:
    case 1:
      return !roll;
    // Papers 4, 5, 22 and 23 are kept out of kind 2 but may still use kinds 0 and 1; kinds 5 and 6
    // are reserved for them. Paper 4 with kind 5 passes, for example, and paper 22 with kind 5
    // does not.
    case 2:
      return !roll && paper != 4 && paper != 5 && paper != 22 && paper != 23;
    case 3:
    case 4:
      return roll;
    case 5:
      return paper == 4 || paper == 5;
    case 6:
      return paper == 22 || paper == 23;
    default:
      return false;
  }
}

// Header texts are written between quotes without escapes: a double quote inside could end
// the value early and let the rest of the line be taken as a comment.
std::string QuoteHeaderText(const char* text) {
  std::string s = text;
  UDL_CHECK(s.find('"') == std::string::npos);
  CScript::QuoteString(&s);
  return s;
}

// A quoted draw-line argument must end at its own closing quote.
std::string QuoteArgument(const char* text) {
  std::string s = text;
  // A text such as 50% is refused: its single percent sign at the end would escape the closing
  // quote, and the argument would run on into the rest of the line.
  UDL_CHECK(CScript::IsQuotableText(s));
  CScript::QuoteString(&s);
  return s;
}

std::string Int(long long value) { return FormatScriptInt(value); }

std::string JoinArguments(const std::vector<std::string>& args) {
  std::string s;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) s += ',';
    s += args[i];
  }
  return s;
}

// Exactly count arguments: each present and not empty, each but the last ended by a comma, the
// last by the closing ")", with nothing after it.
std::vector<std::string> SplitArguments(const std::string& list, std::size_t count) {
  std::vector<std::string> args;
  std::string rest = list;
  // With "1,2)" and a count of 2, the first call returns 2, the comma sits at index 1 and "2)" is
  // left; the second call ends at the bracket and leaves nothing. A missing argument meets ")" too
  // early, and an extra one meets a comma where ")" is due.
  for (std::size_t i = 0; i < count; ++i) {
    std::string arg;
    const int next = CScript::SplitArgument(rest, &arg);
    UDL_CHECK(next > 0 && !arg.empty());
    // Has to be fetched before the erase below removes it from the text.
    const char delimiter = rest[static_cast<std::size_t>(next) - 1];
    rest.erase(0, static_cast<std::size_t>(next));
    UDL_CHECK(delimiter == (i + 1 < count ? ',' : ')'));
    args.push_back(std::move(arg));
  }
  UDL_CHECK(rest.empty());
  return args;
}

int Number(const std::string& text) {
  int value = 0;
  UDL_CHECK(ParseScriptInt(text, &value));
  return value;
}

int NumberIn(const std::string& text, int low, int high) {
  const int value = Number(text);
  UDL_CHECK(value >= low && value <= high);
  return value;
}

// A colour component keeps the low eight bits of its number.
BYTE Colour(const std::string& text) { return static_cast<BYTE>(Number(text) & 0xFF); }

// A text without both quotes fails the operation. Only the outer quotes go; percent escapes inside
// stay as they stand in the file.
std::string Unquoted(std::string text) {
  UDL_CHECK(CScript::UnquoteString(&text));
  return text;
}

// Two limits apply: maxBytes counts code page 932 bytes, while N is the array size that the UTF-8
// form and its terminating zero must fit.
template <std::size_t N>
void StoreField(char (&field)[N], int maxBytes, const std::string& text) {
  UDL_CHECK(SetScriptField(field, maxBytes, text));
}

// Closes the script when a read or write leaves early; a write that leaves early is abandoned,
// so the file it was replacing stays as it was.
class CloseGuard {
 public:
  explicit CloseGuard(CScript* script) : m_script(script) {}
  CloseGuard(const CloseGuard&) = delete;
  CloseGuard& operator=(const CloseGuard&) = delete;
  ~CloseGuard() {
    if (m_script) m_script->Abandon();
  }
  BOOL Close() {
    // The pointer is cleared first, so the destructor has nothing left to abandon, whatever Close
    // returns. Call this once at most, as a second call would go through a null pointer.
    CScript* script = m_script;
    m_script = nullptr;
    return script->Close();
  }

 private:
  CScript* m_script;
};

template <typename Body>
BOOL Guarded(Body body) {
  // Unwinding destroys the guards inside the body first, so the file is already closed when FALSE
  // is returned.
  try {
    return body();
  } catch (...) {
    return FALSE;
  }
}

}  // namespace

CUDLScript::~CUDLScript() { FreeEntries(); }

void CUDLScript::FreeEntries() {
  if (m_pEntries) HeapFreeBlock(m_pEntries, nullptr);
  m_pEntries = nullptr;
  // The count goes with the block, so GetEntry and WritePagePart do not see entries that are gone.
  m_nEntryCount = 0;
}

// Optional keys that a file leaves out keep the values set here, since reading starts from this
// state.
void CUDLScript::SetDefaults() { m_header = LayoutScriptHeader(); }

void CUDLScript::Clear() {
  FreeEntries();
  SetDefaults();
}

BOOL CUDLScript::SetPaperSize(int paperIndex) {
  // Stored unchecked; an index without a key name makes Write fail later. The margin index is
  // treated the same way.
  m_header.paperIndex = paperIndex;
  return TRUE;
}

BOOL CUDLScript::SetDirection(int direction) {
  m_header.direction = direction;
  return TRUE;
}

BOOL CUDLScript::SetMarginType(int marginIndex) {
  m_header.marginIndex = marginIndex;
  return TRUE;
}

BOOL CUDLScript::SetAuthor(const std::string& text) {
  // On FALSE the old text stays. A double quote is accepted here, but Write then refuses the
  // header; this holds for the title, comment and thumbnail too.
  return SetScriptField(m_header.author, kScriptTextBytes, text) ? TRUE : FALSE;
}

BOOL CUDLScript::SetTitle(const std::string& text) {
  return SetScriptField(m_header.title, kScriptTextBytes, text) ? TRUE : FALSE;
}

BOOL CUDLScript::SetComment(const std::string& text) {
  return SetScriptField(m_header.comment, kScriptTextBytes, text) ? TRUE : FALSE;
}

BOOL CUDLScript::SetRollPaperLength(int length) {
  if (length < kMinRollPaperLength || length > kMaxRollPaperLength) return FALSE;
  m_header.rollLength = static_cast<WORD>(length);
  return TRUE;
}

BOOL CUDLScript::SetThumbnail(const std::string& path) {
  return SetScriptField(m_header.thumbnail, kScriptPathBytes, path) ? TRUE : FALSE;
}

UDLScriptEntry* CUDLScript::GetEntry(WORD index) {
  if (!m_pEntries || index >= m_nEntryCount) return nullptr;
  // Points into the block itself, so it is dead after Clear, a new read, or SetEntries with
  // another block.
  return &m_pEntries[index];
}

// Does not resize the block: the count must not exceed the entries it holds, because GetEntry and
// Write rely on it.
void CUDLScript::SetEntryCount(int count) { m_nEntryCount = count < 0 ? 0 : count; }

// Takes ownership, so the block must be one that HeapFreeBlock can free. The count is left alone
// and has to be set separately to match.
void CUDLScript::SetEntries(UDLScriptEntry* entries) {
  if (m_pEntries && m_pEntries != entries) HeapFreeBlock(m_pEntries, nullptr);
  m_pEntries = entries;
}

// ---- writing ------------------------------------------------------------------------------

BOOL CUDLScript::Write(const std::string& path) {
  return Guarded([&] {
    UDL_CHECK(OpenWrite(path));
    // Made only after the open succeeded; otherwise a call refused because a file is already open
    // would abandon that file's write.
    CloseGuard guard(this);
    WriteHeaderPart();
    WritePagePart();
    // The text reaches the disk only in Close, so its answer decides whether the write succeeded.
    UDL_CHECK(guard.Close());
    return TRUE;
  });
}

// Keep the order of the keys in step with ReadHeaderPart: a read looks at the next significant
// line alone and does not search for a key.
void CUDLScript::WriteHeaderPart() {
  const LayoutScriptHeader& h = m_header;
  UDL_CHECK(WriteSection(kHeaderSection));
  UDL_CHECK(WriteKeyValue("HdRevision", FormatFixedZeroPadded(h.revision, 5, 2)));
  UDL_CHECK(WriteKeyValue("HdAuthor", QuoteHeaderText(h.author)));
  UDL_CHECK(WriteKeyValue("HdCopyright", QuoteHeaderText(h.copyright)));
  UDL_CHECK(WriteKeyValue("HdCopyFlag", h.copyFlag ? kPossible : kImpossible));
  UDL_CHECK(WriteKeyValue("HdChangeFlag", h.changeFlag ? kPossible : kImpossible));
  UDL_CHECK(WriteKeyValue("HdKeyWord", QuoteHeaderText(h.keyWord)));
  UDL_CHECK(WriteKeyValue("HdTitle", QuoteHeaderText(h.title)));
  UDL_CHECK(WriteKeyValue("HdComment", QuoteHeaderText(h.comment)));
  UDL_CHECK(WriteKeyValue("HdDirection", h.direction == 0 ? kVertical : kHorizontal));
  UDL_CHECK(WriteKeyValue("HdSound", QuoteHeaderText(h.sound)));
  UDL_CHECK(WriteKeyInt("HdCapacity", h.capacity));
  UDL_CHECK(WriteKeyValue("HdThumbnail", QuoteHeaderText(h.thumbnail)));
  const char* paperKey = GetPaperKeyName(h.paperIndex);
  // Checked before use, because a null pointer must not be turned into a string.
  UDL_CHECK(paperKey != nullptr);
  UDL_CHECK(WriteKeyValue("HdPhysicalPaperSize", paperKey));
  const std::string margins = MarginText(h.marginIndex);
  UDL_CHECK(!margins.empty());
  UDL_CHECK(WriteKeyValue("HdMargines", margins));
  if (IsRollPaper(h.paperIndex)) UDL_CHECK(WriteKeyInt("HdRollPaperLength", h.rollLength));
  UDL_CHECK(WriteKeyValue("HdApplication", QuoteHeaderText(h.application)));
}

void CUDLScript::WritePagePart() {
  UDL_CHECK(WriteLine(kPageLine));
  // A count set without a block fails here instead of being followed through a null pointer.
  UDL_CHECK(m_nEntryCount == 0 || m_pEntries != nullptr);
  for (int i = 0; i < m_nEntryCount; ++i) {
    const UDLScriptEntry& e = m_pEntries[i];
    std::string line;
    switch (e.type) {
      case kEntryPicture: {
        const UDLPictureRecord& p = e.picture;
        line = "DrawPicture(" +
               JoinArguments({QuoteArgument(p.file), Int(p.frameNumber), Int(p.left), Int(p.top),
                              Int(p.right), Int(p.bottom), Int(p.rotation), Int(p.placement),
                              Int(p.pictureCode)}) +
               ")";
        break;
      }
      case kEntryLine: {
        const UDLLineRecord& l = e.line;
        line = "DrawLine(" +
               JoinArguments({Int(l.left), Int(l.top), Int(l.right), Int(l.bottom), Int(l.width),
                              Int(l.red), Int(l.green), Int(l.blue)}) +
               ")";
        break;
      }
      case kEntryStrings: {
        const UDLStringsRecord& s = e.strings;
        line = "DrawStrings(" +
               JoinArguments({QuoteArgument(s.file), Int(s.frameNumber), QuoteArgument(s.macroText),
                              Int(s.left), Int(s.top), Int(s.right), Int(s.bottom),
                              Int(s.direction), QuoteArgument(s.fontName), Int(s.fontSize),
                              Int(s.red), Int(s.green), Int(s.blue)}) +
               ")";
        break;
      }
      default:
        // DrawChar belongs to the document script; other kinds do not exist.
        UDL_CHECK(false);
    }
    UDL_CHECK(WriteLine(line));
  }
}

// ---- reading ------------------------------------------------------------------------------

BOOL CUDLScript::Read(const std::string& path) {
  Clear();
  return Guarded([&] {
    UDL_CHECK(OpenRead(path));
    CloseGuard guard(this);
    ReadHeaderPart();
    ReadPagePart();
    // The answer is ignored because a read has nothing to store.
    guard.Close();
    return TRUE;
  });
}

BOOL CUDLScript::ReadHeader(const std::string& path) {
  Clear();
  return Guarded([&] {
    UDL_CHECK(OpenRead(path));
    CloseGuard guard(this);
    // Stops before the page, so the entry list stays empty after this call.
    ReadHeaderPart();
    guard.Close();
    return TRUE;
  });
}

std::string CUDLScript::MakeAbsolute(const std::string& path) const {
  // Relative names are resolved against the folder of the open script, so this needs the file to
  // be still open.
  if (!IsRelativePath(path)) return path;
  std::string joined;
  // A name that would leave the script's folder is refused.
  UDL_CHECK(JoinPathChecked(&joined, GetFolderPart(GetFilePath()), path));
  return joined;
}

void CUDLScript::ReadHeaderPart() {
  LayoutScriptHeader& h = m_header;
  std::string value;

  std::string section;
  UDL_CHECK(ReadSectionName(&section));
  UDL_CHECK(section == kHeaderSection);

  UDL_CHECK(ReadKeyValue("HdRevision", &value));
  // The parser below is lenient: by itself it would take an empty value as 0 and "2.1x" as 2.1.
  UDL_CHECK(!value.empty() && IsNumericString(value, FALSE));
  UDL_CHECK(ParseScriptDecimal(value, &h.revision));

  // A missing optional key leaves its line for the next key, but a present one with a bad value
  // fails the read. Order counts: if HdCopyright came before HdAuthor, the HdAuthor line would be
  // left unread, block the optional keys after it, and make HdDirection fail.
  if (ReadKeyValue("HdAuthor", &value)) StoreField(h.author, kScriptTextBytes, Unquoted(value));
  if (ReadKeyValue("HdCopyright", &value)) StoreField(h.copyright, kScriptTextBytes, Unquoted(value));

  const auto readFlag = [&](const char* key, BOOL* flag) {
    if (!ReadKeyValue(key, &value)) return;
    UDL_CHECK(value == kPossible || value == kImpossible);
    *flag = value == kPossible ? 1 : 0;
  };
  readFlag("HdCopyFlag", &h.copyFlag);
  readFlag("HdChangeFlag", &h.changeFlag);

  if (ReadKeyValue("HdKeyWord", &value)) StoreField(h.keyWord, kScriptTextBytes, Unquoted(value));
  if (ReadKeyValue("HdTitle", &value)) StoreField(h.title, kScriptTextBytes, Unquoted(value));
  if (ReadKeyValue("HdComment", &value)) StoreField(h.comment, kScriptTextBytes, Unquoted(value));

  UDL_CHECK(ReadKeyValue("HdDirection", &value));
  UDL_CHECK(value == kVertical || value == kHorizontal);
  h.direction = value == kVertical ? 0 : 1;

  if (ReadKeyValue("HdSound", &value)) StoreField(h.sound, kScriptPathBytes, Unquoted(value));

  if (ReadKeyValue("HdCapacity", &value)) h.capacity = value.empty() ? 0 : Number(value);

  if (ReadKeyValue("HdThumbnail", &value)) {
    // The joined path, not just the name in the file, has to fit the field. The sound name above
    // is kept as written.
    StoreField(h.thumbnail, kScriptPathBytes, MakeAbsolute(Unquoted(value)));
  }

  UDL_CHECK(ReadKeyValue("HdPhysicalPaperSize", &value));
  h.paperIndex = FindPaperByKeyName(value);
  UDL_CHECK(h.paperIndex >= 0);

  UDL_CHECK(ReadKeyValue("HdMargines", &value));
  // The spelling must match exactly: margins of 10, 20, 30 and 40 are found as "10,20,30,40" but
  // not with blanks after the commas. Reaching kMarginKindCount means no kind matched.
  int kind = 0;
  while (kind < kMarginKindCount && MarginText(kind) != value) ++kind;
  UDL_CHECK(kind < kMarginKindCount && IsMarginAllowed(kind, h.paperIndex));
  h.marginIndex = kind;

  // Asked for with every paper, so that a length line is consumed and does not hide HdApplication.
  // For other papers its value is ignored and the minimum is stored.
  const bool hasRollLength = ReadKeyValue("HdRollPaperLength", &value);
  if (IsRollPaper(h.paperIndex)) {
    UDL_CHECK(hasRollLength);
    const int length = NumberIn(value, kMinRollPaperLength, kMaxRollPaperLength);
    h.rollLength = static_cast<WORD>(length);
  } else {
    h.rollLength = kMinRollPaperLength;
  }

  if (ReadKeyValue("HdApplication", &value)) {
    StoreField(h.application, kScriptApplicationBytes, Unquoted(value));
  }
}

void CUDLScript::ReadPagePart() {
  std::string line;
  // Skips whatever stands between the header and the page, unknown keys included; reaching the end
  // of the file without a page fails the read.
  do {
    UDL_CHECK(ReadSignificantLine(&line));
  } while (line != kPageLine);

  // Count the draw lines first, so the entry block is allocated once at its size.
  const std::size_t pageStart = GetPosition();
  int count = 0;
  while (ReadSignificantLine(&line) && !IsSectionLine(line)) {
    ++count;
    // Bounds the count before it is multiplied into a block size.
    UDL_CHECK(count <= kMaxEntries);
  }
  // A page without draw lines is valid and leaves the list empty.
  if (count == 0) return;
  Seek(pageStart);

  // A failed line frees the block with the entries read so far.
  struct HeapBlockFree {
    void operator()(UDLScriptEntry* p) const { HeapFreeBlock(p, nullptr); }
  };
  // No constructor runs on the entries; they start as zero bytes, and ReadDrawLine fills the
  // record that fits the type.
  std::unique_ptr<UDLScriptEntry, HeapBlockFree> entries(static_cast<UDLScriptEntry*>(
      HeapAllocZero(count * static_cast<int>(sizeof(UDLScriptEntry)), nullptr)));
  NullCheck(entries.get(), 0, __FILE__, __LINE__);
  for (int i = 0; i < count; ++i) {
    UDL_CHECK(ReadSignificantLine(&line));
    ReadDrawLine(line, &entries.get()[i]);
  }
  // Handed over only once every line has been read, so a failed read leaves no entries behind.
  SetEntries(entries.release());
  SetEntryCount(count);
}

void CUDLScript::ReadDrawLine(const std::string& line, UDLScriptEntry* entry) const {
  const std::size_t paren = line.find('(');
  UDL_CHECK(paren != std::string::npos);
  // Must match a command name exactly; a blank before the bracket makes it unknown. The list keeps
  // its closing bracket, which SplitArguments needs as the last delimiter.
  const std::string name = line.substr(0, paren);
  const std::string list = line.substr(paren + 1);

  if (name == "DrawPicture") {
    const std::vector<std::string> a = SplitArguments(list, 9);
    UDLPictureRecord& p = entry->picture;
    entry->type = kEntryPicture;
    StoreField(p.file, kScriptPathBytes, MakeAbsolute(Unquoted(a[0])));
    p.frameNumber = Number(a[1]);
    p.left = Number(a[2]);
    p.top = Number(a[3]);
    p.right = Number(a[4]);
    // "N" stands for no given bottom and is held as -1. It is written back as -1, which reads as
    // the same value and is exempt from the order check below.
    p.bottom = a[5] == "N" ? -1 : Number(a[5]);
    UDL_CHECK(p.right >= p.left);
    UDL_CHECK(p.bottom == -1 || p.bottom >= p.top);
    p.rotation = NumberIn(a[6], 0, 4);
    p.placement = NumberIn(a[7], 0, 2);
    p.pictureCode = NumberIn(a[8], 0, 8);
  } else if (name == "DrawLine") {
    const std::vector<std::string> a = SplitArguments(list, 8);
    UDLLineRecord& l = entry->line;
    entry->type = kEntryLine;
    l.left = Number(a[0]);
    l.top = Number(a[1]);
    l.right = Number(a[2]);
    l.bottom = Number(a[3]);
    // Equal edges pass, so a level line with top and bottom both 50 is accepted.
    UDL_CHECK(l.right >= l.left && l.bottom >= l.top);
    l.width = Number(a[4]);
    // Out-of-range numbers wrap instead of failing: 300 becomes 44 and -1 becomes 255.
    l.red = Colour(a[5]);
    l.green = Colour(a[6]);
    l.blue = Colour(a[7]);
  } else if (name == "DrawStrings") {
    const std::vector<std::string> a = SplitArguments(list, 13);
    UDLStringsRecord& s = entry->strings;
    entry->type = kEntryStrings;
    // Kept as written, unlike the picture's file, which is made absolute.
    StoreField(s.file, kScriptPathBytes, Unquoted(a[0]));
    s.frameNumber = Number(a[1]);
    StoreField(s.macroText, kScriptMacroTextBytes, Unquoted(a[2]));
    s.left = Number(a[3]);
    s.top = Number(a[4]);
    s.right = Number(a[5]);
    s.bottom = Number(a[6]);
    UDL_CHECK(s.right >= s.left && s.bottom >= s.top);
    s.direction = NumberIn(a[7], 0, 3);
    StoreField(s.fontName, kScriptFontNameBytes, Unquoted(a[8]));
    s.fontSize = NumberIn(a[9], 0, 1);
    s.red = Colour(a[10]);
    s.green = Colour(a[11]);
    s.blue = Colour(a[12]);
  } else {
    // An unknown command fails the whole read; it is not skipped.
    UDL_CHECK(false);
  }
}
