// Cut, Copy and Paste of the selected items through the system clipboard, in the layout's
// private format.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Folders.h"
#include "foundation/MessageFormat.h"
#include "foundation/ModalServices.h"
#include "foundation/TempFolders.h"
#include "foundation/TempTrouble.h"
#include "foundation/Units.h"
#include "layout/AddUndoInfo.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutClipboard.h"
#include "layout/LayoutClipboardStream.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutMessages.h"
#include "layout/LayoutServices.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/PictureLoadMessage.h"
#include "platform/Archive.h"
#include "platform/FsFind.h"
#include "platform/Geometry.h"

namespace {

constexpr int kMostLines = 20;
constexpr int kMostOtherItems = 20;
constexpr int kMessageTooManyItems = 157;
constexpr int kMessageCameraFrame = 241;

// An item that sticks out of the printable rectangle is fitted into it at its top-left
// corner, shrunk only when too large; a line stays a line of its former axis, its width taken
// from the fitted thickness. Another program may hand corners over in either order: the fit
// takes the rectangle they span.
void FitPastedItem(CLayoutItem* item, const RECT& printable) {
  RECT r = CLayoutManager::GetItemBounds(*item);
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.bottom < r.top) std::swap(r.top, r.bottom);
  const RECT inside{printable.left, printable.top, printable.right + 1, printable.bottom + 1};
  if (PtInRect(&inside, POINT{r.left, r.top}) && PtInRect(&inside, POINT{r.right, r.bottom})) return;
  RECT fitted;
  FitRectInRect(&fitted, printable, r, FALSE, FALSE);
  if (auto* line = dynamic_cast<CLineItem*>(item)) {
    const bool vertical = line->IsVertical() != FALSE;
    const LONG thickness = vertical ? fitted.right - fitted.left : fitted.bottom - fitted.top;
    line->SetWidth(std::max<LONG>((thickness + 1) / 5 * 5, 1));
    // A line fitted down to no length keeps a dot of it, so it stays the line it was and does
    // not turn into one across, as thick as the page.
    if (vertical) {
      fitted.right = fitted.left;
      if (fitted.bottom == fitted.top) ++fitted.bottom;
    } else {
      fitted.bottom = fitted.top;
      if (fitted.right == fitted.left) ++fitted.right;
    }
  }
  item->SetRect(&fitted);
}

// The full paths of what the clip folder holds now (nothing when it does not exist).
std::vector<std::string> ClipFolderEntries(const std::string& folder) {
  std::vector<std::string> entries;
  if (folder.empty() || !FolderExists(folder)) return entries;
  const std::string prefix = folder.back() == '\\' ? folder : folder + "\\";
  fs::FindFile find;
  if (!find.First(prefix + "*.*")) return entries;
  do {
    entries.push_back(prefix + find.Data().name);
  } while (find.Next());
  return entries;
}

// The clip folder holds the picture files of the copy on the clipboard. A new copy makes its
// files beside them; only once the clipboard holds the new copy do the old files go, and a copy
// that fails takes its own files away and leaves the old copy whole.
class ClipFolderSwap {
 public:
  ClipFolderSwap() {
    if (GetTempClipFolder(&m_folder, FALSE)) m_former = ClipFolderEntries(m_folder);
  }
  ~ClipFolderSwap() {
    if (m_committed || m_folder.empty() || !FolderExists(m_folder)) return;
    DeleteFolderContentsExcept(m_folder, &m_former);
  }
  ClipFolderSwap(const ClipFolderSwap&) = delete;
  ClipFolderSwap& operator=(const ClipFolderSwap&) = delete;
  void Commit() {
    m_committed = true;
    if (m_folder.empty() || !FolderExists(m_folder)) return;
    std::vector<std::string> fresh;
    for (const std::string& entry : ClipFolderEntries(m_folder))
      if (std::find(m_former.begin(), m_former.end(), entry) == m_former.end())
        fresh.push_back(entry);
    DeleteFolderContentsExcept(m_folder, &fresh);
  }

 private:
  std::string m_folder;
  std::vector<std::string> m_former;
  bool m_committed = false;
};

}  // namespace

BOOL CLayoutManager::CopySelection(BOOL cut) {
  CWaitCursor wait;
  // A drag holds the moved items hidden behind its trackers: neither copied so nor cut away.
  if (!m_cfLayout || IsTracking()) return FALSE;
  ClipFolderSwap clipFiles;

  std::vector<CLayoutItem*> copied;  // back to front
  LayoutClipboardCounts counts;
  for (auto it = m_itemList.rbegin(); it != m_itemList.rend(); ++it) {
    CLayoutItem* item = it->get();
    if (!item || !item->IsSelected()) continue;
    const int kind = GetLayoutClipboardKind(*item);
    if (kind < 0) continue;
    copied.push_back(item);
    ++counts.items;
    if (kind == kClipboardLine) {
      ++counts.lines;
    } else {
      ++counts.others;
      if (kind == kClipboardFrame) ++counts.frames;
    }
  }
  CArchive archive;
  WriteLayoutClipboardCounts(archive, counts);
  // A picture whose files cannot be copied would paste as an item without its picture; when
  // the temporary folder is why, the user is told.
  try {
    for (CLayoutItem* item : copied) {
      if (!WriteLayoutClipboardRecord(archive, *item)) return FALSE;
    }
  } catch (const fs::WriteFailure& failure) {
    TellTempTrouble(failure);
    return FALSE;
  }
  // Only what the clipboard took may be cut: a failed hand-over deletes nothing.
  if (!GetLayoutClipboard()->SetData(archive.GetBytes())) return FALSE;
  clipFiles.Commit();
  if (cut) DeleteSelection();
  return TRUE;
}

BOOL CLayoutManager::Cut() {
  CopySelection(TRUE);
  LayoutClipboard* clipboard = GetLayoutClipboard();
  return clipboard->CountFormats() > 0 && clipboard->IsDataAvailable() ? TRUE : FALSE;
}

BOOL CLayoutManager::Copy() {
  CopySelection(FALSE);
  LayoutClipboard* clipboard = GetLayoutClipboard();
  return clipboard->CountFormats() > 0 && clipboard->IsDataAvailable() ? TRUE : FALSE;
}

BOOL CLayoutManager::Paste() {
  LayoutClipboard* clipboard = GetLayoutClipboard();
  // A paste under a drag would take the place of the drag's undo record.
  if (IsTracking()) return FALSE;
  if (clipboard->CountFormats() == 0 || !clipboard->IsDataAvailable()) return FALSE;
  CWaitCursor wait;
  std::string bytes;
  if (!clipboard->GetData(&bytes)) return FALSE;
  CArchive archive(std::move(bytes));
  LayoutClipboardCounts counts;
  // The clipboard may hold anything under the format's name: what does not read pastes nothing.
  if (!ReadLayoutClipboardCounts(archive, &counts)) return TRUE;

  int lines = 0, others = 0;
  for (const auto& item : m_itemList) {
    if (!item || dynamic_cast<const CMacroStringItem*>(item.get())) continue;
    if (dynamic_cast<const CLineItem*>(item.get()))
      ++lines;
    else
      ++others;
  }
  if (counts.lines + lines > kMostLines || counts.others + others > kMostOtherItems) {
    ShowLayoutMessage(kMessageTooManyItems, MB_ICONHAND);
    return TRUE;
  }
  if (IsDSCDocument() && counts.frames >= 1) {
    ShowLayoutMessage(kMessageCameraFrame, MB_ICONHAND);
    return TRUE;
  }
  if (counts.items == 0) return TRUE;
  std::vector<std::unique_ptr<CLayoutItem>> items;
  // Each pasted picture gets a working copy of its own: one the temporary folder has no room
  // for is told, and nothing is pasted.
  try {
    if (!ReadLayoutClipboardRecords(archive, counts, &items)) return TRUE;
  } catch (const fs::WriteFailure& failure) {
    TellTempTrouble(failure);
    return TRUE;
  }

  ClearUndoInfo();
  auto record = std::make_unique<CAddUndoInfo>();
  SelectAll(FALSE);
  const int firstFree = GetNextFrameNumber();
  const RECT printable = GetPrintableRect();
  std::vector<CInsertImageFrameItem*> renumbered;
  for (auto& item : items) {
    if (auto* line = dynamic_cast<CLineItem*>(item.get())) {
      const USHORT number = GetNextLineNumber();
      line->SetNumber(static_cast<SHORT>(number));
      line->m_name = FormatLocalizedText(m_strLineNameFormat, {static_cast<int>(number)});
    }
    auto* frame = dynamic_cast<CInsertImageFrameItem*>(item.get());
    // Every picture item carries code 4: another program's code, read as it stood, would be
    // lost by the first undo and redo, which copy the item.
    if (auto* picture = dynamic_cast<CImageFrameItem*>(item.get())) picture->SetPictureCode(picture->GetPictureCode());
    item->SetVisible(TRUE);
    FitPastedItem(item.get(), printable);
    // In front, behind the texts kept in front; reading from the back keeps the copied order.
    CLayoutItem* added = item.get();
    if (!AddItem(0, added)) continue;
    item.release();
    record->m_items.push_back(added);
    if (frame && frame->GetFrameNumber() >= firstFree) renumbered.push_back(frame);
  }
  // Pasted frames numbered from the first free number, in the order of their old numbers;
  // frames that shared a number share the new one.
  int next = firstFree;
  while (!renumbered.empty()) {
    int lowest = renumbered.front()->GetFrameNumber();
    for (const CInsertImageFrameItem* frame : renumbered) lowest = std::min(lowest, frame->GetFrameNumber());
    for (auto it = renumbered.begin(); it != renumbered.end();) {
      if ((*it)->GetFrameNumber() != lowest) {
        ++it;
        continue;
      }
      (*it)->SetFrameNumber(next);
      (*it)->m_name = FormatLocalizedText(m_strFrameNameFormat, {next});
      it = renumbered.erase(it);
    }
    ++next;
  }
  const bool added = !record->m_items.empty();
  SetUndoInfo(std::move(record));
  if (added) {
    SendLayoutChanged(kLayoutItemsChanged);
    SendLayoutChanged(kLayoutDocumentChanged);
    SyncToolBoxCurrentItem();
  }
  return TRUE;
}
