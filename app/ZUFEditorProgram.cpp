#include "app/ZUFEditorProgram.h"

#include <csignal>
#include <utility>

#include "app/ZUFEditorAppInstance.h"

ZUFEditorProgram::ZUFEditorProgram(std::vector<std::string> arguments) {
  SetZUFEditorApp(&m_app);
  m_app.SetCommandLine(std::move(arguments));
}

ZUFEditorProgram::~ZUFEditorProgram() {
  Exit();
  if (GetZUFEditorApp() == &m_app) SetZUFEditorApp(nullptr);
}

BOOL ZUFEditorProgram::Start() {
  // A write past the file size limit (ulimit -f) then fails with EFBIG, and the road that wrote
  // says so, instead of the signal ending the program with nothing said and work lost.
  std::signal(SIGXFSZ, SIG_IGN);
  return m_app.InitInstance();
}

int ZUFEditorProgram::Exit() {
  if (m_bExited) return 0;
  m_bExited = true;
  return m_app.ExitInstance();
}
