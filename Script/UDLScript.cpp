#include "Script/UDLScript.h"

#include "Script/DrawLineArguments.h"
#include "Script/LayoutScriptDrawLines.h"
#include "Script/ScriptGuard.h"
#include "foundation/MemoryBlock.h"

namespace {

using drawline::Join;
using drawline::Split;

constexpr char kHeaderSection[] = "HEADER";
constexpr char kPageLine[] = "[PAGE]";

}  // namespace

CUDLScript::~CUDLScript() { FreeEntries(); }

void CUDLScript::FreeEntries() {
  if (m_pEntries) HeapFreeBlock(m_pEntries, nullptr);
  m_pEntries = nullptr;
  SetEntryCount(0);
}

void CUDLScript::SetDefaults() { ResetHeader(); }

void CUDLScript::Clear() {
  FreeEntries();
  SetDefaults();
}

UDLScriptEntry* CUDLScript::GetEntry(WORD index) {
  if (!m_pEntries || index >= m_nEntryCount) return nullptr;
  return &m_pEntries[index];
}

void CUDLScript::SetEntries(UDLScriptEntry* entries) {
  if (m_pEntries && m_pEntries != entries) HeapFreeBlock(m_pEntries, nullptr);
  m_pEntries = entries;
}

// ---- writing ------------------------------------------------------------------------------

BOOL CUDLScript::Write(const std::string& path) {
  return ScriptGuarded([&] {
    SCRIPT_REQUIRE(OpenWrite(path));
    CScriptCloseGuard guard(this);
    WriteHeaderSection();
    WritePagePart();
    SCRIPT_REQUIRE(guard.Close());
    return TRUE;
  });
}

void CUDLScript::WritePagePart() {
  SCRIPT_REQUIRE(WriteLine(kPageLine));
  SCRIPT_REQUIRE(m_nEntryCount == 0 || m_pEntries != nullptr);
  for (int i = 0; i < m_nEntryCount; ++i) {
    const UDLScriptEntry& e = m_pEntries[i];
    std::string line;
    switch (e.type) {
      case kEntryPicture:
        line = "DrawPicture(" + Join(PictureArguments(e.picture)) + ")";
        break;
      case kEntryLine:
        line = "DrawLine(" + Join(LineArguments(e.line)) + ")";
        break;
      case kEntryStrings:
        line = "DrawStrings(" + Join(StringsArguments(e.strings)) + ")";
        break;
      default:
        // DrawChar belongs to the document script; other kinds do not exist.
        SCRIPT_REQUIRE(false);
    }
    SCRIPT_REQUIRE(WriteLine(line));
  }
}

// ---- reading ------------------------------------------------------------------------------

BOOL CUDLScript::Read(const std::string& path) {
  Clear();
  return ScriptGuarded([&] {
    SCRIPT_REQUIRE(OpenRead(path));
    CScriptCloseGuard guard(this);
    ReadHeaderPart();
    ReadPagePart();
    guard.Close();
    return TRUE;
  });
}

BOOL CUDLScript::ReadHeader(const std::string& path) {
  Clear();
  return ScriptGuarded([&] {
    SCRIPT_REQUIRE(OpenRead(path));
    CScriptCloseGuard guard(this);
    ReadHeaderPart();
    guard.Close();
    return TRUE;
  });
}

void CUDLScript::ReadHeaderPart() {
  std::string section;
  SCRIPT_REQUIRE(ReadSectionName(&section));
  SCRIPT_REQUIRE(section == kHeaderSection);
  ReadHeaderKeys();
}

void CUDLScript::ReadPagePart() {
  int count = 0;
  void* block = ReadPage(
      kPageLine, sizeof(UDLScriptEntry),
      [this](const std::string& line, void* entry) {
        ReadDrawLine(line, static_cast<UDLScriptEntry*>(entry));
      },
      &count);
  SetEntries(static_cast<UDLScriptEntry*>(block));
  SetEntryCount(count);
}

void CUDLScript::ReadDrawLine(const std::string& line, UDLScriptEntry* entry) const {
  const std::size_t paren = line.find('(');
  SCRIPT_REQUIRE(paren != std::string::npos);
  const std::string name = line.substr(0, paren);
  const std::string list = line.substr(paren + 1);

  if (name == "DrawPicture") {
    entry->type = kEntryPicture;
    ReadPictureArguments(Split(list, 9), &entry->picture);
  } else if (name == "DrawLine") {
    entry->type = kEntryLine;
    ReadLineArguments(Split(list, 8), &entry->line);
  } else if (name == "DrawStrings") {
    entry->type = kEntryStrings;
    ReadStringsArguments(Split(list, 13), &entry->strings);
  } else {
    SCRIPT_REQUIRE(false);
  }
}
