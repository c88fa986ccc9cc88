// The editor program: the application's start-up, its run, its shutdown.
#include <string>
#include <vector>

#include <QApplication>

#include "app/ShellServices.h"
#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  ShellServices services;
  CZUFEditorApp app;
  SetZUFEditorApp(&app);
  // Qt has taken its own options out of argv by now.
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  app.SetCommandLine(std::move(arguments));
  if (app.InitInstance()) QApplication::exec();
  const int code = app.ExitInstance();
  SetZUFEditorApp(nullptr);
  return code;
}
