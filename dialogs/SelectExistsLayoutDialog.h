#pragma once
// The new-layout wizard's existing-layout page (template 133): frame files from the recently
// used files (0), the shared frame folders of the photo-printing program (1) or a memory card's
// "MVUDL" folder (2), one row each with a thumbnail, the name, the title and the paper. The rows
// come from the files' headers at once; a worker thread then makes the thumbnails and hands
// each one to the page, tagged with the listing it belongs to. Every relisting and the page's
// end stop the worker first, so no thumbnail of an earlier listing lands. Finish or a double
// click opens the chosen file in the active document; Browse opens one chosen with the layout
// open dialog. Files of another program's frame folder are refused (text 140).
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ImageProcessing/ImageFile.h"
#include "dialogs/LayoutImageList.h"
#include "dialogs/WizardDialog.h"

class CLayoutList;
struct LayoutFileInfo;

// Posted by the worker to the page: wParam the row index.
constexpr UINT WM_LAYOUT_THUMBNAIL_READY = WM_USER + 4;

class CSelectExistsLayoutDialog : public CWizardDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 133;
  static constexpr int kTitleTextId = 30;
  static constexpr int kPageBitmapId = 408;
  static constexpr int kRecentId = 1091;
  static constexpr int kFrameFolderId = 1090;
  static constexpr int kMemoryCardId = 1092;
  static constexpr int kDriveListId = 1525;
  static constexpr int kListId = 1301;
  static constexpr int kHintId = 2080;
  static constexpr int kBrowseId = 1200;
  static constexpr int kCameraPaperTextId = 247;
  static constexpr int kSiblingFolderTextId = 140;
  static constexpr int kNoPathTextId = 150;
  static constexpr std::size_t kMaxFolderName = 12;  // longest listed name in a frame folder

  enum Source { kSourceRecent = 0, kSourceFrameFolder = 1, kSourceMemoryCard = 2 };

  CSelectExistsLayoutDialog();
  ~CSelectExistsLayoutDialog() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnSetActive() override;
  BOOL OnCommand(int id, int code) override;
  // Opens the selected row's file; always FALSE: the wizard is closed by the opening itself.
  BOOL OnWizardFinish() override;
  LRESULT OnWizardBack() override;
  void OnCancel() override;

  // Relists the current source (see the header comment), then starts the worker.
  void FillList();
  // Fills record from the file's header; TRUE when the file was read. The thumbnail of a
  // packaged frame is written into the page's work folder.
  static BOOL ReadLayoutFileInfo(const std::string& path, LayoutFileInfo* record);
  // Adds the record's thumbnail to the page's image list and sets its image; TRUE when it got
  // one.
  BOOL MakeThumbnail(LayoutFileInfo* record);
  // The 60 x 60 thumbnail of a picture file and its mask into images: the picture scaled so
  // that its longer side is 60, centred across, drawn from 2 along its longer side (its last 2
  // pixels fall off the canvas). The new index, or -1.
  static int MakeThumbnail(const std::string& thumbnailPath, CLayoutImageList* images);
  // Opens a file as Finish and Browse do.
  void OpenLayoutFile(const std::string& path);
  // Stops the worker: its own image-library cancel and the stop request, then waits in
  // 100 ms steps, handling the thumbnails it posted meanwhile.
  void StopThread();

  bool IsWorkerRunning() const { return m_pThread != nullptr && !m_pWork->finished.load(); }
  // The number of the listing now shown (each FillList counts one up).
  int GetFillNumber() const { return m_nFillNumber; }
  const std::vector<std::string>& GetDrives() const { return m_arrDrives; }
  CLayoutImageList* GetImageList() const { return m_imageList.get(); }
  // The Finish button's state as the page set it last.
  bool IsFinishEnabled() const { return m_bFinishEnabled; }

  CLayoutList* m_list = nullptr;  // a Qt child of the page
  int m_nSource = kSourceRecent;
  int m_nDrive = 0;
  LayoutFileInfo* m_pInfoBlock = nullptr;
  std::atomic<bool> m_bStopThread{false};
  std::vector<std::string> m_arrDrives;
  BOOL m_bUpdateFinish = FALSE;

  // For tests: runs before each thumbnail the worker makes (from the worker thread).
  static void SetWorkerHook(void (*hook)(int row));

 protected:
  QWidget* CreateControlWidget(const ControlTemplate& t) override;
  bool event(QEvent* e) override;
  void OnPaint(CDC* dc) override;

 private:
  struct Row {
    int index;
    std::string thumbnail;
  };
  struct Work {
    std::vector<Row> rows;
    std::shared_ptr<CLayoutImageList> images;
    std::atomic<bool>* stop = nullptr;
    // The cancel of this worker's decodes alone.
    ImageCancel cancel;
    QObject* receiver = nullptr;
    int fillNumber = 0;
    std::string packageFolder;
    std::atomic<bool> finished{false};
    std::mutex lock;
    std::condition_variable ended;
  };
  static void ThumbnailThreadProc(Work* work);
  void OnThumbnailReady(int row, int image, int fillNumber);
  void FreeRecords();
  void UpdateFinishButton();
  // The candidates of one frame folder, ".usd" files before ".usm" files.
  static std::vector<std::string> FolderCandidates(const std::string& folder);
  void EnableSourceControls();
  void EndWorkAndList();

  std::shared_ptr<CLayoutImageList> m_imageList;
  std::unique_ptr<Work> m_pWork;
  std::unique_ptr<std::thread> m_pThread;
  int m_nFillNumber = 0;
  int m_nEnableRegisterTo = 7;
  int m_nShownSource = -1;
  bool m_bFinishEnabled = false;
};

// Installs the page's maker into the wizard (CNewWizard::SetExistsLayoutPageFactory).
void InstallExistsLayoutPage();
