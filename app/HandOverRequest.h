#pragma once
// One hand-over as the running instance has read it: the path bytes a second start sent, and
// the answer that start waits for (see SingleInstance). Copies share the one request, which is
// answered once. When the last copy goes unanswered, the connection is closed without an
// answer: the second start then waits for the lock and runs as the first, so a file this
// instance never took is never lost.
#include <memory>
#include <string>

class QLocalSocket;

class HandOverRequest {
 public:
  // socket: the connection the request came on (may be null: a request nobody waits for).
  HandOverRequest(QLocalSocket* socket, std::string pathBytes);

  // "" when the second start named no file (an activation).
  const std::string& PathBytes() const;
  // The second start still waits for the answer: it has neither given up nor died.
  bool SenderWaits() const;
  // Tells the second start that the answer comes later (this instance is still starting), so
  // it waits longer than for an idle instance; nothing when answered already.
  void AskToWait();
  // The answer, once: taken (this instance opens the file, or was activated) or not taken.
  void Answer(bool taken);
  bool IsAnswered() const;

 private:
  struct State;
  std::shared_ptr<State> m_state;
};
