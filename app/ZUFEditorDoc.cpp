#include "app/ZUFEditorDoc.h"

#include <algorithm>

#include "ImageProcessing/Image.h"
#include "Script/LocalizeScript.h"
#include "app/ActiveDocument.h"
#include "app/MainFrameLink.h"
#include "app/MultibyteText.h"
#include "app/ZUFEditorAppInstance.h"
#include "foundation/Folders.h"
#include "foundation/LocalizedMessage.h"
#include "foundation/Paths.h"
#include "foundation/TempFolders.h"
#include "layout/LayoutManager.h"
#include "platform/Codepage.h"
#include "platform/FsFind.h"

namespace {

constexpr int kLineNameText = 7;
constexpr int kFrameNameText = 11;
constexpr int kUntitledText = 173;
// The "InsertFrameImage" choice that shows the user's own picture in empty frames.
constexpr int kUserFramePicture = 1;

// The application's settings, or the defaults when none is installed.
const CZUFEditorApp& Settings() {
  if (const CZUFEditorApp* app = GetZUFEditorApp()) return *app;
  static const CZUFEditorApp defaults;
  return defaults;
}

std::string Caption(int textId) {
  std::string text;
  CLocalizeScript localize;
  if (!localize.GetCaption(textId, &text)) text.clear();
  return text;
}

// The stored single-frame defaults, or A4 portrait without margin when the setters would refuse
// any of them: a page must always be set, and only to a paper a frame file can name.
struct SingleFrameDefaults {
  int paperSize = 3;
  int direction = 0;
  int paperMargin = 0;
};

SingleFrameDefaults GetSingleFrameDefaults() {
  const CZUFEditorApp& settings = Settings();
  SingleFrameDefaults stored{settings.GetSingleZUFDefaultPaperSize(),
                             settings.GetSingleZUFDefaultPaperDirection(),
                             settings.GetSingleZUFDefaultPaperMargin()};
  CZUFEditorApp probe;
  if (probe.SetSingleZUFDefaultPaperSize(stored.paperSize) &&
      probe.SetSingleZUFDefaultPaperDirection(stored.direction) &&
      probe.SetSingleZUFDefaultPaperMargin(stored.paperMargin)) {
    return stored;
  }
  return SingleFrameDefaults{};
}

bool HasPictureExtension(const std::string& name) {
  const std::string ext = GetFileExtension(name);
  return MbsEqualNoCase(ext, ".bmp") || MbsEqualNoCase(ext, ".jpg") || MbsEqualNoCase(ext, ".jpeg");
}

}  // namespace

CZUFEditorDoc::CZUFEditorDoc() {
  m_pLayoutManager = std::make_unique<CLayoutManager>();
  m_pLayoutManager->m_strLineNameFormat = Caption(kLineNameText);
  m_pLayoutManager->m_strFrameNameFormat = Caption(kFrameNameText);
  {
    CLocalizeScript localize;
    if (!localize.GetPaperSizeStrings(&m_paperSizeList)) m_paperSizeList.clear();
  }
  if (!GetTempDecodeFolder(&m_strDecodeFolder, FALSE)) m_strDecodeFolder.clear();
  InitFrameTemplate();

  for (int area = kFirstPrintArea; area <= kLastPrintArea; ++area) {
    PrintAreaEntry entry;
    if (!GetPrintAreaEntry(area, &entry)) continue;
    m_rcCommonArea.left = std::max(m_rcCommonArea.left, entry.areaLeft);
    m_rcCommonArea.top = std::max(m_rcCommonArea.top, entry.areaTop);
    m_rcCommonArea.right = std::min(m_rcCommonArea.right, entry.areaRight);
    m_rcCommonArea.bottom = std::min(m_rcCommonArea.bottom, entry.areaBottom);
  }

  m_nPrintAreaMode = kPrintAreaCommon;
  const SingleFrameDefaults defaults = GetSingleFrameDefaults();
  SetPaper(defaults.paperSize, defaults.direction, defaults.paperMargin, 0, FALSE);
  SetActiveDocument(this);
}

CZUFEditorDoc::~CZUFEditorDoc() {
  if (GetActiveDocument() == this) SetActiveDocument(nullptr);
  m_paperSizeList.clear();
  if (!m_strDecodeFolder.empty() && FolderExists(m_strDecodeFolder)) DeleteFolder(m_strDecodeFolder);
  m_pLayoutManager.reset();
}

void CZUFEditorDoc::InitFrameTemplate() {
  m_frameTemplate.SetVisible(TRUE);
  m_frameTemplate.SetHidden(FALSE);
  std::string folder;
  if (GetTempInsertFrameImageFolder(&folder, FALSE) && FolderExists(folder)) {
    std::string picture;
    fs::FindFile find;
    for (bool more = find.First(JoinPath(folder, "*.*")); more; more = find.Next()) {
      const fs::FindData& data = find.Data();
      if (data.isDirectory || data.isLink || !HasPictureExtension(data.name)) continue;
      picture = JoinPath(folder, data.name);
      break;
    }
    // The empty path gives the sample pictures.
    const int loaded = m_frameTemplate.LoadImageFile(picture);
    if (loaded == CImageFrameItem::kLoadOk) return;
    // A picture the temporary folder has no room to copy is not the picture's fault: it and
    // the setting stay for a later run, this one goes without it.
    if (loaded == CImageFrameItem::kLoadNoWorkCopy) {
      ClearFrameTemplatePicture();
      return;
    }
    DeleteFolder(folder);
  }
  // A picture the data folder cannot take now (read-only, full) waits where it was: it and the
  // setting stay for a later start, this one goes without it.
  if (GetWaitingInsertFrameImage(nullptr, nullptr)) {
    ClearFrameTemplatePicture();
    return;
  }
  ResetFrameTemplate();
}

void CZUFEditorDoc::ResetFrameTemplate() {
  // Only the user's picture needs one; the grey and the empty frame keep their choice.
  CZUFEditorApp* app = GetZUFEditorApp();
  if (app && app->GetInsertFrameImage() == kUserFramePicture) app->SetInsertFrameImage(0);
  ClearFrameTemplatePicture();
}

void CZUFEditorDoc::ClearFrameTemplatePicture() {
  m_frameTemplate.SetImagePath("");
  m_frameTemplate.SetWorkFilePath("");
  const RECT empty{0, 0, 0, 0};
  m_frameTemplate.SetUsedRange(&empty);
  m_frameTemplate.GetImage()->LoadBitmapResource(kFrameTemplateBitmap);
  m_frameTemplate.GetImage90()->Release();
  m_frameTemplate.GetImage180()->Release();
  m_frameTemplate.GetImage270()->Release();
}

BOOL CZUFEditorDoc::StoreLayoutText(std::string* member, const std::string& text) {
  const std::string held = cp932::TextForm(text);
  std::string bytes;
  if (!cp932::FromUtf8(held, &bytes) || bytes.size() > kMaxLayoutTextBytes) return FALSE;
  *member = held;
  return TRUE;
}

std::string CZUFEditorDoc::GetLayoutAuthor() { return m_strLayoutAuthor; }
BOOL CZUFEditorDoc::SetLayoutAuthor(const std::string& text) {
  return StoreLayoutText(&m_strLayoutAuthor, text);
}
std::string CZUFEditorDoc::GetLayoutTitle() { return m_strLayoutTitle; }
BOOL CZUFEditorDoc::SetLayoutTitle(const std::string& text) {
  return StoreLayoutText(&m_strLayoutTitle, text);
}
std::string CZUFEditorDoc::GetLayoutComment() { return m_strLayoutComment; }
BOOL CZUFEditorDoc::SetLayoutComment(const std::string& text) {
  return StoreLayoutText(&m_strLayoutComment, text);
}

CLayoutManager* CZUFEditorDoc::GetLayoutManager() { return m_pLayoutManager.get(); }

void CZUFEditorDoc::ClearLayout() {
  if (!m_strDecodeFolder.empty() && FolderExists(m_strDecodeFolder)) DeleteFolder(m_strDecodeFolder);
  // The mode bar hands the mode on to the active document; without a bar (or when this is not
  // the active document) the mode is set here.
  if (MainFrameLink* frame = GetMainFrameLink()) frame->SelectChangeMode(kPrintAreaCommon);
  if (m_nPrintAreaMode != kPrintAreaCommon) SetPrintAreaMode(kPrintAreaCommon);
  m_pLayoutManager->Clear();
}

int CZUFEditorDoc::GetPrintAreaMode() { return m_nPrintAreaMode; }

BOOL CZUFEditorDoc::IsModified() { return CDocument::IsModified(); }
void CZUFEditorDoc::SetModifiedFlag(BOOL modified) { CDocument::SetModifiedFlag(modified); }

BOOL CZUFEditorDoc::IsDSCFrame() { return m_bDSCFrame; }
BOOL CZUFEditorDoc::SetDSCFrame(BOOL dsc) {
  m_bDSCFrame = dsc ? TRUE : FALSE;
  return TRUE;
}

BOOL CZUFEditorDoc::SetPaper(int paperSize, int direction, int paperMargin, USHORT rollPaperLength,
                             BOOL notify) {
  if (rollPaperLength == 0) {
    rollPaperLength = kDefaultRollPaperLength;
    if (paperSize >= kFirstRollPaper && paperSize <= kLastRollPaper) {
      // A roll paper the localization file gives no length keeps 500: the page refuses 0 and
      // would keep the previous layout's length.
      int length = 0;
      CLocalizeScript localize;
      if (localize.GetDefaultRollPaperLength(paperSize, &length) && length > 0 && length <= 0xFFFF)
        rollPaperLength = static_cast<USHORT>(length);
    }
  }
  return m_pLayoutManager->SetupPaper(paperSize, direction, paperMargin, rollPaperLength, notify);
}

void CZUFEditorDoc::RefreshViews(BOOL fit) {
  MainFrameLink* frame = GetMainFrameLink();
  if (!frame || !frame->HasActiveView()) return;
  frame->FitActiveView(fit);
  frame->InitialUpdateActiveView();
}

void CZUFEditorDoc::BeginNewLayout(BOOL dsc) {
  ClearLayout();
  SetDSCFrame(dsc);
  SetTitle(Caption(kUntitledText));
  SetPathName("", FALSE);
  m_strLayoutAuthor.clear();
  m_strLayoutTitle.clear();
  m_strLayoutComment.clear();
}

BOOL CZUFEditorDoc::NewSingleFrame(int paperSize, int direction, int paperMargin) {
  BeginNewLayout(FALSE);
  SetPaper(paperSize, direction, paperMargin, 0, FALSE);
  RefreshViews(TRUE);
  SetModifiedFlag(FALSE);
  MainFrameLink* frame = GetMainFrameLink();
  if (frame && Settings().GetShowChangeModeWindow()) frame->ShowChangeModeBar(FALSE, FALSE);
  return TRUE;
}

BOOL CZUFEditorDoc::NewDSCFrame(int direction) {
  BeginNewLayout(TRUE);
  m_pLayoutManager->SetupDSCPaper(direction, FALSE);
  AddDefaultInsertFrame();
  RefreshViews(TRUE);
  SetModifiedFlag(FALSE);
  MainFrameLink* frame = GetMainFrameLink();
  if (frame && Settings().GetShowChangeModeWindow()) frame->ShowChangeModeBar(TRUE, FALSE);
  // A camera set has its one photo frame; the frame tool would make another.
  if (m_pLayoutManager->m_nTool == CLayoutManager::kToolFrame) {
    if (frame) frame->SetToolBoxTool(CLayoutManager::kToolBackground);
    else m_pLayoutManager->m_nTool = CLayoutManager::kToolBackground;
  }
  return TRUE;
}

void CZUFEditorDoc::NewDefaultFrame() {
  const CZUFEditorApp& settings = Settings();
  if (settings.GetEditableFrameType() == 1) {
    NewDSCFrame(settings.GetDSCZUFDefaultPaperDirection());
    return;
  }
  const SingleFrameDefaults defaults = GetSingleFrameDefaults();
  NewSingleFrame(defaults.paperSize, defaults.direction, defaults.paperMargin);
}

BOOL CZUFEditorDoc::OnNewDocument() {
  NewDefaultFrame();
  return TRUE;
}

std::string CZUFEditorDoc::GetCompanionFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of('\\');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || dot < nameStart) return path;
  return path.substr(0, dot);
}

void CZUFEditorDoc::ShowMessage(int textId) {
  MainFrameLink* frame = GetMainFrameLink();
  LocalizedMessageBox(textId, MB_ICONHAND, nullptr, frame ? frame->GetActiveViewWindow() : nullptr);
}

int CZUFEditorDoc::FindPaperSize(int paperId) {
  for (std::size_t i = 0; i < m_paperSizeList.size(); ++i) {
    if (m_paperSizeList[i] && m_paperSizeList[i]->paperId == paperId) return static_cast<int>(i);
  }
  return -1;
}
