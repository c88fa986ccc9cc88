/*
 * Turns the values the script holds into a text file of six sections in a fixed order. Write tests
 * ranges, lengths and characters on the way, and the first SCRIPT_REQUIRE that fails ends it with
 * 0 through ScriptGuarded. The values and the source file array stay in place after a write, so
 * one object can write again. Clear or the destructor releases the array.
 */
#include "Script/UDOScript.h"

#include <cstring>

#include "Script/ScriptGuard.h"
#include "Script/ScriptNumber.h"
#include "foundation/MemoryBlock.h"
#include "platform/Codepage.h"

namespace {

// Indexed by m_nPrintMode, so the order matters: mode 2 writes FALSE, the same word Switch gives
// for a panel that is off.
constexpr const char* kPrintModes[] = {"EasyPrint", "PrintOnly", "FALSE"};
constexpr const char* kActivePanels[] = {"Opening",     "SelectSource", "ReadingPhoto",
                                         "SelectPhoto", "SelectLayer",  "Print"};

// The names the file gives the print modes and the active panels; null outside.
const char* GetPrintModeName(int mode) { return mode >= 0 && mode < 3 ? kPrintModes[mode] : nullptr; }
const char* GetActivePanelName(int panel) {
  return panel >= 0 && panel < 6 ? kActivePanels[panel] : nullptr;
}

const char* Switch(BOOL flag) { return flag ? "TRUE" : "FALSE"; }

// Values are written unquoted, so a semicolon would start a comment for the reader and cut the
// value there.
std::string UnquotedValue(std::string value) {
  SCRIPT_REQUIRE(value.find(';') == std::string::npos);
  return value;
}

// A path of the handed-over array: ended within its field and of at most 767 CP932 bytes.
std::string SourcePath(const UDOSourceFile& field) {
  // strnlen stops at the field's end, so a field without a terminator gives the full field size
  // and is refused on the next line instead of being read past its end.
  const std::size_t length = strnlen(field, sizeof(UDOSourceFile));
  SCRIPT_REQUIRE(length < sizeof(UDOSourceFile));
  std::string path(field, length);
  // The script holds the path in its stored form.
  const int bytes = cp932::StoredNameLength(path);
  SCRIPT_REQUIRE(bytes >= 0 && bytes <= kScriptPathBytes);
  return path;
}

}  // namespace

CUDOScript::~CUDOScript() { Clear(); }

void CUDOScript::FreeSourceFiles() {
  // Resetting pointer and count lets this run twice without a double free, as when Clear is
  // followed by the destructor.
  if (m_pSourceFiles) HeapFreeBlock(m_pSourceFiles, nullptr);
  m_pSourceFiles = nullptr;
  m_nSourceFileCount = 0;
}

void CUDOScript::SetDefaults() {
  m_dVersion = 1.1;
  m_strTarget = "Vellomatic";
  m_strCaller = "TORVANEX";
  m_bOpening = m_bSelectSource = m_bReadingPhoto = m_bSelectPhoto = m_bSelectLayout = 0;
  m_nPrintMode = 0;
  // Index 5 is "Print" in kActivePanels.
  m_nActivePanel = 5;
  m_nPhotoCount = 1;
  m_strLayoutID.clear();
}

void CUDOScript::Clear() {
  FreeSourceFiles();
  SetDefaults();
}

BOOL CUDOScript::SetLayoutID(const std::string& id) {
  const int bytes = cp932::ByteLength(id);
  // A semicolon is accepted here but makes the later Write fail in UnquotedValue.
  if (bytes < 0 || bytes > kScriptPathBytes || id.find('\0') != std::string::npos) return FALSE;
  m_strLayoutID = id;
  return TRUE;
}

void CUDOScript::SetSourceFiles(UDOSourceFile* files, int count) {
  m_pSourceFiles = files;
  // The pointer is kept even when count is zero or negative, so the block is still freed; null
  // files force the count to 0, so the loop in Write never touches them.
  m_nSourceFileCount = files && count > 0 ? count : 0;
}

BOOL CUDOScript::Write(const std::string& path) {
  return ScriptGuarded([&] {
    SCRIPT_REQUIRE(OpenWrite(path));
    CScriptCloseGuard guard(this);

    SCRIPT_REQUIRE(WriteSection("General"));
    SCRIPT_REQUIRE(WriteKeyValue("Version", FormatFixedZeroPadded(m_dVersion, 4, 2)));
    SCRIPT_REQUIRE(WriteKeyValue("Target", m_strTarget));
    SCRIPT_REQUIRE(WriteKeyValue("Caller", m_strCaller));

    SCRIPT_REQUIRE(WriteSection("AvailablePanel"));
    SCRIPT_REQUIRE(WriteKeyValue("Opening", Switch(m_bOpening)));
    SCRIPT_REQUIRE(WriteKeyValue("SelectSource", Switch(m_bSelectSource)));
    SCRIPT_REQUIRE(WriteKeyValue("ReadingPhoto", Switch(m_bReadingPhoto)));
    SCRIPT_REQUIRE(WriteKeyValue("SelectPhoto", Switch(m_bSelectPhoto)));
    SCRIPT_REQUIRE(WriteKeyValue("SelectLayout", Switch(m_bSelectLayout)));
    const char* printMode = GetPrintModeName(m_nPrintMode);
    SCRIPT_REQUIRE(printMode != nullptr);
    SCRIPT_REQUIRE(WriteKeyValue("Print", printMode));

    SCRIPT_REQUIRE(WriteSection("StartPanel"));
    const char* activePanel = GetActivePanelName(m_nActivePanel);
    SCRIPT_REQUIRE(activePanel != nullptr);
    SCRIPT_REQUIRE(WriteKeyValue("ActivePanel", activePanel));
    if (m_bAppClose) SCRIPT_REQUIRE(WriteKeyValue("AppClose", "TRUE"));

    SCRIPT_REQUIRE(WriteSection("SelectSource"));
    for (int i = 0; i < m_nSourceFileCount; ++i) {
      // Keys are numbered from 1: two paths become File1 and File2.
      SCRIPT_REQUIRE(WriteKeyValue("File" + FormatScriptInt(i + 1), UnquotedValue(SourcePath(m_pSourceFiles[i]))));
    }

    SCRIPT_REQUIRE(WriteSection("SelectPhoto"));
    SCRIPT_REQUIRE(WriteKeyInt("PhotoCount", m_nPhotoCount));

    SCRIPT_REQUIRE(WriteSection("LayoutSelect"));
    SCRIPT_REQUIRE(WriteKeyValue("LayoutID", UnquotedValue(m_strLayoutID)));

    // Closing explicitly makes a failed close fail the write; on the earlier ways out the guard
    // closes the file.
    SCRIPT_REQUIRE(guard.Close());
    return TRUE;
  });
}
