#pragma once
// One hand-over as the running instance has read it: the path bytes a second start sent, and
// the answer that start waits for (see SingleInstance). Copies share the one request, which is
// answered once. When the last copy goes unanswered, the connection is closed without an
// answer: the second start then waits for the lock and runs as the first, so a file this
// instance never took is never lost.
#include <functional>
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
  // it waits longer than for an idle instance;
  // nothing when answered already.
  void AskToWait();
  // Asks the second start whether it still waits, before the file is opened: confirmed(true)
  // once it said so, within limitMs; confirmed(false) when it ended the connection instead (its
  // limit had passed: it names the file itself) or said nothing in time. Either way once, and
  // never after the last copy has gone.
  void Confirm(std::function<void(bool)> confirmed, int limitMs);
  enum Outcome { kTaken, kNotTaken, kNamedFailure };
  // The answer, once. kTaken: the file is open (or the instance was activated); kNotTaken: the
  // second start names the file; kNamedFailure: this instance has named it and why.
  void Answer(Outcome outcome);
  bool IsAnswered() const;

 private:
  struct State;
  std::shared_ptr<State> m_state;
};
