#pragma once
// The pictures of a frame being opened, read on the worker pool while the page is built: each
// is decoded, checked against its item's limits, given its preview and its working copy on a
// worker, from copies of the path and limits alone. The page's thread takes them in the
// frame's order, so the page and its messages are those of reading one picture after another.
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
  explicit PictureReadAhead(WorkerPool& pool);
  // Waits for the pictures still being read; working copies nobody took are deleted.
  ~PictureReadAhead();
  PictureReadAhead(const PictureReadAhead&) = delete;
  PictureReadAhead& operator=(const PictureReadAhead&) = delete;

  // Starts reading the file for an item of kind's limits and working copy (nothing when the
  // file does not exist or kind makes no working copy ahead).
  void Add(const std::string& file, const CImageFrameItem& kind);
  // Every picture entry of a script in its order: photo frames (a frame number) as photo,
  // the others as background.
  void AddPictures(CZUFScript& script, const CImageFrameItem& photo,
                   const CImageFrameItem& background);
  void AddPictures(CUDLScript& script, const CImageFrameItem& photo,
                   const CImageFrameItem& background);

  // The first picture not yet taken that was read from file for an item like item (the same
  // limits and working copy), once it is ready; null when there is none (the item then reads
  // the file itself).
  std::unique_ptr<PreparedPicture> Take(const std::string& file, const CImageFrameItem& item);

 private:
  struct Entry {
    std::string file;
    PictureLimits limits;
    WorkCopyWriter writer = nullptr;
    std::future<std::unique_ptr<PreparedPicture>> done;
  };

  WorkerPool& m_pool;
  std::vector<Entry> m_entries;
};
