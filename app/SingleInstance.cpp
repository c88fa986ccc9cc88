#include "app/SingleInstance.h"

#include <algorithm>
#include <cerrno>

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/EndRequest.h"
#include "platform/NamedLock.h"

namespace {

const int kMaxMessage = static_cast<int>(SingleInstance::kMaxMessageBytes);

std::string RuntimeFolder() {
  const std::string probe = namedlock::LockFilePath(SingleInstance::kLockName);
  const std::size_t slash = probe.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? std::string() : probe.substr(0, slash);
}

// The socket's folder, made when missing (made tells whether this call made it); refused when
// it is not this user's private folder.
bool PrivateFolder(const std::string& folder, bool create, bool* made = nullptr) {
  if (made) *made = false;
  if (create) {
    if (mkdir(folder.c_str(), 0700) == 0) {
      if (made) *made = true;
    } else if (errno != EEXIST) {
      return false;
    }
  }
  struct stat st;
  return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 077) == 0;
}

// The longest stretch a wait for the first's answer goes without looking at the end request.
constexpr int kEndRequestLookMs = 50;

// Waits until the first's next answer has come or the connection has ended, at most ms (-1: as
// long as the connection lasts). False when the program was asked to end meanwhile: its end
// must never wait on another process.
bool WaitForAnswer(QLocalSocket& socket, qint64 ms) {
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    if (endrequest::Raised()) return false;
    if (socket.bytesAvailable() > 0 || socket.state() != QLocalSocket::ConnectedState) return true;
    const qint64 left = ms < 0 ? kEndRequestLookMs : ms - clock.elapsed();
    if (left <= 0) return true;
    socket.waitForReadyRead(static_cast<int>(std::min<qint64>(left, kEndRequestLookMs)));
  }
}

std::string SocketFolder() {
  const std::string runtime = RuntimeFolder();
  return runtime.empty() ? std::string() : runtime + "/TORVANEX_OpenFile";
}

}  // namespace

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance() { Unlock(); }

std::string SingleInstance::LockPath() {
  const std::string runtime = RuntimeFolder();
  return runtime.empty() ? std::string() : runtime + "/" + kLockName;
}

std::string SingleInstance::SocketPath() {
  const std::string folder = SocketFolder();
  return folder.empty() ? std::string() : folder + "/socket";
}

SingleInstance::LockResult SingleInstance::TryLock() {
  if (IsLocked()) return kLocked;
  const std::string path = LockPath();
  if (path.empty()) return kUnavailable;
  auto lock = std::make_unique<QLockFile>(QString::fromStdString(path));
  // Held for the whole run, however long: only a holder that has ended makes it stale.
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) return lock->error() == QLockFile::LockFailedError ? kHeld : kUnavailable;
  m_lock = std::move(lock);
  return kLocked;
}

bool SingleInstance::IsLocked() const { return m_lock && m_lock->isLocked(); }

void SingleInstance::StopListening() {
  delete m_server;
  m_server = nullptr;
}

void SingleInstance::Unlock() {
  StopListening();
  // The runtime folder is left as it was found: the socket's folder goes when this instance
  // made it, while the lock still keeps any other instance from serving in it. rmdir takes
  // only an empty folder.
  if (!m_madeFolder.empty()) rmdir(m_madeFolder.c_str());
  m_madeFolder.clear();
  if (m_lock) m_lock->unlock();
  m_lock.reset();
}

bool SingleInstance::Listen(std::function<void(HandOverRequest)> onHandOver, int messageMs) {
  if (!IsLocked() || m_server) return false;
  const std::string folder = SocketFolder();
  bool made = false;
  if (folder.empty() || !PrivateFolder(folder, true, &made)) return false;
  if (made) m_madeFolder = folder;
  const QString path = QString::fromStdString(SocketPath());
  // The lock is ours, so a socket left there belongs to an instance that has ended.
  QLocalServer::removeServer(path);
  auto* server = new QLocalServer(this);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(path)) {
    delete server;
    if (!m_madeFolder.empty()) rmdir(m_madeFolder.c_str());
    m_madeFolder.clear();
    return false;
  }
  m_server = server;
  m_onHandOver = std::move(onHandOver);
  connect(server, &QLocalServer::newConnection, this, [this, messageMs] {
    // Each connection is the server's child, so an end that stops serving closes those still
    // waiting for an answer.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      auto buffer = std::make_shared<QByteArray>();
      auto reading = std::make_shared<QMetaObject::Connection>();
      auto whole = std::make_shared<bool>(false);
      // A client that never finishes its message must not hold a descriptor for ever.
      auto* limit = new QTimer(socket);
      limit->setSingleShot(true);
      // True once the message is whole (and handed on, or refused).
      auto take = [this, socket, buffer, reading, whole, limit] {
        if (*whole) return true;
        const qint64 room = kMaxMessage - buffer->size();
        if (room > 0) buffer->append(socket->read(room));
        if (!IsWholeMessage(*buffer)) return false;
        *whole = true;
        // What comes after the message is the request's to read.
        disconnect(*reading);
        limit->stop();
        limit->deleteLater();
        std::string path;
        if (!ParseMessage(*buffer, &path)) {
          socket->abort();
          socket->deleteLater();
          return true;
        }
        if (m_onHandOver) m_onHandOver(HandOverRequest(socket, std::move(path)));
        return true;
      };
      connect(limit, &QTimer::timeout, socket, [socket, take] {
        // A message that lies there unread (this instance was frozen) still counts.
        socket->waitForReadyRead(0);
        if (take()) return;
        socket->abort();
        socket->deleteLater();
      });
      limit->start(messageMs);
      *reading = connect(socket, &QLocalSocket::readyRead, this, take);
      if (socket->bytesAvailable() > 0) take();
    }
  });
  return true;
}

bool SingleInstance::IsListening() const { return m_server && m_server->isListening(); }

SingleInstance::HandOverResult SingleInstance::HandOver(const std::string& pathBytes, int answerMs,
                                                        int startingAnswerMs) {
  const QByteArray message = MakeMessage(pathBytes);
  if (message.isEmpty()) return kNotServed;
  const std::string folder = SocketFolder();
  if (folder.empty() || !PrivateFolder(folder, false)) return kNotServed;
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(SocketPath()));
  if (!socket.waitForConnected(answerMs)) return kNotServed;
  socket.write(message);
  socket.flush();
  QElapsedTimer clock;
  clock.start();
  qint64 limit = answerMs;
  bool confirmed = false;
  for (;;) {
    char answer = 0;
    while (socket.getChar(&answer)) {
      switch (answer) {
        case kTakenAnswer: return kTaken;
        case kNotTakenAnswer: return kNotTaken;
        case kNamedFailureAnswer: return kNamedFailure;
        case kWaitAnswer:
          if (!confirmed) {
            limit = startingAnswerMs;
            clock.restart();
          }
          break;
        case kReadyAnswer:
          // The limit is looked at and the open confirmed in one step: past it this start names
          // the file, and the connection's end tells the first not to open it.
          if (confirmed) return kNoAnswer;
          if (clock.elapsed() >= limit) return kNoAnswerInTime;
          socket.putChar(kGoOn);
          socket.flush();
          confirmed = true;
          break;
        default:
          return kNoAnswer;  // not an instance of this program
      }
    }
    if (socket.state() != QLocalSocket::ConnectedState) return kNoAnswer;
    if (confirmed) {
      // The document is the first's now: it opens there, or the first names it, or the first's
      // end ends the connection. Only an end request ends the wait before that.
      if (!WaitForAnswer(socket, -1)) return kEndRequested;
      continue;
    }
    const qint64 left = limit - clock.elapsed();
    if (left <= 0) return kNoAnswerInTime;
    // The limit and the connection's end alike; the loop tells them apart. Before this start
    // confirmed, the connection's end tells the first not to open the document.
    if (!WaitForAnswer(socket, left)) return kEndRequested;
  }
}
