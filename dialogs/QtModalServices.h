#pragma once
// The modal services on the desktop: Qt's message box, its non-native file, colour and folder
// choosers, the drives of platform/fs, the primary screen and the override cursor. The shell
// installs one at start-up (SetModalServices).
#include "foundation/ModalServices.h"

class QWidget;

class QtModalServices : public ModalServices {
 public:
  int MessageBox(Window* owner, int textId, const std::string& text, const std::string& caption,
                 UINT type) override;
  bool ChooseFile(const FileChooserRequest& request, FileChooserAnswer* answer) override;
  bool ChooseColor(Window* owner, COLORREF initial, COLORREF* chosen) override;
  bool ChooseFolder(Window* owner, const std::string& title, const std::string& startFolder,
                    const FolderCheck& check, std::string* chosen) override;
  std::vector<DriveRoot> GetDriveRoots() override;
  RECT GetWorkArea() override;
  SIZE GetScreenResolution() override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;

  // The widget a box belongs to: owner when it is a widget, else the active modal window, else
  // the active window; a floating tool window hands over to its own parent window.
  static QWidget* OwnerWidget(Window* owner);
};
