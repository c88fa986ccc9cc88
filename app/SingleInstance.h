#pragma once
// One running editor per user. The first instance holds the lock file "TORVANEX" in the per-user
// runtime folder from start to end and serves a local socket in a folder of its own beside it
// (mode 0700, user access only) from just after it has the lock until its end begins. A second
// start finds the lock held, sends "activate" and the path it was given (at most 259 bytes in
// code page 932, cut between whole characters) over that socket, and ends. The bytes after
// "activate" are only ever taken as a path to open. A lock left behind by an instance that died
// counts as free. At the end the socket goes, and its
// folder too when this instance made it, so a clean end leaves the runtime folder as it was.
#include <functional>
#include <memory>
#include <string>

#include <QByteArray>
#include <QObject>

class QLocalServer;
class QLockFile;

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  static constexpr std::size_t kMaxPathBytes = 259;
  static constexpr const char* kLockName = "TORVANEX";

  SingleInstance();
  ~SingleInstance() override;

  // Native paths; "" when there is no private runtime folder.
  static std::string LockPath();
  static std::string SocketPath();

  // Takes the lock without waiting. kHeld: another instance runs; kUnavailable: the lock file
  // cannot be had at all (no private runtime folder, no permission).
  enum LockResult { kLocked, kHeld, kUnavailable };
  LockResult TryLock();
  bool IsLocked() const;
  void Unlock();

  // The first instance serves the socket; each hand-over gives its path bytes ("" when the
  // second start named no file). False when the socket cannot be served.
  bool Listen(std::function<void(const std::string& pathBytes)> onHandOver);
  bool IsListening() const;
  // The socket goes while the lock stays: a second start then waits for the lock's end and
  // runs as the first, instead of handing its file to an instance that no longer reads.
  void StopListening();

  // A second start: sends the message and waits at most timeoutMs for each step. False when
  // nobody serves the socket (yet).
  static bool HandOver(const std::string& pathBytes, int timeoutMs);

  // The message: "activate", a line feed, then the path bytes cut to 259.
  static QByteArray MakeMessage(const std::string& pathBytes);
  // False when data is not a hand-over; else the path bytes, cut to 259.
  static bool ParseMessage(const QByteArray& data, std::string* pathBytes);
  // Bytes in code page 932 cut to at most maxBytes, never between a lead and its trail byte.
  static std::string CutCp932Bytes(const std::string& bytes, std::size_t maxBytes);

 private:
  std::unique_ptr<QLockFile> m_lock;
  QLocalServer* m_server = nullptr;
  std::function<void(const std::string&)> m_onHandOver;
  // The socket's folder when Listen made it (native), "" when it found one there.
  std::string m_madeFolder;
};
