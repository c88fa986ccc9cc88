#include "app/HandOverRequest.h"

#include <QLocalSocket>
#include <QPointer>

#include <poll.h>

#include "app/SingleInstance.h"

struct HandOverRequest::State {
  QPointer<QLocalSocket> socket;
  std::string pathBytes;
  bool answered = false;

  ~State() {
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

void HandOverRequest::Answer(bool taken) {
  if (m_state->answered) return;
  m_state->answered = true;
  m_state->Write(taken ? SingleInstance::kTakenAnswer : SingleInstance::kNotTakenAnswer);
  // The answer is written before the connection ends.
  if (m_state->socket) m_state->socket->disconnectFromServer();
}

bool HandOverRequest::IsAnswered() const { return m_state->answered; }
