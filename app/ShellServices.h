#pragma once
// Every service the running program gives its lower modules, installed for this object's
// lifetime: the localization file and UI font, the desktop's boxes and choosers, the window
// metrics and input state, the layout's services, the shell's dialogs with the wizard's existing-layout page, and the
// artwork.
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
