// The context menus of the page and of the selection: which menu, and which of its entries are
// greyed or checked.
#include "foundation/Localizers.h"
#include "foundation/FoundationServices.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/ItemMenus.h"
#include "layout/LayoutClipboard.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutMessages.h"
#include "layout/LayoutServices.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"
#include "platform/Window.h"

namespace {

constexpr float kLeastZoom = 0.06666667f;

// The flag in by says how item is read: MF_BYPOSITION as a zero-based index in the menu,
// MF_BYCOMMAND as a command id. The two kinds of constant must not be mixed up.
void Grey(Menu* m, UINT item, UINT by) { m->EnableMenuItem(item, by | MF_GRAYED); }
void Check(Menu* m, UINT item, bool on) {
  m->CheckMenuItem(item, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

// The menu resource, localized; null for an unknown id.
std::unique_ptr<Menu> LoadLocalizedMenu(int menuId) {
  std::unique_ptr<Menu> bar = LoadItemMenu(menuId);
  if (bar) LocalizeMenu(menuId, bar.get(), GetLocalizeFilePath());
  return bar;
}

UINT Track(Menu* popup, int x, int y) {
  LayoutServices* services = GetLayoutServices();
  return services && popup ? services->TrackViewPopupMenu(popup, x, y) : 0;
}

}  // namespace

UINT CLayoutManager::ShowItemContextMenu(CLayoutItem* item, int x, int y) {
  if (!item) return 0;
  const bool isLine = dynamic_cast<CLineItem*>(item) != nullptr;
  const bool isString = dynamic_cast<CStringItem*>(item) != nullptr;
  const bool isBackground = dynamic_cast<CBackgroundImageFrameItem*>(item) != nullptr;
  auto* clickedFrame = dynamic_cast<CInsertImageFrameItem*>(item);
  const bool isMacro = dynamic_cast<CMacroStringItem*>(item) != nullptr;
  const bool uniform =
      IsSelectionOfClass(item->GetRuntimeClass(), TRUE, FALSE, FALSE) != FALSE;
  // A macro text clicked while the selection passes the frame test gets the frame menu.
  // clickedFrame is null then, which the kMenuFrames case has to allow for.
  const bool framesOnly =
      isMacro && IsSelectionOfClass(RUNTIME_CLASS(CInsertImageFrameItem), TRUE, FALSE, FALSE);
  const BOOL dsc = IsDSCDocument();
  const int selected = CountItems(1, -1, nullptr);

  int menuId = kMenuMixed;
  // The frame test comes first, so framesOnly wins over the macro text menu should both match.
  if (framesOnly || (uniform && clickedFrame)) menuId = kMenuFrames;
  else if (uniform && isLine) menuId = kMenuLines;
  else if (uniform && isString) menuId = kMenuStrings;
  else if (uniform && isBackground) menuId = kMenuBackgrounds;
  else if (uniform && isMacro) menuId = kMenuMacroTexts;

  std::unique_ptr<Menu> bar = LoadLocalizedMenu(menuId);
  // The popup is reached through bar, so bar has to stay alive until Track has returned.
  Menu* m = bar ? bar->GetSubMenu(0) : nullptr;
  if (!m) return 0;
  switch (menuId) {
    case kMenuMixed:
      if (HasSelectedAutoRotation()) Grey(m, kMixedPosRotate, MF_BYPOSITION);
      // In a DSC document one selected frame is enough to grey these entries for the whole mixed
      // selection.
      if (dsc && CountItems(1, -1, RUNTIME_CLASS(CInsertImageFrameItem)) > 0)
        for (int p : {kMixedPosCut, kMixedPosCopy, kMixedPosDelete, kMixedPosOrder, kMixedPosAlign,
                      kMixedPosRotate})
          Grey(m, static_cast<UINT>(p), MF_BYPOSITION);
      break;
    case kMenuLines: {
      const int width = GetSelectedLineWidth();
      if (width != 0) {
        UINT entry = kCmdLineWidthOther;
        // This needs the eight width commands to have consecutive ids in the order of
        // kLineWidthEntries: a match at index 2 checks kCmdLineWidth1 + 2. A width that is not in
        // the table leaves kCmdLineWidthOther as the checked entry, and a width of 0 checks
        // nothing.
        for (int i = 0; i < 8; ++i)
          if (kLineWidthEntries[i] == width) entry = kCmdLineWidth1 + static_cast<UINT>(i);
        Check(m, entry, true);
      }
      break;
    }
    case kMenuStrings:
      if (selected != 1) Grey(m, kCmdEditString, MF_BYCOMMAND);
      break;
    case kMenuBackgrounds:
      if (selected != 1) Grey(m, kCmdTransparency, MF_BYCOMMAND);
      Check(m, kCmdAspectFixed, IsSelectedAspectFixed() != FALSE);
      break;
    case kMenuMacroTexts:
      if (!IsSingleFrameSelected()) Grey(m, kCmdImageInfo, MF_BYCOMMAND);
      if (HasSelectedAutoRotation()) Grey(m, kMacroPosRotate, MF_BYPOSITION);
      break;
    case kMenuFrames: {
      const bool single = IsSingleFrameSelected() != FALSE;
      if (!single) {
        Grey(m, kCmdApplyPicture, MF_BYCOMMAND);
        Grey(m, kCmdRemovePicture, MF_BYCOMMAND);
        Grey(m, kCmdImageInfo, MF_BYCOMMAND);
      }
      // These are greyed too when the menu was opened from a macro text, as there is no clicked
      // frame to ask for its path. The null test has to stay ahead of GetImagePath.
      if (!single || !clickedFrame || clickedFrame->GetImagePath().empty()) {
        Grey(m, kCmdUsedRange, MF_BYCOMMAND);
        Grey(m, kCmdRemovePicture, MF_BYCOMMAND);
      }
      Check(m, kCmdCover, IsSelectedPlacement(0) != FALSE);
      Check(m, kCmdInside, IsSelectedPlacement(1) != FALSE);
      Check(m, kCmdAutoRotation, IsSelectedRotation(4) != FALSE);
      if (HasSelectedAutoRotation()) Grey(m, kFramePosRotate, MF_BYPOSITION);
      if (dsc)
        for (int p : {kFramePosCut, kFramePosCopy, kFramePosDelete, kFramePosInside,
                      kFramePosAutoRotation, kFramePosImageInfo, kFramePosAspect, kFramePosOrder,
                      kFramePosAlign, kFramePosRotate})
          Grey(m, static_cast<UINT>(p), MF_BYPOSITION);
      // 0 stands for no match: if none of the three tests holds, the loop below unchecks all three
      // entries.
      UINT aspect = 0;
      if (IsSelectedAspectRatio(0)) aspect = kCmdAspect32;
      else if (IsSelectedAspectRatio(2)) aspect = kCmdAspect43;
      else if (IsSelectedAspectRatio(-1)) aspect = kCmdAspectFree;
      for (UINT c : {kCmdAspect32, kCmdAspect43, kCmdAspectFree}) Check(m, c, c == aspect);
      break;
    }
    default:
      break;
  }
  return Track(m, x, y);
}

int CLayoutManager::OnContextMenu(Window* window, int x, int y) {
  // m_bDragging is nonzero here, so the caller gets a nonzero result although no menu opened.
  // Otherwise the result is that of tracking the menu, or 0 if the menu could not be loaded.
  if (m_bDragging) return m_bDragging;
  Window* view = window ? window : GetLayoutActiveView();
  POINT pt{x, y};
  if (view) ScreenToClient(view, &pt);
  LayoutServices* services = GetLayoutServices();
  const POINT scroll = services ? services->GetViewScrollPosition() : POINT{0, 0};
  const POINT origin = GetPrintableOrigin(TRUE);
  // From view to page coordinates for the hit test: client x 100 with scroll 50, m_ptOrigin.x 20
  // and printable origin 10 gives 120. The parameters x and y keep their screen values, which
  // place the menu later.
  pt.x += scroll.x - m_ptOrigin.x - origin.x;
  pt.y += scroll.y - m_ptOrigin.y - origin.y;

  CLayoutItem* item = nullptr;
  HitTestItems(&pt, &item);
  if (item) {
    // An unselected item becomes the sole selection before its menu is built, because the choice
    // of menu and its greyed entries follow the selection. A click on an item already selected
    // keeps the whole selection.
    if (!item->IsSelected()) {
      for (const auto& owned : m_itemList)
        if (owned) owned->SetSelected(FALSE);
      item->SetSelected(TRUE);
      SetToolBoxCurrentItem(item);
      SendLayoutChanged(kLayoutStateChanged);
    }
    return static_cast<int>(ShowItemContextMenu(item, x, y));
  }

  std::unique_ptr<Menu> bar = LoadLocalizedMenu(kMenuPage);
  Menu* m = bar ? bar->GetSubMenu(0) : nullptr;
  if (!m) return 0;
  const BOOL dsc = IsDSCDocument();
  if (!m_pUndoInfo) Grey(m, kCmdUndo, MF_BYCOMMAND);
  LayoutClipboard* clipboard = GetLayoutClipboard();
  // The order matters: a missing clipboard or one without formats settles the question before
  // IsDataAvailable is called.
  if (!clipboard || clipboard->CountFormats() == 0 || !clipboard->IsDataAvailable())
    Grey(m, kCmdPaste, MF_BYCOMMAND);
  if (m_itemList.empty()) Grey(m, kPagePosSelectAll, MF_BYPOSITION);
  if (GetZoom() >= 1.0f) Grey(m, kCmdZoomIn, MF_BYCOMMAND);
  if (GetZoom() <= kLeastZoom) Grey(m, kCmdZoomOut, MF_BYCOMMAND);
  Check(m, kCmdFitWidth, services && services->IsViewFitWidth());
  Check(m, kCmdFitPage, services && services->IsViewFitPage());
  if (dsc) {
    const int mode = services ? services->GetPrintAreaMode() : 0;
    // The print area commands must have consecutive ids in mode order: mode 3 checks
    // kCmdPrintAreaFirst + 3. A mode outside 0 to 9 checks nothing, as the sum would leave that
    // block of ids.
    if (mode >= 0 && mode <= 9) Check(m, kCmdPrintAreaFirst + static_cast<UINT>(mode), true);
    // SnapPoint ignores the grid in a DSC document, so the grid entry is greyed there.
    Grey(m, kCmdGrid, MF_BYCOMMAND);
  } else {
    Grey(m, kPagePosPrintArea, MF_BYPOSITION);
  }
  return static_cast<int>(Track(m, x, y));
}
