// The manager's lifetime, its item list, the undo record, the view notifications and the tool
// box's item list.
#include "layout/LayoutManager.h"

#include <cstring>
#include <list>
#include <string>

#include "foundation/FontCallbacks.h"
#include "layout/DeleteListObjects.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutMessages.h"
#include "layout/LayoutServices.h"
#include "layout/MacroStringItem.h"
#include "platform/ClipboardFormat.h"
#include "platform/Codepage.h"
#include "platform/gdi/Font.h"
#include "platform/Window.h"

namespace {

// A macro text that its frame keeps in front of every other item.
bool IsInFrontMacro(const CLayoutItem* item) {
  const auto* macro = dynamic_cast<const CMacroStringItem*>(item);
  if (!macro) return false;
  const CInsertImageFrameItem* frame = macro->GetLinkedFrame();
  // A macro text without a linked frame counts as an ordinary item.
  return frame && frame->IsMacroInFront();
}

// The face cut to the whole characters whose CP932 form fits the 31-byte face field.
void SetFaceName(LOGFONT* lf, const std::string& face) {
  std::string kept;
  for (std::size_t i = 0; i < face.size();) {
    // Advances by whole characters and measures the entire text kept so far: of 16 two-byte
    // characters 15 stay, 30 bytes, as the next would make 32. A negative length ends the loop
    // too.
    const int len = cp932::Utf8CharLength(face, i);
    const std::string longer = kept + face.substr(i, static_cast<std::size_t>(len));
    const int bytes = cp932::ByteLength(longer);
    if (bytes < 0 || bytes > LF_FACESIZE - 1) break;
    kept = longer;
    i += static_cast<std::size_t>(len);
  }
  std::memset(lf->lfFaceName, 0, sizeof lf->lfFaceName);
  kept.copy(lf->lfFaceName, kept.size());
}

}  // namespace

CLayoutManager::CLayoutManager() {
  m_cfLayout = RegisterClipboardFormat(kClipboardFormatName);
  BuildDefaultFont();
}

// Clear also runs here, possibly after the main window has gone, which is why it checks for the
// window before touching the tool box.
CLayoutManager::~CLayoutManager() { Clear(); }

void CLayoutManager::BuildDefaultFont() {
  m_lfDefaultFont = LOGFONT{};
  GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof m_lfDefaultFont, &m_lfDefaultFont);
  HDC screen = GetDC(nullptr);
  BOOL trueType = FALSE;
  // The callback reports through the address of trueType. If the flag stays FALSE, the first
  // TrueType face collected replaces the stock font's face; with none collected, the stock face
  // remains.
  EnumFontFamiliesEx(screen, &m_lfDefaultFont, TrueTypeFontExistsProc,
                     reinterpret_cast<LPARAM>(&trueType), 0);
  if (!trueType) {
    LOGFONT any;
    any.lfCharSet = DEFAULT_CHARSET;
    std::list<std::string> faces;
    EnumFontFamiliesEx(screen, &any, CollectTrueTypeFontsProc, reinterpret_cast<LPARAM>(&faces),
                       0);
    if (!faces.empty()) SetFaceName(&m_lfDefaultFont, faces.front());
  }
  // String items keep heights of a 96 dots-per-inch screen.
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  // Multiplies before dividing to keep precision: height -15 at 120 dots per inch becomes -15 * 96
  // / 120 = -12.
  if (dpi > 0) m_lfDefaultFont.lfHeight = m_lfDefaultFont.lfHeight * 96 / dpi;
  ReleaseDC(nullptr, screen);
}

void CLayoutManager::Clear() {
  ClearUndoInfo();
  DeleteAllItems();
  EndTracking();
  m_ptViewCenter = POINT{0, 0};
  if (HasLayoutMainWindow()) SetToolBoxCurrentItem(nullptr);
}

// On TRUE the list owns the item; on FALSE the caller still does.
BOOL CLayoutManager::AddItem(int position, CLayoutItem* item) {
  if (!item) return FALSE;
  // A second entry for the same pointer would delete the item twice.
  for (const auto& owned : m_itemList)
    if (owned.get() == item) return FALSE;
  // The item takes over the manager's view settings here, so it matches the others from its first
  // drawing.
  item->SetZoom(GetZoom());
  item->SetOrientation(GetOrientation());
  item->SetThumbnailRect(&m_rcThumbnail);
  item->SetThumbnailScale(m_fThumbnailScale);

  auto at = m_itemList.begin();
  // A positive position is used as given, and one past the end appends. Otherwise an in-front
  // macro goes to the very start and any other item behind the leading in-front macros: a line
  // added to M1, M2, A gives M1, M2, line, A.
  if (position > 0) {
    for (int i = 0; i < position && at != m_itemList.end(); ++i) ++at;
  } else if (!IsInFrontMacro(item)) {
    while (at != m_itemList.end() && (!*at || IsInFrontMacro(at->get()))) ++at;
  }
  m_itemList.insert(at, std::unique_ptr<CLayoutItem>(item));
  return TRUE;
}

BOOL CLayoutManager::RemoveItem(CLayoutItem* item) {
  if (!item) return FALSE;
  auto at = m_itemList.begin();
  while (at != m_itemList.end() && at->get() != item) ++at;
  if (at == m_itemList.end()) return FALSE;
  // The record may point to the item or its texts (see UndoInfo.h).
  ClearUndoInfo();
  // The frame's texts go while the frame still exists to name them. The iterator at is held across
  // this call, so the list type must keep it valid when other entries are removed.
  if (auto* frame = dynamic_cast<CInsertImageFrameItem*>(item))
    frame->RemoveLinkedItems(&m_itemList);
  m_itemList.erase(at);
  // The pressed item, a tracker or the item list's current item may have been the removed item
  // or one of its texts.
  DropStaleReferences();
  SetToolBoxCurrentItem(nullptr);
  return TRUE;
}

// The undo record goes before the items it may point to, and the stale pointers are dropped once
// the list is empty.
void CLayoutManager::DeleteAllItems() {
  ClearUndoInfo();
  DeleteListObjects(&m_itemList);
  DropStaleReferences();
}

void CLayoutManager::DropStaleReferences() {
  // Compares addresses only, so it can be asked about an item that has already been deleted.
  auto inList = [this](const CLayoutItem* item) {
    for (const auto& owned : m_itemList)
      if (owned.get() == item) return true;
    return false;
  };
  if (m_pPressItem && !inList(m_pPressItem)) m_pPressItem = nullptr;
  // A tracker without a target refers to no item and is kept.
  if (m_pResizeTracker && m_pResizeTracker->GetTarget() && !inList(m_pResizeTracker->GetTarget()))
    m_pResizeTracker.reset();
  m_trackers.remove_if([&](const std::unique_ptr<CEditItem>& tracker) {
    return tracker && tracker->GetTarget() && !inList(tracker->GetTarget());
  });
}

// There is one level of undo: a new record destroys the previous one.
void CLayoutManager::SetUndoInfo(std::unique_ptr<CUndoInfo> info) { m_pUndoInfo = std::move(info); }

void CLayoutManager::ClearUndoInfo() { m_pUndoInfo.reset(); }

// Waits for the view's answer. Without an active view the result is 0, which a caller cannot tell
// from a view that answered 0.
LRESULT CLayoutManager::SendLayoutChanged(int code, LPARAM lParam) {
  Window* view = GetLayoutActiveView();
  if (!view) return 0;
  return view->SendMessage(WM_LAYOUT_CHANGED, static_cast<WPARAM>(code), lParam);
}

// FALSE when no services are installed, so the list can change without a tool box.
BOOL CLayoutManager::SetToolBoxCurrentItem(CLayoutItem* item) {
  LayoutServices* services = GetLayoutServices();
  return services ? services->SetItemListCurrentItem(item) : FALSE;
}

BOOL CLayoutManager::SyncToolBoxCurrentItem() {
  LayoutServices* services = GetLayoutServices();
  if (!services) return FALSE;
  // Starts as null, so a query that succeeds without setting it clears the tool box's current
  // item.
  CLayoutItem* first = nullptr;
  if (!services->GetItemListFirstSelectedItem(&first)) return FALSE;
  return services->SetItemListCurrentItem(first);
}
