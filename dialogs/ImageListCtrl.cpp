/*
 * Lists the pictures of m_strFolder as icons and fills in their thumbnails from a worker thread.
 * Refresh stops the old worker, sorts the found files, adds one item for each and hands a Work
 * block to ThumbnailThreadProc. The worker puts each picture into the shared ThumbnailImageList
 * and posts only two numbers, the item and image indexes; event() passes them to OnThumbnailReady
 * on the list's own thread, so the worker touches no widget item. StopThread has to come before
 * the items or images are cleared, because the posted indexes mean something only for the listing
 * they were made for.
 */
#include "dialogs/ImageListCtrl.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <system_error>

#include <unistd.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "dialogs/ImagePainting.h"
#include "dialogs/ThreadPriority.h"
#include "foundation/ModalServices.h"
#include "foundation/Units.h"
#include "platform/AsciiCase.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "platform/FsFind.h"

namespace {

// With the Windows value 1024 for WM_USER this is 1000 + 1025 = 2025, inside the range Qt leaves
// to applications (1000 to 65535).
const QEvent::Type kThumbnailReadyEvent = static_cast<QEvent::Type>(QEvent::User + WM_THUMBNAIL_READY);

// Carries both indexes because they drift apart once a picture fails: if item 1 of three gives no
// thumbnail, item 2 gets image 1.
class ThumbnailReadyEvent : public QEvent {
 public:
  ThumbnailReadyEvent(int item, int image) : QEvent(kThumbnailReadyEvent), wParam(item), lParam(image) {}
  int wParam;
  int lParam;
};

// A list item that owns its file record.
class ImageListItem : public QListWidgetItem {
 public:
  explicit ImageListItem(ImageFileItem record) : m_record(std::move(record)) {
    // Reads m_record, since the parameter has already been moved from.
    setText(QString::fromStdString(m_record.strFileName));
  }
  const ImageFileItem& Record() const { return m_record; }

 private:
  ImageFileItem m_record;
};

// The length test comes first because a text shorter than the tail would wrap the subtraction and
// make substr throw. For "a.JPG" and ".jpg", n is 4 and the last four characters match.
bool EndsWithNoCase(const std::string& text, const char* tail) {
  const std::size_t n = std::char_traits<char>::length(tail);
  return text.size() >= n && ascii::EqualsNoCase(text.substr(text.size() - n), tail);
}

// The CP932 form with ASCII letters folded, the key the names are sorted by.
std::string SortKey(const std::string& name) {
  std::string bytes;
  // A name with no CP932 form is sorted by its UTF-8 bytes, so it still has a key and stays in the
  // list.
  if (!cp932::FromUtf8(name, &bytes)) bytes = name;
  for (char& c : bytes)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return bytes;
}

// A name that can be opened as a regular file, or one only the permissions keep closed; never a
// pipe, device or socket, which would block the worker.
bool IsListableFile(const std::string& path) {
  const int fd = fs::OpenForReading(path);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  // errno is read straight after the failed open, before another call can change it.
  return errno == EACCES;
}

}  // namespace

// ---- ThumbnailImageList ---------------------------------------------------------------------

int ThumbnailImageList::Add(QImage image) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Capacity grows in steps of 100: the 101st image finds size and capacity equal and reserves
  // room for 200.
  if (m_images.size() == m_images.capacity()) m_images.reserve(m_images.size() + kGrowBy);
  m_images.push_back(std::move(image));
  return static_cast<int>(m_images.size()) - 1;
}

QImage ThumbnailImageList::Get(int index) const {
  std::lock_guard<std::mutex> guard(m_lock);
  if (index < 0 || index >= static_cast<int>(m_images.size())) return {};
  // The copy shares its pixels with the stored image, so it costs little and stays valid after
  // RemoveAll.
  return m_images[static_cast<std::size_t>(index)];
}

int ThumbnailImageList::GetImageCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return static_cast<int>(m_images.size());
}

void ThumbnailImageList::RemoveAll() {
  std::lock_guard<std::mutex> guard(m_lock);
  while (!m_images.empty()) m_images.pop_back();
}

// ---- CImageListCtrl -------------------------------------------------------------------------

CImageListCtrl::CImageListCtrl(QWidget* parent) : QListWidget(parent) {
  setViewMode(QListView::IconMode);
  setResizeMode(QListView::Adjust);
  // Icon mode would otherwise let the user drag the icons about; static keeps them in sorted
  // order.
  setMovement(QListView::Static);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Every item has one cell: its thumbnail place and two lines of name below it, set before
  // the thumbnail arrives, so nothing is laid out again (nor overlaps) as the thumbnails come.
  setUniformItemSizes(true);
  setWordWrap(true);
  // Cutting in the middle keeps the start of a long name and its extension in view.
  setTextElideMode(Qt::ElideMiddle);
  setSpacing(4);
}

QSize CImageListCtrl::CellSize() const {
  const int side = ThumbnailImageList::kSide;
  // Wider than the thumbnail by about eight characters, so a short name stays on one line.
  const int width = side + 8 * fontMetrics().averageCharWidth();
  // With an average character width of 7 and a line spacing of 15 the cell is 60 + 56 = 116 wide
  // and 60 + 30 + 8 = 98 high.
  return QSize(width, side + 2 * fontMetrics().lineSpacing() + 8);
}

// The worker holds pointers to this object and to its stop flag, so it must have ended before the
// members go. A repeated OnDestroy finds no thread and nothing left to free.
CImageListCtrl::~CImageListCtrl() { OnDestroy(); }

// Needed before Refresh can show thumbnails: without the image list Refresh still lists the names
// but starts no worker.
void CImageListCtrl::CreateThumbnailList() {
  m_imageList = std::make_shared<ThumbnailImageList>();
  setIconSize(QSize(ThumbnailImageList::kSide, ThumbnailImageList::kSide));
  // The empty icon holds the thumbnail's place until it is made.
  QPixmap empty(ThumbnailImageList::kSide, ThumbnailImageList::kSide);
  empty.fill(Qt::transparent);
  m_emptyIcon = QIcon(empty);
}

// Uses the same key as Refresh, so "B.jpg" comes after "a.jpg" here as in the list.
int CImageListCtrl::CompareFileNames(const std::string& a, const std::string& b) {
  return SortKey(a).compare(SortKey(b));
}

bool CImageListCtrl::HasPictureExtension(const std::string& path) {
  return EndsWithNoCase(path, ".jpg") || EndsWithNoCase(path, ".bmp") ||
         EndsWithNoCase(path, ".tif") || EndsWithNoCase(path, ".eff");
}

const ImageFileItem* CImageListCtrl::GetItemRecord(int index) const {
  // An index outside the list gives a null item, and the cast passes that on as null.
  const auto* it = dynamic_cast<const ImageListItem*>(item(index));
  return it ? &it->Record() : nullptr;
}

// Asks for the selected item, not the current one, because the focus can rest on an item that is
// not selected.
std::string CImageListCtrl::GetSelectedPath() const {
  for (int i = 0; i < count(); ++i) {
    if (!item(i)->isSelected()) continue;
    const ImageFileItem* record = GetItemRecord(i);
    return record ? record->strFullPath : std::string();
  }
  return std::string();
}

void CImageListCtrl::StopThread() {
  if (m_pThread) {
    // Two signals are needed: the cancel is for the decode in progress, the flag is what the
    // worker's loop tests between pictures.
    m_pWork->cancel.Request();
    m_bStopThread = true;
    for (;;) {
      {
        std::unique_lock<std::mutex> hold(m_pWork->lock);
        // The predicate covers a worker that finished before this wait began, whose notification
        // would otherwise be missed. The lock is released at the end of this block, before the
        // events are handled, so the worker can take it to report its end.
        if (m_pWork->ended.wait_for(hold, std::chrono::milliseconds(100),
                                    [this] { return m_pWork->finished.load(); }))
          break;
      }
      // The old items are still in place here, so these indexes still fit them.
      QCoreApplication::sendPostedEvents(this, kThumbnailReadyEvent);
    }
    // Finished does not yet mean ended: the worker still notifies through the Work block after
    // setting it. The join must therefore come before the block is freed.
    m_pThread->join();
    m_pThread.reset();
  }
  // What the worker posted last belongs to the listing that is going.
  QCoreApplication::removePostedEvents(this, kThumbnailReadyEvent);
  m_pWork.reset();
  // Cleared only now that no worker reads it; left set, it would end the next worker before its
  // first picture.
  m_bStopThread = false;
}

void CImageListCtrl::Refresh() {
  CWaitCursor wait;
  StopThread();

  // Holds back painting while the items are replaced. Each way out of this method has to switch it
  // on again, the early return for an empty folder name included.
  setUpdatesEnabled(false);
  clear();
  if (m_imageList) m_imageList->RemoveAll();

  if (m_strFolder.empty()) {
    setUpdatesEnabled(true);
    return;
  }
  std::string folder = m_strFolder;
  // "C:\Pics" becomes "C:\Pics\", so the search pattern is "C:\Pics\*.*" and each path is the
  // folder plus the name.
  if (folder.back() != '\\') folder += '\\';
  std::vector<std::pair<std::string, ImageFileItem>> found;
  fs::FindFile find;
  if (find.First(folder + "*.*")) {
    do {
      const fs::FindData& d = find.Data();
      if (d.isDirectory) continue;
      const std::string path = folder + d.name;
      // The extension is tested first, so files of other kinds are never opened.
      if (!HasPictureExtension(path) || !IsListableFile(path)) continue;
      // The key is made once per file and kept beside the record, which spares a conversion at
      // each comparison of the sort.
      found.emplace_back(SortKey(d.name), ImageFileItem{d.name, path});
    } while (find.Next());
  }
  // Stable, so names that differ only in case, such as "A.jpg" and "a.jpg", stay in the order they
  // were found.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  auto work = std::make_unique<Work>();
  const QSize cell = CellSize();
  for (auto& [key, record] : found) {
    // Paths and items are filled in the same loop, so paths[i] belongs to item i. The path is
    // copied before the record is moved into its item.
    work->paths.push_back(record.strFullPath);
    auto* it = new ImageListItem(std::move(record));
    it->setIcon(m_emptyIcon);
    it->setSizeHint(cell);
    it->setToolTip(it->text());
    addItem(it);
  }
  setUpdatesEnabled(true);
  viewport()->update();

  if (count() > 0 && m_imageList) {
    work->images = m_imageList;
    work->ratio = devicePixelRatioF();
    work->stop = &m_bStopThread;
    work->receiver = this;
    // Stored before the thread is made, because IsWorkerRunning reads m_pWork whenever m_pThread
    // is set.
    m_pWork = std::move(work);
    try {
      m_pThread = std::make_unique<std::thread>(&CImageListCtrl::ThumbnailThreadProc, m_pWork.get());
    } catch (const std::system_error&) {
      m_pWork.reset();  // the list stays without thumbnails
    }
  }
}

void CImageListCtrl::ThumbnailThreadProc(Work* work) {
  LowerCurrentThreadPriority();
  // Ties the decodes made on this thread to this Work's cancel for as long as the loop runs.
  const ImageCancelScope cancel(&work->cancel);
  for (std::size_t i = 0; i < work->paths.size() && !work->stop->load(); ++i) {
    const int image = MakeThumbnail(work->paths[i], work->images.get(), work->ratio);
    // Tested again because the stop may have come while the picture was being made; its thumbnail
    // is then not posted.
    if (work->stop->load()) break;
    // A picture that failed posts nothing and keeps its empty icon. Qt owns the posted event and
    // deletes it.
    if (image != -1)
      QCoreApplication::postEvent(work->receiver,
                                  new ThumbnailReadyEvent(static_cast<int>(i), image));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  {
    // Set under the lock so that the change cannot fall between the waiter's test and its sleep,
    // which would lose the notification and cost a full 100 ms step.
    std::lock_guard<std::mutex> guard(work->lock);
    work->finished = true;
  }
  work->ended.notify_all();
}

// Tries the small picture carried by an ".eff" or ".jpg" file first and decodes the whole file
// only when that fails. The result is centred on a white square canvas, copied to a QImage and
// added to images. Every failure returns -1 before anything is added.
int CImageListCtrl::MakeThumbnail(const std::string& path, ThumbnailImageList* images, double ratio) {
  if (!images || path.empty() || !HasPictureExtension(path)) return -1;
  // At the screen's own pixels: the picture is fitted into the side's device pixels.
  const int side = gdi::DeviceScale(ratio).Edge(ThumbnailImageList::kSide);
  CImage canvas;
  if (!canvas.CreateAtRatio(ThumbnailImageList::kSide, ThumbnailImageList::kSide, ratio)) return -1;
  const DevicePixels pixels(canvas.GetDC()->GetSafeHdc());
  // The white shows beside a picture that is not square and through the transparent parts of one
  // with a mask. Coordinates on the canvas count device pixels, hence side and not kSide.
  canvas.FillRect(0, 0, side, side, RGB(255, 255, 255));

  CImage picture;
  bool loaded = false;
  if (EndsWithNoCase(path, ".eff"))
    loaded = picture.LoadEFFThumbnail(path) == IMG_OK && picture.IsValid();
  else if (EndsWithNoCase(path, ".jpg"))
    loaded = picture.LoadJPEGThumbnail(path) == IMG_OK && picture.IsValid();
  if (!loaded) {
    // Asked before the full decode, the costly step, so that a worker told to stop does not begin
    // it.
    if (!QueryCanContinue()) return -1;
    int size[2] = {0, 0};
    double scale = 0;
    if (picture.LoadFileFitted(path, side, side, size, &scale, RGB(255, 255, 255), TRUE,
                               nullptr) != IMG_OK ||
        !picture.IsValid())
      return -1;
  }

  const int w = picture.GetWidth();
  const int h = picture.GetHeight();
  if (w <= 0 || h <= 0) return -1;
  RECT place{};
  FitRectInRect(&place, RECT{0, 0, side, side}, RECT{0, 0, w, h}, TRUE, FALSE);
  const int cx = place.right - place.left;
  const int cy = place.bottom - place.top;
  if (picture.HasMask())
    picture.StretchAlphaBlendTo(&canvas, place.left, place.top, cx, cy, 0, 0, w, h);
  else
    picture.StretchBltToImage(&canvas, place.left, place.top, cx, cy, 0, 0, w, h, SRCCOPY);

  QImage thumbnail = ToQImage(&canvas);
  if (thumbnail.isNull()) return -1;
  return images->Add(std::move(thumbnail));
}

bool CImageListCtrl::event(QEvent* e) {
  if (e->type() == kThumbnailReadyEvent) {
    const auto* ready = static_cast<ThumbnailReadyEvent*>(e);
    OnThumbnailReady(ready->wParam, ready->lParam);
    // Handled here; all other events go on to QListWidget.
    return true;
  }
  return QListWidget::event(e);
}

void CImageListCtrl::mousePressEvent(QMouseEvent* event) {
  if (!itemAt(event->position().toPoint())) clearSelection();
  QListWidget::mousePressEvent(event);
}

void CImageListCtrl::keyPressEvent(QKeyEvent* event) {
  // The base class moves the focus first, so currentItem below is already the item the key
  // reached.
  QListWidget::keyPressEvent(event);
  // With Ctrl or Shift held the outcome is left as the base class made it.
  if (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) return;
  switch (event->key()) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      break;
    default:
      return;
  }
  // The list leaves Return to the dialog, which then sees the picture selected.
  QListWidgetItem* focused = currentItem();
  if (focused && !focused->isSelected()) setCurrentItem(focused, QItemSelectionModel::ClearAndSelect);
}

void CImageListCtrl::OnThumbnailReady(int index, int image) {
  QListWidgetItem* it = item(index);
  // A thumbnail whose item or image list is gone is dropped.
  if (!it || !m_imageList) return;
  const QImage picture = m_imageList->Get(image);
  if (picture.isNull()) return;
  it->setIcon(QIcon(QPixmap::fromImage(picture)));
  viewport()->update(visualItemRect(it));
}

// The worker is stopped first because it adds to the image list and posts to the items freed here.
void CImageListCtrl::OnDestroy() {
  StopThread();
  clear();
  m_imageList.reset();
}
