#pragma once
// Every service and provider the running program gives its lower modules, installed for this
// object's lifetime. This is the one list of them; tests install fakes in their place.
//
//   foundation services   AppFoundationServices   localization file, UI font, messages
//   modal services        QtModalServices         message boxes, file, colour and folder
//                                                 choosers, drive roots, work area, wait cursor
//   desktop services      QtDesktopServices       window-frame metrics, beep, live input state
//   layout services       AppLayoutServices       the view, the tool box, the item dialogs and
//                                                 the picture editors for the layout model
//   dialog service        AppDialogService        the shell's own dialogs and the wizard
//   wizard page factory   InstallExistsLayoutPage the wizard's existing-layout page
//   resources, cursors    ProgramResources        sample pictures, layout cursors, artwork
//   layout clipboard      (none installed)        the system clipboard
//   screen services       (none installed)        the real screen's colour depth
#include <memory>

class ShellServices {
 public:
  ShellServices();
  ~ShellServices();
  ShellServices(const ShellServices&) = delete;
  ShellServices& operator=(const ShellServices&) = delete;

 private:
  struct Parts;
  std::unique_ptr<Parts> m_parts;
};
