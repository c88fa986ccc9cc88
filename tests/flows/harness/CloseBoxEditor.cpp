// The editor program exactly as main() runs it, with a stand-in for the user: the line "close"
// on standard input is the click on the main window's close box, once no file handed over waits
// to open, which reaches the window as the window system's close request does. No signal or
// hand-over reaches the close box of a program in a process of its own, so the flows tests end
// such an instance through this one.
// "ready" on standard output says the start-up is done and the main loop runs. A message box,
// from the start on, is read out on standard output as one line, "message: " and its text with
// each line feed written as "\n", and confirmed with its first button.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include "app/MainFrame.h"
#include "app/ZUFEditorProgram.h"

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  ZUFEditorProgram program(std::move(arguments));
  QTimer reader;
  QObject::connect(&reader, &QTimer::timeout, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->buttons().isEmpty()) return;
    const QString line = "message: " + box->text().replace('\n', "\\n") + "\n";
    std::fputs(line.toUtf8().constData(), stdout);
    std::fflush(stdout);
    box->buttons().front()->click();
  });
  reader.start(10);
  if (!program.Start()) return program.Exit();

  std::string typed;
  QTimer closing;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[64];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      input.setEnabled(false);
      return;
    }
    typed.append(buffer, static_cast<std::size_t>(n));
    if (typed.find("close\n") == std::string::npos) return;
    typed.clear();
    closing.start(10);
  });
  // As a user clicks the close box once a file handed over to the window has opened.
  QObject::connect(&closing, &QTimer::timeout, [&] {
    CMainFrame* frame = program.App().GetMainWindow();
    if (frame && !frame->GetPendingPath().empty()) return;
    closing.stop();
    if (frame)
      if (QWindow* window = frame->windowHandle()) window->close();
  });
  QTimer::singleShot(0, [] {
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
  });
  QApplication::exec();
  return program.Exit();
}
