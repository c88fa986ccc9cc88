#include "app/ZUFEditorProgram.h"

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

BOOL ZUFEditorProgram::Start() { return m_app.InitInstance(); }

int ZUFEditorProgram::Exit() {
  if (m_bExited) return 0;
  m_bExited = true;
  return m_app.ExitInstance();
}
