#include "app/HandOverRequest.h"

#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <poll.h>

#include "app/SingleInstance.h"

struct HandOverRequest::State {
  QPointer<QLocalSocket> socket;
  std::string pathBytes;
  bool answered = false;
  // The waiting confirmation's reader and limit.
  QMetaObject::Connection reading;
  QMetaObject::Connection ending;
  QPointer<QTimer> limit;

  ~State() {
    StopConfirming();
    // Unanswered: the sender sees the connection end without an answer.
    if (!answered && socket) {
      socket->abort();
      socket->deleteLater();
    }
  }
  void Write(char answer) {
    if (!socket) return;
    socket->write(&answer, 1);
    socket->flush();
  }
  void StopConfirming() {
    QObject::disconnect(reading);
    QObject::disconnect(ending);
    if (limit) {
      limit->stop();
      limit->deleteLater();
    }
  }
};

HandOverRequest::HandOverRequest(QLocalSocket* socket, std::string pathBytes)
    : m_state(std::make_shared<State>()) {
  m_state->socket = socket;
  m_state->pathBytes = std::move(pathBytes);
}

const std::string& HandOverRequest::PathBytes() const { return m_state->pathBytes; }

bool HandOverRequest::SenderWaits() const {
  QLocalSocket* socket = m_state->socket;
  if (m_state->answered || !socket || socket->state() != QLocalSocket::ConnectedState) return false;
  // The toolkit learns of the sender's end only from its next read; the descriptor knows now.
  pollfd p{static_cast<int>(socket->socketDescriptor()), POLLRDHUP, 0};
  if (p.fd < 0 || poll(&p, 1, 0) < 0) return false;
  return (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) == 0;
}

void HandOverRequest::AskToWait() {
  if (!m_state->answered) m_state->Write(SingleInstance::kWaitAnswer);
}

void HandOverRequest::Confirm(std::function<void(bool)> confirmed, int limitMs) {
  State* state = m_state.get();
  QLocalSocket* socket = state->socket;
  if (state->answered || !socket || socket->state() != QLocalSocket::ConnectedState) {
    confirmed(false);
    return;
  }
  state->StopConfirming();
  // Only a confirmation sent after the question counts.
  socket->readAll();
  // The callbacks hold no copy: a request nobody keeps is not kept alive by its own question.
  std::weak_ptr<State> weak = m_state;
  auto done = [weak, confirmed](bool yes) {
    const std::shared_ptr<State> held = weak.lock();
    if (!held) return;
    held->StopConfirming();
    if (!yes && held->socket) held->socket->abort();
    confirmed(yes);
  };
  state->reading = QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, done] {
    char c = 0;
    if (socket->getChar(&c)) done(c == SingleInstance::kGoOn);
  });
  state->ending = QObject::connect(socket, &QLocalSocket::disconnected, socket, [done] { done(false); });
  auto* limit = new QTimer(socket);
  limit->setSingleShot(true);
  QObject::connect(limit, &QTimer::timeout, socket, [done] { done(false); });
  limit->start(limitMs);
  state->limit = limit;
  state->Write(SingleInstance::kReadyAnswer);
}

void HandOverRequest::Answer(Outcome outcome) {
  if (m_state->answered) return;
  m_state->answered = true;
  m_state->StopConfirming();
  const char answer = outcome == kTaken      ? SingleInstance::kTakenAnswer
                      : outcome == kNotTaken ? SingleInstance::kNotTakenAnswer
                                             : SingleInstance::kNamedFailureAnswer;
  m_state->Write(answer);
  // The answer is written before the connection ends.
  if (m_state->socket) m_state->socket->disconnectFromServer();
}

bool HandOverRequest::IsAnswered() const { return m_state->answered; }
