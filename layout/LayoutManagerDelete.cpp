// Deletion of the selection and the frame-number bookkeeping around it. The items to delete are
// collected before anything is freed: a photo frame takes its texts with it, and the texts
// stand in front of it, where a walk from the tail would go next.
#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

#include "layout/DeleteUndoInfo.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutMessages.h"
#include "layout/MacroStringItem.h"
#include "foundation/MessageFormat.h"

namespace {

CInsertImageFrameItem* AsFrame(CLayoutItem* item) {
  return item && item->IsKindOf(RUNTIME_CLASS(CInsertImageFrameItem))
             ? static_cast<CInsertImageFrameItem*>(item)
             : nullptr;
}

}  // namespace

BOOL CLayoutManager::CollectFreedFrameNumbers(CDeleteUndoInfo* record) const {
  if (!record) return FALSE;
  std::set<int> handled;
  for (const auto& item : m_itemList) {
    CInsertImageFrameItem* frame = AsFrame(item.get());
    if (!frame || !frame->IsSelected() || !handled.insert(frame->GetFrameNumber()).second)
      continue;
    const bool keptElsewhere =
        std::any_of(m_itemList.begin(), m_itemList.end(), [&](const auto& other) {
          const CInsertImageFrameItem* f = AsFrame(other.get());
          return f && !f->IsSelected() && f->GetFrameNumber() == frame->GetFrameNumber();
        });
    if (!keptElsewhere) record->AddFreedNumber(static_cast<UINT>(frame->GetFrameNumber()));
  }
  return TRUE;
}

BOOL CLayoutManager::CompactFrameNumbers(CDeleteUndoInfo* record) {
  if (!record) return FALSE;
  for (const auto& item : m_itemList) {
    CInsertImageFrameItem* frame = AsFrame(item.get());
    if (!frame) continue;
    const auto& freed = record->m_freedNumbers;
    const auto below = std::lower_bound(freed.begin(), freed.end(),
                                        static_cast<UINT>(std::max(frame->GetFrameNumber(), 0)));
    const int k = static_cast<int>(below - freed.begin());
    if (k <= 0) continue;
    frame->SetFrameNumber(frame->GetFrameNumber() - k);
    frame->m_name = FormatLocalizedText(m_strFrameNameFormat, {frame->GetFrameNumber()});
  }
  return TRUE;
}

BOOL CLayoutManager::DeleteRecorded(CLayoutItem* item, CDeleteUndoInfo* record) {
  const auto node = std::find_if(m_itemList.begin(), m_itemList.end(),
                                 [item](const auto& p) { return p.get() == item; });
  if (!item || node == m_itemList.end()) return FALSE;
  int z = static_cast<int>(std::distance(m_itemList.begin(), node));
  if (CInsertImageFrameItem* frame = AsFrame(item)) {
    // The index the frame has once its texts (in front of it) are gone.
    for (const CMacroStringItem* text :
         {frame->GetDateItem(), frame->GetExposureItem(), frame->GetFileNameItem()})
      if (text && std::any_of(m_itemList.begin(), node,
                              [text](const auto& p) { return p.get() == text; }))
        --z;
  }
  if (record) record->AddItem(z, item);
  if (CInsertImageFrameItem* frame = AsFrame(item)) frame->RemoveLinkedItems(&m_itemList);
  m_itemList.erase(node);
  // The pressed item or a tracker may have pointed to the deleted item or one of its texts.
  DropStaleReferences();
  return TRUE;
}

BOOL CLayoutManager::DeleteSelection() {
  if (IsTracking()) return FALSE;
  // Collected first, from the tail; macro texts go only with their frame.
  std::vector<CLayoutItem*> doomed;
  for (auto it = m_itemList.rbegin(); it != m_itemList.rend(); ++it) {
    CLayoutItem* item = it->get();
    if (item && item->IsSelected() && !item->IsKindOf(RUNTIME_CLASS(CMacroStringItem)))
      doomed.push_back(item);
  }
  // Nothing to delete: the record of the last real change stays.
  if (doomed.empty()) return TRUE;
  ClearUndoInfo();
  auto record = std::make_unique<CDeleteUndoInfo>();
  CollectFreedFrameNumbers(record.get());
  for (CLayoutItem* item : doomed) DeleteRecorded(item, record.get());
  CompactFrameNumbers(record.get());
  SetUndoInfo(std::move(record));
  SendLayoutChanged(kLayoutItemsChanged);
  SendLayoutChanged(kLayoutDocumentChanged);
  SetToolBoxCurrentItem(nullptr);
  return TRUE;
}
