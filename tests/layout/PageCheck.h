/*
 * Returns the first broken rule it meets as a short phrase, or an empty string when it finds none,
 * and changes nothing on the page. It first gathers the addresses of the list's items in a set;
 * the later steps ask that set whether a pointer still leads into the list, so it has to be
 * complete before they run. PageIsSound turns the phrase into the failure message of a test.
 */
#pragma once
// What must hold of a page between any two commands: each item once in the list, every link
// between a frame and its texts pointing both ways into the list, the undo record pointing only
// to items the list still holds (its copies aside, which it owns), and the pressed item and the
// trackers pointing only into the list. Free of the test framework, so that the fuzz targets
// check the same.
#include <set>
#include <string>

#include "layout/AddUndoInfo.h"
#include "layout/ChangeImageFrameUndoInfo.h"
#include "layout/ChangeInsertImageFrameUndoInfo.h"
#include "layout/ChangeLineUndoInfo.h"
#include "layout/ChangeMacroStringUndoInfo.h"
#include "layout/ChangeOrderUndoInfo.h"
#include "layout/ChangeRectUndoInfo.h"
#include "layout/ChangeStateUndoInfo.h"
#include "layout/ChangeStringUndoInfo.h"
#include "layout/DeleteUndoInfo.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/MacroStringItem.h"

namespace pagetest {

// What is wrong with the page; empty when it is sound.
inline std::string PageFault(const CLayoutManager& manager) {
  std::set<const CLayoutItem*> items;
  for (const auto& item : manager.m_itemList) {
    if (!item) return std::string() + "null entry";
    // The list owns its items through unique_ptr, so an item entered twice would also be deleted
    // twice.
    if (!items.insert(item.get()).second)
      return std::string() + "item twice: " + item->m_name;
  }
  // Only the address is compared and nothing is read through it, so a pointer to a deleted item
  // can be asked about. It passes through void*, so a pointer to a derived class matches only
  // while CLayoutItem lies at the start of the object.
  auto inList = [&](const void* p) { return items.count(static_cast<const CLayoutItem*>(p)) > 0; };
  // Texts kept in front form one run at the head.
  bool inFrontRun = true;
  for (const auto& item : manager.m_itemList) {
    const auto* text = dynamic_cast<const CMacroStringItem*>(item.get());
    const bool inFront = text && text->GetLinkedFrame() && text->GetLinkedFrame()->IsMacroInFront();
    // The flag drops at the first item that is not such a text and never rises again. M1 M2 F A
    // passes; in M1 F M2 it drops at F, and M2 is reported.
    if (inFront && !inFrontRun)
      return std::string() + "a text kept in front stands behind other items";
    inFrontRun = inFrontRun && inFront;
  }
  for (const auto& item : manager.m_itemList) {
    if (item->IsKindOf(RUNTIME_CLASS(CMacroStringItem))) {
      const auto* text = static_cast<const CMacroStringItem*>(item.get());
      const CInsertImageFrameItem* frame = text->GetLinkedFrame();
      if (!frame || !inList(frame))
        return std::string() + "text without its frame in the list";
      // One of the three slots is enough; the text's kind is not compared with the slot.
      if (frame->GetDateItem() != text && frame->GetExposureItem() != text &&
          frame->GetFileNameItem() != text)
        return std::string() + "frame does not link back to its text";
    }
    if (item->IsKindOf(RUNTIME_CLASS(CInsertImageFrameItem))) {
      const auto* frame = static_cast<const CInsertImageFrameItem*>(item.get());
      // An empty slot is allowed. The list is asked before the text is read, so a lost text is not
      // dereferenced; the way back also catches two frames that claim one text.
      for (const CMacroStringItem* text :
           {frame->GetDateItem(), frame->GetExposureItem(), frame->GetFileNameItem()})
        if (text && (!inList(text) || text->GetLinkedFrame() != frame))
          return std::string() + "frame " + frame->m_name + " links a lost text";
    }
  }

  // Without a record each dynamic_cast below gives null and the whole chain is passed over.
  const CUndoInfo* record = manager.m_pUndoInfo.get();
  auto stale = [](const char* kind) {
    return std::string() + kind + " record points to an item not in the list";
  };
  if (const auto* r = dynamic_cast<const CAddUndoInfo*>(record)) {
    for (const CLayoutItem* p : r->m_items)
      if (!inList(p)) return stale("addition");
  } else if (const auto* r = dynamic_cast<const CChangeOrderUndoInfo*>(record)) {
    // The sizes must agree too: a record of three items against a list of four is stale even if
    // each of its pointers is good.
    if (r->m_order.size() != items.size()) return stale("order");
    for (const CLayoutItem* p : r->m_order)
      if (!inList(p)) return stale("order");
  } else if (const auto* r = dynamic_cast<const CChangeStateUndoInfo*>(record)) {
    for (const auto& e : r->m_entries)
      if (!inList(e->item)) return stale("state");
  } else if (const auto* r = dynamic_cast<const CChangeRectUndoInfo*>(record)) {
    for (const auto& e : r->m_entries)
      if (!inList(e->item)) return stale("rectangle");
  } else if (const auto* r = dynamic_cast<const CChangeLineUndoInfo*>(record)) {
    for (const auto& e : r->m_entries)
      if (!inList(e->item)) return stale("line");
  } else if (const auto* r = dynamic_cast<const CChangeStringUndoInfo*>(record)) {
    for (const auto& e : r->m_entries)
      if (!inList(e->item)) return stale("string");
  } else if (const auto* r = dynamic_cast<const CChangeImageFrameUndoInfo*>(record)) {
    if (!inList(r->m_pItem)) return stale("picture");
  } else if (const auto* r = dynamic_cast<const CChangeInsertImageFrameUndoInfo*>(record)) {
    for (const auto& e : r->m_entries)
      if (!inList(e->frame)) return stale("frame picture");
  } else if (const auto* r = dynamic_cast<const CChangeMacroStringUndoInfo*>(record)) {
    for (const auto& e : r->m_entries)
      if (!inList(e->frame)) return stale("text settings");
  } else if (const auto* r = dynamic_cast<const CDeleteUndoInfo*>(record)) {
    for (const auto& e : r->m_items) {
      // The test is reversed here: the record owns its copies, so one that also stood in the list
      // would have two owners.
      if (!e->clone || inList(e->clone.get()))
        return std::string() + "deletion record copy is in the list";
      if (e->clone->IsKindOf(RUNTIME_CLASS(CInsertImageFrameItem))) {
        const auto* copy = static_cast<const CInsertImageFrameItem*>(e->clone.get());
        if (copy->GetDateItem() || copy->GetExposureItem() || copy->GetFileNameItem())
          return std::string() + "deleted frame copy still links texts";
      }
    }
  }
  if (manager.m_pPressItem && !inList(manager.m_pPressItem))
    return "the pressed item is not in the list";
  if (manager.m_pResizeTracker && manager.m_pResizeTracker->GetTarget() &&
      !inList(manager.m_pResizeTracker->GetTarget()))
    return "the resize tracker's target is not in the list";
  // An empty slot and a tracker without a target are both sound.
  for (const auto& tracker : manager.m_trackers)
    if (tracker && tracker->GetTarget() && !inList(tracker->GetTarget()))
      return "a move tracker's target is not in the list";
  return std::string();
}

}  // namespace pagetest
