// Questions about the selection, asked by the menus, the tool box and the document.
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "platform/Fs.h"

namespace {

// 0 only without the flag, 1 only with it, anything else passes.
bool PassesFlag(int filter, BOOL flag) {
  // CountItems passes -1 for a condition that does not matter, and that value falls through to the
  // last return.
  if (filter == 0) return !flag;
  if (filter == 1) return flag != FALSE;
  return true;
}

bool HasWorkingCopy(const CImageFrameItem& picture) {
  fs::FileInfo info;
  // An empty path counts as no working copy without asking the file system, and so does a path
  // that names a directory.
  const std::string path = picture.GetWorkFilePath();
  return !path.empty() && fs::GetFileInfo(path, &info) && !info.isDirectory;
}

// The working copy there reads as the item's picture by its head: of its size, its rows all
// there where the head says so. Nothing is decoded.
bool WorkingCopyReads(const CImageFrameItem& picture) {
  int size[2] = {0, 0};
  if (CImage::ReadSizeByContent(picture.GetWorkFilePath(), size) != IMG_OK) return false;
  const SIZE expected = picture.GetImageSize();
  // A picture whose width and height are both zero or less has no size to compare with, so a
  // readable head is enough. Otherwise both sides must match: a 640 x 480 picture with a 480 x 640
  // file fails.
  return (expected.cx <= 0 && expected.cy <= 0) || (size[0] == expected.cx && size[1] == expected.cy);
}

}  // namespace

// Searches from the head of the list, so of several selected items of the class, derived classes
// included, the one nearest the head wins. The list keeps ownership of the item.
CLayoutItem* CLayoutManager::GetFirstSelected(const CRuntimeClass* runtimeClass) const {
  for (const auto& item : m_itemList)
    if (item && item->IsSelected() && item->IsKindOf(runtimeClass)) return item.get();
  return nullptr;
}

int CLayoutManager::CountItems(int selected, int visible, const CRuntimeClass* runtimeClass) const {
  if (selected == -1 && visible == -1 && !runtimeClass) return static_cast<int>(m_itemList.size());
  int count = 0;
  for (const auto& item : m_itemList) {
    if (!item || !PassesFlag(selected, item->IsSelected()) ||
        !PassesFlag(visible, item->IsVisible()))
      continue;
    if (runtimeClass && !item->IsKindOf(runtimeClass)) continue;
    ++count;
  }
  return count;
}

// TRUE needs at least one selected item of the class. With exclusive, a selected item of another
// class makes the answer FALSE; without it such items are passed over.
BOOL CLayoutManager::IsSelectionOfClass(const CRuntimeClass* runtimeClass, BOOL exclusive,
                                        BOOL visibleOnly, BOOL noLinkedMacros) const {
  const bool frames = runtimeClass == RUNTIME_CLASS(CInsertImageFrameItem);
  bool found = false;
  for (const auto& item : m_itemList) {
    // With visibleOnly an invisible item takes no part at all, so it cannot spoil an exclusive
    // answer either.
    if (!item || !item->IsSelected() || (visibleOnly && !item->IsVisible())) continue;
    if (item->IsKindOf(runtimeClass)) {
      found = true;
      continue;
    }
    if (!exclusive) continue;
    const auto* macro = dynamic_cast<const CMacroStringItem*>(item.get());
    const bool linkedToSelected =
        macro && macro->GetLinkedFrame() && macro->GetLinkedFrame()->IsSelected();
    // When the question is about frames, a selected text whose frame is selected too counts as
    // part of that frame. The same text with its frame unselected gives FALSE, and noLinkedMacros
    // withdraws the exception altogether.
    if (frames && !noLinkedMacros && linkedToSelected) continue;
    return FALSE;
  }
  return found ? TRUE : FALSE;
}

// Traces each selected item to a frame, a frame to itself and a text to its linked frame, and
// requires them all to meet in one. The frame need not be selected: two of its texts alone give
// TRUE. An empty selection gives FALSE.
BOOL CLayoutManager::IsSingleFrameSelected() const {
  const CInsertImageFrameItem* frame = nullptr;
  for (const auto& item : m_itemList) {
    if (!item || !item->IsSelected()) continue;
    const CInsertImageFrameItem* owner = dynamic_cast<const CInsertImageFrameItem*>(item.get());
    if (!owner) {
      const auto* macro = dynamic_cast<const CMacroStringItem*>(item.get());
      if (!macro || !macro->GetLinkedFrame()) return FALSE;
      owner = macro->GetLinkedFrame();
    }
    if (frame && frame != owner) return FALSE;
    frame = owner;
  }
  return frame ? TRUE : FALSE;
}

// Looks at selected frames only, whatever else is selected. One frame with another placement
// decides for FALSE, and so does having no selected frame.
BOOL CLayoutManager::IsSelectedPlacement(int placement) const {
  bool any = false;
  for (const auto& item : m_itemList) {
    const auto* frame = dynamic_cast<const CInsertImageFrameItem*>(item.get());
    if (!frame || !frame->IsSelected()) continue;
    if (frame->GetPlacement() != placement) return FALSE;
    any = true;
  }
  return any ? TRUE : FALSE;
}

BOOL CLayoutManager::IsSelectedRotation(int rotation) const {
  bool any = false;
  for (const auto& item : m_itemList) {
    const auto* frame = dynamic_cast<const CInsertImageFrameItem*>(item.get());
    if (!frame || !frame->IsSelected()) continue;
    if (frame->GetRotation() != rotation) return FALSE;
    any = true;
  }
  return any ? TRUE : FALSE;
}

// Only selected backgrounds are asked; with none selected the answer is FALSE, not vacuously TRUE.
BOOL CLayoutManager::IsSelectedAspectFixed() const {
  bool any = false;
  for (const auto& item : m_itemList) {
    const auto* background = dynamic_cast<const CBackgroundImageFrameItem*>(item.get());
    if (!background || !background->IsSelected()) continue;
    if (!background->IsAspectFixed()) return FALSE;
    any = true;
  }
  return any ? TRUE : FALSE;
}

// Unscaled width shared by the selected lines: widths 3 and 3 give 3, widths 3 and 5 give 0. No
// selected line gives 0 too.
int CLayoutManager::GetSelectedLineWidth() const {
  int width = 0;
  bool any = false;
  for (const auto& item : m_itemList) {
    const auto* line = dynamic_cast<const CLineItem*>(item.get());
    if (!line || !line->IsSelected()) continue;
    // The any test keeps the first line from being compared with the initial 0.
    if (any && line->GetWidth(FALSE) != width) return 0;
    width = line->GetWidth(FALSE);
    any = true;
  }
  return any ? width : 0;
}

// The result is the common colour, 0 when the selected lines differ, and -1 cast to COLORREF when
// no line is selected.
COLORREF CLayoutManager::GetSelectedLineColor() const {
  COLORREF colour = 0;
  bool any = false;
  for (const auto& item : m_itemList) {
    const auto* line = dynamic_cast<const CLineItem*>(item.get());
    if (!line || !line->IsSelected()) continue;
    if (any && line->GetColor() != colour) return 0;
    colour = line->GetColor();
    any = true;
  }
  return any ? colour : static_cast<COLORREF>(-1);
}

BOOL CLayoutManager::HasSelectedAutoRotation() const {
  for (const auto& item : m_itemList) {
    const auto* frame = dynamic_cast<const CInsertImageFrameItem*>(item.get());
    if (frame && frame->IsSelected() && frame->GetRotation() == 4) return TRUE;
  }
  return FALSE;
}

BOOL CLayoutManager::CheckImageFilesExist() const { return FindPictureWithoutWorkingCopy() ? FALSE : TRUE; }

// Returns the first picture in list order that fails, or null when all pass. Through damaged the
// caller learns which check failed: false for an absent file, true for one that is there but does
// not fit the item.
const CImageFrameItem* CLayoutManager::FindPictureWithoutWorkingCopy(bool* damaged) const {
  if (damaged) *damaged = false;
  for (const auto& item : m_itemList) {
    const auto* picture = dynamic_cast<const CImageFrameItem*>(item.get());
    if (!picture || picture->GetImagePath().empty()) continue;
    if (!dynamic_cast<const CInsertImageFrameItem*>(picture) &&
        !dynamic_cast<const CBackgroundImageFrameItem*>(picture))
      continue;
    if (!HasWorkingCopy(*picture)) return picture;
    // The head is read only for a caller that asks about damage, and only after the file is known
    // to exist.
    if (damaged && !WorkingCopyReads(*picture)) {
      *damaged = true;
      return picture;
    }
  }
  return nullptr;
}

BOOL CLayoutManager::GetSelectionInfoRect(RECT* out) const {
  if (!out) return FALSE;
  if (!m_bDragging) {
    const CLayoutItem* item = nullptr;
    if (CountItems(1, -1, nullptr) == 1)
      item = GetFirstSelected(RUNTIME_CLASS(CLayoutItem));
    else if (IsSingleFrameSelected())
      item = GetFirstSelected(RUNTIME_CLASS(CInsertImageFrameItem));
    // Also reached when only texts of one frame are selected: IsSingleFrameSelected agrees, but no
    // selected frame is found.
    if (!item) return FALSE;
    *out = GetItemBounds(*item);
    return TRUE;
  }
  switch (m_nDragMode) {
    case kDragMove:
      if (CountItems(1, -1, nullptr) != 1 && !IsSingleFrameSelected()) return FALSE;
      // Unscaled and not inflated: the bounds taken when the move began, shifted by how far the
      // front tracker has moved from its item.
      GetTrackerBounds(out, FALSE, FALSE, TRUE);
      return TRUE;
    case kDragResize: {
      // BeginResizeTracking carries on when its tracker could not be allocated, so the pointer may
      // be null here.
      if (!m_pResizeTracker) return FALSE;
      RECT r = m_pResizeTracker->GetRect(FALSE);
      if (const auto* line = dynamic_cast<const CLineItem*>(m_pResizeTracker->GetTarget())) {
        // A line's rectangle is flat, so its stroke width is added across it. A vertical line at x
        // = 100 with width 5 reports 100 to 104.
        if (r.left == r.right)
          r.right += line->GetWidth(FALSE) - 1;
        else
          r.bottom += line->GetWidth(FALSE) - 1;
      }
      *out = r;
      return TRUE;
    }
    case kDragRubberBand:
      *out = m_rubberBand.GetRect(FALSE);
      return TRUE;
    default: {
      if (!m_pCreateTracker) return FALSE;
      RECT r = m_pCreateTracker->GetRect(FALSE);
      if (m_nDragMode == kDragCreateLine) {
        // The stroke is spread around the drawn line, the odd pixel going right and down. For
        // width 4, w is 3: left and top move out by 1, right and bottom by 2.
        const int w = m_nLineWidth - 1;
        r.left -= w / 2;
        r.top -= w / 2;
        r.right += w - w / 2;
        r.bottom += w - w / 2;
      }
      *out = r;
      return TRUE;
    }
  }
}
