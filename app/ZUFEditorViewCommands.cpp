// The editor's commands as the view handles them: one row per command id (or run of ids) with
// its action and its update rule.
#include <algorithm>
#include <iterator>
#include <memory>

#include <QDesktopServices>
#include <QUrl>

#include "app/DialogService.h"
#include "app/EditorCommandIds.h"
#include "app/EditorCommands.h"
#include "app/MainFrameLink.h"
#include "app/MainMenu.h"
#include "app/PrintHandOff.h"
#include "app/ZUFEditorAppInstance.h"
#include "app/ZUFEditorDoc.h"
#include "app/ZUFEditorView.h"
#include "foundation/Folders.h"
#include "foundation/ModalServices.h"
#include "foundation/Paths.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/ChangeImageFrameUndoInfo.h"
#include "layout/ChangeRectUndoInfo.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutClipboard.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutMessages.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"
#include "platform/Fs.h"
#include "platform/Geometry.h"

namespace {

// Zooming out is offered only while the zoom is strictly above this value, so a page exactly at it
// has reached the end.
constexpr float kLeastZoom = 0.06666667f;
// Upper end for the roll length dialog and for the length it starts with. It is well below 65535,
// so a length within it survives the cast to USHORT in OnRollPaper.
constexpr int kRollLengthMax = 15840;
constexpr int kTextLineWidthRefused = 160;
constexpr int kTextManualMissing = 174;
// Appended directly to the module folder, with backslashes; OnManual turns the joined path into a
// native one before opening it.
constexpr const char* kManualPath = "Manual\\index.htm";

// Aspect codes of the photo frames: the family of the 3:2 command (1 wide, 0 tall), of the 4:3
// command (2 wide, 3 tall), and free.
constexpr int kAspect32 = 0, kAspect43 = 2, kAspectFree = -1;

const CRuntimeClass* FrameClass() { return RUNTIME_CLASS(CInsertImageFrameItem); }

// Only items of the class are selected (photo frames may come with their linked texts).
bool Only(const CLayoutManager& lm, const CRuntimeClass* c) {
  return lm.IsSelectionOfClass(c, TRUE, FALSE, FALSE) != FALSE;
}

int SelectedCount(const CLayoutManager& lm) { return lm.CountItems(1, -1, nullptr); }

bool MacroTextsOnly(const CLayoutManager& lm) {
  return lm.IsSelectionOfClass(RUNTIME_CLASS(CMacroStringItem), TRUE, FALSE, TRUE) != FALSE;
}

// Null when no photo frame is selected, so callers use it both as a test and to reach the frame.
// In a mixed selection it still finds a frame among the other items.
CInsertImageFrameItem* FirstFrame(const CLayoutManager& lm) {
  return dynamic_cast<CInsertImageFrameItem*>(lm.GetFirstSelected(FrameClass()));
}

// The single-frame test alone does not tell whether a frame was found, so the pointer is checked
// before its path is read. An empty path means the frame holds no picture.
bool OneFrameWithPicture(const CLayoutManager& lm) {
  const CInsertImageFrameItem* frame = FirstFrame(lm);
  return lm.IsSingleFrameSelected() && frame && !frame->GetImagePath().empty();
}

}  // namespace

// One row of the command table. run gets the id, so one row serves a run of ids; a row with
// page set needs the document's page and is greyed without one.
struct ViewCommandRow {
  // Both ends belong to the run. The ids in a run must be consecutive and in order, because
  // several rows use the distance from the first id as an index or a mode number.
  UINT first;
  UINT last;
  // With this set, FindCommand hides the row while there is no layout manager, so run and update
  // may use lm without a test. In a row without it lm can be null and has to be checked first.
  bool page;
  // Plain function pointers, so the lambdas in the table cannot capture anything; whatever they
  // need must come from the arguments or from global accessors.
  void (*run)(CZUFEditorView& view, CLayoutManager* lm, UINT id);
  // Null: always enabled, no check mark.
  void (*update)(const CZUFEditorView& view, const CLayoutManager* lm, CCmdUI* ui);
};

namespace {

// Cut, copy, delete and the order commands: something selected that is not only shooting-data
// texts, and no photo frame of a camera frame set; never while the page's mouse is down (the
// drag's trackers point to the selected items).
bool SharedRuleA(const CZUFEditorView& view, const CLayoutManager& lm) {
  // One photo frame anywhere in the selection is enough to block these commands in a camera frame
  // set; a selection of lines there still passes.
  const bool dsc = view.GetDocument() && view.GetDocument()->IsDSCFrame();
  return SelectedCount(lm) >= 1 && !MacroTextsOnly(lm) && !(dsc && FirstFrame(lm)) &&
         !lm.IsTracking();
}

// The zoom steps left in each direction.
bool CanZoomIn(const CLayoutManager& lm) { return lm.GetZoom() < 1.0f; }
// Both zoom tests are strict. At zoom 1.0 zooming in is greyed and zooming out still offered; at
// kLeastZoom it is the other way round.
bool CanZoomOut(const CLayoutManager& lm) { return lm.GetZoom() > kLeastZoom; }

// Commands that change the page's items or its undo record wait for the drag to end; so do
// the ones that change the zoom, the paper, the print area or the grid, since a drag's points
// are view pixels of the page as it began.
void UpdateNotTracking(const CZUFEditorView&, const CLayoutManager* lm, CCmdUI* ui) {
  // lm is used unchecked, so this rule suits only rows that need a page.
  ui->Enable(!lm->IsTracking());
}

void UpdateRuleA(const CZUFEditorView& view, const CLayoutManager* lm, CCmdUI* ui) {
  ui->Enable(SharedRuleA(view, *lm));
}

bool IsDSCView(const CZUFEditorView& view) {
  return view.GetDocument() && view.GetDocument()->IsDSCFrame();
}

// The width the line commands compare with: the selected lines' common width (0 when they
// differ), or the width of new lines when no line is selected.
int CurrentWidth(const CLayoutManager& lm) {
  // ApplyLineWidth also stores its width as the one for new lines, so once no line is selected
  // this goes on reporting the width applied last, unless something else has set it since.
  return lm.GetFirstSelected(RUNTIME_CLASS(CLineItem)) ? lm.GetSelectedLineWidth()
                                                       : lm.m_nLineWidth;
}

// The tool commands press the tool box's button, which sets the page's tool.
void SetTool(int toolCode) {
  // The page's tool is not touched from here; without a main window the command does nothing.
  if (MainFrameLink* link = GetMainFrameLink()) link->SetToolBoxTool(toolCode);
}

// The two bar commands show a hidden bar and hide a shown one at once, and keep the choice.
void ToggleToolBox() {
  MainFrameLink* link = GetMainFrameLink();
  if (!link) return;
  // The new state is derived from what is on screen and not from the stored setting, so the
  // setting saved below follows the bar even if the two had differed.
  const BOOL show = !link->IsToolBoxVisible();
  link->ShowToolBox(show);
  if (CZUFEditorApp* app = GetZUFEditorApp()) app->SetShowToolBoxWindow(show);
}

void ToggleModeBar() {
  MainFrameLink* link = GetMainFrameLink();
  if (!link) return;
  const BOOL show = !link->IsChangeModeBarVisible();
  link->ShowChangeModeBar(show, FALSE);
  if (CZUFEditorApp* app = GetZUFEditorApp()) app->SetShowChangeModeWindow(show);
}

}  // namespace

int CZUFEditorView::CurrentLineWidth() const {
  // Without a page the result is 0, the same value as for selected lines of different widths;
  // callers have to treat 0 as no usable width.
  const CLayoutManager* lm = GetLayoutManager();
  return lm ? CurrentWidth(*lm) : 0;
}

const std::vector<ViewCommandRow>& CZUFEditorView::CommandTable() {
  using V = CZUFEditorView;
  using L = CLayoutManager;
  // Built once, on the first call, and constant afterwards, so the row pointers FindCommand hands
  // out stay valid. It sits inside a member function because its lambdas call private handlers
  // such as OnZoom and OnFit.
  static const std::vector<ViewCommandRow> table = {
      {kCmdUndo, kCmdUndo, true, [](V&, L* lm, UINT) { lm->Undo(); },
       [](const V&, const L* lm, CCmdUI* ui) {
         ui->Enable(lm->m_pUndoInfo != nullptr && !lm->IsTracking());
       }},
      {kCmdCut, kCmdCut, true, [](V&, L* lm, UINT) { lm->Cut(); }, UpdateRuleA},
      {kCmdCopy, kCmdCopy, true, [](V&, L* lm, UINT) { lm->Copy(); }, UpdateRuleA},
      {kCmdPaste, kCmdPaste, true, [](V&, L* lm, UINT) { lm->Paste(); },
       [](const V&, const L* lm, CCmdUI* ui) {
         // The clipboard object may be missing, so it is tested before it is asked for its
         // formats; the three conditions and the drag test must all hold.
         LayoutClipboard* clipboard = GetLayoutClipboard();
         ui->Enable(clipboard && clipboard->CountFormats() > 0 && clipboard->IsDataAvailable() &&
                    !lm->IsTracking());
       }},
      {kCmdSelectAll, kCmdSelectAll, true,
       [](V& view, L* lm, UINT) {
         // The selection change is reported to the view by the row itself, after SelectAll has
         // finished.
         lm->SelectAll(TRUE);
         view.SendMessage(WM_LAYOUT_CHANGED, kLayoutStateChanged, 0);
       },
       [](const V&, const L* lm, CCmdUI* ui) { ui->Enable(!lm->m_itemList.empty()); }},
      {kCmdDelete, kCmdDelete, true, [](V&, L* lm, UINT) { lm->DeleteSelection(); }, UpdateRuleA},
      {kCmdBringToFront, kCmdBringToFront, true, [](V&, L* lm, UINT) { lm->BringToFront(); },
       UpdateRuleA},
      {kCmdBringForward, kCmdBringForward, true, [](V&, L* lm, UINT) { lm->BringForward(); },
       UpdateRuleA},
      {kCmdSendBackward, kCmdSendBackward, true, [](V&, L* lm, UINT) { lm->SendBackward(); },
       UpdateRuleA},
      {kCmdSendToBack, kCmdSendToBack, true, [](V&, L* lm, UINT) { lm->SendToBack(); },
       UpdateRuleA},
      {kCmdCenterVertical, kCmdCenterHorizontal, true,
       [](V&, L* lm, UINT id) { lm->CenterSelection(id == kCmdCenterVertical); }, UpdateNotTracking},
      {kCmdRotateRight, kCmdRotateLeft, true,
       [](V&, L* lm, UINT id) { lm->RotateSelection(id == kCmdRotateRight); }, UpdateNotTracking},
      {kCmdZoomIn, kCmdZoomIn, true, [](V& view, L*, UINT) { view.OnZoom(TRUE); },
       [](const V&, const L* lm, CCmdUI* ui) { ui->Enable(CanZoomIn(*lm) && !lm->IsTracking()); }},
      {kCmdZoomOut, kCmdZoomOut, true, [](V& view, L*, UINT) { view.OnZoom(FALSE); },
       [](const V&, const L* lm, CCmdUI* ui) { ui->Enable(CanZoomOut(*lm) && !lm->IsTracking()); }},
      {kCmdFitWidth, kCmdFitWidth, true, [](V& view, L*, UINT) { view.OnFit(TRUE); },
       [](const V& view, const L* lm, CCmdUI* ui) {
         // The check mark is set whether or not the entry is enabled, so the current fit mode
         // stays visible during a drag.
         ui->Enable(!lm->IsTracking());
         ui->SetCheck(view.m_bFitWidth ? 1 : 0);
       }},
      {kCmdFitPage, kCmdFitPage, true, [](V& view, L*, UINT) { view.OnFit(FALSE); },
       [](const V& view, const L* lm, CCmdUI* ui) {
         ui->Enable(!lm->IsTracking());
         ui->SetCheck(view.m_bFitPage ? 1 : 0);
       }},
      {kCmdGrid, kCmdGrid, true, [](V& view, L*, UINT) { view.OnGrid(); },
       [](const V& view, const L* lm, CCmdUI* ui) { ui->Enable(!IsDSCView(view) && !lm->IsTracking()); }},
      {kCmdLineWidth1, kCmdLineWidthLast, true,
       [](V& view, L*, UINT id) { view.ApplyLineWidth(kLineWidthEntries[id - kCmdLineWidth1]); },
       [](const V&, const L* lm, CCmdUI* ui) {
         // The id's distance from kCmdLineWidth1 indexes kLineWidthEntries here and in the action,
         // so the ids and the array must keep the same order and length. The entry needs a
         // selection of lines, but its check mark also follows the width for new lines when none
         // is selected.
         ui->Enable(Only(*lm, RUNTIME_CLASS(CLineItem)));
         ui->SetCheck(CurrentWidth(*lm) == kLineWidthEntries[ui->m_nID - kCmdLineWidth1] ? 1 : 0);
       }},
      {kCmdLineWidthOther, kCmdLineWidthOther, true, [](V& view, L*, UINT) { view.OnLineWidthOther(); },
       [](const V&, const L* lm, CCmdUI* ui) {
         ui->Enable(Only(*lm, RUNTIME_CLASS(CLineItem)));
         const int w = CurrentWidth(*lm);
         // Other is ticked for a real width that has no entry of its own. Selected lines of
         // different widths give 0, which fails the test for at least 1, so the tick does not
         // suggest a common width.
         const bool listed = std::find(std::begin(kLineWidthEntries), std::end(kLineWidthEntries), w) !=
                             std::end(kLineWidthEntries);
         ui->SetCheck(w >= 1 && !listed ? 1 : 0);
       }},
      {kCmdLineColor, kCmdLineColor, true, [](V& view, L*, UINT) { view.OnLineColor(); },
       [](const V&, const L* lm, CCmdUI* ui) { ui->Enable(Only(*lm, RUNTIME_CLASS(CLineItem))); }},
      {kCmdEditString, kCmdEditString, true, [](V&, L* lm, UINT) { lm->EditString(nullptr); },
       [](const V&, const L* lm, CCmdUI* ui) {
         // The class test accepts several texts at once; the count narrows it to one, since the
         // command edits a single text.
         ui->Enable(Only(*lm, RUNTIME_CLASS(CStringItem)) && SelectedCount(*lm) == 1);
       }},
      {kCmdTransparency, kCmdTransparency, true,
       [](V&, L* lm, UINT) { lm->EditTransparency(nullptr); },
       [](const V&, const L* lm, CCmdUI* ui) {
         ui->Enable(Only(*lm, RUNTIME_CLASS(CBackgroundImageFrameItem)) && SelectedCount(*lm) == 1);
       }},
      {kCmdAspectFixed, kCmdAspectFixed, true, [](V& view, L*, UINT) { view.OnAspectFixed(); },
       [](const V&, const L* lm, CCmdUI* ui) {
         ui->Enable(Only(*lm, RUNTIME_CLASS(CBackgroundImageFrameItem)) && !lm->IsTracking());
         ui->SetCheck(lm->IsSelectedAspectFixed() ? 1 : 0);
       }},
      {kCmdApplyPicture, kCmdApplyPicture, true, [](V&, L* lm, UINT) { lm->ApplyImage(nullptr); },
       [](const V&, const L* lm, CCmdUI* ui) {
         // Unlike removing a picture or editing its used range, this does not ask for a picture in
         // the frame, so an empty frame can receive its first one.
         ui->Enable(FirstFrame(*lm) && lm->IsSingleFrameSelected());
       }},
      {kCmdRemovePicture, kCmdRemovePicture, true, [](V& view, L*, UINT) { view.OnReleasePicture(); },
       [](const V&, const L* lm, CCmdUI* ui) {
         // Greyed during a drag because OnReleasePicture discards the current undo record and
         // installs its own.
         ui->Enable(OneFrameWithPicture(*lm) && !lm->IsTracking());
       }},
      {kCmdUsedRange, kCmdUsedRange, true, [](V&, L* lm, UINT) { lm->EditImageRange(nullptr); },
       [](const V&, const L* lm, CCmdUI* ui) { ui->Enable(OneFrameWithPicture(*lm)); }},
      {kCmdCover, kCmdCover, true, [](V&, L* lm, UINT) { lm->SetSelectedPlacement(0); },
       [](const V&, const L* lm, CCmdUI* ui) {
         ui->Enable(Only(*lm, FrameClass()));
         ui->SetCheck(lm->IsSelectedPlacement(0) ? 1 : 0);
       }},
      {kCmdInside, kCmdInside, true, [](V&, L* lm, UINT) { lm->SetSelectedPlacement(1); },
       [](const V& view, const L* lm, CCmdUI* ui) {
         ui->Enable(Only(*lm, FrameClass()) && !IsDSCView(view));
         ui->SetCheck(lm->IsSelectedPlacement(1) ? 1 : 0);
       }},
      {kCmdAutoRotation, kCmdAutoRotation, true, [](V& view, L*, UINT) { view.OnAutoRotation(); },
       [](const V& view, const L* lm, CCmdUI* ui) {
         // 4 is the rotation value that OnAutoRotation also compares with when it decides which
         // way to switch.
         ui->Enable(Only(*lm, FrameClass()) && !IsDSCView(view));
         ui->SetCheck(lm->IsSelectedRotation(4) ? 1 : 0);
       }},
      {kCmdImageInfo, kCmdImageInfo, true, [](V&, L* lm, UINT) { lm->EditImageInfo(nullptr); },
       [](const V& view, const L* lm, CCmdUI* ui) {
         // When no frame is selected, a selected shooting-data text stands in for the frame it is
         // linked to. A text without a link leaves the pointer null, which greys the entry.
         const CInsertImageFrameItem* frame = FirstFrame(*lm);
         if (!frame) {
           const auto* text = dynamic_cast<const CMacroStringItem*>(
               lm->GetFirstSelected(RUNTIME_CLASS(CMacroStringItem)));
           frame = text ? text->GetLinkedFrame() : nullptr;
         }
         // A hidden frame qualifies only when it is selected itself; reached through its text it
         // must be visible.
         ui->Enable(lm->IsSingleFrameSelected() && !IsDSCView(view) && frame &&
                    (frame->IsVisible() || frame->IsSelected()));
       }},
      {kCmdAspect32, kCmdAspectFree, true,
       [](V& view, L*, UINT id) {
         // An id in the run that is neither the 3:2 nor the 4:3 command means free. The update
         // rule repeats this mapping, so a new ratio has to be added in both places.
         view.OnAspectRatio(id == kCmdAspect32 ? kAspect32 : id == kCmdAspect43 ? kAspect43 : kAspectFree);
       },
       [](const V&, const L* lm, CCmdUI* ui) {
         const int family = ui->m_nID == kCmdAspect32 ? kAspect32
                            : ui->m_nID == kCmdAspect43 ? kAspect43
                                                        : kAspectFree;
         // The change replaces the undo record a move under way keeps.
         ui->Enable(!lm->IsTracking());
         ui->SetCheck(lm->m_itemList.empty() || lm->IsSelectedAspectRatio(family) ? 1 : 0);
       }},
      {kCmdRollPaper, kCmdRollPaper, true, [](V& view, L*, UINT) { view.OnRollPaper(); },
       [](const V& view, const L* lm, CCmdUI* ui) {
         // Both ends count: paper sizes 6 to 11 allow the command, while 5 and 12 grey it.
         ui->Enable(!IsDSCView(view) && lm->m_nPaperSize >= 6 && lm->m_nPaperSize <= 11 &&
                    !lm->IsTracking());
       }},
      {kCmdToolSelect, kCmdToolSelect, false, [](V&, L*, UINT) { SetTool(L::kToolSelect); }, nullptr},
      {kCmdToolLine, kCmdToolLine, false, [](V&, L*, UINT) { SetTool(L::kToolLine); }, nullptr},
      {kCmdToolString, kCmdToolString, false, [](V&, L*, UINT) { SetTool(L::kToolString); }, nullptr},
      {kCmdToolFrame, kCmdToolFrame, false, [](V&, L*, UINT) { SetTool(L::kToolFrame); },
       [](const V& view, const L*, CCmdUI* ui) { ui->Enable(!IsDSCView(view)); }},
      {kCmdToolBackground, kCmdToolBackground, false, [](V&, L*, UINT) { SetTool(L::kToolBackground); },
       nullptr},
      {kCmdPrintAreaFirst, kCmdPrintAreaLast, false,
       [](V& view, L*, UINT id) {
         // The distance from the first id is the mode number, and the check mark compares the same
         // distance with the document's mode. The fit follows the mode change so that it works on
         // the page as the new mode leaves it.
         if (MainFrameLink* link = GetMainFrameLink()) link->SelectChangeMode(static_cast<int>(id - kCmdPrintAreaFirst));
         view.FitView(FALSE);
       },
       [](const V& view, const L* lm, CCmdUI* ui) {
         CZUFEditorDoc* doc = view.GetDocument();
         // This row also serves a view without a page, so lm may be null; no page counts as no
         // drag.
         ui->Enable(!lm || !lm->IsTracking());
         ui->SetCheck(doc && doc->GetPrintAreaMode() == static_cast<int>(ui->m_nID - kCmdPrintAreaFirst) ? 1 : 0);
       }},
      {kCmdToolBoxWindow, kCmdToolBoxWindow, false, [](V&, L*, UINT) { ToggleToolBox(); },
       [](const V&, const L*, CCmdUI* ui) {
         MainFrameLink* link = GetMainFrameLink();
         ui->SetCheck(link && link->IsToolBoxVisible() ? 1 : 0);
       }},
      {kCmdModeBarWindow, kCmdModeBarWindow, false, [](V&, L*, UINT) { ToggleModeBar(); },
       [](const V& view, const L*, CCmdUI* ui) {
         MainFrameLink* link = GetMainFrameLink();
         ui->SetCheck(link && link->IsChangeModeBarVisible() ? 1 : 0);
         // The bar can be switched only for a camera frame set, though the check mark still tells
         // whether it is showing.
         ui->Enable(IsDSCView(view));
       }},
      {kCmdLayoutInfo, kCmdLayoutInfo, false, [](V& view, L*, UINT) { Dialogs().RunHeaderInfo(&view); },
       nullptr},
      // Save As / Register: the save-format chooser; it reports what it did itself.
      {kCmdFileSaveAs, kCmdFileSaveAs, false, [](V& view, L*, UINT) { Dialogs().RunSelectSave(&view, 0); },
       nullptr},
      {kCmdFilePrint, kCmdFilePrint, true, [](V& view, L*, UINT) { view.OnFilePrint(); },
       [](const V& view, const L*, CCmdUI* ui) { ui->Enable(IsPrintAvailable(view.GetDocument())); }},
      {kCmdEnvironment, kCmdEnvironment, false, [](V& view, L*, UINT) { view.OnEnvironment(); },
       nullptr},
      {kCmdManual, kCmdManual, false, [](V& view, L*, UINT) { view.OnManual(); }, nullptr},
  };
  return table;
}

const ViewCommandRow* CZUFEditorView::FindCommand(UINT id) const {
  // The first matching row wins, so runs of ids must not overlap. A row that needs a page gives
  // null when there is none, and the callers then report the command as not handled.
  for (const ViewCommandRow& row : CommandTable())
    if (id >= row.first && id <= row.last)
      return row.page && !GetLayoutManager() ? nullptr : &row;
  return nullptr;
}

BOOL CZUFEditorView::OnCmdMsg(UINT id) {
  const ViewCommandRow* row = FindCommand(id);
  if (!row) return FALSE;
  // The update rule is not consulted here, which is why OnZoom, OnFit and OnGrid test for a drag
  // themselves. The layout manager passed on is null for a page-free command in a view without a
  // document.
  row->run(*this, GetLayoutManager(), id);
  return TRUE;
}

BOOL CZUFEditorView::OnUpdateCmdUI(CCmdUI* ui) {
  const ViewCommandRow* row = ui ? FindCommand(ui->m_nID) : nullptr;
  if (!row) return FALSE;
  // A row without a rule leaves ui as it came, yet TRUE is still returned because the command
  // belongs to this view.
  if (row->update) row->update(*this, GetLayoutManager(), ui);
  return TRUE;
}

// ---- menu greying ---------------------------------------------------------------------------

void CZUFEditorView::UpdateMenus() {
  MainFrameLink* link = GetMainFrameLink();
  EditorCommands* commands = link ? link->GetCommands() : nullptr;
  Menu* menu = commands ? commands->GetMenu() : nullptr;
  CLayoutManager* lm = GetLayoutManager();
  // Without a menu or a page the greying stays as it was.
  if (!menu || !lm) return;
  const int n = SelectedCount(*lm);
  const bool dscFrame = IsDSC() && FirstFrame(*lm);
  // Popups are addressed by position, since an entry that opens a sub-menu is not found by a
  // command id of its own. A popup that does not exist is skipped.
  const auto grey = [](Menu* m, int position, bool greyed) {
    if (m) m->EnableMenuItem(static_cast<UINT>(position), MF_BYPOSITION | (greyed ? MF_GRAYED : MF_ENABLED));
  };
  // The position constants must match the order of the menu: moving an entry without changing its
  // constant would grey a neighbour instead. Shooting-data texts alone block ordering but not
  // alignment or rotation.
  Menu* edit = menu->GetSubMenu(kMenuPosEdit);
  grey(edit, kEditPosOrder, n == 0 || dscFrame || MacroTextsOnly(*lm));
  grey(edit, kEditPosAlign, n == 0 || dscFrame);
  // Turning by hand is also blocked as soon as the selection contains something that rotates
  // automatically.
  grey(edit, kEditPosRotate, n == 0 || dscFrame || lm->HasSelectedAutoRotation());
  grey(menu->GetSubMenu(kMenuPosView), kViewPosPrintArea, !IsDSC());
  Menu* item = menu->GetSubMenu(kMenuPosItem);
  // The ratio popup lies two levels down, so a missing item popup must yield null before its own
  // sub-menu is asked for.
  grey(item ? item->GetSubMenu(kItemPosFrame) : nullptr, kFramePosAspectRatio,
       IsDSC() || !Only(*lm, FrameClass()));
  commands->DrawMenuBar();
}

// ---- commands with logic of their own -------------------------------------------------------

void CZUFEditorView::ApplyLineWidth(int width) {
  CLayoutManager* lm = GetLayoutManager();
  if (!lm) return;
  // The check comes before anything is stored, so a refused width changes neither the selected
  // lines nor the width for new ones.
  if (!lm->CheckLineWidth(width)) {
    ShowLocalizedMessage(kTextLineWidthRefused, MB_ICONERROR);
    return;
  }
  // Stored first because ApplyLineStyle receives only two flags and no width. The flags here
  // choose width without colour; OnLineColor passes them the other way round.
  lm->m_nLineWidth = width;
  lm->ApplyLineStyle(TRUE, FALSE);
}

void CZUFEditorView::EnableZoomEntries() {
  CLayoutManager* lm = GetLayoutManager();
  MainFrameLink* link = GetMainFrameLink();
  EditorCommands* commands = link ? link->GetCommands() : nullptr;
  if (!lm || !commands) return;
  Menu* menu = commands->GetMenu();
  // These are commands and not popups, so they are found by id, unlike the entries in UpdateMenus.
  // Setting them right after a zoom change keeps the menu in step without waiting for the next
  // update pass.
  menu->EnableMenuItem(kCmdZoomIn, MF_BYCOMMAND | (CanZoomIn(*lm) ? MF_ENABLED : MF_GRAYED));
  menu->EnableMenuItem(kCmdZoomOut, MF_BYCOMMAND | (CanZoomOut(*lm) ? MF_ENABLED : MF_GRAYED));
  commands->DrawMenuBar();
}

void CZUFEditorView::OnZoom(BOOL zoomIn) {
  CLayoutManager* lm = GetLayoutManager();
  // The page's context menu routes its choice without the update rules.
  if (lm->IsTracking()) return;
  // A step by hand leaves both fit modes; otherwise the next fit to the window would replace the
  // zoom just chosen.
  m_bFitWidth = m_bFitPage = FALSE;
  lm->ZoomStep(zoomIn, TRUE);
  EnableZoomEntries();
}

void CZUFEditorView::OnFit(BOOL width) {
  if (GetLayoutManager()->IsTracking()) return;
  // Exactly one of the two modes is on afterwards. FitView gets FALSE because TRUE would switch to
  // fit-page and override a choice of fit-width.
  m_bFitWidth = width;
  m_bFitPage = !width;
  FitView(FALSE);
  EnableZoomEntries();
}

void CZUFEditorView::OnGrid() {
  CLayoutManager* lm = GetLayoutManager();
  if (lm->IsTracking()) return;
  // The dialog edits a copy of the four grid settings, so cancelling leaves the page untouched,
  // and one notification covers all of them.
  GridDialogValues values;
  values.width = lm->m_nGridWidth;
  values.height = lm->m_nGridHeight;
  values.showGrid = lm->m_bShowGrid;
  values.snapGrid = lm->m_bSnapGrid;
  if (Dialogs().RunSetGrid(this, &values) != IDOK) return;
  lm->m_nGridWidth = values.width;
  lm->m_nGridHeight = values.height;
  lm->m_bShowGrid = values.showGrid;
  lm->m_bSnapGrid = values.snapGrid;
  SendMessage(WM_LAYOUT_CHANGED, kLayoutStateChanged, 0);
}

void CZUFEditorView::OnLineWidthOther() {
  CLayoutManager* lm = GetLayoutManager();
  // Lines of different widths have no common width: the dialog starts at the width of new
  // lines.
  int width = CurrentLineWidth();
  if (width <= 0) width = lm->m_nLineWidth;
  // The dialog counts in points of five dots, with at least one point. A width of 13 dots is shown
  // as 2, and confirming that applies 10; a width of 3 would give 0 and is raised to 1, so
  // confirming applies 5.
  int points = std::max(width / 5, 1);
  if (Dialogs().RunSetLine(this, &points) != IDOK) return;
  // The same check as the listed widths: a width a selected line cannot take is refused.
  ApplyLineWidth(points * 5);
}

void CZUFEditorView::OnLineColor() {
  CLayoutManager* lm = GetLayoutManager();
  COLORREF initial = lm->GetFirstSelected(RUNTIME_CLASS(CLineItem)) ? lm->GetSelectedLineColor()
                                                                     : lm->m_crLineColor;
  // A value with its top bit set is not a plain RGB colour: 0xFFFFFFFF reads as -1 here and
  // becomes 0, black, before it reaches the colour dialog.
  if (static_cast<int>(initial) < 0) initial = 0;
  ModalServices* services = GetModalServices();
  COLORREF chosen = initial;
  // Having no dialog service is treated like a cancelled dialog: neither the selected lines nor
  // the colour for new lines changes.
  if (!services || !services->ChooseColor(this, initial, &chosen)) return;
  lm->m_crLineColor = chosen;
  lm->ApplyLineStyle(FALSE, TRUE);
}

void CZUFEditorView::OnAspectFixed() {
  CLayoutManager* lm = GetLayoutManager();
  const auto* first = dynamic_cast<const CBackgroundImageFrameItem*>(
      lm->GetFirstSelected(RUNTIME_CLASS(CBackgroundImageFrameItem)));
  // The first selected background decides for the whole selection. If the first is fixed and the
  // second is not, both become free, and the next call fixes both.
  lm->SetSelectedAspectFixed(first ? !first->IsAspectFixed() : FALSE);
}

void CZUFEditorView::OnReleasePicture() {
  CLayoutManager* lm = GetLayoutManager();
  CInsertImageFrameItem* frame = FirstFrame(*lm);
  if (!frame) return;
  // The previous record is dropped before the frame changes; the new one is installed only once
  // the change is complete.
  lm->ClearUndoInfo();
  // The frame as it was; without it there is nothing to undo to, and no record is kept.
  std::unique_ptr<CLayoutItem> former = CLayoutManager::CloneItem(frame);
  // Stays null when the copy is missing or is not an image frame, and SetUndoInfo then receives
  // null.
  std::unique_ptr<CChangeImageFrameUndoInfo> record;
  if (dynamic_cast<CImageFrameItem*>(former.get())) {
    record = std::make_unique<CChangeImageFrameUndoInfo>();
    // The record points to the live frame without owning it, but owns the copy. The type was
    // tested just above, so the released pointer can be cast and handed over without a gap in
    // ownership.
    record->m_pItem = frame;
    record->m_pFormer.reset(static_cast<CImageFrameItem*>(former.release()));
  }
  frame->LoadImageFile(std::string());
  const RECT empty{0, 0, 0, 0};
  // The used range belonged to the picture just removed; left in place it would carry over to the
  // next one.
  frame->SetUsedRange(&empty);
  lm->SetUndoInfo(std::move(record));
  SendMessage(WM_LAYOUT_CHANGED, kLayoutStateChanged, 0);
  SendMessage(WM_LAYOUT_CHANGED, kLayoutDocumentChanged, 0);
}

void CZUFEditorView::OnAutoRotation() {
  CLayoutManager* lm = GetLayoutManager();
  const CInsertImageFrameItem* first = FirstFrame(*lm);
  // The first selected frame decides for all: if its rotation is not 4, automatic rotation is
  // switched on for the selection, otherwise off.
  lm->SetSelectedAutoRotation(first && first->GetRotation() != 4 ? TRUE : FALSE);
}

void CZUFEditorView::OnAspectRatio(int family) {
  CLayoutManager* lm = GetLayoutManager();
  lm->ClearUndoInfo();
  auto record = std::make_unique<CChangeRectUndoInfo>();
  for (const auto& owned : lm->m_itemList) {
    auto* frame = dynamic_cast<CInsertImageFrameItem*>(owned.get());
    if (!frame || !frame->IsSelected()) continue;
    // Added before the ratio is touched, because ApplyAspectRatio further down may alter the
    // rectangle that undo has to bring back.
    record->AddItem(frame);
    const RECT r = frame->GetRect(FALSE);
    // The comparison is strict, so a square frame counts as tall.
    const bool wide = RectWidth(r) > RectHeight(r);
    // Free only lifts the constraint; the frame keeps its present size, so no ratio is applied to
    // it.
    if (family == kAspectFree) {
      frame->SetAspectRatio(kAspectFree);
      continue;
    }
    // A frame of 300 by 200 gets code 1 for 3:2 and 2 for 4:3; one of 200 by 300 gets 0 and 3. The
    // code must be set before ApplyAspectRatio, which takes no argument.
    frame->SetAspectRatio(family == kAspect32 ? (wide ? 1 : 0) : (wide ? 2 : 3));
    frame->ApplyAspectRatio();
  }
  lm->SetUndoInfo(std::move(record));
  SendMessage(WM_LAYOUT_CHANGED, kLayoutStateChanged, 0);
  SendMessage(WM_LAYOUT_CHANGED, kLayoutDocumentChanged, 0);
}

void CZUFEditorView::OnRollPaper() {
  CLayoutManager* lm = GetLayoutManager();
  const PaperMargins margins = lm->GetMargins();
  // Only negative margins count, and they shorten the result; zero and positive ones add nothing.
  const auto bleed = [](LONG margin) { return margin < 0 ? margin : 0; };
  // The roll's length runs downwards in orientation 0 and to the right otherwise, so the farthest
  // item edge on that axis sets the limit. With items ending at 5000 and margins of -40 and 60,
  // the shortest is 4960 and the dialog's minimum 4961.
  const int shortest = lm->GetOrientation() == 0
                           ? lm->GetItemsBottom() + bleed(margins.top) + bleed(margins.bottom)
                           : lm->GetItemsRight() + bleed(margins.left) + bleed(margins.right);
  RollPaperDialogValues values;
  values.minLength = shortest + 1;
  values.maxLength = kRollLengthMax;
  // The present length is brought into the dialog's range first: with that minimum of 4961, a
  // stored 3000 starts at 4961 and a stored 20000 at 15840.
  values.length = std::min(std::max<int>(lm->m_nRollPaperLength, shortest + 1), kRollLengthMax);
  if (Dialogs().RunSetRollPaper(this, &values) != IDOK || !m_pDocument) return;
  // Size, orientation and margin are handed back unchanged, so the length is the one new value.
  // The views are refreshed after it, and the main window is told last.
  m_pDocument->SetPaper(lm->m_nPaperSize, lm->GetOrientation(), lm->m_nPaperMargin,
                        static_cast<USHORT>(values.length), FALSE);
  m_pDocument->RefreshViews(FALSE);
  MainFrameLink* link = GetMainFrameLink();
  if (Window* frame = link ? link->GetFrameWindow() : nullptr) {
    frame->SendMessage(WM_LAYOUT_CHANGED, kLayoutStateChanged, 0);
    frame->SendMessage(WM_LAYOUT_CHANGED, kLayoutPageChanged, 0);
  }
}

void CZUFEditorView::OnEnvironment() {
  if (Dialogs().RunSetEnv(this) != IDOK) return;
  if (MainFrameLink* link = GetMainFrameLink()) {
    // The stored position details are invalidated before the update, so the tool box does not
    // refresh from values that predate the new settings.
    link->InvalidateToolBoxPositionInfo();
    link->UpdateToolBoxLayoutInfo();
  }
}

void CZUFEditorView::OnManual() {
  std::string folder;
  // If the module folder cannot be found the path stays empty, which leads to the same message as
  // a missing manual. The folder must end with a separator, since none is added here.
  const std::string path = GetModuleFolder(&folder) ? folder + kManualPath : std::string();
  if (path.empty() || !FileExists(path)) {
    ShowLocalizedMessage(kTextManualMissing, MB_ICONERROR);
    return;
  }
  // The path is made native first because the manual's part is written with backslashes; the file
  // then opens in whatever program the desktop uses for it.
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(fs::ToNativePath(path))));
}
