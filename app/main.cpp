// The editor program: the application's start-up, its run, its shutdown.
#include <string>
#include <vector>

#include <QApplication>

#include "app/ZUFEditorProgram.h"

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  // Qt has taken its own options out of argv by now.
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  ZUFEditorProgram program(std::move(arguments));
  if (program.Start()) QApplication::exec();
  return program.Exit();
}
