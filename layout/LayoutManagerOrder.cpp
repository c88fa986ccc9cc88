// The z-order commands and the drop of items on the item list. Each works on the list in place
// and then compares the new order with the old one: only a real change replaces the undo record
// (by the old order) and tells the view; a command that moved nothing leaves the record alone.
#include <iterator>
#include <vector>

#include "layout/ChangeOrderUndoInfo.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutMessages.h"
#include "layout/LayoutServices.h"
#include "layout/MacroStringItem.h"
#include "layout/SelectionRules.h"

namespace {

using ItemList = std::list<std::unique_ptr<CLayoutItem>>;
using Node = ItemList::iterator;

// Every node from the head, as iterators (a splice keeps them valid).
std::vector<Node> NodesOf(ItemList& list) {
  std::vector<Node> nodes;
  nodes.reserve(list.size());
  for (Node it = list.begin(); it != list.end(); ++it) nodes.push_back(it);
  return nodes;
}

// A photo frame's existing linked texts; 0 for anything else.
int CountLinkedTexts(const CLayoutItem* item) {
  if (!item || !item->IsKindOf(RUNTIME_CLASS(CInsertImageFrameItem))) return 0;
  const auto* frame = static_cast<const CInsertImageFrameItem*>(item);
  return (frame->GetDateItem() ? 1 : 0) + (frame->GetExposureItem() ? 1 : 0) +
         (frame->GetFileNameItem() ? 1 : 0);
}

// node moved toward the head by one node per existing linked text of its photo frame (whose
// texts stand directly in front of it), so that the frame and its texts count as one.
Node OverLinkedTexts(ItemList& list, Node node) {
  for (int n = CountLinkedTexts(node->get()); n > 0 && node != list.begin(); --n) --node;
  return node;
}

}  // namespace

std::list<CLayoutItem*> CLayoutManager::GetItemOrder() const {
  std::list<CLayoutItem*> order;
  for (const auto& item : m_itemList) order.push_back(item.get());
  return order;
}

BOOL CLayoutManager::CommitOrderChange(std::list<CLayoutItem*> before) {
  if (before == GetItemOrder()) return FALSE;
  auto record = std::make_unique<CChangeOrderUndoInfo>();
  record->m_order = std::move(before);
  SetUndoInfo(std::move(record));
  SendLayoutChanged(kLayoutOrderChanged);
  SendLayoutChanged(kLayoutDocumentChanged);
  return TRUE;
}

BOOL CLayoutManager::BringToFront() {
  if (IsTracking()) return FALSE;
  std::list<CLayoutItem*> before = GetItemOrder();
  Node anchor = m_itemList.begin();
  while (anchor != m_itemList.end() && (!*anchor || IsInFrontMacroText(anchor->get()))) ++anchor;
  // From the tail up to the first item behind the in-front texts; each moved item lands before
  // the anchor and becomes the anchor, so the moved ones keep their order.
  std::vector<Node> nodes;
  for (Node it = anchor; it != m_itemList.end(); ++it) nodes.push_back(it);
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if (*it == anchor) break;
    if (!MovesWithSelection((*it)->get())) continue;
    m_itemList.splice(anchor, m_itemList, *it);
    anchor = *it;
  }
  CommitOrderChange(std::move(before));
  return TRUE;
}

BOOL CLayoutManager::SendToBack() {
  if (IsTracking()) return FALSE;
  std::list<CLayoutItem*> before = GetItemOrder();
  const BOOL dsc = IsDSCDocument();
  std::vector<Node> nodes = NodesOf(m_itemList);
  // A camera document keeps its back-most item (the camera frame) at the very back.
  const Node backMost = dsc && !nodes.empty() ? nodes.back() : m_itemList.end();
  for (Node node : nodes) {
    if (dsc && node == backMost) break;
    CLayoutItem* item = node->get();
    if (!item || IsInFrontMacroText(item) || !MovesWithSelection(item)) continue;
    m_itemList.splice(dsc ? backMost : m_itemList.end(), m_itemList, node);
  }
  CommitOrderChange(std::move(before));
  return TRUE;
}

BOOL CLayoutManager::BringForward() {
  if (IsTracking()) return FALSE;
  std::list<CLayoutItem*> before = GetItemOrder();
  Node blocker = m_itemList.end();
  Node it = m_itemList.begin();
  while (it != m_itemList.end()) {
    CLayoutItem* item = it->get();
    if (!item || IsInFrontMacroText(item)) {
      ++it;
      continue;
    }
    if (!item->IsSelected()) {
      blocker = it;
      ++it;
      continue;
    }
    if (!MovesWithSelection(item) || blocker == m_itemList.end()) {
      ++it;
      continue;
    }
    Node insertAt = blocker;
    const auto* frame = (*blocker)->IsKindOf(RUNTIME_CLASS(CInsertImageFrameItem))
                            ? static_cast<const CInsertImageFrameItem*>(blocker->get())
                            : nullptr;
    if (frame && !frame->IsMacroInFront()) insertAt = OverLinkedTexts(m_itemList, blocker);
    Node runEnd = it;
    while (runEnd != m_itemList.end() && *runEnd && !IsInFrontMacroText(runEnd->get()) &&
           MovesWithSelection(runEnd->get()))
      ++runEnd;
    m_itemList.splice(insertAt, m_itemList, it, runEnd);
    it = runEnd;
  }
  CommitOrderChange(std::move(before));
  return TRUE;
}

BOOL CLayoutManager::SendBackward() {
  if (IsTracking()) return FALSE;
  std::list<CLayoutItem*> before = GetItemOrder();
  if (m_itemList.empty()) return TRUE;
  const BOOL dsc = IsDSCDocument();
  const Node backMost = std::prev(m_itemList.end());
  Node blocker = m_itemList.end();
  // Walked from the tail as reverse positions; a node is never the end while walking.
  Node it = backMost;
  bool atHead = false;
  while (!atHead) {
    CLayoutItem* item = it->get();
    if (item && IsInFrontMacroText(item)) break;
    atHead = it == m_itemList.begin();
    Node next = atHead ? it : std::prev(it);
    if (!item) {
      it = next;
      continue;
    }
    if (!item->IsSelected()) {
      if (!(dsc && it == backMost)) blocker = it;
      it = next;
      continue;
    }
    if (!MovesWithSelection(item) || blocker == m_itemList.end()) {
      it = next;
      continue;
    }
    Node insertAfter = blocker;
    if ((*blocker)->IsKindOf(RUNTIME_CLASS(CMacroStringItem))) {
      const CLayoutItem* frame = static_cast<CMacroStringItem*>(blocker->get())->GetLinkedFrame();
      for (Node f = blocker; f != m_itemList.end(); ++f)
        if (f->get() == frame) {
          insertAfter = f;
          break;
        }
    }
    // The run: this item and the selected ones in front of it.
    Node runFirst = it;
    while (runFirst != m_itemList.begin()) {
      Node prev = std::prev(runFirst);
      if (!*prev || IsInFrontMacroText(prev->get()) || !MovesWithSelection(prev->get())) break;
      runFirst = prev;
    }
    atHead = runFirst == m_itemList.begin();
    next = atHead ? runFirst : std::prev(runFirst);
    m_itemList.splice(std::next(insertAfter), m_itemList, runFirst, std::next(it));
    it = next;
  }
  CommitOrderChange(std::move(before));
  return TRUE;
}

BOOL CLayoutManager::MoveSelectionBefore(CLayoutItem* target) {
  if (IsTracking()) return FALSE;
  if (!target) return SendToBack();
  Node node = m_itemList.begin();
  while (node != m_itemList.end() && node->get() != target) ++node;
  if (node == m_itemList.end()) return TRUE;
  if (target->IsKindOf(RUNTIME_CLASS(CInsertImageFrameItem))) {
    node = OverLinkedTexts(m_itemList, node);
  } else if (target->IsKindOf(RUNTIME_CLASS(CMacroStringItem))) {
    while (node != m_itemList.end() && IsInFrontMacroText(node->get())) ++node;
  }
  if (node == m_itemList.begin()) return BringToFront();

  std::list<CLayoutItem*> before = GetItemOrder();
  const bool targetSelected = node != m_itemList.end() && *node && (*node)->IsSelected();
  // Before the target while the walk has not met it; behind a selected target once it has,
  // each after the one moved before it.
  Node last = node;
  bool metTarget = false;
  for (Node walk : NodesOf(m_itemList)) {
    if (walk == node) {
      metTarget = true;
      continue;
    }
    CLayoutItem* item = walk->get();
    if (!item || !MovesWithSelection(item) || IsInFrontMacroText(item)) continue;
    if (metTarget && targetSelected) {
      m_itemList.splice(std::next(last), m_itemList, walk);
      last = walk;
    } else {
      m_itemList.splice(node, m_itemList, walk);
    }
  }
  CommitOrderChange(std::move(before));
  return TRUE;
}
