#pragma once
// Everything that would stop a headless run or needs the desktop: message boxes, the file,
// colour and folder choosers, the list of drives, the screen's work area and resolution and the
// wait cursor. The shell installs its implementation at start-up; tests install a recording
// fake that answers as the test says. Without one installed, boxes and choosers answer as if
// cancelled and the desktop answers are empty.
//
// Paths crossing this interface are native paths (what a chooser shows and returns); callers
// convert them to and from the Windows form.
#include <functional>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "platform/Window.h"

// Message box types beyond the basic ones of platform/Types.h.
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0xF0;
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFMASK = 0xF00;

constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;

// Drive types.
constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;

struct FileFilter {
  std::string text;                   // shown to the user
  std::vector<std::string> patterns;  // "*.zuk", ...
};

struct FileChooserRequest {
  Window* owner = nullptr;
  bool save = false;  // a save chooser (a name that may not exist yet) or an open chooser
  std::string title;  // "" for the chooser's own title
  std::vector<FileFilter> filters;
  int filterIndex = 1;        // 1-based
  std::string initialFolder;  // native; "" for the chooser's choice
  std::string initialName;
  // Asked of the file the user confirms (native path): true lets the chooser close with it;
  // false keeps it open on the same folder and file, after the check has told the user why.
  // Empty: every file closes it.
  std::function<bool(const std::string& path)> check;
};

struct FileChooserAnswer {
  std::string path;     // native
  int filterIndex = 1;  // 1-based, the filter in use when the user confirmed
};

// Asked of every folder the user confirms in a folder chooser (native path): true lets the
// chooser close with it; false keeps the chooser open, after the check has told the user why.
using FolderCheck = std::function<bool(const std::string& folder)>;

struct DriveRoot {
  std::string root;  // Windows form, "D:\"
  UINT type = DRIVE_UNKNOWN;
};

class ModalServices {
 public:
  virtual ~ModalServices() = default;

  // Shows a box over owner (null: over the active window) and returns the button pressed
  // (IDOK, IDCANCEL, IDYES, IDNO, ...), or 0 when no box could be shown. textId is the number
  // the text was read under (0 for a text made otherwise), for the record only.
  virtual int MessageBox(Window* owner, int textId, const std::string& text,
                         const std::string& caption, UINT type) = 0;
  // True with answer filled when the user confirmed.
  virtual bool ChooseFile(const FileChooserRequest& request, FileChooserAnswer* answer) = 0;
  virtual bool ChooseColor(Window* owner, COLORREF initial, COLORREF* chosen) = 0;
  // Only existing folders can be chosen, and only those check lets through (an empty check lets
  // every one through); true with chosen filled when the user confirmed.
  virtual bool ChooseFolder(Window* owner, const std::string& title,
                            const std::string& startFolder, const FolderCheck& check,
                            std::string* chosen) = 0;

  // The drive roots the program may offer, in letter order.
  virtual std::vector<DriveRoot> GetDriveRoots() = 0;
  // The primary screen's area not covered by panels, in screen coordinates.
  virtual RECT GetWorkArea() = 0;
  // The screen's logical dots per inch, horizontally and vertically.
  virtual SIZE GetScreenResolution() = 0;
  // Nested: the wait cursor shows until as many ends as begins were called.
  virtual void BeginWaitCursor() = 0;
  virtual void EndWaitCursor() = 0;
};

// The process-wide services (not owned); null clears them.
void SetModalServices(ModalServices* services);
ModalServices* GetModalServices();

// The installed services' answers, with the answers of a desktop-less run when none are
// installed: 0 for a box, false for a chooser, no drives, an empty work area, 96 dots per inch.
int ShowMessageBox(Window* owner, int textId, const std::string& text, const std::string& caption,
                   UINT type);
std::vector<DriveRoot> GetDriveRoots();
// The type of a root such as "D:\" (the letter compared without regard to case);
// DRIVE_NO_ROOT_DIR for a root that is not among GetDriveRoots.
UINT GetDriveType(const std::string& root);
RECT GetWorkArea();
SIZE GetScreenResolution();

// Shows the wait cursor for its lifetime.
class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;

 private:
  ModalServices* m_services;
};
