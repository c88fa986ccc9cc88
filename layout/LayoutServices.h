#pragma once
// What the layout model asks of the application shell: the active document, its view, the tool
// box, the dialogs and the picture editors. The shell installs its implementation at start-up;
// tests install a recording fake. Without services, or without an active document, the model
// behaves as for an ordinary (not camera) document.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/MessageFormat.h"
#include "platform/gdi/Cursor.h"
#include "platform/Types.h"

class CImage;
class CLayoutItem;
class CLayoutManager;
class Menu;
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

// ---- what the item commands and the mouse and keyboard handling pass and read ------------
// (Their messages go through ShowLayoutMessage, the clipboard through LayoutClipboard.)
// Font dialog flags the string command passes.
constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr DWORD CF_EFFECTS = 0x00000100;
constexpr DWORD CF_TTONLY = 0x00040000;
constexpr DWORD CF_NOVERTFONTS = 0x01000000;

// The string font dialog's fields, set before it runs and read back after IDOK. The font is
// in screen units; m_lfResult holds the user's choice after IDOK.
struct StringFontDialogFields {
  LOGFONT m_lfInitial;
  DWORD m_dwFlags = 0;
  std::string m_strText;
  COLORREF m_crText = 0;
  POINT m_ptShadowOffset;
  COLORREF m_crShadow = 0;
  BOOL m_bShadow = FALSE;
  COLORREF m_crBackground = 0;
  BOOL m_bBackground = FALSE;
  BOOL m_bVertical = FALSE;
  LOGFONT m_lfResult;
};

// The photo-information dialog's fields, set before it runs and read back after IDOK.
struct ImageInfoDialogFields {
  BOOL m_bDate = FALSE;
  BOOL m_bExposure = FALSE;
  BOOL m_bFNumber = FALSE;
  BOOL m_bIsoSpeed = FALSE;
  BOOL m_bCameraName = FALSE;
  BOOL m_bFlash = FALSE;
  BOOL m_bFileName = FALSE;
  BOOL m_bFullPath = FALSE;
  std::string m_strFontName;
  int m_nFontSize = 0;  // 0 = 8 point, 1 = 10 point
  COLORREF m_crFont = 0;
};

// Picture chooser kinds.
constexpr int kSelectImageForFrame = 0;
constexpr int kSelectImageForBackground = 1;

// Mouse-key flags of mouse messages, and the keys the page reads.
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_DELETE = 0x2E;

class LayoutServices {
 public:
  virtual ~LayoutServices() = default;

  // ---- the active document ----------------------------------------------------------------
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
  // The bytes of the saved frame at path as the active document counts them (the file, the
  // companion files of its format and its companion folder); 0 without a document.
  virtual std::uint64_t GetSavedFileSize(const std::string& path) = 0;
  // The application has a main window whose device context text can be measured on; FALSE
  // when running without one (headless).
  virtual BOOL HasMainWindow() = 0;

  // ---- the active view --------------------------------------------------------------------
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
  // Captures the mouse for the view (the view releases it when the left button goes up).
  virtual void SetViewCapture() = 0;
  // Repaints the view at once: invalidate without erasing, then update.
  virtual void RepaintView() = 0;
  // Shows the cursor (null: none) over the view.
  virtual void SetViewCursor(HCURSOR cursor) = 0;
  // TRUE while the key (a VK_ code, mouse buttons included) is held down.
  virtual BOOL IsKeyDown(int virtualKey) = 0;
  // The pointer's position in the view's client coordinates; FALSE without a view.
  virtual BOOL GetViewCursorPos(POINT* client) = 0;
  // The view's fit modes (fit to width, fit the page).
  virtual BOOL IsViewFitWidth() = 0;
  virtual BOOL IsViewFitPage() = 0;
  // Shows menu as a popup at the screen point, tracked with the right button; the chosen
  // command goes to the view. The command id, 0 when nothing was chosen.
  virtual UINT TrackViewPopupMenu(Menu* menu, int x, int y) = 0;

  // ---- the tool box -----------------------------------------------------------------------
  // The tool box's item list: makes item (null allowed) its current item. FALSE without a
  // main frame.
  virtual BOOL SetItemListCurrentItem(CLayoutItem* item) = 0;
  // The first listed item that reports itself selected (null when none) into out. FALSE
  // without a main frame.
  virtual BOOL GetItemListFirstSelectedItem(CLayoutItem** out) = 0;
  // Presses the tool's button in the tool box (3..7), which sets the active page's tool.
  virtual void SetToolBoxTool(int toolCode) = 0;

  // ---- the dialogs, modal; IDOK (1) when the user confirmed -------------------------------
  // The view's message box: localized text textId under the program's caption with the box
  // flags (the layout's refusals pass MB_ICONHAND), over the main window. Nothing comes back.
  virtual void ShowLocalizedMessage(int textId, UINT boxFlags) = 0;
  // The same box for a text that is a format, filled with args (FormatLocalizedText).
  virtual void ShowFormattedMessage(int textId, const std::vector<FormatArg>& args,
                                    UINT boxFlags) = 0;
  virtual int RunStringFontDialog(StringFontDialogFields* fields) = 0;
  // kind: kSelectImageForFrame or kSelectImageForBackground; the chosen file's full path. The
  // chooser offers the chosen file to take before it closes: false (the picture was refused,
  // and take said why) keeps the chooser open where the user was, to choose another.
  using PictureTake = std::function<bool(const std::string& path)>;
  virtual int RunSelectImageDialog(int kind, std::string* imagePath, const PictureTake& take) = 0;
  virtual int RunSetImageInfoDialog(ImageInfoDialogFields* fields) = 0;
  // The colour chooser started with initial; TRUE with chosen filled on OK.
  virtual BOOL ChooseColor(COLORREF initial, COLORREF* chosen) = 0;

  // ---- the picture editors, modal -------------------------------------------------------
  // The editors on the item: 3 when it has no valid picture; IDOK after the edited mask
  // (transparency) or used range (range editor) was written into the item.
  virtual int RunPictureTransparencyDialog(CLayoutItem* item) = 0;
  virtual int RunPictureRangeDialog(CLayoutItem* item) = 0;
};

// The process-wide services (not owned); null removes them. Without them the model behaves as
// for an ordinary document with no view: no menu or dialog shows (dialogs answer as cancelled,
// messages go to the program's own box), no key is down and there is no cursor position.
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
// The installed services' message box; without services the program's own box.
void ShowLayoutMessage(int textId, UINT boxFlags);
// The same for a text that is a format, filled with args.
void ShowLayoutMessage(int textId, UINT boxFlags, const std::vector<FormatArg>& args);
