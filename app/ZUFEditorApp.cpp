/*
 * Keeps the settings in memory and guards their changes: each setter puts its value through a
 * check that either stores it or refuses it and leaves the old one. Nothing here writes to the
 * store. The read-only switches have no setters and get their values from LoadUISettings, which
 * must run before code relies on them. The recent-file list stays newest first, as adding a path
 * again moves it to the front.
 */
#include "app/ZUFEditorApp.h"

#include <algorithm>

#include "platform/Profile.h"

namespace {

// Both ends are allowed. Flags come through here too, BOOL being an int, with the range 0 to 1: a
// 2 is refused, not turned into 1, so a masked bit such as flags & 4 must be reduced to 0 or 1
// first.
BOOL SetInRange(int* member, int value, int lowest, int highest) {
  if (value < lowest || value > highest) return 0;
  *member = value;
  return 1;
}

// Only null is refused. The coordinates are neither ordered nor checked against a screen, so
// kNotSaved passes and the getter gives it back unchanged.
BOOL SetRect(RECT* member, const RECT* rect) {
  if (!rect) return 0;
  *member = *rect;
  return 1;
}

// An empty text is a value like another and is stored. The string makes its own copy, so the
// caller's buffer may go away after the call.
BOOL SetText(std::string* member, const char* text) {
  if (!text) return 0;
  *member = text;
  return 1;
}

}  // namespace

BOOL CZUFEditorApp::GetShowOpeningOnStartUp() const { return m_bShowOpeningOnStartUp; }
BOOL CZUFEditorApp::SetShowOpeningOnStartUp(BOOL show) {
  return SetInRange(&m_bShowOpeningOnStartUp, show, 0, 1);
}
BOOL CZUFEditorApp::GetShowNewWizardOnStartUp() const { return m_bShowNewWizardOnStartUp; }
BOOL CZUFEditorApp::SetShowNewWizardOnStartUp(BOOL show) {
  return SetInRange(&m_bShowNewWizardOnStartUp, show, 0, 1);
}
RECT CZUFEditorApp::GetMainWindowRect() const { return m_rcMainWindow; }
BOOL CZUFEditorApp::SetMainWindowRect(const RECT* rect) { return SetRect(&m_rcMainWindow, rect); }
BOOL CZUFEditorApp::GetMainWindowMaximize() const { return m_bMainWindowMaximize; }
BOOL CZUFEditorApp::SetMainWindowMaximize(BOOL maximize) {
  return SetInRange(&m_bMainWindowMaximize, maximize, 0, 1);
}
RECT CZUFEditorApp::GetToolBoxWindowRect() const { return m_rcToolBoxWindow; }
BOOL CZUFEditorApp::SetToolBoxWindowRect(const RECT* rect) {
  return SetRect(&m_rcToolBoxWindow, rect);
}
BOOL CZUFEditorApp::GetShowToolBoxWindow() const { return m_bShowToolBoxWindow; }
BOOL CZUFEditorApp::SetShowToolBoxWindow(BOOL show) {
  return SetInRange(&m_bShowToolBoxWindow, show, 0, 1);
}
POINT CZUFEditorApp::GetChangeModeWindowPos() const { return m_ptChangeModeWindow; }
BOOL CZUFEditorApp::SetChangeModeWindowPos(const POINT* pos) {
  if (!pos) return 0;
  m_ptChangeModeWindow = *pos;
  return 1;
}
BOOL CZUFEditorApp::GetShowChangeModeWindow() const { return m_bShowChangeModeWindow; }
BOOL CZUFEditorApp::SetShowChangeModeWindow(BOOL show) {
  return SetInRange(&m_bShowChangeModeWindow, show, 0, 1);
}
RECT CZUFEditorApp::GetTransparentWindowRect() const { return m_rcTransparentWindow; }
BOOL CZUFEditorApp::SetTransparentWindowRect(const RECT* rect) {
  return SetRect(&m_rcTransparentWindow, rect);
}
RECT CZUFEditorApp::GetRangeWindowRect() const { return m_rcRangeWindow; }
BOOL CZUFEditorApp::SetRangeWindowRect(const RECT* rect) { return SetRect(&m_rcRangeWindow, rect); }
std::string CZUFEditorApp::GetLoadLayoutFolder() const { return m_strLoadLayoutFolder; }
BOOL CZUFEditorApp::SetLoadLayoutFolder(const char* folder) {
  return SetText(&m_strLoadLayoutFolder, folder);
}
std::string CZUFEditorApp::GetLoadImageFolderForInsertFrame() const {
  return m_strLoadImageFolderForInsertFrame;
}
BOOL CZUFEditorApp::SetLoadImageFolderForInsertFrame(const char* folder) {
  return SetText(&m_strLoadImageFolderForInsertFrame, folder);
}
std::string CZUFEditorApp::GetLoadImageFolderForBkFrame() const {
  return m_strLoadImageFolderForBkFrame;
}
BOOL CZUFEditorApp::SetLoadImageFolderForBkFrame(const char* folder) {
  return SetText(&m_strLoadImageFolderForBkFrame, folder);
}
int CZUFEditorApp::GetUnit() const { return m_nUnit; }
BOOL CZUFEditorApp::SetUnit(int unit) { return SetInRange(&m_nUnit, unit, 0, 2); }
int CZUFEditorApp::GetInsertFrameImage() const { return m_nInsertFrameImage; }
BOOL CZUFEditorApp::SetInsertFrameImage(int image) {
  return SetInRange(&m_nInsertFrameImage, image, 0, 3);
}
int CZUFEditorApp::GetSingleZUFDefaultPaperSize() const { return m_nSingleZUFDefaultPaperSize; }
BOOL CZUFEditorApp::SetSingleZUFDefaultPaperSize(int paper) {
  // 11 lies inside 0 to 24, so the range check alone would let it through. 10 and 12 are taken, 11
  // leaves the former size in place.
  if (paper == 11) return 0;  // the paper without a file key
  return SetInRange(&m_nSingleZUFDefaultPaperSize, paper, 0, 24);
}
int CZUFEditorApp::GetSingleZUFDefaultPaperDirection() const {
  return m_nSingleZUFDefaultPaperDirection;
}
BOOL CZUFEditorApp::SetSingleZUFDefaultPaperDirection(int direction) {
  return SetInRange(&m_nSingleZUFDefaultPaperDirection, direction, 0, 1);
}
int CZUFEditorApp::GetSingleZUFDefaultPaperMargin() const { return m_nSingleZUFDefaultPaperMargin; }
BOOL CZUFEditorApp::SetSingleZUFDefaultPaperMargin(int margin) {
  return SetInRange(&m_nSingleZUFDefaultPaperMargin, margin, 0, 6);
}
int CZUFEditorApp::GetDSCZUFDefaultPaperDirection() const { return m_nDSCZUFDefaultPaperDirection; }
BOOL CZUFEditorApp::SetDSCZUFDefaultPaperDirection(int direction) {
  return SetInRange(&m_nDSCZUFDefaultPaperDirection, direction, 0, 1);
}
int CZUFEditorApp::GetGaussianRatio() const { return m_nGaussianRatio; }
BOOL CZUFEditorApp::SetGaussianRatio(int ratio) {
  return SetInRange(&m_nGaussianRatio, ratio, 0, 100);
}
int CZUFEditorApp::GetSetTransparencyRatio() const { return m_nSetTransparencyRatio; }
BOOL CZUFEditorApp::SetSetTransparencyRatio(int ratio) {
  return SetInRange(&m_nSetTransparencyRatio, ratio, 0, 100);
}
int CZUFEditorApp::GetCancelTransparencyRatio() const { return m_nCancelTransparencyRatio; }
BOOL CZUFEditorApp::SetCancelTransparencyRatio(int ratio) {
  return SetInRange(&m_nCancelTransparencyRatio, ratio, 0, 100);
}
int CZUFEditorApp::GetSetTransparency() const { return m_nSetTransparency; }
BOOL CZUFEditorApp::SetSetTransparency(int set) { return SetInRange(&m_nSetTransparency, set, 0, 1); }
int CZUFEditorApp::GetOpenFileFilterIndex() const { return m_nOpenFileFilterIndex; }
BOOL CZUFEditorApp::SetOpenFileFilterIndex(int index) {
  // Counts from 1, so 0 is refused here although the other number settings accept it.
  return SetInRange(&m_nOpenFileFilterIndex, index, 1, 4);
}

int CZUFEditorApp::GetShowOpeningFirst() const { return m_nShowOpeningFirst; }
int CZUFEditorApp::GetShowAutoCutter() const { return m_nShowAutoCutter; }
int CZUFEditorApp::GetEnableMemoryCardDrive() const { return m_nEnableMemoryCardDrive; }
int CZUFEditorApp::GetDefaultUnit() const { return m_nDefaultUnit; }
int CZUFEditorApp::GetEditableFrameType() const { return m_nEditableFrameType; }
int CZUFEditorApp::GetEnableRegisterTo() const { return m_nEnableRegisterTo; }

void CZUFEditorApp::LoadUISettings(const std::string& localizeFilePath) {
  const char* file = localizeFilePath.c_str();
  auto read = [file](const char* key, int def) {
    // Made signed here, so that the test for a DefaultUnit below 0 has a meaning.
    return static_cast<int>(GetPrivateProfileInt("UISetting", key, def, file));
  };
  m_nShowOpeningFirst = read("ShowOpeningFirst", 1);
  m_nShowAutoCutter = read("ShowAutoCutter", 0);
  m_nEnableMemoryCardDrive = read("EnableMemoryCardDrive", 0);
  m_nDefaultUnit = read("DefaultUnit", 1);
  // Keeps to the range SetUnit takes: a 5 in the file becomes 1, a 2 stays. The five other
  // switches are kept as read, without a range check.
  if (m_nDefaultUnit < 0 || m_nDefaultUnit > 2) m_nDefaultUnit = 1;
  m_nEditableFrameType = read("EditableFrameType", 0);
  m_nEnableRegisterTo = read("EnableRegisterTo", 7);
}

void CZUFEditorApp::AddRecentFile(const std::string& path) {
  // Goes before the insert, which would otherwise leave the path in the list twice. With A, B, C
  // in the list, adding B gives B, A, C.
  std::erase_if(m_recentFiles, [&](const std::string& entry) { return entry == path; });
  m_recentFiles.insert(m_recentFiles.begin(), path);
  // A full list holds eleven entries at this point, and the cut drops the oldest. The test is
  // needed because resize on a shorter list would pad it with empty paths.
  if (m_recentFiles.size() > static_cast<std::size_t>(kMaxRecentFiles))
    m_recentFiles.resize(kMaxRecentFiles);
}

BOOL CZUFEditorApp::RemoveRecentFile(const std::string& path) {
  auto it = std::find_if(m_recentFiles.begin(), m_recentFiles.end(),
                         [&](const std::string& entry) { return entry == path; });
  // Has to come before the erase: erasing at end() is undefined.
  if (it == m_recentFiles.end()) return FALSE;
  m_recentFiles.erase(it);
  return TRUE;
}

// Gives the live list, not a copy: a later add or remove shows in it and may invalidate iterators
// and references into it, so a loop that changes the list needs its own copy.
const std::vector<std::string>& CZUFEditorApp::GetRecentFileList() const { return m_recentFiles; }
