#pragma once
// What the layout model asks of the application shell about the active document. The shell
// installs its implementation at start-up; tests install a recording fake. Without services,
// or without an active document, the model behaves as for an ordinary (not camera) document.
#include "platform/types.h"

class CImage;
class CLayoutItem;
class CLayoutManager;
class Window;

// One print area of a camera frame set; rectangles lie in the 703 x 1023 portrait page.
struct PrintAreaEntry {
  LONG paperIndex = 0;
  LONG marginKind = 0;  // 2 borderless, 0 with border
  LONG printWidth = 0;
  LONG printHeight = 0;
  LONG printableWidth = 0;
  LONG printableHeight = 0;
  LONG outerLeft = 0;
  LONG outerTop = 0;
  LONG outerRight = 0;
  LONG outerBottom = 0;
  LONG areaLeft = 0;
  LONG areaTop = 0;
  LONG areaRight = 0;
  LONG areaBottom = 0;
};
static_assert(sizeof(PrintAreaEntry) == 14 * 4);

// The camera page, in portrait.
constexpr LONG kDSCPageWidth = 703;
constexpr LONG kDSCPageHeight = 1023;

class LayoutServices {
 public:
  virtual ~LayoutServices() = default;

  // The active document is a camera (DSC) frame set; FALSE without a document.
  virtual BOOL IsDSCFrame() = 0;
  // The active document's print-area mode 0..9 (0 the whole page, 1 the area common to all
  // papers, 2..9 one paper's print area); 0 without a document.
  virtual int GetPrintAreaMode() = 0;
  // In modes 2..9 copies the current mode's entry into out and answers TRUE; else FALSE.
  virtual BOOL GetCurrentPrintAreaEntry(PrintAreaEntry* out) = 0;
  // The rectangle a print-area mode shows, in page dots of the current orientation (turned for
  // a landscape layout); FALSE for a null out or a mode outside 0..9.
  virtual BOOL GetPrintAreaRect(int mode, RECT* out) = 0;
  // The active document's layout manager (not owned); null without a document.
  virtual CLayoutManager* GetLayoutManager() = 0;
  // The application has a main window whose device context text can be measured on; FALSE
  // when running without one (headless).
  virtual BOOL HasMainWindow() = 0;

  // The active view (not owned), to which the page sends WM_LAYOUT_CHANGED; null without a
  // main window or without a view.
  virtual Window* GetActiveView() = 0;
  // The view keeps two images of its client area's size: the back image, into which it has the
  // page drawn, and the screen image, copied from the back image after each rendering and
  // painted to the window. Drag feedback is drawn into the screen image, so that it shows at
  // the next paint without a new rendering; the next rendering covers it. Null without a view.
  virtual CImage* GetViewScreenImage() = 0;
  // The view's scroll position in pixels; (0, 0) without a view.
  virtual POINT GetViewScrollPosition() = 0;
  // The tool box's item list: makes item (null allowed) its current item. FALSE without a
  // main frame.
  virtual BOOL SetItemListCurrentItem(CLayoutItem* item) = 0;
  // The first listed item that reports itself selected (null when none) into out. FALSE
  // without a main frame.
  virtual BOOL GetItemListFirstSelectedItem(CLayoutItem** out) = 0;
};

// The process-wide services (not owned); null removes them.
void SetLayoutServices(LayoutServices* services);
LayoutServices* GetLayoutServices();

// The installed services' answer; FALSE without services.
BOOL IsDSCDocument();
// The installed services' layout manager; null without services or document.
CLayoutManager* GetActiveLayoutManager();
// The installed services' answer; FALSE without services.
BOOL HasLayoutMainWindow();
// The installed services' active view; null without services, main window or view.
Window* GetLayoutActiveView();
