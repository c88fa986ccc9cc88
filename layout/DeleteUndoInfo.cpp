/*
 * Builds the deletion record while the items still exist. AddItem clones an item and, for a photo
 * frame, notes its texts and cuts the clone's links to them; FindFrameEntry later leads from that
 * clone to the notes. The two vectors grow together or not at all. AddFreedNumber keeps its own
 * sorted list, independent of them.
 */
#include "layout/DeleteUndoInfo.h"

#include <algorithm>
#include <new>

#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/MacroStringItem.h"

IMPLEMENT_DYNAMIC(CDeleteUndoInfo, CUndoInfo)

DeletedItemEntry::DeletedItemEntry() = default;
DeletedItemEntry::~DeletedItemEntry() = default;

CDeleteUndoInfo::CDeleteUndoInfo() = default;
CDeleteUndoInfo::~CDeleteUndoInfo() = default;

namespace {

// For a missing text the outputs stay untouched, so the caller's entry keeps its defaults and had
// stays FALSE.
void CaptureText(const CMacroStringItem* text, RECT* rect, int* direction, std::string* name,
                 BOOL* had) {
  if (!text) return;
  *rect = text->GetRect(FALSE);
  *direction = text->GetDirection();
  *name = text->m_name;
  *had = TRUE;
}

}  // namespace

BOOL CDeleteUndoInfo::AddItem(int zIndex, const CLayoutItem* item) {
  if (!item) return FALSE;
  try {
    std::unique_ptr<CLayoutItem> clone = CLayoutManager::CloneItem(item);
    if (!clone) return FALSE;
    auto entry = std::make_unique<DeletedItemEntry>();
    std::unique_ptr<DeletedFrameEntry> frameEntry;
    if (item->IsKindOf(RUNTIME_CLASS(CInsertImageFrameItem))) {
      const auto* frame = static_cast<const CInsertImageFrameItem*>(item);
      frameEntry = std::make_unique<DeletedFrameEntry>();
      // This address stays valid when the unique_ptr is moved into the item entry below, since the
      // object itself does not move. FindFrameEntry relies on that.
      frameEntry->clone = clone.get();
      // The texts are read from the original frame, so they must still be alive when AddItem is
      // called.
      CaptureText(frame->GetDateItem(), &frameEntry->dateRect, &frameEntry->dateDirection,
                  &frameEntry->dateName, &frameEntry->hadDate);
      CaptureText(frame->GetExposureItem(), &frameEntry->exposureRect,
                  &frameEntry->exposureDirection, &frameEntry->exposureName,
                  &frameEntry->hadExposure);
      CaptureText(frame->GetFileNameItem(), &frameEntry->fileNameRect,
                  &frameEntry->fileNameDirection, &frameEntry->fileNameName,
                  &frameEntry->hadFileName);
      auto* copy = static_cast<CInsertImageFrameItem*>(clone.get());
      copy->SetDateItem(nullptr);
      copy->SetExposureItem(nullptr);
      copy->SetFileNameItem(nullptr);
    }
    // Reserve first so that neither push can fail after the other succeeded.
    m_items.reserve(m_items.size() + 1);
    if (frameEntry) m_frames.reserve(m_frames.size() + 1);
    entry->clone = std::move(clone);
    entry->zIndex = zIndex;
    m_items.push_back(std::move(entry));
    if (frameEntry) m_frames.push_back(std::move(frameEntry));
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
  return TRUE;
}

// With 2, 5, 9 stored, adding 5 returns 1 and changes nothing; adding 6 returns 2 and moves 9 to
// index 3. An index returned earlier can thus be outdated by a later insertion.
int CDeleteUndoInfo::AddFreedNumber(UINT number) {
  const auto at = std::lower_bound(m_freedNumbers.begin(), m_freedNumbers.end(), number);
  const int index = static_cast<int>(at - m_freedNumbers.begin());
  if (at != m_freedNumbers.end() && *at == number) return index;
  try {
    m_freedNumbers.insert(at, number);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return index;
}

const DeletedFrameEntry* CDeleteUndoInfo::FindFrameEntry(const CLayoutItem* clone) const {
  if (!clone) return nullptr;
  for (const auto& frame : m_frames)
    if (frame->clone == clone) return frame.get();
  return nullptr;
}
