#pragma once
// The page of one document: its paper, its items in z-order, the selection, the zoom, the state
// of a mouse drag, the defaults for new lines and strings, and the one undo record. The
// document owns one manager for its whole life; everything else changes the layout through it.
//
// The paper: a paper id, an orientation (the CItem base's), a margin kind and, for roll papers,
// a roll length, turned into sizes in dots through the paper table; the page extent (paper plus
// bleed), the printable rectangle and the origin of item coordinates.
//
// Item coordinates are page dots relative to the printable origin: the margin corner of the
// paper on a bordered page, the outer corner of the bleed on a borderless one. The page image
// spans the extent.
//
// Owned lists: m_itemList holds every item of the page (head = front-most, drawn last, hit
// first); m_trackers holds the trackers of a move, one per moved item (head = the last one
// made). m_pCreateTracker, m_pResizeTracker and m_pUndoInfo own one object each or nothing.
// Trackers point to their target items without owning them; m_pPressItem likewise.
//
// Every item in the list carries the manager's zoom, orientation, thumbnail rectangle and
// thumbnail scale: they are pushed on insertion, on zoom changes and on page setup.
//
// The view's two images: the page is rendered into the view's back image (DrawAtZoom) and
// copied to its screen image; drag feedback (DrawDragFeedback) is drawn in inverted pixels into
// the screen image, the one painted to the window, so it shows without a new rendering.
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "layout/EditItem.h"
#include "layout/Item.h"
#include "layout/LayoutItem.h"
#include "layout/PaperTable.h"
#include "layout/UndoInfo.h"
#include "platform/gdi/ClassLib.h"

class CBackgroundImageFrameItem;
class CImageFrameItem;
class CInsertImageFrameItem;
class CLineItem;
class CStringItem;
class PagePixels;
class Window;
class CAddUndoInfo;
class CChangeImageFrameUndoInfo;
class CChangeInsertImageFrameUndoInfo;
class CChangeLineUndoInfo;
class CChangeMacroStringUndoInfo;
class CChangeOrderUndoInfo;
class CChangeRectUndoInfo;
class CChangeStateUndoInfo;
class CChangeStringUndoInfo;
class CDeleteUndoInfo;

class CLayoutManager : public CItem {
 public:
  // Tool codes (m_nTool) and drag modes (m_nDragMode); creation modes equal their tools.
  enum ToolCode : int { kToolSelect = 3, kToolLine = 4, kToolString = 5, kToolFrame = 6,
                        kToolBackground = 7 };
  enum DragMode : int { kDragNone = 0, kDragMove = 1, kDragResize = 2, kDragRubberBand = 3,
                        kDragCreateLine = 4, kDragCreateString = 5, kDragCreateFrame = 6,
                        kDragCreateBackground = 7 };
  // The name of the clipboard format of copied items.
  static constexpr const char* kClipboardFormatName = "TRVX_LayoutManager";

  // Registers the clipboard format and builds the default string font; no paper until the
  // first page setup.
  CLayoutManager();
  // Clear, then the members go.
  ~CLayoutManager() override;

  // An empty page with the same paper: no undo record, no items, no tracking, the view centre
  // at (0, 0); with a main window the item list's current item is cleared.
  void Clear();

  // ---- the item list ----------------------------------------------------------------------
  // Takes ownership of item and answers TRUE; FALSE (nothing taken) for null or an item already
  // in the list. The item first gets the zoom, orientation and thumbnail geometry. Position
  // n > 0 puts it before the item at index n from the front (at the back when the list is
  // shorter). Position 0 (or less) puts it at the front, behind the run of macro texts whose
  // frame keeps them in front; such a macro text itself goes to the very front.
  BOOL AddItem(int position, CLayoutItem* item);
  // Destroys an item of the list (a photo frame with its linked texts), the undo record first;
  // the item list shows no current item afterwards. FALSE for null or an item not in the list.
  BOOL RemoveItem(CLayoutItem* item);
  // Destroys every item, the undo record first.
  void DeleteAllItems();

  // ---- selection queries (the list from the front) -----------------------------------------
  // The front-most selected item of the class (kind test), or null.
  CLayoutItem* GetFirstSelected(const CRuntimeClass* runtimeClass) const;
  // (-1, -1, null): the list's count. Otherwise the items passing both flag filters (0 only
  // those without the flag, 1 only those with it, any other value no filter) and, given a
  // class, the kind test.
  int CountItems(int selected, int visible, const CRuntimeClass* runtimeClass) const;
  // TRUE when a selected item (a visible one, with visibleOnly) is of the class; with
  // exclusive, every other such item must be of it too, except that for photo frames a macro
  // text whose frame is selected is allowed unless noLinkedMacros.
  BOOL IsSelectionOfClass(const CRuntimeClass* runtimeClass, BOOL exclusive, BOOL visibleOnly,
                          BOOL noLinkedMacros) const;
  // TRUE when the selection is photo frames and macro texts of one and the same frame (the
  // frame itself need not be selected).
  BOOL IsSingleFrameSelected() const;
  // TRUE when a photo frame is selected and every selected one has this placement (0 cover,
  // 1 inside) / this rotation (4 automatic).
  BOOL IsSelectedPlacement(int placement) const;
  BOOL IsSelectedRotation(int rotation) const;
  // TRUE when a background picture is selected and every selected one keeps its aspect.
  BOOL IsSelectedAspectFixed() const;
  // The unscaled width all selected lines share; 0 when none is selected or they differ.
  int GetSelectedLineWidth() const;
  // The colour all selected lines share; 0xFFFFFFFF (-1) when none is selected, 0 when they
  // differ.
  COLORREF GetSelectedLineColor() const;
  // TRUE when a selected photo frame turns automatically (rotation 4).
  BOOL HasSelectedAutoRotation() const;
  // FALSE when a photo frame or background picture with a picture path has lost its working
  // copy.
  BOOL CheckImageFilesExist() const;
  // The first such picture in the list's order (the one a failed save names); null when none.
  // With damaged, also the first whose working copy is there but does not read as its picture
  // by its head (unreadable, of another size, or a bitmap whose rows are not all there), which
  // *damaged then tells; nothing is decoded.
  const CImageFrameItem* FindPictureWithoutWorkingCopy(bool* damaged = nullptr) const;
  // The rectangle the tool box's position readout shows, unscaled: the one selected item (or
  // the front-most selected frame of a single-frame selection), a line widened by its stroke;
  // while dragging, what is moved, resized, spanned or created. FALSE when nothing qualifies.
  BOOL GetSelectionInfoRect(RECT* out) const;

  // ---- the undo record ------------------------------------------------------------------
  // Destroys the current record and keeps info (null allowed).
  void SetUndoInfo(std::unique_ptr<CUndoInfo> info);
  void ClearUndoInfo();

  // ---- notifications --------------------------------------------------------------------
  // Sends WM_LAYOUT_CHANGED with code and lParam to the active view: the view's answer, 0
  // without a view.
  LRESULT SendLayoutChanged(int code, LPARAM lParam = 0);

  // ---- zoom and view position ---------------------------------------------------------------
  // The zoom of the manager, the rubber band and every item (move trackers keep theirs); with
  // notify code 2 goes to the view when there is a main window. TRUE. While a press or drag is
  // under way (IsTracking) the zoom stays and the result is FALSE: the press point and the
  // trackers are in view pixels of the zoom the drag began at. The three below keep it too.
  BOOL SetZoomAll(float zoom, BOOL notify);
  // The next zoom step above (zoomIn) or below the present zoom, within 1/15 .. 1.0; a zoom
  // above 1.0 goes to 1.0 either way. The new zoom.
  float ZoomStep(BOOL zoomIn, BOOL notify);
  // The zoom at which the page extent's width is width (ZoomToWidth) or the whole extent fits
  // area; not limited to the steps. Before the first page setup (no extent) the zoom stays.
  // The zoom in effect afterwards.
  float ZoomToWidth(int width, BOOL notify);
  float ZoomToFit(const SIZE* area, BOOL notify);
  // Null is ignored.
  void SetOrigin(const POINT* origin);
  void SetViewCenter(const POINT* center);
  // The page in view pixels: top-left m_ptOrigin, the extent scaled by the zoom; unscaled, the
  // whole rectangle divided by the zoom.
  RECT GetRect(BOOL scaled) const override;
  // The manager's orientation, then every item's; the manager's answer.
  BOOL SetOrientation(int direction) override;

  // ---- page setup -----------------------------------------------------------------------
  // FALSE without any change for a paper id outside 0..24 or the one without a key (11), a
  // direction outside 0..1 or a margin kind outside 0..6. Otherwise paper, margins,
  // orientation (every item too) and margin kind are set; a roll paper keeps the roll length,
  // or 500 when it lies outside 500..15840 (the length its dimensions were taken for); other
  // papers 500. Then the thumbnail geometry, the line-width bound, the undo record discarded,
  // code 2 with notify. TRUE. FALSE without any change while a press or drag is under way: its
  // points are relative to the printable origin, and its undo record is stored.
  BOOL SetupPaper(int paperSize, int direction, int paperMargin, int rollPaperLength,
                  BOOL notify);
  // The camera page: 703 x 1023 dots (turned for direction 1), no margins, paper id 3, margin
  // kind 0, roll length 500; then as SetupPaper. FALSE for a direction outside 0..1, or while
  // a press or drag is under way.
  BOOL SetupDSCPaper(int direction, BOOL notify);

  // ---- drawing --------------------------------------------------------------------------
  // The whole page at the zoom, its top-left at origin: paper, grid, the items from the back,
  // the print-area shading, the selection. On a target made for a screen the page is drawn at
  // its device resolution (PagePixels) and the selection in logical pixels over it. TRUE.
  BOOL DrawAtZoom(CImage* target, const POINT* origin) override;
  // Not dragging: the handles of the visible selected items. Dragging: the feedback of the
  // drag in inverted pixels (the move outline, the resize or create tracker, the rubber band).
  void DrawSelection(CImage* target, const POINT* origin);
  // DrawSelection into the view's screen image at the page's place in it (m_ptOrigin less the
  // scroll position). FALSE without a view or its image.
  BOOL DrawDragFeedback();

  // ---- tracking -------------------------------------------------------------------------
  // Starts a move of the selection pressed on its body: the selected items are hidden behind
  // trackers, their outline is collected, a rectangle undo record of them is stored and code 5
  // sent. FALSE (no record) unless the press hit a body and something is selected.
  BOOL BeginMoveTracking();
  // Starts a resize of the pressed item: hidden and selected behind one tracker, its
  // rectangle undo record stored, code 5 sent. FALSE without a pressed item.
  BOOL BeginResizeTracking();
  // A new tracker for an item being created: a line (handle 2) or a rectangle (handle 1).
  BOOL CreateNewItemTracker(BOOL line);
  // Both drag flags off; every tracker destroyed; the move bounds, the outline and the rubber
  // band emptied.
  void EndTracking();
  // A press or a drag is under way: the pressed item and the trackers point into the list, and
  // the drag's undo record is stored or about to be. Every command that removes, replaces or
  // reorders items, or replaces the undo record, refuses to run meanwhile (FALSE, no change),
  // whichever road it comes by.
  BOOL IsTracking() const { return m_bPressed || m_bDragging ? TRUE : FALSE; }
  // The move bounds of the drag start, scaled by the zoom when asked, grown by 9 on every side
  // when asked, and moved by the first move tracker's displacement when asked. Returns out.
  RECT* GetTrackerBounds(RECT* out, BOOL scaled, BOOL inflate, BOOL atCurrentOffset) const;

  // ---- checks, numbering and the item list box ------------------------------------------
  // FALSE when a visible string item cannot be rendered with both sides in 160..4095 dots.
  BOOL CheckStringItemSizes() const;
  // The visible items; -1 with no item at all or when every visible item is an empty
  // placeholder (a photo frame without picture, a macro text whose frame has none).
  int CountPrintableItems() const;
  // The item at a 0-based position from the front; null outside the list.
  CLayoutItem* GetItemAt(int index) const;
  // The 0-based position from the front; -1 for null, -2 when not in the list.
  int GetItemIndex(const CLayoutItem* item) const;
  // The lowest number 1..65534 no line (GetNextLineNumber) / photo frame carries; 0 when every
  // one is taken.
  USHORT GetNextLineNumber() const;
  int GetNextFrameNumber() const;
  // Closes the gaps between frame numbers, keeping their order (frames that shared a number
  // share the new one) and renaming each renumbered frame. With visibleOnly only the visible
  // frames are renumbered, and never to a number an invisible frame carries. TRUE when a
  // number was lowered.
  BOOL RenumberFrames(BOOL visibleOnly);
  // TRUE when a photo frame is selected and every selected one's aspect code is in code's
  // family: 0 and 1 (3:2 either way), 2 and 3 (4:3 either way), -1 alone (free).
  BOOL IsSelectedAspectRatio(int code) const;
  // The item list's current item becomes item / its first selected entry. FALSE without a
  // main frame.
  BOOL SetToolBoxCurrentItem(CLayoutItem* item);
  BOOL SyncToolBoxCurrentItem();

  // An item's unscaled rectangle, a line widened by its stroke (width - 1 to the right of a
  // vertical line, downwards otherwise).
  static RECT GetItemBounds(const CLayoutItem& item);
  // The same for a line of the given width lying at rect.
  static RECT GetLineBounds(RECT rect, int width);

  std::string GetLineNameFormat() const { return m_strLineNameFormat; }
  std::string GetFrameNameFormat() const { return m_strFrameNameFormat; }


  // The portrait row of a paper id (the roll rule for ids 6 to 11: roll length - 1 when the
  // length lies in 500..15840, else 499), cx and cy swapped for direction 1; (0, 0) for ids
  // outside 0..24.
  static PaperDimensions LookupPaperDimensions(int paperSize, int direction, int rollPaperLength);
  // A margin kind's row; direction 1 maps it to landscape (top = portrait left, bottom =
  // portrait right, left = portrait top, right = portrait bottom). Zeros outside 0..6.
  static PaperMargins LookupMargins(int paperMargin, int direction);
  // The printable rectangle in item coordinates: (0, 0, W, H) on a borderless page, 3 dots
  // inside the margin box (7 on the far sides) on a bordered one, where W and H are the paper
  // less the margins.
  static RECT CalcPrintableRect(const PaperDimensions& size, int direction,
                                const PaperMargins& margins);

  // 0..10 and 12..24 stored (TRUE); any other id refused (FALSE, unchanged).
  BOOL SetPaperSize(int paperSize);
  // 0..6 stored (TRUE); FALSE otherwise.
  BOOL SetPaperMargin(int paperMargin);
  // For the roll papers 6..11 the length must lie in 500..15840 (else FALSE, nothing stored);
  // every other paper stores 500 whatever the argument. TRUE when stored.
  BOOL SetRollPaperLength(USHORT length);

  PaperDimensions GetPaperDimensions() const { return m_dimensions; }
  PaperMargins GetMargins() const { return m_margins; }
  BOOL IsBordered() const { return m_margins.left > 0 ? TRUE : FALSE; }
  // The paper grown by the bleed (the negative margins).
  SIZE GetPageExtent() const;
  // (left, top) of the positive margins; scaled by the zoom when asked.
  POINT GetPrintableOrigin(BOOL scaled) const;
  RECT GetPrintableRect() const;
  // The largest right or bottom edge over all items (0 with none); a line counts its stroke.
  int GetItemsRight() const;
  int GetItemsBottom() const;

  // Background steps of the page drawing, at the zoom, shifted by origin (null for none); on a
  // target for a screen at its device resolution (PagePixels).
  void DrawPaper(CImage* target, BOOL outlinePrintable, const POINT* origin);
  void DrawGrid(CImage* target, const POINT* origin);
  void DrawPrintAreaOverlay(CImage* target, const POINT* origin);
  // The point the items are placed from on the page's drawing: the printable area's corner at
  // the page's scale, moved by its origin.
  POINT ItemsOrigin(const PagePixels& page) const;
  // The rectangle the page's drawing gives item (at least a pixel each way), in the target's
  // pixels: device pixels on an image made for a screen.
  RECT DrawnRect(const CItem& item, const PagePixels& page) const;
  // Whether point (view pixels relative to the printable area) lies on a logical pixel whose
  // device pixels show part of item on the view's screen image; false without a screen image
  // at a device pixel ratio other than 1.
  bool HitsDrawnItem(const CItem& item, POINT point, CImage* screen, POINT at) const;

  // Item copies, for deletion records, the clipboard and the other undo records. A new item of
  // the source's class (line, string, macro text, background picture, photo frame, tested in
  // that order) filled by its CopyFrom; a picture item gets its own copy of the working file.
  // The copy is in no list and belongs to the caller. FALSE, out untouched, for null, for any
  // other class, or when the copy cannot be made.
  static BOOL CloneItem(CLayoutItem** out, const CLayoutItem* source);
  // The same; null where the form above answers FALSE.
  static std::unique_ptr<CLayoutItem> CloneItem(const CLayoutItem* source);

  // ---- item property commands, mouse and keyboard (LayoutManagerProperties.cpp,
  // LayoutManagerMenus.cpp, LayoutManagerMouse.cpp, LayoutManagerKeys.cpp,
  // LayoutManagerGeometry.cpp) ----
  // The commands below that take an item or null: with null they take the first selected item
  // of their class, keep their own undo record and, on success, store it and send codes 5 and
  // 1 (FALSE at once when there is no such item); with an item they make no record and send
  // nothing (the caller does). A cancelled dialog changes nothing. TRUE when the user
  // confirmed and the item changed.
  // The font dialog on a string item; afterwards its font and colour are the defaults of new
  // strings. Switching vertical writing turns the text a quarter.
  BOOL EditString(CStringItem* item);
  // The transparency editor on a background picture with a picture.
  BOOL EditTransparency(CBackgroundImageFrameItem* item);
  // The picture chooser, then the picture loaded into a photo frame or background picture
  // (the latter named after the file and refitted to the picture); a picture that does not
  // load is reported (146, 147, 25, 242) and changes nothing.
  BOOL ApplyImage(CImageFrameItem* item);
  // The range editor on a photo frame with a picture.
  BOOL EditImageRange(CInsertImageFrameItem* item);
  // The photo-information dialog on a frame (null: the first selected frame, else the frame
  // of the first selected macro text); creates, moves or removes its three linked texts and
  // keeps its own record (codes 3 and 1 when a text exists afterwards or was removed).
  BOOL EditImageInfo(CInsertImageFrameItem* frame);
  // The double click: the property dialog of the item's class, with its undo record.
  void EditItemProperties(CLayoutItem* item);
  // Every selected background picture keeps (refitted) or frees its picture's aspect; every
  // selected photo frame takes the placement / automatic rotation (4) or none (0). Nothing
  // selected of the class: no change, the undo record stays, FALSE.
  BOOL SetSelectedAspectFixed(BOOL fixed);
  BOOL SetSelectedPlacement(int placement);
  BOOL SetSelectedAutoRotation(BOOL on);
  // The context menu of the selection around item at a screen point; the chosen command
  // (it goes to the view), 0 when none.
  UINT ShowItemContextMenu(CLayoutItem* item, int x, int y);

  // The view's mouse and key messages; points in view pixels relative to the page.
  void OnLButtonDown(UINT flags, POINT point);
  void OnMouseMove(UINT flags, POINT point);
  // The result of the last notification sent (the item list's answer after a creation); 0
  // when nothing was sent.
  int OnLButtonUp(UINT flags, POINT point);
  int OnLButtonDblClk(UINT flags, POINT point);
  // x, y in screen pixels; the dragging flag while dragging, else the chosen command.
  int OnContextMenu(Window* window, int x, int y);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnKeyUp(UINT key, UINT repeat, UINT flags);

  // The hit code at point (view pixels relative to the printable area) and its item (null on
  // a miss): selected visible items first, then all visible ones; in a camera document a
  // photo frame only when nothing else is hit.
  int HitTestItems(const POINT* point, CLayoutItem** item);
  // The drag starts on the first move after the press.
  BOOL BeginTracking();
  // point clamped into the printable rectangle (deflated by inset) and snapped to the grid
  // when snapping is on outside camera documents; a spacing of 0 does not snap. Returns out.
  POINT* SnapPoint(POINT* out, const POINT* point, const RECT* inset) const;
  // The offset a move of the selection may take: inside the printable area, its top-left on
  // the grid. Returns out.
  POINT* ConstrainMoveOffset(POINT* out, const POINT* offset) const;
  // The resized rectangle of the tracker's target for the pointer (page dots); empty for a
  // line or no target. flipped (may be null): the drag turned the rectangle over.
  RECT* CalcResizeRect(RECT* out, CEditItem* tracker, POINT* point, BOOL* flipped);
  // The line dragged by an end handle (empty for another handle), each end kept inside the
  // printable area, so the result is never turned inside out.
  RECT* CalcLineResizeRect(RECT* out, CLineItem* line, int handle, POINT* point, BOOL* flipped);
  // rect fitted to the frame's aspect by the dragged handle, inside the printable area when
  // it can be.
  RECT* FitFrameRectToAspect(RECT* out, int handle, BOOL* flipX, BOOL* flipY,
                             CInsertImageFrameItem* frame, RECT rect);
  HCURSOR GetToolCursor() const;
  HCURSOR GetDragCursor() const;
  BOOL SetToolCursor();
  BOOL SetDragCursor();
  // The mouse-key flags of the mouse message being handled (MK_SHIFT decides squares).
  UINT m_uMouseFlags = 0;
  // The centre line of a line being drawn from start to end (page dots), current the pointer
  // in view pixels; the rectangle of a new string, frame or background (squared with Shift).
  RECT CalcNewLineRect(POINT start, POINT end, POINT current) const;
  RECT CalcNewItemRect(POINT start, POINT end) const;
  // Takes a new item to the front, shown and selected, with its addition record, and returns
  // the tool box to the select tool; FALSE (the item destroyed) when it cannot be added.
  BOOL AddNewItem(CLayoutItem* item);
  // ---- end of the property, mouse and keyboard block ----
  // ---- editing commands and Undo --------------------------------------------------------
  // A command that finds nothing to change keeps the undo record and tells the view nothing;
  // otherwise its record replaces the old one and the view hears code 3, 4 or 5, then 1.
  //
  // The z-order commands: the selected items (a macro text only with its frame) in front of
  // all others but behind the texts kept in front; behind all others (in a camera document just
  // in front of the back-most item, which stays); each run of selected items over the next
  // unselected item in front of it, or behind the next one behind it, a frame and its texts
  // counting as one. TRUE.
  BOOL BringToFront();
  BOOL SendToBack();
  BOOL BringForward();
  BOOL SendBackward();
  // The selection dropped on target in the item list: before it, or behind it once the walk has
  // passed a selected target; null sends to the back. TRUE.
  BOOL MoveSelectionBefore(CLayoutItem* target);
  // The union of the selected items' bounds (GetItemBounds), a one-dot line's flat rectangle
  // included. FALSE, out untouched, when nothing is selected.
  BOOL GetSelectionBounds(RECT* out) const;
  // The selection as one block centred on the printable area, vertically or horizontally.
  // FALSE when nothing is selected or the block is centred both ways already.
  BOOL CenterSelection(BOOL vertical);
  // A quarter turn of each selected item about its centre, kept inside the printable area.
  // FALSE, with text 155 shown and nothing changed, when a turned item would not fit.
  BOOL RotateSelection(BOOL right);
  // m_nLineWidth (the stroke's centre kept) and/or m_crLineColor to the selected lines.
  void ApplyLineStyle(BOOL width, BOOL color);
  // FALSE for a width above 1280 dots, or when a selected line of that width would reach
  // beyond the printable area.
  BOOL CheckLineWidth(int width) const;
  // Deletes the selected items (a photo frame with its texts; a macro text only with its
  // frame), frees the numbers only they carried and closes the gaps. TRUE.
  BOOL DeleteSelection();
  // Every item whose selected state differs gets select. TRUE.
  BOOL SelectAll(BOOL select);
  // Selects every unselected visible item whose top-left and bottom-right corners both lie in
  // rect (right and bottom edges outside). FALSE for null.
  BOOL SelectInRect(const RECT* rect);
  // Frame numbers that only selected photo frames carry, into record; FALSE for null.
  BOOL CollectFreedFrameNumbers(CDeleteUndoInfo* record) const;
  // Every photo frame's number lowered by the freed numbers below it, renamed; FALSE for null.
  BOOL CompactFrameNumbers(CDeleteUndoInfo* record);
  // Deletes one item of the list as deletion does: recorded in record (when given) with its
  // index once the items behind it are gone, a photo frame with its texts. FALSE for an item
  // not in the list. The caller discards the undo record before, and must not hold the
  // frame's texts.
  BOOL DeleteRecorded(CLayoutItem* item, CDeleteUndoInfo* record);
  // Applies the undo record and stores the record of the opposite change; codes 3 and 1
  // (lParam 1). FALSE, nothing sent, without a record, for a kind it does not know, or when the
  // record finds nothing to apply (it is then discarded; an empty addition record stays).
  BOOL Undo();

  // ---- Clipboard transfer (LayoutManagerClipboard.cpp) ----
  // Hands the selected items (macro texts excepted) to the clipboard under the layout format,
  // back to front; with cut, once the clipboard holds them, they are deleted as
  // DeleteSelection deletes them. FALSE, with the clipboard, the page and the undo record as
  // they were, when the format is not registered, an item's record cannot be written or the
  // clipboard does not take the data.
  BOOL CopySelection(BOOL cut);
  // CopySelection(TRUE) / (FALSE); TRUE when the clipboard holds the layout format afterwards.
  BOOL Cut();
  BOOL Copy();
  // FALSE when the clipboard is empty or lacks the layout format; TRUE otherwise, pasted or
  // not. More than 20 lines, or more than 20 items that are neither lines nor macro texts, on
  // the page after the paste show message 157; a photo frame for a camera document 241; a
  // stream that does not read whole pastes nothing. Pasted items are visible and selected (all
  // others deselected), fitted into the printable area when they stick out, numbered anew and
  // added in front, in their copied order; their addition record becomes the undo record.
  BOOL Paste();
  // ---- end of the clipboard block ----

  // ---- Preview picture and pre-save checks (LayoutManagerPreview.cpp) ----
  // Results of SavePreviewImage.
  enum PreviewResult : int {
    kPreviewWritten = 0,
    kPreviewTooFewItems = 1,
    kPreviewNoImage = -1,
    kPreviewSaveFailed = -2,
    kPreviewTooLarge = -3,
  };
  // The size a saved frame must stay below when the size is limited.
  static constexpr std::uint64_t kPreviewSizeLimit = 0x3C000;
  // The lines, strings and background pictures of the printable area, one pixel per dot and
  // padded so that no side is shorter than 160 (a small area is padded square and saved at
  // 160 x 160), with a transparency mask, as an EFF picture at effPath. With limitSize the
  // quality drops by 10 from *quality until the written file, or with a sizeCheckPath the
  // saved frame there as the document counts it, is below kPreviewSizeLimit. A PreviewResult;
  // 0 also for an empty effPath (nothing written); *quality receives the quality written last.
  // A picture whose working copy cannot be read or turned gives -1 with nothing written.
  int SavePreviewImage(const std::string& effPath, const std::string& sizeCheckPath, int sampling,
                       int* quality, BOOL limitSize);
  // FALSE when more than 20 visible items meet on one row of the printable area (one column
  // in a landscape layout), both edges of an item included and a line counting its stroke.
  BOOL CheckItemsPerRow() const;
  // ---- end of the preview block ----

  int m_nPaperSize = 0;
  int m_nPaperMargin = 0;
  USHORT m_nRollPaperLength = kPaperRollLengthMin;
  // Every item, owned; head = front-most.
  std::list<std::unique_ptr<CLayoutItem>> m_itemList;
  // The one undo record; null = nothing to undo.
  std::unique_ptr<CUndoInfo> m_pUndoInfo;
  // The registered id of the clipboard format.
  UINT m_cfLayout = 0;
  // The page's top-left in the view's scroll coordinates (pixels).
  POINT m_ptOrigin;
  // The unscaled page point shown at the centre of the view.
  POINT m_ptViewCenter;
  PaperDimensions m_dimensions;
  PaperMargins m_margins;
  // Grid spacing in dots (drawn at least 64 dots apart) and its switches (both ignored in
  // camera documents).
  int m_nGridWidth = 0;
  int m_nGridHeight = 0;
  BOOL m_bShowGrid = FALSE;
  BOOL m_bSnapGrid = FALSE;
  // The printable area inside a 50 x 50 item thumbnail and the dots-to-thumbnail scale.
  RECT m_rcThumbnail{0, 0, 0, 0};
  float m_fThumbnailScale = 0.0f;
  // The left button went down on the page; tracking has not begun.
  BOOL m_bPressed = FALSE;
  // A drag with trackers is under way.
  BOOL m_bDragging = FALSE;
  int m_nTool = kToolFrame;
  // The mode of the current or last drag.
  int m_nDragMode = kDragNone;
  // The press in view pixels relative to the printable area's top-left.
  POINT m_ptPress;
  // The hit code under the press (0 none, 1 body, 2..9 handle + 2) and its item.
  int m_nPressHit = 0;
  CLayoutItem* m_pPressItem = nullptr;
  std::unique_ptr<CEditItem> m_pCreateTracker;
  std::unique_ptr<CEditItem> m_pResizeTracker;
  std::list<std::unique_ptr<CEditItem>> m_trackers;
  // The moved items' bounds when the move began (unscaled, lines widened by their stroke).
  RECT m_rcTrackStart{0, 0, 0, 0};
  // The moved items' outline at scale.
  CRgn m_rgnFeedback;
  CItem m_rubberBand;
  // Colour and width in dots (5 dots = 1 point) of new lines and of the line commands.
  COLORREF m_crLineColor = 0;
  int m_nLineWidth = 5;
  // Names of new lines and photo frames from their numbers: one integer placeholder each.
  std::string m_strLineNameFormat;
  // Font and colour of new string items.
  LOGFONT m_lfDefaultFont;
  COLORREF m_crDefaultTextColor = 0;
  std::string m_strFrameNameFormat;

 private:
  // The list's order, front to back.
  std::list<CLayoutItem*> GetItemOrder() const;
  // Stores the order record of before and tells the view, when the order is not before any
  // more; FALSE (nothing stored or sent) when it is.
  BOOL CommitOrderChange(std::list<CLayoutItem*> before);
  // One function per record kind; FALSE when nothing of the record applied.
  BOOL UndoAddition(CAddUndoInfo* record);
  BOOL UndoDeletion(CDeleteUndoInfo* record);
  BOOL UndoOrder(CChangeOrderUndoInfo* record);
  BOOL UndoState(CChangeStateUndoInfo* record);
  BOOL UndoRect(CChangeRectUndoInfo* record);
  BOOL UndoLine(CChangeLineUndoInfo* record);
  BOOL UndoString(CChangeStringUndoInfo* record);
  BOOL UndoImageFrame(CChangeImageFrameUndoInfo* record);
  BOOL UndoInsertImageFrame(CChangeInsertImageFrameUndoInfo* record);
  BOOL UndoMacroString(CChangeMacroStringUndoInfo* record);
  // The zoom, orientation and thumbnail geometry every item of the list carries.
  void PushPageSettings(CLayoutItem* item) const;
  // Destroys an item of the list without touching the undo record.
  void EraseItem(CLayoutItem* item);
  // After items left the list: the pressed item and the trackers let go of every item that is
  // no longer in it (a tracker whose target left is dropped).
  void DropStaleReferences();

  void BuildDefaultFont();
  // The thumbnail geometry and the line-width bound of a new paper, and what every page setup
  // does after it.
  void FinishPageSetup(BOOL notify);
  // r scaled as the page is drawn, then shifted by its origin.
  RECT ToTarget(RECT r, const PagePixels& page) const;
  // The block a move keeps inside the printable area P: the moved items' bounds, or, along an
  // axis on which they are larger than P, the bounds of those that lie inside P.
  RECT MoveBlock(const RECT& P) const;
  void DrawDSCPaper(CImage* target, const PagePixels& page);
};
