#pragma once
// One running editor per user. The first instance holds the lock file "TORVANEX" in the per-user
// runtime folder from start to end and serves a local socket in a folder of its own beside it
// (mode 0700, user access only) from just after it has the lock until its end begins. A second
// start finds the lock held and sends "activate", a line feed, the path it was given (at most
// 259 bytes in code page 932, cut between whole characters) and a zero byte over that socket.
// The bytes after "activate" are only ever taken as a path to open. Like a synchronous
// message, the hand-over returns only once the first has answered: one byte, taken or not
// taken, after which the first ends the connection. A first that cannot answer yet (it is still
// starting) first says so with a third byte, so the sender waits longer for it than for one
// that does not answer at all. A lock left behind by an instance that died counts as free. At
// the end the socket goes, and its folder too when this instance made it, so a clean end
// leaves the runtime folder as it was.
#include <functional>
#include <memory>
#include <string>

#include <QByteArray>
#include <QObject>

#include "app/HandOverRequest.h"

class QLocalServer;
class QLockFile;

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  static constexpr std::size_t kMaxPathBytes = 259;
  static constexpr const char* kLockName = "TORVANEX";
  // The first instance's answers.
  static constexpr char kTakenAnswer = 't';
  static constexpr char kNotTakenAnswer = 'n';
  static constexpr char kWaitAnswer = 'w';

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

  // The first instance serves the socket; each whole hand-over read comes as a request to
  // answer. False when the socket cannot be served.
  bool Listen(std::function<void(HandOverRequest request)> onHandOver);
  bool IsListening() const;
  // The socket goes while the lock stays: a second start then waits for the lock's end and
  // runs as the first, instead of handing its file to an instance that no longer reads.
  void StopListening();

  // A second start's hand-over. kNotServed: nobody serves the socket (yet, or any more);
  // kNoAnswer: the connection ended without an answer (the first ended or died first);
  // kNoAnswerInTime: no answer within answerMs, or within startingAnswerMs once the first
  // said it is still starting (it is frozen or stuck).
  enum HandOverResult { kTaken, kNotTaken, kNotServed, kNoAnswer, kNoAnswerInTime };
  static HandOverResult HandOver(const std::string& pathBytes, int answerMs, int startingAnswerMs);

  // The message: "activate", a line feed, the path bytes cut to 259, a zero byte.
  static QByteArray MakeMessage(const std::string& pathBytes);
  // A message is whole once its zero byte came, or once it is as long as the longest message.
  static bool IsWholeMessage(const QByteArray& data);
  // False when data is not a hand-over; else the path bytes up to the zero byte, cut to 259.
  static bool ParseMessage(const QByteArray& data, std::string* pathBytes);
  // Bytes in code page 932 cut to at most maxBytes, never between a lead and its trail byte.
  static std::string CutCp932Bytes(const std::string& bytes, std::size_t maxBytes);

 private:
  std::unique_ptr<QLockFile> m_lock;
  QLocalServer* m_server = nullptr;
  std::function<void(HandOverRequest)> m_onHandOver;
  // The socket's folder when Listen made it (native), "" when it found one there.
  std::string m_madeFolder;
};
