#pragma once
// The thumbnails of a layout list: 60 x 60 pictures, each with its mask (black where the
// picture is, white where the row shows through). The worker adds to it while it runs; the page
// removes from it only after the worker has ended.
#include <mutex>
#include <vector>

#include <QImage>

class CLayoutImageList {
 public:
  static constexpr int kSide = 60;
  static constexpr int kGrowBy = 100;

  // The new entry's index; -1 for a picture or mask that is not 60 x 60.
  int Add(QImage picture, QImage mask);
  // Null images for an index that is not in the list.
  QImage GetPicture(int index) const;
  QImage GetMask(int index) const;
  // The picture with the mask's white made transparent, for drawing on a row.
  QImage GetTransparent(int index) const;
  int GetImageCount() const;
  // Removes every image, last first.
  void RemoveAll();

 private:
  struct Entry {
    QImage picture;
    QImage mask;
    QImage transparent;
  };
  mutable std::mutex m_lock;
  std::vector<Entry> m_entries;
};
