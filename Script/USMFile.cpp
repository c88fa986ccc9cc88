/*
 * Saves a frame set as one page script per print area plus a set file that lists them, and reads
 * the set file back. Init must come first, then AddArea for each print area, then Save. Save
 * copies the layout script into each page, points the pictures at the companion folder, patches
 * the page's size key and collects the page paths in m_header, from which the set file is then
 * written. Failing steps throw up to Save or Read, which turn the exception into a return value.
 * Many steps are virtual, so a derived set can replace them.
 */
#include "Script/USMFile.h"

#include <cstring>
#include <memory>

#include "Script/ScriptGuard.h"
#include "Script/ScriptNumber.h"
#include "Script/ScriptServices.h"
#include "Script/UDLScript.h"
#include "foundation/Folders.h"
#include "foundation/MemoryBlock.h"
#include "foundation/Paths.h"
#include "foundation/TempFolders.h"
#include "foundation/Text.h"
#include "platform/Fs.h"
#include "platform/Profile.h"

namespace {

constexpr char kHeaderSection[] = "HEADER";
constexpr char kSetThumbnailName[] = "THUMB.USF";
constexpr int kPageRollLength = 500;

struct Letter {
  int id;
  const char* letter;
};
// Each id and each letter occurs once, so the letter pair in a page name identifies paper and
// margin. An id that is not listed, such as 11, has no letter, and its area gets no page name.
constexpr Letter kPaperLetters[] = {{17, "0"}, {18, "1"}, {16, "2"}, {0, "3"},  {15, "4"}, {1, "5"},
                                    {6, "6"},  {7, "7"},  {10, "8"}, {19, "A"}, {13, "B"}, {3, "C"},
                                    {4, "D"},  {5, "E"},  {8, "F"},  {9, "G"},  {2, "H"}};
constexpr Letter kMarginLetters[] = {{2, "0"}, {0, "1"}, {1, "2"}};

template <std::size_t N>
const char* FindLetter(const Letter (&table)[N], int id) {
  for (const Letter& l : table) {
    if (l.id == id) return l.letter;
  }
  return nullptr;
}

std::string RevisionText(double value) { return FormatFixedZeroPadded(value, 5, 2); }

bool IsQuoted(const std::string& value) {
  // The size test keeps a lone quote from counting as both the opening and the closing one.
  return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

std::string UnquotedValue(std::string value) {
  SCRIPT_REQUIRE(CScript::UnquoteString(&value));
  return value;
}

std::string QuotedValue(const std::string& text) {
  // A quote inside is written only in the escaped form the reader keeps as text.
  SCRIPT_REQUIRE(CScript::IsQuotableValue(text));
  std::string s = text;
  CScript::QuoteString(&s);
  return s;
}

double ReadDecimal(const std::string& value) {
  double number = 0.0;
  SCRIPT_REQUIRE(!value.empty() && IsNumericString(value, FALSE));
  SCRIPT_REQUIRE(ParseScriptDecimal(value, &number));
  return number;
}

int ReadInteger(const std::string& value) {
  int number = 0;
  SCRIPT_REQUIRE(ParseScriptInt(value, &number));
  return number;
}

}  // namespace

CUSMFile::CUSMFile() = default;
CUSMFile::~CUSMFile() = default;

BOOL CUSMFile::Init(ScriptServices* document, const std::string& layoutScriptPath,
                    const std::string& targetPath) {
  // The document and layout path are stored before the name is derived, so they stay set even when
  // SetSetFileName throws and FALSE is returned.
  if (!document || layoutScriptPath.empty() || targetPath.empty()) return FALSE;
  m_pDocument = document;
  m_strLayoutScriptPath = layoutScriptPath;
  try {
    SetSetFileName(targetPath);
  } catch (...) {
    return FALSE;
  }
  return TRUE;
}

int CUSMFile::Save() {
  try {
    // The order matters: the page step fills m_header.fileNames, the header step counts them, and
    // the set file then writes both. The capacity step comes last, when the set file is complete
    // and closed.
    WritePageScripts();
    TakeHeaderFromDocument();
    WriteSetFile();
    UpdateCapacity();
    return 1;
  } catch (int code) {
    return code;
  } catch (...) {
    return 0;
  }
}

std::string CUSMFile::GetPageScriptName(int i) const {
  if (i < 0 || i >= GetAreaCount()) return std::string();
  const char* paper = FindLetter(kPaperLetters, m_areas[i].paperId);
  const char* margin = FindLetter(kMarginLetters, m_areas[i].marginKind);
  if (!paper || !margin) return std::string();
  // For a set file HOLIDA__.usm, paper id 17 and margin kind 2 this gives HOLIDA00.usd. Two areas
  // with the same paper and margin get the same name, so areas must differ in one of them.
  return SixCharacterBase(GetFileNamePart(m_strSetFilePath, TRUE)) + paper + margin + ".usd";
}

void CUSMFile::GetPageFileNames(std::vector<std::string>* names) const {
  for (int i = 0; i < GetAreaCount(); ++i) {
    std::string name = GetPageScriptName(i);
    if (!name.empty()) names->push_back(std::move(name));
  }
}

std::string CUSMFile::GetWorkFolder() const {
  // The save-set folder is the instance's own: another instance's save clears its own.
  std::string root;
  if (!GetTempSaveUSMFolder(&root, FALSE)) return std::string();
  return JoinPath(root, GetSetFileTitle());
}

void CUSMFile::ResetHeader() { m_header = USMHeader(); }

void CUSMFile::Clear() {
  // Document and paths are kept, so new areas can be added and saved without another Init.
  ResetHeader();
  m_areas.clear();
}

void CUSMFile::TakeHeaderFromDocument() {
  SCRIPT_REQUIRE(m_pDocument != nullptr);
  m_header.title = m_pDocument->GetLayoutTitle();
  m_header.comment = m_pDocument->GetLayoutComment();
  m_header.count = static_cast<std::int32_t>(m_header.fileNames.size());
}

void CUSMFile::UpdateCapacity() {}

void CUSMFile::SetSetFileName(const std::string& targetPath) {
  // A target HOLIDAY1.usd gives HOLIDA__.usm; a short title such as AB is filled up with four
  // blanks before the underscores.
  const std::string base = SixCharacterBase(GetFileNamePart(targetPath, FALSE));
  m_strSetFilePath = JoinPath(GetFolderPart(targetPath), base + "__.usm");
}

std::string CUSMFile::GetSetFileTitle() const { return GetFileNamePart(m_strSetFilePath, FALSE); }

std::string CUSMFile::GetSetCompanionFolder() const {
  return JoinPath(GetFolderPart(m_strSetFilePath), GetSetFileTitle());
}

std::string CUSMFile::GetPageFileName(int i) const {
  if (i < 0 || i >= static_cast<int>(m_header.fileNames.size())) return std::string();
  return m_header.fileNames[static_cast<std::size_t>(i)];
}

std::string CUSMFile::SixCharacterBase(const std::string& title) {
  // The blanks are added before the cut, so even an empty title yields a base of six blanks.
  return profile::CutToCp932Bytes(title + "      ", 6);
}

std::string CUSMFile::RelativeToSetFolder(const std::string& path) const {
  std::string relative;
  SCRIPT_REQUIRE(MakeRelativePath(&relative, GetFolderPart(m_strSetFilePath), path));
  return relative;
}

std::string CUSMFile::RepointToCompanion(const std::string& path) const {
  // Only the file name survives: D:\pics\a.jpg becomes .\HOLIDA__\a.jpg. Pictures from different
  // folders must therefore have different names, or their entries point at the same file. No file
  // is copied here, only the text changes.
  return RelativeToSetFolder(JoinPath(GetSetCompanionFolder(), GetFileNamePart(path, TRUE)));
}

// An override must not lower the page's entry count, because WritePage afterwards walks the
// entries it counted and uses GetEntry's result without a null test.
void CUSMFile::ApplyAreaGeometry(const DSCAreaRecord& /*area*/, CUDLScript* /*page*/) {}

bool CUSMFile::KeepsPicture(const std::string& /*file*/) const { return true; }

// ---- writing ------------------------------------------------------------------------------

void CUSMFile::WritePageScripts() {
  // Emptied first so that a second save does not list the pages of the one before.
  m_header.fileNames.clear();
  SCRIPT_REQUIRE(!m_strWorkSetFilePath.empty());
  CUDLScript layout;
  SCRIPT_REQUIRE(layout.Read(m_strLayoutScriptPath));
  for (int i = 0; i < GetAreaCount(); ++i) {
    const std::string name = GetPageScriptName(i);
    SCRIPT_REQUIRE(!name.empty());
    // Pages are written beside the work set file, while the paths inside them are relative to the
    // target folder.
    const std::string path = JoinPath(GetFolderPart(m_strWorkSetFilePath), name);
    WritePage(layout, m_areas[static_cast<std::size_t>(i)], path);
    PatchPageCapacity(path);
    m_header.fileNames.push_back(path);
  }
}

// Builds one page: paper and margin come from the area, the roll length is fixed, and direction,
// texts and entries come from the layout, which is read once and serves every area.
void CUSMFile::WritePage(CUDLScript& layout, const DSCAreaRecord& area,
                         const std::string& path) {
  CUDLScript page;
  SCRIPT_REQUIRE(page.SetPaperSize(area.paperId));
  SCRIPT_REQUIRE(page.SetDirection(layout.GetDirection()));
  SCRIPT_REQUIRE(page.SetMarginType(area.marginKind));
  SCRIPT_REQUIRE(page.SetAuthor(layout.GetAuthor()));
  SCRIPT_REQUIRE(page.SetTitle(layout.GetTitle()));
  SCRIPT_REQUIRE(page.SetComment(layout.GetComment()));
  SCRIPT_REQUIRE(page.SetRollPaperLength(kPageRollLength));

  // The layout's entries, less the pictures this set does not carry.
  const int count = layout.GetEntryCount();
  int kept = 0;
  if (count > 0) {
    // Sized for all the layout's entries, since the number kept is not known yet. The
    // static_assert in CUDLScript keeps this product within an int for up to kMaxEntries entries.
    auto* entries = static_cast<UDLScriptEntry*>(
        HeapAllocZero(static_cast<int>(sizeof(UDLScriptEntry)) * count, nullptr));
    NullCheck(entries, 0, __FILE__, __LINE__);
    for (int i = 0; i < count; ++i) {
      const UDLScriptEntry* e = layout.GetEntry(static_cast<WORD>(i));
      SCRIPT_REQUIRE(e != nullptr);
      if (e->type == kEntryPicture && !KeepsPicture(e->picture.file)) continue;
      // kept advances only for carried entries, which closes the gaps: with the second of five
      // dropped, slots 0 to 3 are filled and the count is 4.
      std::memcpy(&entries[kept++], e, sizeof(UDLScriptEntry));
    }
    page.SetEntries(entries);
    page.SetEntryCount(kept);
  }
  ApplyAreaGeometry(area, &page);

  for (int i = 0; i < kept; ++i) {
    UDLScriptEntry* e = page.GetEntry(static_cast<WORD>(i));
    // Empty names stay empty; re-pointing one would turn it into the path of the companion folder
    // itself.
    if (e->type == kEntryPicture && e->picture.file[0] != '\0') {
      StoreScriptField(e->picture.file, kScriptPathBytes, RepointToCompanion(e->picture.file));
    } else if (e->type == kEntryStrings && e->strings.file[0] != '\0') {
      StoreScriptField(e->strings.file, kScriptPathBytes, RepointToCompanion(e->strings.file));
    }
  }
  const std::string thumbnail = layout.GetThumbnail();
  SCRIPT_REQUIRE(page.SetThumbnail(thumbnail.empty() ? thumbnail : RepointToCompanion(thumbnail)));
  // The real figure depends on the length of the written file, so PatchPageCapacity puts it in
  // afterwards.
  page.SetCapacity(0);
  SCRIPT_REQUIRE(page.Write(path));
}

std::string CUSMFile::SelfIncludingSizeText(std::uint64_t sumWithPlaceholder) {
  constexpr std::uint64_t kPlaceholderLength = 1;
  std::string text = std::to_string(sumWithPlaceholder);
  // Two passes suffice because the added digits can lengthen the number only once. A sum of 999
  // first gives 1001, counted with three digits, then 1002, counted with four: 998 other bytes
  // plus 4.
  for (int pass = 0; pass < 2; ++pass) {
    text = std::to_string(sumWithPlaceholder + text.size() - kPlaceholderLength);
  }
  return text;
}

void CUSMFile::PatchSizeKey(const std::string& path, const char* key, std::uint64_t extraBytes) {
  // The placeholder must be on disk before the length is taken, so that the key's value counts as
  // exactly one byte, whatever stood there before.
  SCRIPT_REQUIRE(WritePrivateProfileString(kHeaderSection, key, "0", path.c_str()));
  fs::FileInfo info;
  SCRIPT_REQUIRE(fs::GetFileInfo(path, &info) && !info.isDirectory);
  const std::string text = SelfIncludingSizeText(info.size + extraBytes);
  SCRIPT_REQUIRE(WritePrivateProfileString(kHeaderSection, key, text.c_str(), path.c_str()));
}

void CUSMFile::PatchPageCapacity(const std::string& path) {
  const std::string work = GetWorkFolder();
  SCRIPT_REQUIRE(!work.empty());
  std::uint64_t extra = 0;
  const std::string background =
      JoinPath(work, SixCharacterBase(GetSetFileTitle()) + ".eff");
  // The background is optional and adds nothing when absent. With a page of 1000 bytes, a
  // background of 5000 and a thumbnail of 300, the sum 6300 is written as 6303.
  if (FileExists(background)) extra += GetFileLength(background);
  extra += GetFileLength(JoinPath(work, kSetThumbnailName));
  PatchSizeKey(path, "HdCapacity", extra);
}

void CUSMFile::WriteSetFile() {
  SCRIPT_REQUIRE(OpenWrite(m_strWorkSetFilePath));
  // Created only after the open succeeded; it closes the file if WriteHeader throws.
  CScriptCloseGuard guard(this);
  WriteHeader();
  SCRIPT_REQUIRE(guard.Close());
}

// Keys go out in the order in which ReadHeader asks for them, so a change here needs the same
// change there.
void CUSMFile::WriteHeader() {
  const USMHeader& h = m_header;
  SCRIPT_REQUIRE(WriteSection(kHeaderSection));
  SCRIPT_REQUIRE(WriteKeyValue("HdRevision", RevisionText(h.revision)));
  SCRIPT_REQUIRE(WriteKeyValue("HdTitle", QuotedValue(h.title)));
  SCRIPT_REQUIRE(WriteKeyValue("HdComment", QuotedValue(h.comment)));
  // A constant 0: a capability taken in by Read is not written back.
  SCRIPT_REQUIRE(WriteKeyInt("HdCapability", 0));
  SCRIPT_REQUIRE(WriteKeyValue("HdClassification", RevisionText(h.classification)));
  SCRIPT_REQUIRE(WriteKeyInt("HdCount", h.count));
  for (const std::string& path : h.fileNames) {
    // The key repeats once per page. The bare name is enough because the pages lie beside the set
    // file.
    SCRIPT_REQUIRE(WriteKeyValue("HdFilename", QuotedValue(GetFileNamePart(path, TRUE))));
  }
  if (!h.dscThumbnail.empty()) {
    SCRIPT_REQUIRE(WriteKeyValue("HdDSCThumbnail", QuotedValue(RelativeToSetFolder(h.dscThumbnail))));
  }
}

// ---- reading ------------------------------------------------------------------------------

BOOL CUSMFile::Read(const std::string& path) {
  ResetHeader();
  const BOOL ok = ScriptGuarded([&] {
    SCRIPT_REQUIRE(OpenRead(path));
    CScriptCloseGuard guard(this);
    ReadHeader();
    // The result is ignored because the header is already in memory by then.
    guard.Close();
    return TRUE;
  });
  // A failed read leaves the defaults, not the header of a set read earlier.
  if (!ok) ResetHeader();
  return ok;
}

void CUSMFile::ReadHeader() {
  // Filled locally and moved into m_header only at the end, so a failure halfway leaves no partial
  // header behind.
  USMHeader h;
  std::string value;
  SCRIPT_REQUIRE(ReadSectionName(&value));
  SCRIPT_REQUIRE(value == kHeaderSection);

  SCRIPT_REQUIRE(ReadKeyValue("HdRevision", &value));
  h.revision = ReadDecimal(value);
  // Title, comment and thumbnail may be absent and then stay empty; the other keys are required.
  if (ReadKeyValue("HdTitle", &value)) h.title = UnquotedValue(value);
  if (ReadKeyValue("HdComment", &value)) h.comment = UnquotedValue(value);
  SCRIPT_REQUIRE(ReadKeyValue("HdCapability", &value));
  h.capability = ReadInteger(value);
  SCRIPT_REQUIRE(ReadKeyValue("HdClassification", &value));
  h.classification = ReadDecimal(value);
  SCRIPT_REQUIRE(ReadKeyValue("HdCount", &value));
  h.count = ReadInteger(value);
  // Ends at the first read that finds no HdFilename. The thumbnail read below relies on that line
  // still being available to it.
  while (ReadKeyValue("HdFilename", &value)) {
    SCRIPT_REQUIRE(IsQuoted(value));
    h.fileNames.push_back(UnquotedValue(value));
  }
  // A set without pages is refused, as is a count that differs from the names found. A negative
  // count becomes a huge unsigned value in the cast and so never matches.
  SCRIPT_REQUIRE(!h.fileNames.empty() && static_cast<std::size_t>(h.count) == h.fileNames.size());
  if (ReadKeyValue("HdDSCThumbnail", &value)) h.dscThumbnail = UnquotedValue(value);
  m_header = std::move(h);
}
