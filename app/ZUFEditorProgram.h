#pragma once
// The running program as main() builds it: every real service and provider installed (see
// ShellServices), the application object registered, its start-up and its shutdown. The
// program's own main() and the flows tests use this one piece, so both run the same wiring.
#include <string>
#include <vector>

#include "app/ShellServices.h"
#include "app/ZUFEditorApp.h"
#include "platform/Types.h"

class ZUFEditorProgram {
 public:
  // arguments: the command line after the program's name (native paths), Qt's options taken out.
  explicit ZUFEditorProgram(std::vector<std::string> arguments);
  ~ZUFEditorProgram();
  ZUFEditorProgram(const ZUFEditorProgram&) = delete;
  ZUFEditorProgram& operator=(const ZUFEditorProgram&) = delete;

  // The start-up, the file size signal ignored first (a write past the limit then fails and is
  // told); FALSE when the program ends at once (Exit still runs).
  BOOL Start();
  // The shutdown, once; the program's exit code.
  int Exit();

  CZUFEditorApp& App() { return m_app; }

 private:
  ShellServices m_services;
  CZUFEditorApp m_app;
  bool m_bExited = false;
};
