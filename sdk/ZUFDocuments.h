#pragma once
// The owner of the SDK's working objects: the layout search, the opened layout and its coordinate
// mapper. A layout counts as open while a mapper exists: none before the first successful open, a
// new one after every successful open, and none again after a failed open, so that nothing
// answers for a layout that is no longer there.
#include <memory>

#include "package/PathBuffer.h"

class LocationChange;
class ZUFLayoutDetail;
class ZUFLayoutSearch;

class ZUFDocuments {
 public:
  ZUFDocuments();
  virtual ~ZUFDocuments();
  ZUFDocuments(const ZUFDocuments&) = delete;
  ZUFDocuments& operator=(const ZUFDocuments&) = delete;

  // Makes the search and the detail, in this order; on a failure everything made so far is
  // deleted again. 0 or 5000.
  int CreateParts();
  // Deletes search, detail and mapper.
  void DeleteParts();

  // Opens a script file or a script held in memory (ZUFLayoutDetail::LoadFile, LoadMemory) and
  // makes the mapper from its header. The detail's code on failure (5000 without parts), and the
  // layout is then closed.
  int OpenLayout(const PathBuffer* path);
  int OpenLayoutFromMemory(const PathBuffer* folder, int length, const void* block);

  bool IsLayoutOpen() const { return m_location != nullptr; }

  ZUFLayoutSearch* GetSearch() const { return m_search.get(); }
  ZUFLayoutDetail* GetDetail() const { return m_detail.get(); }
  // Null while no layout is open.
  LocationChange* GetLocation() const { return m_location.get(); }

 private:
  int AfterOpen(int code);

  std::unique_ptr<ZUFLayoutSearch> m_search;
  std::unique_ptr<ZUFLayoutDetail> m_detail;
  std::unique_ptr<LocationChange> m_location;
};
