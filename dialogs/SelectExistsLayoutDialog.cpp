/*
 * Lists the layout files of a chosen source and opens the one picked. FillList reads the file
 * headers on the user-interface thread into one block of records, gives the list rows pointers
 * into it, and then starts a worker. The worker has its own copy of the thumbnail paths, adds
 * pictures to the shared image list and posts row and image numbers back, which the page writes
 * into the records. StopThread has to come before rows, images or records are dropped, and the
 * fill number tells events of an earlier listing apart.
 */
#include "dialogs/SelectExistsLayoutDialog.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <system_error>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QString>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "Script/LocalizeScript.h"
#include "Script/UDLScript.h"
#include "Script/USMFile.h"
#include "Script/ZUFScript.h"
#include "app/ActiveDocument.h"
#include "app/FrameFolders.h"
#include "app/MultibyteText.h"
#include "app/PaperNames.h"
#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/DataExchange.h"
#include "dialogs/DriveBoxWidth.h"
#include "dialogs/MountFolderBox.h"
#include "dialogs/ImagePainting.h"
#include "dialogs/LayoutFileInfo.h"
#include "dialogs/LayoutList.h"
#include "dialogs/NewWizard.h"
#include "dialogs/PackagePreview.h"
#include "dialogs/ThreadPriority.h"
#include "dialogs/UDLOpenFileDialog.h"
#include "foundation/Folders.h"
#include "foundation/LocalizedMessage.h"
#include "foundation/MemoryBlock.h"
#include "foundation/ModalServices.h"
#include "foundation/Paths.h"
#include "foundation/SystemFolders.h"
#include "foundation/TempFolders.h"
#include "platform/AsciiCase.h"
#include "platform/Fs.h"
#include "platform/FsFind.h"

namespace {

// A type of its own lets StopThread deliver or remove just these events and leave the page's other
// posted events alone.
const QEvent::Type kThumbnailReadyEvent =
    static_cast<QEvent::Type>(QEvent::User + WM_LAYOUT_THUMBNAIL_READY);

// Carries plain numbers instead of a pointer to a record, so an event that outlives its listing
// refers to no freed memory. Qt deletes it after delivery, which is why the worker creates it with
// new and lets go.
class LayoutThumbnailReadyEvent : public QEvent {
 public:
  LayoutThumbnailReadyEvent(int row, int image, int fill)
      : QEvent(kThumbnailReadyEvent), wParam(row), image(image), fillNumber(fill) {}
  int wParam;
  int image;
  int fillNumber;
};

// Atomic because the worker reads it before each row while another thread may be setting it.
std::atomic<void (*)(int)> g_workerHook{nullptr};

// The length is compared first: for a text shorter than the tail the subtraction would wrap round
// and substr would throw.
bool EndsWithNoCase(const std::string& text, const char* tail) {
  const std::size_t n = std::strlen(tail);
  return text.size() >= n && ascii::EqualsNoCase(std::string_view(text).substr(text.size() - n), tail);
}

// Two limits apply: the text is cut to maxBytes as counted in code page 932, then to the array's
// own size less one, so the copy and its closing zero stay inside the field whatever maxBytes
// says.
template <std::size_t N>
void Store(char (&field)[N], int maxBytes, const std::string& text) {
  const std::string cut = CutToCp932Bytes(text, maxBytes);
  const std::size_t n = std::min(cut.size(), N - 1);
  std::memcpy(field, cut.data(), n);
  field[n] = '\0';
}

std::string Caption(int id) {
  std::string text;
  CLocalizeScript script;
  if (!script.GetCaption(id, &text)) text.clear();
  return text;
}

// The paper names of one listing: the localization file is read once per paper, not once per
// row. Only the user-interface thread lists, so one cache at a time is enough.
class PaperNameCache {
 public:
  // Makes itself the active cache for its scope and puts the former one back at the end, so nested
  // caches must be destroyed in reverse order, as locals are.
  PaperNameCache() : m_previous(s_active) { s_active = this; }
  ~PaperNameCache() { s_active = m_previous; }
  // A copy would reset s_active a second time when destroyed.
  PaperNameCache(const PaperNameCache&) = delete;
  PaperNameCache& operator=(const PaperNameCache&) = delete;
  // Static, so that ReadLayoutFileInfo needs no cache handed to it: within FillList the names are
  // remembered, and a call from elsewhere looks the name up directly.
  static std::string Name(int paperId) {
    if (!s_active) return GetPaperSizeName(paperId);
    auto found = s_active->m_names.find(paperId);
    if (found == s_active->m_names.end())
      found = s_active->m_names.emplace(paperId, GetPaperSizeName(paperId)).first;
    return found->second;
  }
  // The camera sets' paper text.
  static std::string Camera(int textId) {
    if (!s_active) return Caption(textId);
    // There is one slot and textId is not compared once it is filled, so all calls during a
    // cache's life must pass the same number, as ReadLayoutFileInfo does. The flag, unlike a test
    // for an empty text, also keeps a failed lookup from being repeated.
    if (!s_active->m_hasCamera) {
      s_active->m_camera = Caption(textId);
      s_active->m_hasCamera = true;
    }
    return s_active->m_camera;
  }

 private:
  static inline PaperNameCache* s_active = nullptr;
  PaperNameCache* m_previous;
  std::map<int, std::string> m_names;
  std::string m_camera;
  bool m_hasCamera = false;
};

// The paper's position according to the active document. Without a document it is -1, which
// ReadLayoutFileInfo turns into kUnknownPaperOrder.
int PaperOrder(int paperId) {
  CZUFEditorDoc* doc = GetActiveDocument();
  return doc ? doc->FindPaperSize(paperId) : -1;
}

// A thumbnail named by a frame file is shown only when it lies inside the frame's folder
// (the header reader resolves a relative name there already).
std::string ThumbnailInside(const std::string& framePath, const std::string& thumbnail) {
  if (thumbnail.empty()) return {};
  std::string relative;
  // The name is made relative to the frame's folder and joined to it again by the checked call. If
  // either step fails the result is empty, for which MakeThumbnail returns -1, so the row is
  // listed without a picture.
  if (!MakeRelativePath(&relative, GetFolderPart(framePath), thumbnail)) return {};
  std::string joined;
  return JoinFrameNameChecked(&joined, framePath, relative) ? joined : std::string();
}

// The name's characters (not bytes).
std::size_t CharacterCount(const std::string& name) {
  // The text is decoded from UTF-8 and counted in UTF-16 units, so a kana of three bytes counts as
  // one.
  return static_cast<std::size_t>(QString::fromStdString(name).size());
}

// "_" as the seventh and "0" as the eighth character of a frame set's name; a shorter name never
// passes.
bool IsFirstSetName(const std::string& title) {
  const QString name = QString::fromStdString(title);
  // The size test must come first, as at() may not be given an index beyond the end. "FRAME1_0"
  // passes, "FRAME1_1" does not.
  return name.size() >= 8 && name.at(6) == QLatin1Char('_') && name.at(7) == QLatin1Char('0');
}

std::string PackageListFolder() {
  std::string folder;
  if (!GetTempPackageListFolder(&folder, FALSE)) folder.clear();
  return folder;
}

}  // namespace

void InstallExistsLayoutPage() {
  CNewWizard::SetExistsLayoutPageFactory(
      [] { return std::unique_ptr<CWizardDialog>(new CSelectExistsLayoutDialog()); });
}

void CSelectExistsLayoutDialog::SetWorkerHook(void (*hook)(int row)) { g_workerHook = hook; }

CSelectExistsLayoutDialog::CSelectExistsLayoutDialog() : CWizardDialog(kTemplateId) {
  m_nPageBitmap = kPageBitmapId;
  m_strTitle = LoadCaption(kTitleTextId);
}

// The worker holds pointers to this page and to its stop flag, and destroying a std::thread that
// was not joined ends the program, so it has to be stopped before the members go.
CSelectExistsLayoutDialog::~CSelectExistsLayoutDialog() { EndWorkAndList(); }

void CSelectExistsLayoutDialog::EndWorkAndList() {
  StopThread();
  if (m_list) m_list->clear();
  if (m_imageList) m_imageList->RemoveAll();
  FreeRecords();
}

// Two controls get widget classes of their own. The list is also remembered in m_list, which the
// other methods test for null before use.
QWidget* CSelectExistsLayoutDialog::CreateControlWidget(const ControlTemplate& t) {
  if (t.id == kListId) return m_list = new CLayoutList(this);
  if (t.id == kDriveListId) return new MountFolderBox(this);
  return CWizardDialog::CreateControlWidget(t);
}

BOOL CSelectExistsLayoutDialog::OnInitDialog() {
  CWizardDialog::OnInitDialog();
  m_arrDrives.clear();
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    const std::string root = std::string(1, letter) + ":\\";
    const UINT type = GetDriveType(root);
    if (type == DRIVE_REMOVABLE || type == DRIVE_FIXED) m_arrDrives.push_back(root);
  }
  // The box gets one entry for each element of m_arrDrives in the same order, because FillList
  // uses the box's index, m_nDrive, on that array.
  if (auto* drives = GetDlgItemAs<QComboBox>(kDriveListId)) {
    drives->clear();
    // Shown as the folder it stands for, as every path the user sees.
    for (const std::string& root : m_arrDrives) {
      const std::string native = fs::ToNativePath(root);
      drives->addItem(QString::fromStdString(native.empty() ? root : native));
    }
    WidenToShowEveryEntry(drives, GetDlgItemWidget(kListId), GetDlgItemWidget(kMemoryCardId));
  }
  // Comes after the box is filled, so that the exchange finds an entry for m_nDrive to select.
  UpdateData(FALSE);
  // Shared ownership: the worker's Work holds this list too, while the list widget gets just the
  // bare pointer.
  m_imageList = std::make_shared<CLayoutImageList>();
  if (m_list) m_list->SetImageList(m_imageList.get());

  m_nEnableRegisterTo = GetAppSettings().GetEnableRegisterTo();
  // Bit 1 keeps the frame folder button; bit 2 or 4 keeps the memory card button and its drive
  // box. With 6 the folder button is hidden, with 1 the card button and the drives. OnSetActive
  // closes the gaps by the same tests.
  if (!(m_nEnableRegisterTo & 1)) {
    if (QWidget* w = GetDlgItemWidget(kFrameFolderId)) w->hide();
  } else if (!(m_nEnableRegisterTo & 2) && !(m_nEnableRegisterTo & 4)) {
    if (QWidget* w = GetDlgItemWidget(kMemoryCardId)) w->hide();
    if (QWidget* w = GetDlgItemWidget(kDriveListId)) w->hide();
  }
  FillList();
  return TRUE;
}

void CSelectExistsLayoutDialog::DoDataExchange(CDataExchange* dx) {
  // The button's position in its group becomes m_nSource directly, so the group's order must match
  // the Source values.
  DDX_Radio(dx, kRecentId, m_nSource);
  DDX_CBIndex(dx, kDriveListId, m_nDrive);
}

BOOL CSelectExistsLayoutDialog::OnSetActive() {
  if (!CWizardDialog::OnSetActive()) return FALSE;
  // Distances are taken on the layout just localized, so repeated activations do not drift.
  QWidget* recent = GetDlgItemWidget(kRecentId);
  QWidget* folder = GetDlgItemWidget(kFrameFolderId);
  const QWidget* card = GetDlgItemWidget(kMemoryCardId);
  if (recent && folder && card) {
    // With buttons at 20, 60 and 100, half is 20. If the folder button is hidden, the first moves
    // to 40; if the card button is hidden, the first moves to 40 and the folder button to 100, the
    // place of the hidden one.
    const int half = (folder->y() - recent->y()) / 2;
    if (!(m_nEnableRegisterTo & 1)) {
      recent->move(recent->x(), recent->y() + half);
    } else if (!(m_nEnableRegisterTo & 2) && !(m_nEnableRegisterTo & 4)) {
      recent->move(recent->x(), recent->y() + half);
      folder->move(folder->x(), card->y());
    }
  }
  m_bUpdateFinish = TRUE;
  UpdateFinishButton();
  update();
  return TRUE;
}

void CSelectExistsLayoutDialog::OnPaint(CDC* dc) {
  DrawPage(dc);
  // The flag set by OnSetActive makes the first paint after an activation set the buttons once
  // more. It is cleared beforehand, so later paints skip this.
  if (m_bUpdateFinish) {
    m_bUpdateFinish = FALSE;
    UpdateFinishButton();
  }
}

void CSelectExistsLayoutDialog::UpdateFinishButton() {
  const bool ready = m_list && m_list->count() > 0 && m_list->currentRow() >= 0;
  // Stored before the sheet is looked up, so IsFinishEnabled answers correctly for a page without
  // a sheet as well.
  m_bFinishEnabled = ready;
  // The page is made and filled only when it is being shown, so its sheet's buttons are its own.
  CPropertySheet* sheet = GetSheet();
  if (!sheet) return;
  // Both Finish flags are taken out before one is put back, so exactly one is set and the page's
  // other buttons stay as WizardButtons gives them.
  DWORD flags = WizardButtons() & ~(PSWIZB_FINISH | PSWIZB_DISABLEDFINISH);
  sheet->SetWizardButtons(flags | (ready ? PSWIZB_FINISH : PSWIZB_DISABLEDFINISH));
}

BOOL CSelectExistsLayoutDialog::OnCommand(int id, int code) {
  switch (id) {
    case kRecentId:
    case kFrameFolderId:
    case kMemoryCardId:
      if (code != BN_CLICKED) break;
      // The exchange brings the clicked button into m_nSource, or the chosen drive into m_nDrive
      // below, before the relisting; if it fails, the old listing stays.
      if (UpdateData(TRUE)) FillList();
      return TRUE;
    case kDriveListId:
      if (code != CBN_SELCHANGE) break;
      if (UpdateData(TRUE)) FillList();
      return TRUE;
    case kListId:
      if (code == LBN_SELCHANGE) {
        UpdateFinishButton();
        return TRUE;
      }
      if (code == LBN_DBLCLK) {
        const int row = m_list ? m_list->currentRow() : -1;
        if (row >= 0) OpenLayoutFile(m_list->GetRowText(row));
        return TRUE;
      }
      break;
    case kBrowseId: {
      if (code != BN_CLICKED) break;
      CUDLOpenFileDialog dialog(this);
      if (dialog.DoModal() == IDOK) OpenLayoutFile(dialog.GetPathName());
      return TRUE;
    }
    default:
      break;
  }
  return CWizardDialog::OnCommand(id, code);
}

BOOL CSelectExistsLayoutDialog::OnWizardFinish() {
  const int row = m_list ? m_list->currentRow() : -1;
  // Without a selected row nothing happens and the wizard stays open.
  if (row >= 0) OpenLayoutFile(m_list->GetRowText(row));
  return FALSE;
}

LRESULT CSelectExistsLayoutDialog::OnWizardBack() { return CNewWizard::kStartPageId; }

void CSelectExistsLayoutDialog::OnCancel() {
  // The worker is stopped while the page is still whole, because the wait delivers its last events
  // to this object.
  StopThread();
  CWizardDialog::OnCancel();
}

// A file from a sibling program's folder is refused and the wizard stays open for another choice.
// The other outcomes, an empty path or a failed opening included, go on to CloseAfterOpen.
void CSelectExistsLayoutDialog::OpenLayoutFile(const std::string& path) {
  if (!path.empty() && IsInSiblingFrameFolder(path)) {
    LocalizedMessageBox(kSiblingFolderTextId, MB_OK | MB_ICONERROR, nullptr, this);
    return;
  }
  if (path.empty()) {
    LocalizedMessageBox(kNoPathTextId, MB_OK | MB_ICONERROR, nullptr, this);
  } else if (CZUFEditorDoc* doc = GetActiveDocument()) {
    // After a failed opening the document is marked unmodified, so the attempt does not count as a
    // change by the user.
    if (!doc->OnOpenDocument(path)) doc->SetModifiedFlag(FALSE);
  }
  if (CNewWizard* wizard = GetWizard()) wizard->CloseAfterOpen();
}

// ---- the listing ----------------------------------------------------------------------------

void CSelectExistsLayoutDialog::FreeRecords() {
  // List rows point into this block, so callers clear the list first. The pointer is set to null
  // afterwards, which makes a second call do nothing.
  if (m_pInfoBlock) HeapFreeBlock(m_pInfoBlock, nullptr);
  m_pInfoBlock = nullptr;
}

std::vector<std::string> CSelectExistsLayoutDialog::FolderCandidates(const std::string& folder) {
  std::vector<std::string> singles;
  std::vector<std::string> sets;
  if (folder.empty()) return singles;
  std::string base = folder;
  if (base.back() != '\\') base += '\\';
  const int editable = GetAppSettings().GetEditableFrameType();
  std::list<std::string> members;
  CollectFrameSetMembers(folder, &members);
  fs::FindFile find;
  if (find.First(base + "*.*")) {
    do {
      const fs::FindData& d = find.Data();
      // The limit includes the extension: "ABCD1234.usd" has 12 characters and is listed, one more
      // letter and it is skipped.
      if (d.isDirectory || CharacterCount(d.name) > kMaxFolderName) continue;
      const std::string path = base + d.name;
      if (EndsWithNoCase(d.name, ".usd")) {
        // A setting of 1 leaves out the single frames and 2 the frame sets; other values keep
        // both.
        if (editable == 1) continue;
        // A frame that belongs to a set is not listed singly. The search is an exact comparison
        // with a lowered path, so it relies on the members being full paths in lower case.
        const std::string lower = MbsLower(path);
        if (std::find(members.begin(), members.end(), lower) != members.end()) continue;
        singles.push_back(path);
      } else if (EndsWithNoCase(d.name, ".usm")) {
        if (editable == 2) continue;
        sets.push_back(path);
      }
    } while (find.Next());
  }
  singles.insert(singles.end(), sets.begin(), sets.end());
  return singles;
}

void CSelectExistsLayoutDialog::EnableSourceControls() {
  const bool recent = m_nSource == kSourceRecent;
  if (QWidget* w = GetDlgItemWidget(kHintId)) w->setEnabled(recent);
  if (QWidget* w = GetDlgItemWidget(kBrowseId)) w->setEnabled(recent);
  if (QWidget* w = GetDlgItemWidget(kDriveListId)) w->setEnabled(m_nSource == kSourceMemoryCard);
}

// The order matters: note the selection, stop the worker, clear the rows, free the records, build
// the new rows, and start a worker last, when rows and records no longer move. Must run on the
// user-interface thread.
void CSelectExistsLayoutDialog::FillList() {
  if (!m_list) return;
  CWaitCursor wait;
  PaperNameCache paperNames;
  // m_nShownSource is what the list shows now, m_nSource what the controls ask for after the
  // exchange. The selection is carried over only when both agree, and its path has to be read
  // before the list is cleared.
  const int shown = m_nShownSource;
  std::string remembered;
  UpdateData(TRUE);
  const bool sameSource = shown == m_nSource;
  if (sameSource && m_list->currentRow() >= 0) remembered = m_list->GetRowText(m_list->currentRow());

  StopThread();
  // Reset only after the old worker was joined; any earlier and it could miss its request to stop.
  m_bStopThread = false;

  // Painting is held back until the new rows are complete, so a half-built list is not shown.
  setUpdatesEnabled(false);
  m_list->clear();
  if (m_imageList) m_imageList->RemoveAll();
  FreeRecords();
  ++m_nFillNumber;

  std::string packageFolder = PackageListFolder();
  // The work folder starts empty for each listing, and a plain file in its place is removed too.
  // If it cannot be created the name is cleared, and the worker then has no folder to delete.
  if (!packageFolder.empty()) {
    if (FileExists(packageFolder)) DeleteFileForce(packageFolder);
    else if (FolderExists(packageFolder)) DeleteFolder(packageFolder);
    if (!CreateFolderPath(packageFolder)) packageFolder.clear();
  }

  // The block is allocated once at its full size, since rows keep pointers to its elements and
  // growing it would move them.
  auto allocate = [this](std::size_t count) {
    if (count == 0) return;
    m_pInfoBlock = static_cast<LayoutFileInfo*>(
        HeapAllocZero(static_cast<int>(count * sizeof(LayoutFileInfo)), nullptr));
  };

  if (m_nSource == kSourceRecent) {
    std::vector<std::string> entries;
    if (CZUFEditorApp* app = GetZUFEditorApp()) {
      // The loop runs over a copy because it removes entries from the application's own list:
      // files that are gone and files used by a frame set. What is left is then fetched again.
      const std::vector<std::string> all = app->GetRecentFileList();
      for (const std::string& entry : all)
        if (!FileExists(entry) || IsReferencedByFrameSet(entry)) app->RemoveRecentFile(entry);
      entries = app->GetRecentFileList();
    }
    allocate(entries.size());
    for (std::size_t i = 0; i < entries.size() && m_pInfoBlock; ++i) {
      LayoutFileInfo* record = &m_pInfoBlock[i];
      // A recent file that cannot be read keeps its row, with a blank record; in the folder
      // listing below such a file is left out.
      if (!ReadLayoutFileInfo(entries[i], record)) {
        std::memset(record, 0, sizeof *record);
        record->paperOrder = LayoutFileInfo::kUnknownPaperOrder;
        record->image = -1;
      }
      m_list->AddRow(entries[i], record);
    }
  } else {
    std::vector<std::string> folders;
    if (m_nSource == kSourceFrameFolder) {
      std::string folder;
      if (GetCurrentUDLFolder(folder)) folders.push_back(folder);
      if (IsWin2000OrLater() && GetLegacyUDLFolder(folder)) folders.push_back(folder);
    } else if (m_nDrive >= 0 && m_nDrive < static_cast<int>(m_arrDrives.size())) {
      // The drive roots end in a backslash already, so "E:\" gives "E:\MVUDL\".
      const std::string card = m_arrDrives[static_cast<std::size_t>(m_nDrive)] + "MVUDL\\";
      if (FolderExists(card)) folders.push_back(card);
    }
    std::vector<std::string> candidates;
    for (const std::string& folder : folders) {
      std::vector<std::string> found = FolderCandidates(folder);
      candidates.insert(candidates.end(), found.begin(), found.end());
    }
    allocate(candidates.size());
    std::size_t used = 0;
    for (const std::string& path : candidates) {
      if (!m_pInfoBlock || used >= candidates.size()) break;
      LayoutFileInfo* record = &m_pInfoBlock[used];
      if (!ReadLayoutFileInfo(path, record)) {
        std::memset(record, 0, sizeof *record);
        // The counter stays put, so the next file reuses this record: of five candidates with one
        // unreadable, records 0 to 3 are filled and the last stays unused.
        continue;
      }
      m_list->AddRow(path, record);
      ++used;
    }
    m_list->SortItems(0, TRUE);
    m_list->SortItems(1, TRUE);
  }
  EnableSourceControls();

  // The first row is selected, or none in an empty list, unless a row's text begins with the
  // remembered path, regardless of case.
  int select = m_list->count() > 0 ? 0 : -1;
  if (sameSource && !remembered.empty()) {
    for (int row = 0; row < m_list->count(); ++row)
      if (ascii::StartsWithNoCase(m_list->GetRowText(row), remembered)) {
        select = row;
        break;
      }
  }
  m_list->setCurrentRow(select);
  m_nShownSource = m_nSource;
  setUpdatesEnabled(true);
  UpdateFinishButton();
  m_list->viewport()->update();
  update();

  if (m_list->count() > 0 && m_imageList) {
    auto work = std::make_unique<Work>();
    // Rows are numbered after the sorting, because the worker's events name a row by its number.
    // The paths are copied so that the worker never touches the records.
    for (int row = 0; row < m_list->count(); ++row) {
      const LayoutFileInfo* record = m_list->GetRecord(row);
      work->rows.push_back(Row{row, record ? std::string(record->thumbnail) : std::string()});
    }
    work->images = m_imageList;
    // A pointer to the page's own flag, which is valid for the worker because the page's
    // destructor joins it first.
    work->stop = &m_bStopThread;
    work->receiver = this;
    work->fillNumber = m_nFillNumber;
    work->packageFolder = packageFolder;
    // The page takes ownership before the thread starts; the thread gets a bare pointer, which
    // StopThread keeps valid until it has joined.
    m_pWork = std::move(work);
    try {
      m_pThread = std::make_unique<std::thread>(&CSelectExistsLayoutDialog::ThumbnailThreadProc,
                                                m_pWork.get());
    } catch (const std::system_error&) {
      m_pWork.reset();  // the rows stay without thumbnails
    }
  }
}

// The values are gathered in locals by file type and stored together at the end, so a FALSE result
// leaves a record without texts and with -1 as its image and paper order.
BOOL CSelectExistsLayoutDialog::ReadLayoutFileInfo(const std::string& path, LayoutFileInfo* record) {
  if (path.empty() || !record) return FALSE;
  std::memset(record, 0, sizeof *record);
  record->paperOrder = -1;
  record->image = -1;
  int paperOrder = -1;
  std::string thumbnail;
  std::string title;
  std::string paperName;
  if (EndsWithNoCase(path, ".usd")) {
    CUDLScript script;
    if (!script.ReadHeader(path)) return FALSE;
    thumbnail = ThumbnailInside(path, script.GetThumbnail());
    title = script.GetTitle();
    paperOrder = PaperOrder(script.GetPaperSize());
    paperName = PaperNameCache::Name(script.GetPaperSize());
  } else if (EndsWithNoCase(path, ".zuk")) {
    CZUFScript script;
    if (!script.ReadHeader(path)) return FALSE;
    thumbnail = ThumbnailInside(path, script.GetThumbnail());
    title = script.GetTitle();
    // A camera frame set shows the common camera text and gets no paper order, so it is stored
    // with kUnknownPaperOrder.
    if (script.IsDSC()) {
      paperName = PaperNameCache::Camera(kCameraPaperTextId);
    } else {
      paperOrder = PaperOrder(script.GetPaperSize());
      paperName = PaperNameCache::Name(script.GetPaperSize());
    }
  } else if (EndsWithNoCase(path, ".usm")) {
    const std::string name = GetFileNamePart(path, FALSE);
    // Only the first file of a set is accepted, so a folder with "FRAME1_0.usm" and "FRAME1_1.usm"
    // shows one row for both.
    if (!IsFirstSetName(name)) return FALSE;
    std::string folder = GetFolderPart(path);
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    // The picture lies in a folder named after the set: "E:\MVUDL\FRAME1_0.usm" gives
    // "E:\MVUDL\FRAME1_0\THUMB.USF".
    thumbnail = folder + name + "\\THUMB.USF";
    CUSMFile set;
    if (!set.Read(path)) return FALSE;
    title = set.GetTitle();
    paperName = PaperNameCache::Camera(kCameraPaperTextId);
  } else if (EndsWithNoCase(path, ".fdp")) {
    PackagePreview preview;
    // If the preview cannot be read the function still returns TRUE, and the package is listed by
    // its file name alone.
    if (ReadPackagePreview(path, false, PackageListFolder(), "", &preview)) {
      title = preview.title;
      paperName = preview.paperName;
      thumbnail = preview.thumbnail;
      if (preview.paperId >= 0) paperOrder = PaperOrder(preview.paperId);
    }
  } else {
    return FALSE;
  }
  Store(record->fileName, LayoutFileInfo::kFileNameBytes, GetFileNamePart(path, TRUE));
  Store(record->thumbnail, LayoutFileInfo::kThumbnailBytes, thumbnail);
  Store(record->title, LayoutFileInfo::kTitleBytes, title);
  Store(record->paperName, LayoutFileInfo::kPaperNameBytes, paperName);
  record->paperOrder = paperOrder < 0 ? LayoutFileInfo::kUnknownPaperOrder : paperOrder;
  return TRUE;
}

// ---- thumbnails -----------------------------------------------------------------------------

int CSelectExistsLayoutDialog::MakeThumbnail(const std::string& thumbnailPath,
                                             CLayoutImageList* images) {
  constexpr int kSide = CLayoutImageList::kSide;
  if (!images || thumbnailPath.empty()) return -1;
  CImage canvas;
  if (!canvas.Create(kSide, kSide)) return -1;
  canvas.FillRect(0, 0, kSide, kSide, RGB(255, 255, 255));
  CImage picture;
  if (picture.LoadJPEG(thumbnailPath) != IMG_OK || !picture.IsValid()) {
    // A failed JPEG load can also come from a cancelled decode, so the general loader is tried
    // only while work may continue.
    if (!QueryCanContinue()) return -1;
    if (picture.LoadFile(thumbnailPath) != IMG_OK || !picture.IsValid()) return -1;
  }
  const int w = picture.GetWidth();
  const int h = picture.GetHeight();
  if (w <= 0 || h <= 0) return -1;
  int x = 0, y = 0, cx = 0, cy = 0;
  QImage mask(kSide, kSide, QImage::Format_RGB32);
  mask.fill(Qt::white);
  if (w >= h) {
    cx = kSide;
    // A 240 x 120 picture gets cy 30 and y 15: the mask is black, meaning picture, in rows 15 to
    // 44 and columns 2 to 59, and white around it. The branch for tall pictures does the same with
    // the axes exchanged.
    cy = static_cast<int>(std::floor(static_cast<double>(kSide) / w * h));
    x = 2;
    y = static_cast<int>(std::floor((kSide - cy) * 0.5));
    mask.fill(Qt::white);
    for (int r = y; r < y + cy; ++r)
      for (int c = 2; c < kSide; ++c) mask.setPixel(c, r, qRgb(0, 0, 0));
  } else {
    cy = kSide;
    cx = static_cast<int>(std::floor(static_cast<double>(kSide) / h * w));
    y = 2;
    x = static_cast<int>(std::floor((kSide - cx) * 0.5));
    for (int r = 2; r < kSide; ++r)
      for (int c = x; c < x + cx; ++c) mask.setPixel(c, r, qRgb(0, 0, 0));
  }
  // A very long strip can round down to nothing: 6100 x 100 gives a cy of 0. The drawing is then
  // skipped and the thumbnail stays white.
  if (cx > 0 && cy > 0)
    picture.StretchBltToImage(&canvas, x, y, cx, cy, 0, 0, w, h, SRCCOPY);
  QImage thumbnail = ToQImage(&canvas);
  if (thumbnail.isNull()) return -1;
  return images->Add(std::move(thumbnail), std::move(mask));
}

// Works at once on the calling thread, without an event; on failure the record's image number
// stays as it was.
BOOL CSelectExistsLayoutDialog::MakeThumbnail(LayoutFileInfo* record) {
  if (!record || !m_imageList) return FALSE;
  const int image = MakeThumbnail(record->thumbnail, m_imageList.get());
  if (image < 0) return FALSE;
  record->image = image;
  return TRUE;
}

void CSelectExistsLayoutDialog::ThumbnailThreadProc(Work* work) {
  LowerCurrentThreadPriority();
  // Ties the decodes of this thread to the Work's cancel for the whole loop, so a request from
  // StopThread can cut short one that is under way.
  const ImageCancelScope cancel(&work->cancel);
  for (const Row& row : work->rows) {
    if (work->stop->load()) break;
    if (auto hook = g_workerHook.load()) hook(row.index);
    const int image = MakeThumbnail(row.thumbnail, work->images.get());
    // Asked again because a stop may arrive during the decode; the finished picture is then not
    // announced.
    if (work->stop->load()) break;
    if (image >= 0)
      QCoreApplication::postEvent(work->receiver,
                                  new LayoutThumbnailReadyEvent(row.index, image, work->fillNumber));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The packaged frames' thumbnails are in the image list now.
  if (!work->packageFolder.empty() && FolderExists(work->packageFolder))
    DeleteFolder(work->packageFolder);
  {
    // Set under the lock, so the change cannot fall between the waiting thread's test and its
    // going to sleep, where the notification would be lost.
    std::lock_guard<std::mutex> guard(work->lock);
    work->finished = true;
  }
  work->ended.notify_all();
}

void CSelectExistsLayoutDialog::StopThread() {
  if (m_pThread) {
    CWaitCursor wait;
    // The cancel ends a decode in progress and the flag ends the loop over the rows; the worker
    // needs both to stop soon.
    m_pWork->cancel.Request();
    m_bStopThread = true;
    for (;;) {
      {
        std::unique_lock<std::mutex> hold(m_pWork->lock);
        if (m_pWork->ended.wait_for(hold, std::chrono::milliseconds(100),
                                    [this] { return m_pWork->finished.load(); }))
          break;
      }
      // The lock is released by now, so the worker can finish while the events are handled. Qt
      // allows this call only on the receiver's thread, so StopThread belongs to the
      // user-interface thread.
      QCoreApplication::sendPostedEvents(this, kThumbnailReadyEvent);
    }
    // The finished flag is set shortly before the thread function returns; the join covers that
    // rest, and only afterwards may the Work be freed.
    m_pThread->join();
    m_pThread.reset();
  }
  // What the worker posted last belongs to the listing that is going.
  QCoreApplication::removePostedEvents(this, kThumbnailReadyEvent);
  m_pWork.reset();
}

bool CSelectExistsLayoutDialog::event(QEvent* e) {
  if (e->type() == kThumbnailReadyEvent) {
    const auto* ready = static_cast<LayoutThumbnailReadyEvent*>(e);
    OnThumbnailReady(ready->wParam, ready->image, ready->fillNumber);
    return true;
  }
  return CWizardDialog::event(e);
}

void CSelectExistsLayoutDialog::OnThumbnailReady(int row, int image, int fillNumber) {
  // An event from listing 3 that arrives while listing 4 is shown is dropped, since its row number
  // would now mean another file.
  if (fillNumber != m_nFillNumber || !m_list) return;
  LayoutFileInfo* record = m_list->GetRecord(row);
  if (!record) return;
  record->image = image;
  // The record alone changes nothing on screen; the repaint shows the new picture.
  m_list->viewport()->update();
}
