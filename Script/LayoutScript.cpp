/*
 * Writes and reads the header section of a layout script, in a full and a short camera form, and
 * reads the draw lines of a page into one heap block. The setters and the readers fill m_header,
 * from which the writers produce the keys. Reading and writing fail by throwing from the check
 * helpers, so after a failure m_header or the written section may be only partly done.
 */
#include "Script/LayoutScript.h"

#include <memory>

#include "Script/DrawLineArguments.h"
#include "layout/PaperTable.h"
#include "Script/ScriptGuard.h"
#include "Script/ScriptNumber.h"
#include "platform/Codepage.h"
#include "foundation/MemoryBlock.h"
#include "foundation/Paths.h"
#include "foundation/Text.h"
#include "platform/Fs.h"

namespace {

using drawline::Unquoted;

constexpr char kHeaderSection[] = "HEADER";
constexpr char kPossible[] = "Possible";
constexpr char kImpossible[] = "Impossible";
constexpr char kVertical[] = "Vertical";
constexpr char kHorizontal[] = "Horizontal";

// Papers 6 to 10 are the roll papers (11 has no key at all).
bool IsRollPaper(int paper) { return paper >= 6 && paper <= 10; }

// Gives top, bottom, left, right in that order. The writer stores this text and the reader finds
// the margin kind by comparing with it, so a change of format would make existing scripts
// unreadable. An unknown kind gives an empty text, which the writer refuses.
std::string MarginText(int kind) {
  PaperMarginValues m;
  if (!GetMarginValues(kind, &m)) return std::string();
  return FormatScriptInt(m.top) + "," + FormatScriptInt(m.bottom) + "," + FormatScriptInt(m.left) +
         "," + FormatScriptInt(m.right);
}

// Which margin kinds may pair with which papers.
bool IsMarginAllowed(int kind, int paper) {
  const bool roll = IsRollPaper(paper);
  // Roll papers take kinds 3 and 4. Papers 4 and 5 take 0, 1 and 5; papers 22 and 23 take 0, 1 and
  // 6; the others take 0, 1 and 2. The pair is tested on reading, while the setters take paper and
  // margin one at a time.
  switch (kind) {
    case 0:
    case 1:
      return !roll;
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

std::string RevisionText(double revision) { return FormatFixedZeroPadded(revision, 5, 2); }

}  // namespace

// Stored without a check; WriteHeaderSection fails later for a paper that has no key name or a
// margin kind that has no values.
BOOL CLayoutScript::SetPaperSize(int paperIndex) {
  m_header.paperIndex = paperIndex;
  return TRUE;
}

// 0 is written as Vertical and any other value as Horizontal, so after a read the field is 0 or 1.
BOOL CLayoutScript::SetDirection(int direction) {
  m_header.direction = direction;
  return TRUE;
}

BOOL CLayoutScript::SetMarginType(int marginIndex) {
  m_header.marginIndex = marginIndex;
  return TRUE;
}

BOOL CLayoutScript::SetAuthor(const std::string& text) {
  return SetScriptField(m_header.author, kScriptTextBytes, text) ? TRUE : FALSE;
}

BOOL CLayoutScript::SetTitle(const std::string& text) {
  return SetScriptField(m_header.title, kScriptTextBytes, text) ? TRUE : FALSE;
}

BOOL CLayoutScript::SetComment(const std::string& text) {
  return SetScriptField(m_header.comment, kScriptTextBytes, text) ? TRUE : FALSE;
}

// A length outside the limits is refused and the old one kept. ReadHeaderKeys applies the same
// limits, so a length accepted here can be read back.
BOOL CLayoutScript::SetRollPaperLength(int length) {
  if (length < kMinRollPaperLength || length > kMaxRollPaperLength) return FALSE;
  m_header.rollLength = static_cast<WORD>(length);
  return TRUE;
}

BOOL CLayoutScript::SetThumbnail(const std::string& path) {
  return SetScriptField(m_header.thumbnail, kScriptPathBytes, path) ? TRUE : FALSE;
}

// ---- writing ------------------------------------------------------------------------------

void CLayoutScript::WriteHeaderSection() {
  // Each key is checked as it is written. A failure throws with the earlier keys already out, so
  // the caller must give up the whole script.
  const LayoutScriptHeader& h = m_header;
  SCRIPT_REQUIRE(WriteSection(kHeaderSection));
  SCRIPT_REQUIRE(WriteKeyValue("HdRevision", RevisionText(h.revision)));
  SCRIPT_REQUIRE(WriteKeyValue("HdAuthor", QuoteHeaderText(h.author)));
  SCRIPT_REQUIRE(WriteKeyValue("HdCopyright", QuoteHeaderText(h.copyright)));
  SCRIPT_REQUIRE(WriteKeyValue("HdCopyFlag", h.copyFlag ? kPossible : kImpossible));
  SCRIPT_REQUIRE(WriteKeyValue("HdChangeFlag", h.changeFlag ? kPossible : kImpossible));
  SCRIPT_REQUIRE(WriteKeyValue("HdKeyWord", QuoteHeaderText(h.keyWord)));
  SCRIPT_REQUIRE(WriteKeyValue("HdTitle", QuoteHeaderText(h.title)));
  SCRIPT_REQUIRE(WriteKeyValue("HdComment", QuoteHeaderText(h.comment)));
  SCRIPT_REQUIRE(WriteKeyValue("HdDirection", h.direction == 0 ? kVertical : kHorizontal));
  SCRIPT_REQUIRE(WriteKeyValue("HdSound", QuoteHeaderText(h.sound)));
  SCRIPT_REQUIRE(WriteKeyInt("HdCapacity", h.capacity));
  // The path is measured in its stored form, whose length can differ from that of the text in
  // memory.
  SCRIPT_REQUIRE(FitsPathName(h.thumbnail));
  SCRIPT_REQUIRE(WriteKeyValue("HdThumbnail", QuoteHeaderText(h.thumbnail)));
  const char* paperKey = GetPaperKeyName(h.paperIndex);
  SCRIPT_REQUIRE(paperKey != nullptr);
  SCRIPT_REQUIRE(WriteKeyValue("HdPhysicalPaperSize", paperKey));
  const std::string margins = MarginText(h.marginIndex);
  SCRIPT_REQUIRE(!margins.empty());
  SCRIPT_REQUIRE(WriteKeyValue("HdMargines", margins));
  // ReadHeaderKeys demands this key for papers 6 to 10 and ignores its value for the others.
  if (IsRollPaper(h.paperIndex)) SCRIPT_REQUIRE(WriteKeyInt("HdRollPaperLength", h.rollLength));
  SCRIPT_REQUIRE(WriteKeyValue("HdApplication", QuoteHeaderText(h.application)));
}

void CLayoutScript::WriteCameraHeaderSection() {
  // The short form has neither paper nor margins. ReadCameraHeaderKeys is its counterpart and
  // leaves the fields it has no key for as they are.
  const LayoutScriptHeader& h = m_header;
  SCRIPT_REQUIRE(WriteSection(kHeaderSection));
  SCRIPT_REQUIRE(WriteKeyValue("HdRevision", RevisionText(h.revision)));
  SCRIPT_REQUIRE(WriteKeyValue("HdAuthor", QuoteHeaderText(h.author)));
  SCRIPT_REQUIRE(WriteKeyValue("HdDirection", h.direction == 0 ? kVertical : kHorizontal));
  SCRIPT_REQUIRE(FitsPathName(h.thumbnail));
  SCRIPT_REQUIRE(WriteKeyValue("HdThumbnail", QuoteHeaderText(h.thumbnail)));
}

// ---- reading ------------------------------------------------------------------------------

std::string CLayoutScript::MakeAbsolute(const std::string& path) const {
  fs::IndistinctName indistinct;
  std::string joined;
  // A relative name is joined to the path of the script itself, so a script and its pictures can
  // move together; any other path is just converted from its stored form.
  if (!IsRelativePath(path)) {
    joined = fs::FromStoredPath(path, &indistinct);
  } else {
    SCRIPT_REQUIRE(JoinFrameNameChecked(&joined, GetFilePath(), path, &indistinct));
  }
  // Twins do not fail the read. They are collected in m_indistinct, which changes although the
  // method is const.
  if (!indistinct.twins.empty()) m_indistinct.push_back(std::move(indistinct));
  return joined;
}

bool CLayoutScript::FitsPathName(const char* name) {
  // The file holds the name in its stored form.
  const int bytes = cp932::StoredNameLength(name);
  // A negative length counts as not fitting; exactly kScriptPathBytes still fits.
  return bytes >= 0 && bytes <= kScriptPathBytes;
}

void CLayoutScript::StoreReadPath(char* field, std::size_t fieldSize, const std::string& name) const {
  // The name is held to the file's own limit; the path made of it only to the system's.
  SCRIPT_REQUIRE(cp932::CountedLength(name) <= static_cast<std::size_t>(kScriptPathBytes));
  const ScriptPathFit fit = SetScriptPathField(field, fieldSize, MakeAbsolute(name));
  // The flag is set before the check throws, because the thrown integer does not tell an over-long
  // path from a malformed script.
  if (fit == ScriptPathFit::kPathTooLong) m_bPathTooLong = true;
  SCRIPT_REQUIRE(fit == ScriptPathFit::kFits);
}

std::string CLayoutScript::QuoteHeaderText(const char* text) {
  std::string s = text;
  // Checked before quoting, so text that cannot stand between quotes fails the write instead of
  // giving a line that Unquoted could not take back.
  SCRIPT_REQUIRE(IsQuotableValue(s));
  QuoteString(&s);
  return s;
}

double CLayoutScript::ReadRevision(const std::string& value) {
  double revision = 0.0;
  SCRIPT_REQUIRE(!value.empty() && IsNumericString(value, FALSE));
  SCRIPT_REQUIRE(ParseScriptDecimal(value, &revision));
  return revision;
}

void CLayoutScript::ReadHeaderKeys() {
  // Revision, direction, paper and margins must be present, and the roll length too for a roll
  // paper. When another key is missing, its field keeps the value it had. The one value string
  // serves all reads, so each result has to be used before the next read.
  LayoutScriptHeader& h = m_header;
  std::string value;

  SCRIPT_REQUIRE(ReadKeyValue("HdRevision", &value));
  h.revision = ReadRevision(value);

  if (ReadKeyValue("HdAuthor", &value)) StoreScriptField(h.author, kScriptTextBytes, Unquoted(value));
  if (ReadKeyValue("HdCopyright", &value)) StoreScriptField(h.copyright, kScriptTextBytes, Unquoted(value));

  const auto readFlag = [&](const char* key, BOOL* flag) {
    if (!ReadKeyValue(key, &value)) return;
    // The word must match exactly, case included; anything else fails the read instead of counting
    // as Impossible.
    SCRIPT_REQUIRE(value == kPossible || value == kImpossible);
    *flag = value == kPossible ? 1 : 0;
  };
  readFlag("HdCopyFlag", &h.copyFlag);
  readFlag("HdChangeFlag", &h.changeFlag);

  if (ReadKeyValue("HdKeyWord", &value)) StoreScriptField(h.keyWord, kScriptTextBytes, Unquoted(value));
  if (ReadKeyValue("HdTitle", &value)) StoreScriptField(h.title, kScriptTextBytes, Unquoted(value));
  if (ReadKeyValue("HdComment", &value)) StoreScriptField(h.comment, kScriptTextBytes, Unquoted(value));

  SCRIPT_REQUIRE(ReadKeyValue("HdDirection", &value));
  SCRIPT_REQUIRE(value == kVertical || value == kHorizontal);
  h.direction = value == kVertical ? 0 : 1;

  if (ReadKeyValue("HdSound", &value)) StoreScriptField(h.sound, kScriptPathBytes, Unquoted(value));

  if (ReadKeyValue("HdCapacity", &value)) {
    int capacity = 0;
    // An empty value gives 0, a missing key keeps the old capacity, and other text must be a whole
    // number.
    SCRIPT_REQUIRE(value.empty() || ParseScriptInt(value, &capacity));
    h.capacity = capacity;
  }

  if (ReadKeyValue("HdThumbnail", &value)) {
    StoreReadPath(h.thumbnail, Unquoted(value));
  }

  SCRIPT_REQUIRE(ReadKeyValue("HdPhysicalPaperSize", &value));
  h.paperIndex = FindPaperByKeyName(value);
  SCRIPT_REQUIRE(h.paperIndex >= 0);

  SCRIPT_REQUIRE(ReadKeyValue("HdMargines", &value));
  // Finds the lowest kind whose text equals the value character for character, so an added space
  // makes the read fail. The paper has to be known by now, since the kind must also be allowed for
  // it.
  int kind = 0;
  while (kind < kMarginKindCount && MarginText(kind) != value) ++kind;
  SCRIPT_REQUIRE(kind < kMarginKindCount && IsMarginAllowed(kind, h.paperIndex));
  h.marginIndex = kind;

  const bool hasRollLength = ReadKeyValue("HdRollPaperLength", &value);
  if (IsRollPaper(h.paperIndex)) {
    SCRIPT_REQUIRE(hasRollLength);
    int length = 0;
    SCRIPT_REQUIRE(ParseScriptInt(value, &length));
    SCRIPT_REQUIRE(length >= kMinRollPaperLength && length <= kMaxRollPaperLength);
    h.rollLength = static_cast<WORD>(length);
  } else {
    // Other papers get the smallest length, whatever the key says, so the field always ends within
    // its limits.
    h.rollLength = kMinRollPaperLength;
  }

  if (ReadKeyValue("HdApplication", &value)) {
    StoreScriptField(h.application, kScriptApplicationBytes, Unquoted(value));
  }
}

void CLayoutScript::ReadCameraHeaderKeys() {
  LayoutScriptHeader& h = m_header;
  std::string value;

  SCRIPT_REQUIRE(ReadKeyValue("HdRevision", &value));
  h.revision = ReadRevision(value);

  if (ReadKeyValue("HdAuthor", &value)) StoreScriptField(h.author, kScriptTextBytes, Unquoted(value));

  SCRIPT_REQUIRE(ReadKeyValue("HdDirection", &value));
  SCRIPT_REQUIRE(value == kVertical || value == kHorizontal);
  h.direction = value == kVertical ? 0 : 1;

  if (ReadKeyValue("HdThumbnail", &value)) {
    StoreReadPath(h.thumbnail, Unquoted(value));
  }
}

// Finds the page and returns its entries as one block, which the caller owns and must free with
// HeapFreeBlock. An empty page gives null and a count of 0. Lines are read twice, once to count
// and once to convert.
void* CLayoutScript::ReadPage(const std::string& pageLine, std::size_t entrySize,
                              const std::function<void(const std::string&, void*)>& readLine,
                              int* count) {
  *count = 0;
  std::string line;
  // Skips lines until one equals pageLine exactly. At the end of the text the read fails and
  // throws, which also ends the loop.
  do {
    SCRIPT_REQUIRE(ReadSignificantLine(&line));
  } while (line != pageLine);

  // Count the draw lines first, so the entry block is allocated once at its size.
  const std::size_t pageStart = GetPosition();
  int lines = 0;
  // The page ends at the next section line or at the end of the text.
  while (ReadSignificantLine(&line) && !IsSectionLine(line)) {
    ++lines;
    SCRIPT_REQUIRE(lines <= kMaxEntries);
  }
  if (lines == 0) return nullptr;
  Seek(pageStart);

  // A failed line frees the block with the entries read so far.
  struct HeapBlockFree {
    // Frees the memory without running destructors, so the entries must be plain data that owns
    // nothing.
    void operator()(BYTE* p) const { HeapFreeBlock(p, nullptr); }
  };
  // The allocator takes an int, so a product of 2^31 or more would not survive the cast.
  SCRIPT_REQUIRE(entrySize * static_cast<std::size_t>(lines) < (1u << 31));
  // The block starts zeroed, so whatever readLine leaves alone in an entry reads as 0.
  std::unique_ptr<BYTE, HeapBlockFree> block(
      static_cast<BYTE*>(HeapAllocZero(static_cast<int>(entrySize * lines), nullptr)));
  NullCheck(block.get(), 0, __FILE__, __LINE__);
  for (int i = 0; i < lines; ++i) {
    SCRIPT_REQUIRE(ReadSignificantLine(&line));
    // With 3 lines and entries of 100 bytes, readLine gets offsets 0, 100 and 200. If it throws,
    // the block is freed and the count stays 0.
    readLine(line, block.get() + entrySize * static_cast<std::size_t>(i));
  }
  *count = lines;
  return block.release();
}
