// A second start that waits for the first's answer ends when it is asked to (a logout's
// SIGTERM, a kill), at every step of the exchange: it never holds the session's end up, says
// nothing, and lets the connection go. The first here is a stand-in in this process that holds
// the lock, serves the socket and answers only as far as each case says, then keeps silent.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>

#include <signal.h>
#include <sys/stat.h>

#include "tests/flows/InstanceProcesses.h"

namespace {

// A first that takes the lock of runtime, serves its socket and, to each whole hand-over,
// answers `answer` once; a confirmation it reads is noted, and nothing more is said.
class SilentFirst {
 public:
  SilentFirst(const std::string& runtime, char answer)
      : m_lock(QString::fromStdString(runtime + "/" + SingleInstance::kLockName)), m_answer(answer) {
    m_lock.setStaleLockTime(0);
    if (!m_lock.tryLock(0)) return;
    const std::string folder = instances::SocketFolderOf(runtime);
    if (mkdir(folder.c_str(), 0700) != 0) return;
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(QString::fromStdString(instances::SocketOf(runtime)))) return;
    QObject::connect(&m_server, &QLocalServer::newConnection, [this] {
      while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        m_socket = socket;
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
          m_read += socket->readAll();
          if (!m_answered && m_read.contains('\0')) {
            m_answered = true;
            m_read.clear();
            socket->putChar(m_answer);
            socket->flush();
          }
        });
      }
    });
    m_up = true;
  }
  bool IsUp() const { return m_up; }
  // What the second sent after the answer (its confirmation).
  bool Confirmed() const { return m_answered && m_read.contains(SingleInstance::kGoOn); }
  bool Answered() const { return m_answered; }
  // The second's connection is there (it has not let it go).
  bool Connected() const { return m_socket && m_socket->state() == QLocalSocket::ConnectedState; }

 private:
  QLockFile m_lock;
  QLocalServer m_server;
  QPointer<QLocalSocket> m_socket;
  QByteArray m_read;
  char m_answer;
  bool m_answered = false;
  bool m_up = false;
};

class SecondStartEnd : public InstancesFlow {};

TEST_F(SecondStartEnd, ASecondStartWaitingForTheFirstsAnswerEndsOnAnEndRequest) {
  const std::string document = zuftest::TempFolder() + "/waiting.zuk";
  zuftest::WriteNativeFile(document, "any");
  const struct {
    const char* when;
    char answer;
    bool confirms;
  } cases[] = {
      {"after the first asked it to wait", SingleInstance::kWaitAnswer, false},
      {"after it confirmed the open", SingleInstance::kReadyAnswer, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    const std::string runtime = instances::MakeRuntimeFolder("runtime-end-" + std::to_string(++n));
    SilentFirst first(runtime, c.answer);
    ASSERT_TRUE(first.IsUp()) << "the stand-in first could not serve";
    QProcess* second = StartInstance(ZUF_CLOSE_BOX_EDITOR_EXE, runtime, {QString::fromStdString(document)});
    QByteArray said;
    ASSERT_TRUE(QTest::qWaitFor([&] {
      said += second->readAllStandardOutput();
      return (c.confirms ? first.Confirmed() : first.Answered()) || second->state() == QProcess::NotRunning;
    }, 60000)) << "the second never got its answer";
    ASSERT_EQ(second->state(), QProcess::Running) << "the second ended before it was asked to";
    EXPECT_EQ(first.Confirmed(), c.confirms);
    ASSERT_EQ(kill(static_cast<pid_t>(second->processId()), SIGTERM), 0);
    ExpectCleanEnd(second);
    said += second->readAllStandardOutput();
    EXPECT_EQ(instances::MessagesSaid(said), std::vector<std::string>{}) << "a message came at the session's end";
    EXPECT_TRUE(QTest::qWaitFor([&first] { return !first.Connected(); }, 60000))
        << "the second's connection stayed";
  }
}

}  // namespace
