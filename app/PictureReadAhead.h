#pragma once
// The pictures of a frame being opened, read on the worker pool while the page is built: each
// is decoded, checked against its item's limits, given its preview and its working copy on a
// worker, from copies of the path and limits alone. The page's thread takes them in the
// frame's order, so the page and its messages are those of reading one picture after another.
// Only a window of pictures is handed out ahead of the page, as wide as the pool up to a fixed
// few, so what the open holds does not grow with the cores; a photo whose working copy is its
// file is decoded by rows, others whole within the pool's byte budget, and a picture waiting to
// be taken keeps only its preview and its working copy.
#include <cstddef>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "layout/PreparedPicture.h"

class CImageFrameItem;
class CUDLScript;
class CZUFScript;
class WorkerPool;

class PictureReadAhead {
 public:
  // The most pictures read at once, whatever the number of cores.
  static constexpr int kMostReadAtOnce = 4;

  explicit PictureReadAhead(WorkerPool& pool);
  // Stop(): nothing read ahead outlives the open.
  ~PictureReadAhead();
  PictureReadAhead(const PictureReadAhead&) = delete;
  PictureReadAhead& operator=(const PictureReadAhead&) = delete;

  // Notes the file for an item of kind's limits and working copy (nothing when the file does
  // not exist or kind makes no working copy ahead); it is read once the window reaches it.
  void Add(const std::string& file, const CImageFrameItem& kind);
  // Every picture entry of a script in its order: photo frames (a frame number) as photo,
  // the others as background.
  void AddPictures(CZUFScript& script, const CImageFrameItem& photo,
                   const CImageFrameItem& background);
  void AddPictures(CUDLScript& script, const CImageFrameItem& photo,
                   const CImageFrameItem& background);

  // The first picture not yet taken that was noted for file and an item like item (the same
  // limits and working copy), once it is ready; null when there is none (the item then reads
  // the file itself).
  std::unique_ptr<PreparedPicture> Take(const std::string& file, const CImageFrameItem& item);

  // The page needs no more (it failed, or it is built): nothing more is handed out, pictures
  // not yet begun are dropped, those being read are cancelled and waited for, and the working
  // copies nobody took are deleted.
  void Stop();

  // Test seam: called on the worker as each picture's read begins.
  static void SetReadHook(void (*hook)(const std::string& file));

 private:
  struct Shared;
  struct Entry {
    std::string file;
    PictureLimits limits;
    WorkCopyWriter writer = nullptr;
    WorkCopyFromFile fromFile = nullptr;
    WorkCopyRowsMaker byRows = nullptr;
    bool handedOut = false;
    bool taken = false;
    std::future<std::unique_ptr<PreparedPicture>> done;
  };

  // Hands out entries in order while fewer than the window's width wait to be taken.
  void HandOut();
  bool HandOutEntry(Entry& entry);

  WorkerPool& m_pool;
  std::shared_ptr<Shared> m_shared;
  std::vector<Entry> m_entries;
  std::size_t m_next = 0;     // the first entry not handed out
  std::size_t m_waiting = 0;  // handed out and not taken
  std::size_t m_window;
  bool m_stopped = false;
};
