#pragma once
// The picture chooser's list: the pictures of one folder (".jpg", ".bmp", ".tif" and ".eff"
// regular files, sorted by name without regard to case) as large icons, listed at once with
// empty icons; a worker thread then makes their 60 x 60 thumbnails, from the thumbnail a file
// carries where it has one, and posts each one to the list as it is made. Every relisting and
// the destruction stop the worker first, and no thumbnail of an earlier listing lands.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QListWidget>

#include "ImageProcessing/ImageFile.h"
#include "platform/Types.h"

// Posted by the worker to the list: wParam the item index, lParam the image index.
constexpr UINT WM_THUMBNAIL_READY = WM_USER + 1;

struct ImageFileItem {
  std::string strFileName;
  std::string strFullPath;  // Windows form
};

// The thumbnails made so far: added by the worker while it runs, removed by the list only after
// it has ended.
class ThumbnailImageList {
 public:
  static constexpr int kSide = 60;
  static constexpr int kGrowBy = 100;
  // The new image's index.
  int Add(QImage image);
  QImage Get(int index) const;
  int GetImageCount() const;
  // Removes every image, last first.
  void RemoveAll();

 private:
  mutable std::mutex m_lock;
  std::vector<QImage> m_images;
};

class CImageListCtrl : public QListWidget {
  Q_OBJECT

 public:
  static constexpr int kItemDataRole = Qt::UserRole + 1;

  explicit CImageListCtrl(QWidget* parent = nullptr);
  ~CImageListCtrl() override;

  // Creates the thumbnail list and shows it as the list's icons.
  void CreateThumbnailList();
  // Relists m_strFolder: stops the worker, empties the list and its images, lists the pictures
  // and starts the worker on them.
  void Refresh();
  // The full path of the first selected item; "" when none is.
  std::string GetSelectedPath() const;
  // The record of the item at index, or null.
  const ImageFileItem* GetItemRecord(int index) const;
  bool IsWorkerRunning() const { return m_pThread != nullptr && !m_pWork->finished.load(); }
  ThumbnailImageList* GetImageList() const { return m_imageList.get(); }

  // The thumbnail of one picture added to images, at a screen's device pixel ratio (kSide
  // logical pixels a side): its index, or -1 when none could be made.
  static int MakeThumbnail(const std::string& path, ThumbnailImageList* images, double ratio = 1.0);
  // Case-insensitive order of two file names in code page 932: <0, 0 or >0.
  static int CompareFileNames(const std::string& a, const std::string& b);
  // ".jpg", ".bmp", ".tif" or ".eff" at the end, without regard to case.
  static bool HasPictureExtension(const std::string& path);
  // Stops the worker, frees the items and the thumbnails; the window is going.
  void OnDestroy();
  // The place of one item: the thumbnail with two lines of its name below.
  QSize CellSize() const;

  std::string m_strFolder;  // Windows form
  std::atomic<bool> m_bStopThread{false};

 protected:
  bool event(QEvent* e) override;
  // A press on empty space leaves nothing selected.
  void mousePressEvent(QMouseEvent* event) override;
  // By keys the selection goes with the focus: a key that moves it (Home, End, the arrows, the
  // page keys) selects the picture it reaches, and Return takes the focused picture.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Work {
    std::vector<std::string> paths;  // by item index
    std::shared_ptr<ThumbnailImageList> images;
    double ratio = 1.0;  // the list's screen's
    std::atomic<bool>* stop = nullptr;
    // The cancel of this worker's decodes alone.
    ImageCancel cancel;
    QObject* receiver = nullptr;
    std::atomic<bool> finished{false};
    std::mutex lock;
    std::condition_variable ended;
  };
  static void ThumbnailThreadProc(Work* work);
  // Stops the worker: its own cancel and the stop request, then waits for it in 100 ms steps,
  // handling the thumbnails it posted meanwhile; those still queued afterwards are dropped.
  void StopThread();
  void OnThumbnailReady(int item, int image);

  std::shared_ptr<ThumbnailImageList> m_imageList;
  QIcon m_emptyIcon;
  std::unique_ptr<Work> m_pWork;
  std::unique_ptr<std::thread> m_pThread;
};
