/*
 * Answers the layout's requests by passing them on to whatever holds the answer: the active
 * document, the main frame's view, the tool box or its item list. No target is kept between calls;
 * it is looked up again when needed. If it is missing, queries give a neutral value such as FALSE,
 * 0, null or the origin, and actions do nothing, while messages fall back to a box without the
 * view. The dialog calls create their dialog locally and run it modally.
 */
#include "app/AppLayoutServices.h"

#include "app/ActiveDocument.h"
#include "app/ItemListBox.h"
#include "app/MainFrame.h"
#include "app/ToolBoxBar.h"
#include "app/ZUFEditorDoc.h"
#include "app/ZUFEditorView.h"
#include "dialogs/SelectImageDialog.h"
#include "dialogs/SetImageInfoDialog.h"
#include "dialogs/StringItemFontDialog.h"
#include "foundation/LocalizedMessage.h"
#include "foundation/ModalServices.h"
#include "picture/PictureRangeDialog.h"
#include "picture/PictureTransparencyDialog.h"

namespace {

// Null both when there is no main frame and when the frame has no active view, so callers need a
// single test.
CZUFEditorView* View() {
  CMainFrame* frame = GetMainFrame();
  return frame ? frame->GetActiveView() : nullptr;
}

// The frame, the tool box and the list may each be missing; any gap in the chain gives null.
CItemListBox* ItemList() {
  CMainFrame* frame = GetMainFrame();
  CToolBoxBar* toolBox = frame ? frame->GetToolBox() : nullptr;
  return toolBox ? toolBox->GetItemList() : nullptr;
}

}  // namespace

BOOL AppLayoutServices::IsDSCFrame() {
  CZUFEditorDoc* doc = GetActiveDocument();
  // The && is evaluated before the ?:, so a missing document and an ordinary one both answer
  // FALSE.
  return doc && doc->IsDSCFrame() ? TRUE : FALSE;
}

int AppLayoutServices::GetPrintAreaMode() {
  CZUFEditorDoc* doc = GetActiveDocument();
  return doc ? doc->GetPrintAreaMode() : 0;
}

BOOL AppLayoutServices::GetCurrentPrintAreaEntry(PrintAreaEntry* out) {
  CZUFEditorDoc* doc = GetActiveDocument();
  return doc ? doc->GetCurrentPrintAreaEntry(out) : FALSE;
}

BOOL AppLayoutServices::GetPrintAreaRect(int mode, RECT* out) {
  CZUFEditorDoc* doc = GetActiveDocument();
  return doc ? doc->GetPrintAreaRect(mode, out) : FALSE;
}

CLayoutManager* AppLayoutServices::GetLayoutManager() {
  CZUFEditorDoc* doc = GetActiveDocument();
  return doc ? doc->GetLayoutManager() : nullptr;
}

std::uint64_t AppLayoutServices::GetSavedFileSize(const std::string& path) {
  CZUFEditorDoc* doc = GetActiveDocument();
  // A result of 0 may simply mean that no document is active.
  return doc ? doc->GetSavedFileSize(path) : 0;
}

BOOL AppLayoutServices::HasMainWindow() { return GetMainFrame() ? TRUE : FALSE; }

Window* AppLayoutServices::GetActiveView() { return View(); }

CImage* AppLayoutServices::GetViewScreenImage() {
  CZUFEditorView* view = View();
  return view ? view->GetScreenImage() : nullptr;
}

POINT AppLayoutServices::GetViewScrollPosition() {
  CZUFEditorView* view = View();
  // Without a view the origin is returned, which leaves coordinates unshifted when the caller adds
  // or subtracts it.
  return view ? view->GetScrollPosition() : POINT{0, 0};
}

void AppLayoutServices::SetViewCapture() {
  if (CZUFEditorView* view = View()) view->SetCapture();
}

void AppLayoutServices::RepaintView() {
  if (CZUFEditorView* view = View()) view->RepaintNow();
}

void AppLayoutServices::SetViewCursor(HCURSOR cursor) {
  if (CZUFEditorView* view = View()) view->SetViewCursor(cursor);
}

// Asked of the view class and not of a view object, so it works before any view exists.
BOOL AppLayoutServices::IsKeyDown(int virtualKey) { return CZUFEditorView::IsKeyDown(virtualKey); }

BOOL AppLayoutServices::GetViewCursorPos(POINT* client) {
  CZUFEditorView* view = View();
  return view ? view->GetCursorPos(client) : FALSE;
}

BOOL AppLayoutServices::IsViewFitWidth() {
  CZUFEditorView* view = View();
  return view ? view->IsFitWidth() : FALSE;
}

BOOL AppLayoutServices::IsViewFitPage() {
  CZUFEditorView* view = View();
  return view ? view->IsFitPage() : FALSE;
}

UINT AppLayoutServices::TrackViewPopupMenu(Menu* menu, int x, int y) {
  CZUFEditorView* view = View();
  // The condition groups as (view && menu), so no popup is tried unless both are present.
  return view && menu ? view->TrackPopupMenu(menu, x, y) : 0;
}

BOOL AppLayoutServices::SetItemListCurrentItem(CLayoutItem* item) {
  CItemListBox* list = ItemList();
  if (!list) return FALSE;
  // The TRUE that follows says that a list was there to receive the item, not that the item was
  // found in it.
  list->SetCurrentItem(item);
  return TRUE;
}

BOOL AppLayoutServices::GetItemListFirstSelectedItem(CLayoutItem** out) {
  CItemListBox* list = ItemList();
  if (!list || !out) return FALSE;
  *out = list->GetFirstSelectedItem();
  return TRUE;
}

void AppLayoutServices::SetToolBoxTool(int toolCode) {
  CMainFrame* frame = GetMainFrame();
  // The pointer is declared inside the condition, so a missing frame and a missing tool box both
  // end in doing nothing.
  if (CToolBoxBar* toolBox = frame ? frame->GetToolBox() : nullptr) toolBox->SetTool(toolCode);
}

void AppLayoutServices::ShowLocalizedMessage(int textId, UINT boxFlags) {
  // The fallback makes sure that the user sees the message even while no view is open.
  if (CZUFEditorView* view = View()) view->ShowLocalizedMessage(textId, boxFlags);
  else LocalizedMessageBox(textId, boxFlags);
}

void AppLayoutServices::ShowFormattedMessage(int textId, const std::vector<FormatArg>& args,
                                             UINT boxFlags) {
  if (CZUFEditorView* view = View()) view->ShowLocalizedMessage(textId, boxFlags, &args);
  else LocalizedMessageBox(textId, boxFlags, &args);
}

int AppLayoutServices::RunStringFontDialog(StringFontDialogFields* fields) {
  if (!fields) return IDCANCEL;
  // The fields serve twice: the starting font and flags go to the constructor, then the whole
  // struct goes to DoModal.
  CStringItemFontDialog dialog(&fields->m_lfInitial, fields->m_dwFlags);
  return dialog.DoModal(fields);
}

int AppLayoutServices::RunSelectImageDialog(int kind, std::string* imagePath, const PictureTake& take) {
  if (!imagePath) return IDCANCEL;
  CSelectImageDialog dialog(kind);
  // The take has to be set before DoModal, since that call returns only after the dialog has
  // closed.
  dialog.SetPictureTake(take);
  return dialog.DoModal(imagePath);
}

int AppLayoutServices::RunSetImageInfoDialog(ImageInfoDialogFields* fields) {
  if (!fields) return IDCANCEL;
  CSetImageInfoDialog dialog;
  return dialog.DoModal(fields);
}

BOOL AppLayoutServices::ChooseColor(COLORREF initial, COLORREF* chosen) {
  ModalServices* modal = GetModalServices();
  if (!modal || !chosen) return FALSE;
  // View() may be null here; the chooser is then run without an owner window.
  return modal->ChooseColor(View(), initial, chosen) ? TRUE : FALSE;
}

int AppLayoutServices::RunPictureTransparencyDialog(CLayoutItem* item) {
  CPictureTransparencyDialog dialog;
  return dialog.DoModal(item);
}

int AppLayoutServices::RunPictureRangeDialog(CLayoutItem* item) {
  CPictureRangeDialog dialog;
  return dialog.DoModal(item);
}
