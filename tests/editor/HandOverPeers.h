#pragma once
// The other side of the single-instance hand-over, as a test plays it against a running
// instance: a look whether anybody serves the socket, and a second start's hand-over whose
// answers the test reads step by step while this thread's events (the receiver's among them)
// run. And a first instance that answers a second start running in this thread.
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QEventLoop>
#include <QLocalSocket>
#include <QTest>
#include <QThread>

#include "app/SingleInstance.h"

namespace zuftest {

// Somebody serves the socket at socketPath. Only a connection, ended at once: the instance
// reads no hand-over from it.
inline bool IsServed(const std::string& socketPath) {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(socketPath));
  return socket.waitForConnected(200);
}

class HandOverSender {
 public:
  // Connects and sends the message at once, as the program's second start does. confirms: it
  // confirms the open when asked, as a second start within its limit does; else it ends the
  // connection then, as one past its limit does.
  HandOverSender(const std::string& socketPath, const std::string& pathBytes, bool confirms = true)
      : m_confirms(confirms) {
    m_socket.connectToServer(QString::fromStdString(socketPath));
    if (!m_socket.waitForConnected(5000)) return;
    m_socket.write(SingleInstance::MakeMessage(pathBytes));
    m_socket.flush();
  }
  bool Connected() const { return m_socket.state() == QLocalSocket::ConnectedState; }
  // The next answer (SingleInstance::kTakenAnswer, ...), waited for with the events running;
  // 0 when the connection ended without one, or nothing came within the limit.
  char NextAnswer() {
    if (!QTest::qWaitFor([this] { return m_socket.bytesAvailable() > 0 || !Connected(); }, 60000)) return 0;
    char answer = 0;
    if (!m_socket.getChar(&answer)) return 0;
    if (answer == SingleInstance::kReadyAnswer) {
      if (m_confirms) {
        m_socket.putChar(SingleInstance::kGoOn);
        m_socket.flush();
      } else {
        m_socket.abort();
      }
    }
    return answer;
  }

 private:
  QLocalSocket m_socket;
  bool m_confirms;
};

// A first instance that is only the lock and, when it serves, the socket, in a thread of its
// own, so that a second start in this thread gets its answer: it takes every hand-over and
// keeps its bytes. It ends (and gives the lock up) with this object.
class FirstInAThread {
 public:
  explicit FirstInAThread(bool serves) {
    std::promise<bool> up;
    std::future<bool> ready = up.get_future();
    m_thread.reset(QThread::create([this, serves, &up] {
      SingleInstance first;
      const bool ok = first.TryLock() == SingleInstance::kLocked &&
                      (!serves || first.Listen(
                                      [this](HandOverRequest request) {
                                        {
                                          std::lock_guard<std::mutex> hold(m_mutex);
                                          m_received.push_back(request.PathBytes());
                                        }
                                        request.Answer(HandOverRequest::kTaken);
                                      },
                                      30000));
      up.set_value(ok);
      if (!ok) return;
      QEventLoop loop;
      loop.exec();
    }));
    m_thread->start();
    m_up = ready.get();
  }
  ~FirstInAThread() {
    m_thread->quit();
    m_thread->wait();
  }
  FirstInAThread(const FirstInAThread&) = delete;
  FirstInAThread& operator=(const FirstInAThread&) = delete;
  // It holds the lock (and serves when asked to).
  bool IsUp() const { return m_up; }
  std::vector<std::string> Received() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_received;
  }

 private:
  std::unique_ptr<QThread> m_thread;
  bool m_up = false;
  std::mutex m_mutex;
  std::vector<std::string> m_received;
};

}  // namespace zuftest
