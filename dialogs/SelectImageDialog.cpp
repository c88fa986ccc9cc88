/*
 * Pairs a folder tree with a picture list: the folder selected in the tree feeds the list, and the
 * file selected there becomes the path OK hands out. OnInitDialog fills both controls by hand
 * before it connects their notifications. m_bInitialized keeps the handlers quiet until that is
 * done and again from EndRun on, when the list is emptied. Whenever the folder or the picture
 * changes, TakeSelectedPicture brings the stored path and the OK button back in step.
 */
#include "dialogs/SelectImageDialog.h"

#include <QEvent>
#include <QResizeEvent>

#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "dialogs/FolderTreeCtrl.h"
#include "dialogs/ImageListCtrl.h"
#include "foundation/FoundationServices.h"
#include "foundation/Paths.h"
#include "picture/IconImage.h"
#include "platform/Fs.h"
#include "platform/gdi/Icon.h"

namespace {

// Templates give position and size, RECT wants edges: R(7, 7, 126, 210) becomes {7, 7, 133, 217}.
constexpr RECT R(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

// The tree and the list fill the dialog; ArrangeControls places them for every size.
const DialogTemplate kTemplate{
    CSelectImageDialog::kTemplateId,
    400,
    250,
    "写真の選択",
    {
        {CSelectImageDialog::kTreeId, ControlKind::Static, R(7, 7, 126, 210), "", kGroup | kTabStop},
        {CSelectImageDialog::kListId, ControlKind::Static, R(140, 7, 253, 210), "", kTabStop},
        {IDOK, ControlKind::PushButton, R(145, 228, 50, 14), "OK", kGroup | kTabStop | kDefault},
        {IDCANCEL, ControlKind::PushButton, R(202, 228, 50, 14), "キャンセル", kTabStop},
    },
};

// The icon handle is owned here and destroyed once its pixels are converted. Every failure gives a
// null QIcon, which the caller tests before it replaces the window icon.
QIcon IconOf(int id) {
  HICON icon = LoadIconById(id);
  if (!icon) return {};
  const QImage image = IconToImage(icon);
  DestroyIcon(icon);
  return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

bool IsExistingFolder(const std::string& path) {
  fs::FileInfo info;
  return !path.empty() && fs::GetFileInfo(path, &info, true) && info.isDirectory;
}

}  // namespace

const DialogTemplate& CSelectImageDialog::Template() { return kTemplate; }

CSelectImageDialog::CSelectImageDialog(int kind, QWidget* parent)
    : CDialog(&kTemplate, parent), m_nKind(kind) {
  setSizeGripEnabled(true);
}

CSelectImageDialog::~CSelectImageDialog() {
  EndRun();
  // The controls go after this object; what they report on the way must not reach it.
  if (m_tree) m_tree->onSelectionChanged = nullptr;
  if (m_list) m_list->disconnect(this);
}

// The template describes the tree and the list as plain statics; the real controls are put in
// their place here and their pointers kept for the rest of the class.
QWidget* CSelectImageDialog::CreateControlWidget(const ControlTemplate& t) {
  if (t.id == kTreeId) return m_tree = new CFolderTreeCtrl(this);
  if (t.id == kListId) return m_list = new CImageListCtrl(this);
  return CDialog::CreateControlWidget(t);
}

// A null imagePath returns -1 without opening the dialog. The choice is copied before EndRun
// empties the list, and the caller's string is written only after IDOK, so a cancel leaves it
// untouched.
int CSelectImageDialog::DoModal(std::string* imagePath) {
  if (!imagePath) return -1;
  const int result = DoModal();
  const std::string chosen = m_strImagePath;
  EndRun();
  if (result == IDOK) *imagePath = chosen;
  return result;
}

void CSelectImageDialog::EndRun() {
  // Emptying the list is no choice of the user's.
  m_bInitialized = false;
  // Runs after the modal loop and again from the destructor, so the list can get this call twice.
  if (m_list) m_list->OnDestroy();
}

BOOL CSelectImageDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_bInitialized = false;
  const QIcon small = IconOf(kSmallIconId);
  if (!small.isNull()) setWindowIcon(small);
  Localize(GetUIFont());

  // Returning here leaves m_bInitialized false, so the handlers stay inert when a control is
  // missing.
  if (!m_tree || !m_list) return TRUE;
  m_tree->Initialize();
  CZUFEditorApp* app = GetZUFEditorApp();
  std::string folder;
  if (app)
    folder = m_nKind == 1 ? app->GetLoadImageFolderForBkFrame()
                          : app->GetLoadImageFolderForInsertFrame();
  if (!IsExistingFolder(folder)) {
    std::string module;
    // No separator is added, so the module folder has to end with its own. If that folder is
    // unknown the path stays empty.
    folder = GetModuleFolder(&module) ? module + "Image" : std::string();
  }
  m_strStartFolder = folder;
  if (!m_tree->SelectPath(folder.c_str()) && IsPathTooLong(folder) && IsExistingFolder(folder)) {
    // The tree leaves out folders deeper than a path can go: it opens on the nearest one above
    // that it holds, opened to show the line that says why the rest is not there.
    std::string above = folder;
    while (IsPathTooLong(above)) {
      std::string up = GetFolderPart(above);
      // Each round must shorten the path; without this stop, a parent no shorter than its child
      // would keep the loop going forever.
      if (up.size() >= above.size()) break;
      above = std::move(up);
    }
    if (m_tree->SelectPath(above.c_str())) {
      m_tree->ExpandItem(m_tree->currentItem());
      m_tree->EnsureCurrentVisible();
    }
  }

  m_list->CreateThumbnailList();
  // The tree's callback is not connected yet, so the first folder is passed on by the same steps
  // OnTreeSelChanged takes later.
  m_list->m_strFolder = m_tree->GetSelectedPath();
  m_list->Refresh();
  TakeSelectedPicture();

  m_tree->onSelectionChanged = [this] { OnTreeSelChanged(); };
  connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { OnListItemChanged(); });
  // Qt delivers mouse events of a scrolling view to its viewport, so a filter on the list itself
  // would miss the double click.
  m_list->viewport()->installEventFilter(this);

  setMinimumSize(kMinWidth, kMinHeight);
  resize(kMinWidth, kMinHeight);
  CenterWindow();
  // Called outright because resize() sends no immediate event to a hidden dialog, and none when
  // the size stays the same.
  ArrangeControls(width(), height());
  m_bInitialized = true;
  return TRUE;
}

// At 600 x 400 with buttons of 80 x 24, OK lands at (215, 366) and Cancel at x 305, ten apart
// around the middle. The tree spans x 10 to 200 and the list 210 to 590, both 346 high, ending ten
// above the buttons. Nothing moves until all four controls exist.
void CSelectImageDialog::ArrangeControls(int width, int height) {
  QWidget* ok = GetDlgItemWidget(IDOK);
  QWidget* cancel = GetDlgItemWidget(IDCANCEL);
  if (!ok || !cancel || !m_tree || !m_list) return;
  const int okLeft = width / 2 - 5 - ok->width();
  const int okTop = height - 10 - ok->height();
  ok->move(okLeft, okTop);
  cancel->move(okLeft + ok->width() + 10, height - 10 - cancel->height());
  const int listHeight = okTop - 20;
  m_tree->setGeometry(10, 10, width / 3 - 10, listHeight);
  m_list->setGeometry(width / 3 + 10, 10, width - width / 3 - 20, listHeight);
}

void CSelectImageDialog::resizeEvent(QResizeEvent* event) {
  CDialog::resizeEvent(event);
  ArrangeControls(event->size().width(), event->size().height());
}

bool CSelectImageDialog::eventFilter(QObject* watched, QEvent* event) {
  if (m_list && watched == m_list->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    // Let the list take the click first, so that a click on empty space clears the selection.
    const bool handled = CDialog::eventFilter(watched, event);
    // A filter runs before the viewport handles the event, so the selection is read only from the
    // queued call. Qt drops that call if the dialog is destroyed first.
    QMetaObject::invokeMethod(this, [this] { OnListDblClk(); }, Qt::QueuedConnection);
    return handled;
  }
  return CDialog::eventFilter(watched, event);
}

void CSelectImageDialog::TakeSelectedPicture() {
  m_strImagePath = m_list ? m_list->GetSelectedPath() : std::string();
  if (QWidget* ok = GetDlgItemWidget(IDOK)) ok->setEnabled(!m_strImagePath.empty());
}

void CSelectImageDialog::OnTreeSelChanged() {
  if (!m_bInitialized || !m_tree || !m_list) return;
  m_list->m_strFolder = m_tree->GetSelectedPath();
  m_list->Refresh();
  // The path kept so far belongs to the folder just left, so it is read again after the refill.
  TakeSelectedPicture();
}

void CSelectImageDialog::OnListItemChanged() {
  if (!m_bInitialized) return;
  TakeSelectedPicture();
}

void CSelectImageDialog::OnListDblClk() {
  // The call was queued, so the dialog may have closed in the meantime.
  if (!m_bInitialized || !isVisible()) return;
  TakeSelectedPicture();
  if (!m_strImagePath.empty()) OnOK();
}

void CSelectImageDialog::OnOK() {
  // A refused picture (its message already shown) leaves the user where they were; the
  // remembered folder changes only with a picture taken.
  if (m_take && !m_strImagePath.empty() && !m_take(m_strImagePath)) {
    if (m_list) m_list->setFocus(Qt::OtherFocusReason);
    return;
  }
  CZUFEditorApp* app = GetZUFEditorApp();
  // What is remembered is the tree's folder, stored by the same test of kind that OnInitDialog
  // reads it with.
  const std::string folder = m_tree ? m_tree->GetSelectedPath() : std::string();
  if (app) {
    if (m_nKind == 1)
      app->SetLoadImageFolderForBkFrame(folder.c_str());
    else
      app->SetLoadImageFolderForInsertFrame(folder.c_str());
  }
  CDialog::OnOK();
}
