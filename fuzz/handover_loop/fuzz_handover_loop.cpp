// Sends arbitrary bytes to the running instance's socket as a second start (or any local client)
// could, in pieces, and checks what the instance's receive loop makes of them against an
// independent reading of the bytes:
// - a whole hand-over ("activate", a line feed, a path and a zero byte within the longest
//   message) comes as exactly one request carrying exactly that path, and the answer given to
//   it reaches the sender;
// - whole bytes that are no hand-over (another start, or the longest message without its zero
//   byte) come as no request, and the connection is ended;
// - bytes that are not whole yet come as no request while the sender stays; once it leaves the
//   connection goes without one.
// Input: the first byte sets the piece length (1 to 64), the second the answer; the rest is sent.
#include <sys/stat.h>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/HandOverRequest.h"
#include "app/SingleInstance.h"
#include "fuzz/ScratchFolder.h"

namespace {

constexpr std::size_t kHeaderBytes = 9;
constexpr std::size_t kLongest = SingleInstance::kMaxMessageBytes;
// Rounds of the event loop a step may take before it counts as hung.
constexpr int kMostRounds = 20000;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_handover_loop: %s\n", what.c_str());
  __builtin_trap();
}

// The path a message carries, or nothing when it is no hand-over.
std::optional<std::string> PathOf(const std::string& bytes) {
  static const char header[kHeaderBytes] = {'a', 'c', 't', 'i', 'v', 'a', 't', 'e', '\n'};
  if (bytes.size() < kHeaderBytes || bytes.compare(0, kHeaderBytes, header, kHeaderBytes) != 0) return std::nullopt;
  for (std::size_t i = kHeaderBytes; i < bytes.size() && i < kLongest; ++i) {
    if (bytes[i] == '\0') return bytes.substr(kHeaderBytes, i - kHeaderBytes);
  }
  return std::nullopt;
}

// The part of the bytes that makes the message: up to its zero byte, or the longest message;
// nothing when they hold neither.
std::optional<std::string> WholePart(const std::string& bytes) {
  const std::size_t zero = bytes.find('\0');
  if (zero != std::string::npos && zero < kLongest) return bytes.substr(0, zero + 1);
  if (bytes.size() >= kLongest) return bytes.substr(0, kLongest);
  return std::nullopt;
}

struct World {
  SingleInstance instance;
  std::vector<HandOverRequest> requests;
  QLocalServer* server = nullptr;
};

World& TheWorld() {
  static World& world = *new World;
  return world;
}

// The connections the instance still holds.
int OpenConnections() { return static_cast<int>(TheWorld().server->findChildren<QLocalSocket*>().size()); }

template <typename Condition>
bool RunUntil(Condition done) {
  for (int round = 0; round < kMostRounds; ++round) {
    if (done()) return true;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Connections end by deleteLater, which only a running loop or this carries out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return done();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const std::string& root = fuzzscratch::Folder("fuzz_handover_loop");
  const std::string runtime = root + "/runtime";
  if (mkdir(runtime.c_str(), 0700) != 0) std::abort();
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("TMPDIR", root.c_str(), 1);
  new QCoreApplication(*argc, *argv);
  World& w = TheWorld();
  if (w.instance.TryLock() != SingleInstance::kLocked) std::abort();
  // No message of the fuzzer's waits for the limit: every input is sent whole or left.
  if (!w.instance.Listen([&w](HandOverRequest request) { w.requests.push_back(std::move(request)); }, 600000)) {
    std::abort();
  }
  w.server = w.instance.findChild<QLocalServer*>();
  if (!w.server) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  World& w = TheWorld();
  w.requests.clear();
  const std::size_t piece = 1 + data[0] % 64;
  static const HandOverRequest::Outcome outcomes[] = {HandOverRequest::kTaken, HandOverRequest::kNotTaken,
                                                      HandOverRequest::kNamedFailure};
  static const char answers[] = {SingleInstance::kTakenAnswer, SingleInstance::kNotTakenAnswer,
                                 SingleInstance::kNamedFailureAnswer};
  const int outcome = data[1] % 3;
  const std::string sent(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::optional<std::string> whole = WholePart(sent);

  QLocalSocket client;
  client.connectToServer(QString::fromStdString(SingleInstance::SocketPath()));
  if (!client.waitForConnected(10000)) Fail("the socket does not take a connection");
  if (!RunUntil([] { return OpenConnections() == 1; })) Fail("the connection never came");
  // Piece by piece, each read by the instance before the next goes, until the message is
  // whole or the bytes run out.
  std::size_t given = 0;
  while (given < sent.size() && !(whole && given >= whole->size())) {
    const std::size_t n = std::min(piece, sent.size() - given);
    client.write(sent.data() + given, static_cast<qint64>(n));
    given += n;
    if (!client.waitForBytesWritten(10000) && client.bytesToWrite() > 0) Fail("a piece was not sent");
    if (WholePart(sent.substr(0, given))) break;
    // Not whole yet: the instance holds the connection and hands nothing on.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (!w.requests.empty()) Fail("a request before the message was whole");
    if (OpenConnections() != 1) Fail("the connection was ended before the message was whole");
  }

  if (!whole) {
    // The sender leaves; the connection goes without a request.
    client.abort();
    if (!RunUntil([] { return OpenConnections() == 0; })) Fail("a connection left by its sender stays");
    if (!w.requests.empty()) Fail("bytes that are no whole message came as a request");
    return 0;
  }
  const std::optional<std::string> path = PathOf(*whole);
  if (!path) {
    // No hand-over: the instance ends the connection unanswered and hands nothing on.
    if (!RunUntil([&] { return client.state() == QLocalSocket::UnconnectedState; })) {
      Fail("whole bytes that are no hand-over kept the connection");
    }
    if (client.bytesAvailable() > 0) Fail("whole bytes that are no hand-over were answered");
    if (!w.requests.empty()) Fail("whole bytes that are no hand-over came as a request");
    if (!RunUntil([] { return OpenConnections() == 0; })) Fail("an ended connection stays");
    return 0;
  }
  if (!RunUntil([&] { return !w.requests.empty(); })) Fail("a whole hand-over came as no request");
  if (w.requests.size() != 1) Fail("a hand-over came as " + std::to_string(w.requests.size()) + " requests");
  if (w.requests.front().PathBytes() != *path) {
    Fail("a hand-over's path came as '" + w.requests.front().PathBytes() + "', '" + *path + "' was sent");
  }
  w.requests.front().Answer(outcomes[outcome]);
  w.requests.clear();
  if (!RunUntil([&] { return client.bytesAvailable() > 0 || client.state() == QLocalSocket::UnconnectedState; }) ||
      client.bytesAvailable() == 0) {
    Fail("the answer never reached the sender");
  }
  char answer = 0;
  if (client.read(&answer, 1) != 1 || answer != answers[outcome]) {
    Fail(std::string("the sender got answer '") + answer + "', '" + answers[outcome] + "' was given");
  }
  client.abort();
  if (!RunUntil([] { return OpenConnections() == 0; })) Fail("an answered connection stays");
  return 0;
}
