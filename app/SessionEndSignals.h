#pragma once
// The signals that end a session from outside: SIGTERM (a service manager, a logout), SIGHUP (a
// closed terminal) and SIGINT (Ctrl+C). While an object of this class lives, such a signal no
// longer ends the process at once: its handler only writes one byte into a pipe (the one thing a
// handler may safely do) and raises the end request (platform/EndRequest.h) for the waits that
// run outside the event loop; the event loop reads the byte and calls onSignal with the
// signal's number, on the UI thread, where the program can take its ordinary way out. The
// dispositions the signals had before come back when the object goes. A signal the process was
// started with ignored (nohup) stays ignored.
//
// One object at a time: a second one installs nothing (IsInstalled() false).
#include <functional>
#include <memory>

#include <QObject>

class QSocketNotifier;

class SessionEndSignals : public QObject {
  Q_OBJECT

 public:
  explicit SessionEndSignals(std::function<void(int signal)> onSignal);
  ~SessionEndSignals() override;
  SessionEndSignals(const SessionEndSignals&) = delete;
  SessionEndSignals& operator=(const SessionEndSignals&) = delete;

  // The signals taken, in the order they are installed.
  static constexpr int kSignalCount = 3;
  static const int kSignals[kSignalCount];

  // The handlers are in place (false when the pipe or a handler could not be had).
  bool IsInstalled() const { return m_installed; }

 private:
  void Drain();
  void Uninstall();

  std::function<void(int)> m_onSignal;
  int m_readFd = -1;
  int m_writeFd = -1;
  bool m_installed = false;
  QSocketNotifier* m_notifier = nullptr;
  struct Previous;
  std::unique_ptr<Previous> m_previous;
};
