// Undo: applies the one record and leaves the record of the opposite change, so a second Undo
// redoes. Additions and deletions are replaced by a record of the other kind; the change records
// exchange their values with the items' in place and stay.
//
// Every item a record points to is looked up in the list before it is touched; a record of
// which nothing is found any more can never apply and is discarded without a change.
#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

#include "foundation/MessageFormat.h"
#include "foundation/ModalServices.h"
#include "layout/AddUndoInfo.h"
#include "layout/BackgroundImageFrameItem.h"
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
#include "layout/ItemDirection.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutMessages.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"

namespace {

// The runtime class is checked before the static_cast, so null and items of other classes both
// give null and callers need test only the result.
CInsertImageFrameItem* AsFrame(CLayoutItem* item) {
  return item && item->IsKindOf(RUNTIME_CLASS(CInsertImageFrameItem))
             ? static_cast<CInsertImageFrameItem*>(item)
             : nullptr;
}

// The entry of each item of the list that has one, in list order.
template <typename Entry, typename Item>
std::vector<Entry*> EntriesInList(const std::list<std::unique_ptr<CLayoutItem>>& list,
                                  const std::vector<std::unique_ptr<Entry>>& entries,
                                  Item* Entry::*member) {
  // The pointers in the entries are compared, not followed, so an entry whose item has been
  // deleted does no harm and is simply left out. Callers may dereference the item of each entry
  // they get back. An empty result tells them the record is stale.
  std::vector<Entry*> found;
  for (const auto& item : list)
    for (const auto& entry : entries)
      if (item && static_cast<CLayoutItem*>(entry.get()->*member) == item.get())
        found.push_back(entry.get());
  return found;
}

// Puts item into the list; AddItem takes it only when it answers TRUE. The item, or null.
template <typename T>
T* Adopt(CLayoutManager& manager, int position, std::unique_ptr<T> item) {
  // The raw pointer is taken first because release() empties the owner. When AddItem refuses, the
  // unique_ptr still owns the item and destroys it on return, so the caller must drop its own
  // pointer as well.
  T* raw = item.get();
  if (!manager.AddItem(position, raw)) return nullptr;
  item.release();
  return raw;
}

}  // namespace

// Chooses the handler by the record's dynamic type. A handler answers TRUE once it has applied the
// record and left its opposite in place, FALSE when nothing could be applied. The handlers for
// additions and deletions install a new record, so the local pointer must not be used after they
// return.
BOOL CLayoutManager::Undo() {
  CUndoInfo* record = m_pUndoInfo.get();
  // During a drag nothing is undone and the record stays for later.
  if (!record || IsTracking()) return FALSE;
  CWaitCursor wait;
  BOOL applied = FALSE;
  if (auto* add = dynamic_cast<CAddUndoInfo*>(record)) {
    // An empty addition leaves by this return, so unlike a handler's FALSE it does not clear the
    // record.
    if (add->m_items.empty()) return FALSE;
    applied = UndoAddition(add);
  } else if (auto* del = dynamic_cast<CDeleteUndoInfo*>(record)) {
    applied = UndoDeletion(del);
  } else if (auto* order = dynamic_cast<CChangeOrderUndoInfo*>(record)) {
    applied = UndoOrder(order);
  } else if (auto* state = dynamic_cast<CChangeStateUndoInfo*>(record)) {
    applied = UndoState(state);
  } else if (auto* rect = dynamic_cast<CChangeRectUndoInfo*>(record)) {
    applied = UndoRect(rect);
  } else if (auto* line = dynamic_cast<CChangeLineUndoInfo*>(record)) {
    applied = UndoLine(line);
  } else if (auto* text = dynamic_cast<CChangeStringUndoInfo*>(record)) {
    applied = UndoString(text);
  } else if (auto* picture = dynamic_cast<CChangeImageFrameUndoInfo*>(record)) {
    applied = UndoImageFrame(picture);
  } else if (auto* frames = dynamic_cast<CChangeInsertImageFrameUndoInfo*>(record)) {
    applied = UndoInsertImageFrame(frames);
  } else if (auto* macros = dynamic_cast<CChangeMacroStringUndoInfo*>(record)) {
    applied = UndoMacroString(macros);
  } else {
    return FALSE;
  }
  // A handler that fails will fail the same way next time, so its record is dropped and no change
  // is announced.
  if (!applied) {
    ClearUndoInfo();
    return FALSE;
  }
  SendLayoutChanged(kLayoutItemsChanged);
  SendLayoutChanged(kLayoutDocumentChanged, 1);
  return TRUE;
}

BOOL CLayoutManager::UndoAddition(CAddUndoInfo* record) {
  auto inRecord = [record](const CLayoutItem* item) {
    return std::find(record->m_items.begin(), record->m_items.end(), item) !=
           record->m_items.end();
  };
  // Collected first, from the tail: what to delete. Texts go with their frame.
  std::vector<CLayoutItem*> doomed;
  // Texts are left out here because deleting them on their own as well as with their frame would
  // handle them twice. Reading m_itemList rather than the record also passes over items that are
  // no longer there.
  for (auto it = m_itemList.rbegin(); it != m_itemList.rend(); ++it)
    if (*it && inRecord(it->get()) && !(*it)->IsKindOf(RUNTIME_CLASS(CMacroStringItem)))
      doomed.push_back(it->get());
  // Reached when nothing but texts, or nothing at all, is left of the addition; Undo then discards
  // the record.
  if (doomed.empty()) return FALSE;

  // Drawn or pasted items took numbers the page had free (or shares with frames already
  // there): the page goes back to what it was, its own frames keeping their numbers, and the
  // redo renumbers nothing either. Only a deletion done again frees and closes up its numbers.
  auto inverse = std::make_unique<CDeleteUndoInfo>();
  // These numbers come from a deletion that was undone, where UndoDeletion copied them into the
  // addition record. Handing them on lets the next undo open the same gaps again.
  for (UINT n : record->m_freedNumbers) inverse->AddFreedNumber(n);
  for (CLayoutItem* item : doomed) {
    record->m_items.remove(item);
    // The frame is asked for its texts before DeleteRecorded runs, while the frame is still there
    // to name them.
    if (CInsertImageFrameItem* frame = AsFrame(item))
      for (CLayoutItem* text : {static_cast<CLayoutItem*>(frame->GetDateItem()),
                                static_cast<CLayoutItem*>(frame->GetExposureItem()),
                                static_cast<CLayoutItem*>(frame->GetFileNameItem())})
        if (text) record->m_items.remove(text);
    DeleteRecorded(item, inverse.get());
  }
  CompactFrameNumbers(inverse.get());
  SetUndoInfo(std::move(inverse));
  // The item list may have shown one of them as its current item.
  SetToolBoxCurrentItem(nullptr);
  return TRUE;
}

BOOL CLayoutManager::UndoDeletion(CDeleteUndoInfo* record) {
  if (record->m_items.empty()) return FALSE;
  // Opens the gaps before any deleted item returns, so that returning frames are not shifted
  // themselves. If frame 2 of 1, 2, 3 was deleted and the last one closed up to 2, n = 2 moves it
  // back to 3 and leaves 2 for the old frame. Each further number is tested against the numbers as
  // already shifted.
  for (UINT n : record->m_freedNumbers)
    for (const auto& item : m_itemList) {
      CInsertImageFrameItem* frame = AsFrame(item.get());
      if (!frame || frame->GetFrameNumber() < static_cast<int>(n)) continue;
      frame->SetFrameNumber(frame->GetFrameNumber() + 1);
      // The name is built from the number, so it has to be made anew with it.
      frame->m_name = FormatLocalizedText(m_strFrameNameFormat, {frame->GetFrameNumber()});
    }
  auto inverse = std::make_unique<CAddUndoInfo>();
  // Passed on so that deleting the items again can close the same gaps.
  inverse->m_freedNumbers = record->m_freedNumbers;
  // Works from the last entry back to the first, so each zIndex is applied with the later entries
  // already in the list. If two neighbours were both recorded at 0, the second returns first and
  // the first then goes in front of it.
  for (auto it = record->m_items.rbegin(); it != record->m_items.rend(); ++it) {
    DeletedItemEntry& entry = **it;
    // The pointer is kept and the text entry looked up before the move, which leaves entry.clone
    // empty.
    CLayoutItem* clone = entry.clone.get();
    const DeletedFrameEntry* texts = record->FindFrameEntry(clone);
    // A refused clone is already destroyed, so it must not be listed in the inverse record.
    if (!Adopt(*this, entry.zIndex, std::move(entry.clone))) continue;
    inverse->m_items.push_back(clone);
    CInsertImageFrameItem* frame = AsFrame(clone);
    // Items other than frames, and frames without a text entry, are complete at this point.
    if (!frame || !texts) continue;
    struct Remade {
      BOOL had;
      int kind;
      const RECT* rect;
      int direction;
      const std::string* name;
      void (CInsertImageFrameItem::*link)(CMacroStringItem*);
    };
    // The order matters, since each text is inserted at the same position and pushes the earlier
    // ones back. With zIndex 3 the frame stands at 3; file name, exposure and date follow at 3 in
    // turn, which ends as date 3, exposure 4, file name 5, frame 6.
    const Remade remade[] = {
        {texts->hadFileName, CMacroStringItem::kFileName, &texts->fileNameRect,
         texts->fileNameDirection, &texts->fileNameName, &CInsertImageFrameItem::SetFileNameItem},
        {texts->hadExposure, CMacroStringItem::kExposure, &texts->exposureRect,
         texts->exposureDirection, &texts->exposureName, &CInsertImageFrameItem::SetExposureItem},
        {texts->hadDate, CMacroStringItem::kDateTime, &texts->dateRect, texts->dateDirection,
         &texts->dateName, &CInsertImageFrameItem::SetDateItem},
    };
    for (const Remade& r : remade) {
      if (!r.had) continue;
      auto text = std::make_unique<CMacroStringItem>();
      text->SetKind(r.kind);
      // The text points to its frame here; the frame's pointer to the text is set only after the
      // list has accepted the text, so a refusal leaves no dangling link.
      text->SetLinkedFrame(frame);
      text->SetRect(r.rect);
      text->SetDirection(r.direction);
      text->m_name = *r.name;
      text->SetHidden(FALSE);
      text->SetSelected(frame->IsSelected());
      text->SetVisible(frame->IsVisible());
      // Texts kept in front go to the head, where the order commands expect them.
      CMacroStringItem* raw =
          Adopt(*this, frame->IsMacroInFront() ? 0 : entry.zIndex, std::move(text));
      if (!raw) continue;
      (frame->*r.link)(raw);
      // The texts are listed along with the frame, so that the next undo recognises them as part
      // of the same addition.
      inverse->m_items.push_back(raw);
    }
  }
  // Comes last because the loops above still read the old record, which this call replaces.
  SetUndoInfo(std::move(inverse));
  return TRUE;
}

// Rebuilds the list in the recorded order and stores the order it replaces, which makes the next
// undo the redo.
BOOL CLayoutManager::UndoOrder(CChangeOrderUndoInfo* record) {
  // The record must hold exactly the list's items; anything else is a stale record.
  std::vector<CLayoutItem*> mine, theirs(record->m_order.begin(), record->m_order.end());
  for (const auto& item : m_itemList) mine.push_back(item.get());
  // Sorted copies are compared, so only membership counts: A, B, C matches C, A, B but not A, B.
  // The unsorted mine is kept as the present order for the record.
  std::vector<CLayoutItem*> a = mine, b = theirs;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  if (a != b) return FALSE;
  std::list<std::unique_ptr<CLayoutItem>> reordered;
  for (CLayoutItem* item : record->m_order) {
    const auto node = std::find_if(m_itemList.begin(), m_itemList.end(),
                                   [item](const auto& p) { return p.get() == item; });
    // Splicing moves the node itself, so items keep their addresses and owner. The search cannot
    // fail, because both sides were just found to hold the same pointers.
    reordered.splice(reordered.end(), m_itemList, node);
  }
  // All nodes have been moved out by now, so the swap leaves an empty list behind.
  m_itemList.swap(reordered);
  record->m_order.assign(mine.begin(), mine.end());
  return TRUE;
}

// Exchanges visibility item by item. Entries whose items are gone are skipped, and the rest still
// apply.
BOOL CLayoutManager::UndoState(CChangeStateUndoInfo* record) {
  const auto entries = EntriesInList(m_itemList, record->m_entries, &StateEntry::item);
  for (StateEntry* e : entries) {
    const BOOL now = e->item->IsVisible();
    e->item->SetVisible(e->visible);
    e->visible = now;
  }
  // FALSE only when no entry matched, which makes Undo discard the record; the other exchanging
  // handlers follow the same rule.
  return entries.empty() ? FALSE : TRUE;
}

// Exchanges rectangle and direction for any item, the fixed aspect for backgrounds only and the
// aspect ratio for frames only. For other items the two extra values are stored as FALSE and 0 and
// are not applied.
BOOL CLayoutManager::UndoRect(CChangeRectUndoInfo* record) {
  const auto entries = EntriesInList(m_itemList, record->m_entries, &RectEntry::item);
  for (RectEntry* e : entries) {
    CLayoutItem* item = e->item;
    auto* background = item->IsKindOf(RUNTIME_CLASS(CBackgroundImageFrameItem))
                           ? static_cast<CBackgroundImageFrameItem*>(item)
                           : nullptr;
    CInsertImageFrameItem* frame = AsFrame(item);
    // All present values are read before the first setter runs, and the entry is overwritten only
    // after its values have been applied; otherwise one side of the exchange would be lost.
    const RECT rect = item->GetRect(FALSE);
    const int direction = GetItemDirection(item);
    const BOOL aspectFixed = background ? background->IsAspectFixed() : FALSE;
    const int aspectRatio = frame ? frame->GetAspectRatio() : 0;
    item->SetRect(&e->rectangle);
    SetItemDirection(item, e->direction);
    if (background) background->SetAspectFixed(e->aspectFixed);
    if (frame) frame->SetAspectRatio(e->aspectRatio);
    e->rectangle = rect;
    e->direction = direction;
    e->aspectFixed = aspectFixed;
    e->aspectRatio = aspectRatio;
  }
  return entries.empty() ? FALSE : TRUE;
}

BOOL CLayoutManager::UndoLine(CChangeLineUndoInfo* record) {
  const auto entries = EntriesInList(m_itemList, record->m_entries, &LineEntry::item);
  for (LineEntry* e : entries) {
    CLineItem* line = e->item;
    // Rectangle and width are both taken unscaled, so an exchange does not depend on the zoom at
    // the moment of undoing.
    const RECT rect = line->GetRect(FALSE);
    const COLORREF color = line->GetColor();
    const int width = line->GetWidth(FALSE);
    line->SetRect(&e->rect);
    line->SetColor(e->color);
    line->SetWidth(e->width);
    e->rect = rect;
    e->color = color;
    e->width = width;
  }
  return entries.empty() ? FALSE : TRUE;
}

BOOL CLayoutManager::UndoString(CChangeStringUndoInfo* record) {
  const auto entries = EntriesInList(m_itemList, record->m_entries, &StringEntry::item);
  for (StringEntry* e : entries) {
    CStringItem* item = e->item;
    // Gathers the item's present state in a second entry, which replaces the recorded one as a
    // whole once its values have been applied.
    StringEntry now;
    now.rect = item->GetRect(FALSE);
    now.text = item->GetText();
    item->GetLogFont(&now.font);
    now.textColor = item->GetTextColor();
    now.shadowOffset = item->GetShadowOffset();
    now.shadowColor = item->GetShadowColor();
    now.shadow = item->HasShadow();
    now.backColor = item->GetBackColor();
    now.background = item->HasBackground();
    now.vertical = item->IsVerticalWriting();
    now.direction = GetItemDirection(item);
    item->SetRect(&e->rect);
    // The item's name is kept equal to its text, so both are restored from the same string.
    item->m_name = e->text;
    item->SetText(e->text);
    item->SetLogFont(&e->font);
    item->SetTextColor(e->textColor);
    item->SetShadowOffset(e->shadowOffset);
    item->SetShadowColor(e->shadowColor);
    item->SetShadow(e->shadow);
    item->SetBackColor(e->backColor);
    item->SetBackground(e->background);
    item->SetVerticalWriting(e->vertical);
    SetItemDirection(item, e->direction);
    // The new entry starts without its item; left unset, the next undo would not find it in the
    // list.
    now.item = item;
    *e = std::move(now);
  }
  return entries.empty() ? FALSE : TRUE;
}

// Exchanges the whole object instead of single values: a clone of the former picture takes the
// present one's place in the list, and the present one becomes the former picture of the record.
BOOL CLayoutManager::UndoImageFrame(CChangeImageFrameUndoInfo* record) {
  if (!record->m_pItem || !record->m_pFormer) return FALSE;
  const auto node = std::find_if(m_itemList.begin(), m_itemList.end(), [record](const auto& p) {
    return p.get() == record->m_pItem;
  });
  if (node == m_itemList.end()) return FALSE;
  // A clone goes into the list, so until it exists neither list nor record has been touched and a
  // failure can simply return.
  std::unique_ptr<CLayoutItem> copy = CloneItem(record->m_pFormer.get());
  if (!copy) return FALSE;
  auto* picture = static_cast<CImageFrameItem*>(copy.get());
  // Visibility is not part of this undo, so the copy takes over what the present item has.
  picture->SetVisible((*node)->IsVisible());
  PushPageSettings(picture);
  // Texts point back to their frame, and that is now the copy, so each is linked to it and follows
  // its selection and visibility.
  if (CInsertImageFrameItem* frame = AsFrame(picture))
    for (CMacroStringItem* text :
         {frame->GetDateItem(), frame->GetExposureItem(), frame->GetFileNameItem()})
      if (text) {
        text->SetLinkedFrame(frame);
        text->SetSelected(frame->IsSelected());
        text->SetVisible(frame->IsVisible());
      }
  std::unique_ptr<CLayoutItem> replaced = std::move(*node);
  *node = std::move(copy);
  // The record must name the item now in the list, or the next undo would search for one that has
  // left it.
  record->m_pItem = picture;
  // The replaced picture is owned by the record from here on, and the former one is destroyed.
  record->m_pFormer.reset(static_cast<CImageFrameItem*>(replaced.release()));
  // The replaced item has left the list: neither the page nor the item list may keep it.
  DropStaleReferences();
  SetToolBoxCurrentItem(nullptr);
  return TRUE;
}

// Exchanges used range, rotation and placement of each frame that is still in the list.
BOOL CLayoutManager::UndoInsertImageFrame(CChangeInsertImageFrameUndoInfo* record) {
  const auto entries = EntriesInList(m_itemList, record->m_entries, &FrameImageEntry::frame);
  for (FrameImageEntry* e : entries) {
    CInsertImageFrameItem* frame = e->frame;
    const RECT used = frame->GetUsedRange();
    const int rotation = frame->GetRotation();
    const int placement = frame->GetPlacement();
    frame->SetUsedRange(&e->usedRange);
    frame->SetRotation(e->rotation);
    frame->SetPlacement(e->placement);
    e->usedRange = used;
    e->rotation = rotation;
    e->placement = placement;
  }
  return entries.empty() ? FALSE : TRUE;
}

// Exchanges a frame's text settings and the texts themselves. The entry holds clones of the texts,
// an empty pointer meaning that the frame had none of that kind, so undoing may update, create or
// delete texts in the list.
BOOL CLayoutManager::UndoMacroString(CChangeMacroStringUndoInfo* record) {
  const auto entries = EntriesInList(m_itemList, record->m_entries, &MacroEntry::frame);
  bool removed = false;
  for (MacroEntry* e : entries) {
    CInsertImageFrameItem* frame = e->frame;
    MacroEntry now;
    struct Kind {
      std::unique_ptr<CMacroStringItem> MacroEntry::*copy;
      CMacroStringItem* (CInsertImageFrameItem::*get)() const;
      void (CInsertImageFrameItem::*set)(CMacroStringItem*);
    };
    // Ties each kind's copy in the entry to the frame's getter and setter. The sequence is also
    // used below to place new texts.
    const Kind kinds[] = {
        {&MacroEntry::date, &CInsertImageFrameItem::GetDateItem,
         &CInsertImageFrameItem::SetDateItem},
        {&MacroEntry::exposure, &CInsertImageFrameItem::GetExposureItem,
         &CInsertImageFrameItem::SetExposureItem},
        {&MacroEntry::fileName, &CInsertImageFrameItem::GetFileNameItem,
         &CInsertImageFrameItem::SetFileNameItem},
    };
    // Clones are taken before anything changes, as the live texts are overwritten or erased
    // further down.
    for (const Kind& k : kinds)
      if (CMacroStringItem* text = (frame->*k.get)())
        (now.*k.copy).reset(static_cast<CMacroStringItem*>(CloneItem(text).release()));
    now.frame = frame;
    now.showExposureTime = frame->GetShowExposureTime();
    now.showFNumber = frame->GetShowFNumber();
    now.showIsoSpeed = frame->GetShowIsoSpeed();
    now.showCameraName = frame->GetShowCameraName();
    now.showFlash = frame->GetShowFlash();
    now.fullPathFileName = frame->GetFullPathFileName();
    now.fontName = frame->GetFontName();
    now.fontFace = frame->GetFontFace();
    now.fontSize = frame->GetFontSize();
    now.fontColor = frame->GetFontColor();
    now.macroInFront = frame->IsMacroInFront();

    // The settings go first because the placing of new texts below reads IsMacroInFront and needs
    // the restored value.
    frame->SetShowExposureTime(e->showExposureTime);
    frame->SetShowFNumber(e->showFNumber);
    frame->SetShowIsoSpeed(e->showIsoSpeed);
    frame->SetShowCameraName(e->showCameraName);
    frame->SetShowFlash(e->showFlash);
    frame->SetFullPathFileName(e->fullPathFileName);
    frame->SetFontName(e->fontName);
    frame->SetFontFace(e->fontFace);
    frame->SetFontSize(e->fontSize);
    frame->SetFontColor(e->fontColor);
    frame->SetMacroInFront(e->macroInFront);

    struct Added {
      std::unique_ptr<CMacroStringItem> text;
      void (CInsertImageFrameItem::*set)(CMacroStringItem*);
      std::size_t kind;  // index into kinds
    };
    // New texts are held back until every kind has been updated or erased, so that their positions
    // are worked out on the settled list.
    std::vector<Added> added;
    for (const Kind& k : kinds) {
      const std::unique_ptr<CMacroStringItem>& former = e->*k.copy;
      CMacroStringItem* current = (frame->*k.get)();
      if (former) {
        if (current) {
          // A text that exists on both sides is changed in place, so it keeps its address and its
          // position in the list.
          current->CopyFrom(*former);
          PushPageSettings(current);
        } else {
          std::unique_ptr<CMacroStringItem> text(
              static_cast<CMacroStringItem*>(CloneItem(former.get()).release()));
          // Without memory for the clone this kind is skipped and the others still go on.
          if (!text) continue;
          PushPageSettings(text.get());
          added.push_back(Added{std::move(text), k.set,
                                static_cast<std::size_t>(&k - kinds)});
        }
      } else if (current) {
        (frame->*k.set)(nullptr);
        EraseItem(current);
        removed = true;
      }
    }
    for (Added& a : added) {
      a.text->SetSelected(frame->IsSelected());
      a.text->SetVisible(frame->IsVisible());
      // In front of the frame and of its texts of the later kinds, so that they stand in the
      // order date, exposure, file name, frame, as the information dialog puts them.
      int position = frame->IsMacroInFront() ? 0 : GetItemIndex(frame);
      // Starts from the frame's index and moves ahead of any later kind. With exposure at 3, file
      // name at 4 and the frame at 5, a new date goes to 3. If all three are new and the frame is
      // at 5, they land at 5, 6 and 7 in turn, with the frame behind them.
      if (!frame->IsMacroInFront())
        for (std::size_t later = a.kind + 1; later < std::size(kinds); ++later)
          if (const CMacroStringItem* text = (frame->*kinds[later].get)()) {
            const int at = GetItemIndex(text);
            // A negative index is not a position and is ignored.
            if (at >= 0 && at < position) position = at;
          }
      // The frame learns of the text only if the list took it.
      if (CMacroStringItem* text = Adopt(*this, position, std::move(a.text)))
        (frame->*a.set)(text);
    }
    *e = std::move(now);
  }
  if (removed) SetToolBoxCurrentItem(nullptr);
  return entries.empty() ? FALSE : TRUE;
}

// A clone or copied text can carry the zoom, orientation and thumbnail values of the time it was
// recorded; this gives it the page's present ones.
void CLayoutManager::PushPageSettings(CLayoutItem* item) const {
  item->SetZoom(GetZoom());
  item->SetOrientation(GetOrientation());
  item->SetThumbnailRect(&m_rcThumbnail);
  item->SetThumbnailScale(m_fThumbnailScale);
}

// The list owns its items, so this destroys the item and the caller's pointer is dead afterwards.
// Links from a frame must be cleared before the call, as UndoMacroString does.
void CLayoutManager::EraseItem(CLayoutItem* item) {
  // Straight off the list: the record being applied stays (it points to frames only).
  m_itemList.remove_if([item](const auto& p) { return p.get() == item; });
  DropStaleReferences();
}
