#pragma once
// What the document asks of the main window: its widget (the parent of the dialogs it opens),
// its active view, its tool box and mode bars and its caption. The main window installs itself
// when it is made; null means there is no main window yet, and then nothing is refreshed or
// shown. Tests install a recording fake.
#include <list>
#include <memory>

#include "platform/Types.h"

class CLayoutItem;
class EditorCommands;
class QWidget;
class Window;

class MainFrameLink {
 public:
  virtual ~MainFrameLink() = default;

  // The main window, parent of the document's dialogs; null while it has no widget.
  virtual QWidget* GetMainWindow() = 0;

  // ---- the active view ------------------------------------------------------------------
  // TRUE when the frame has an active view.
  virtual BOOL HasActiveView() = 0;
  // The active view's window, over whose last active popup message boxes show; null without.
  virtual Window* GetActiveViewWindow() = 0;
  // The view's fit to the page (fit TRUE) or its centre kept, then its initial update.
  virtual void FitActiveView(BOOL fit) = 0;
  virtual void InitialUpdateActiveView() = 0;

  // ---- the bars -------------------------------------------------------------------------
  // The mode bar presses the button of print-area mode (0..9).
  virtual void SelectChangeMode(int mode) = 0;
  // Shows or hides the mode bar, at once or with the frame's next layout (delay).
  virtual void ShowChangeModeBar(BOOL show, BOOL delay) = 0;
  // Presses the tool's button in the tool box (3..7), which sets the active page's tool.
  virtual void SetToolBoxTool(int toolCode) = 0;
  // TRUE while the tool box (the mode bar) is shown; shows or hides the tool box at once.
  virtual BOOL IsToolBoxVisible() = 0;
  virtual void ShowToolBox(BOOL show) = 0;
  virtual BOOL IsChangeModeBarVisible() = 0;
  // The tool box's position readout and layout information are drawn anew.
  virtual void InvalidateToolBoxPositionInfo() = 0;
  virtual void UpdateToolBoxLayoutInfo() = 0;

  // ---- the caption ----------------------------------------------------------------------
  // The caption is made anew from the document's title.
  virtual void UpdateFrameTitle(BOOL addToTitle) = 0;

  // ---- what the view asks of its frame --------------------------------------------------
  // The frame's window, to which the view relays the layout's notifications; null without.
  virtual Window* GetFrameWindow() = 0;
  // The frame's command routing, which holds its menu; null without.
  virtual EditorCommands* GetCommands() = 0;
  // The tool box's item list lists these items (the page's own list, not owned) and is rebuilt.
  virtual void SetToolBoxItemList(std::list<std::unique_ptr<CLayoutItem>>* items) = 0;

  // ---- opening a file: nothing is drawn while the layout is replaced --------------------
  // Notes the active view and the frame holding the tool box (the frame is not noted when it
  // or the view is invisible), updates both and switches the view's redrawing off. TRUE when
  // a view was noted.
  virtual BOOL HoldRedrawForOpen() = 0;
  // Switches the noted view's redrawing back on, invalidates it without erasing and updates
  // it; the noted frame is invalidated and updated. Nothing when nothing is noted.
  virtual void ReleaseRedrawAfterOpen() = 0;
};

// The process-wide main window (not owned); null: none yet.
void SetMainFrameLink(MainFrameLink* link);
MainFrameLink* GetMainFrameLink();
