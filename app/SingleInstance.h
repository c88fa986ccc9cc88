#pragma once
// One running editor per user. The first instance holds the lock file "TORVANEX" in the per-user
// runtime folder from start to end and serves a local socket in a folder of its own beside it
// (mode 0700, user access only) from just after it has the lock until its end begins. A second
// start finds the lock held and sends "activate", a line feed, the whole path it was given (in
// UTF-8, spelled as on disk, at most kMaxPathBytes; a longer one is never cut, the second names
// it itself) and a zero byte over that socket. The bytes after "activate" are only ever taken as a path to
// open. Like a synchronous message, the hand-over returns only once the first has answered:
//   'w'  it is still starting (its logo, the opening of its own document): the sender
//        waits longer for it than for one that does not answer at all;
//   'r'  it is about to open the document: the sender confirms with 'g' while its limit has not
//        passed, and from then on waits for the outcome; a sender past its limit ends the
//        connection instead, so a document it names as failed is never opened;
//   't'  taken: the document is open (or the instance was only activated);
//   'n'  not taken: the sender names the file;
//   'f'  the open failed and the first has named the file and why.
// After its answer the first ends the connection. A first asked to end answers nothing more,
// before or after the confirmation: the connection ends without an answer, and the sender runs
// as the first once the lock is free, opening the document itself. A connection that has not sent a whole
// message within the limit Listen is given is dropped. A lock left behind by an instance that
// died counts as free. At the end the socket goes, and its folder too when this instance made
// it, so a clean end leaves the runtime folder as it was.
#include <functional>
#include <memory>
#include <string>

#include <QByteArray>
#include <QObject>

#include "app/HandOverRequest.h"
#include "platform/PathLimits.h"

class QLocalServer;
class QLockFile;

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // The longest path a hand-over carries: the Windows form of the longest native path the
  // system takes.
  static constexpr std::size_t kMaxPathBytes = fs::kMaxWindowsPathBytes;
  // "activate", a line feed, the longest path and the zero byte.
  static constexpr std::size_t kMaxMessageBytes = 9 + kMaxPathBytes + 1;
  static constexpr const char* kLockName = "TORVANEX";
  // The first instance's answers.
  static constexpr char kWaitAnswer = 'w';
  static constexpr char kReadyAnswer = 'r';
  static constexpr char kTakenAnswer = 't';
  static constexpr char kNotTakenAnswer = 'n';
  static constexpr char kNamedFailureAnswer = 'f';
  // The sender's confirmation of a ready answer.
  static constexpr char kGoOn = 'g';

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
  // answer. A connection without a whole message after messageMs is dropped. False when the
  // socket cannot be served.
  bool Listen(std::function<void(HandOverRequest request)> onHandOver, int messageMs);
  bool IsListening() const;
  // The socket goes while the lock stays: a second start then waits for the lock's end and
  // runs as the first, instead of handing its file to an instance that no longer reads.
  void StopListening();

  // A second start's hand-over. kTaken: the document is open there; kNotTaken: the first did
  // not take it; kNamedFailure: the first tried and told the user why it could not; kNotServed:
  // nobody serves the socket (yet, or any more); kNoAnswer: the connection ended without an
  // answer (the first ended or died first); kNoAnswerInTime: no answer within answerMs, or
  // within startingAnswerMs once the first said it is still starting (it is frozen or stuck).
  // Once this start has confirmed the open it waits for the outcome as long as the first lives.
  // kEndRequested: this program was asked to end (platform/EndRequest.h) while it waited; the
  // connection ends with it, and a document not yet confirmed is not opened by the first.
  enum HandOverResult { kTaken, kNotTaken, kNamedFailure, kNotServed, kNoAnswer, kNoAnswerInTime, kEndRequested };
  static HandOverResult HandOver(const std::string& pathBytes, int answerMs, int startingAnswerMs);

  // The message (SingleInstanceMessage.cpp): "activate", a line feed, the path bytes, a zero byte. Empty when the path is
  // longer than kMaxPathBytes or holds a zero byte: no message carries it.
  static QByteArray MakeMessage(const std::string& pathBytes);
  // A message is whole once its zero byte came, or once it is as long as the longest message
  // (and then no hand-over).
  static bool IsWholeMessage(const QByteArray& data);
  // False when data is not a whole hand-over; else the path bytes before the zero byte.
  static bool ParseMessage(const QByteArray& data, std::string* pathBytes);

 private:
  std::unique_ptr<QLockFile> m_lock;
  QLocalServer* m_server = nullptr;
  std::function<void(HandOverRequest)> m_onHandOver;
  // The socket's folder when Listen made it (native), "" when it found one there.
  std::string m_madeFolder;
};
