// Feeds arbitrary bytes to the single-instance hand-over's message reader, as a local client can
// send them: whole, and in pieces as the running instance reads them (at most the longest
// message, and whole at the first piece that completes it). Each answer must be what an
// independent reading of the bytes gives: a hand-over only when the bytes start with
// "activate" and a line feed and a zero byte ends the path within the longest message, the path
// then being every byte before that zero byte, never cut. The same bytes taken as a path must
// make a message that reads back as that path, or no message at all when no message carries it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include <QByteArray>

#include "app/SingleInstance.h"

namespace {

constexpr std::size_t kHeaderBytes = 9;
constexpr std::size_t kLongest = SingleInstance::kMaxMessageBytes;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_handover: %s\n", what);
  __builtin_trap();
}

// Independent reading: the path a message carries, or nothing when it is no hand-over.
std::optional<std::string> PathOf(const std::string& bytes) {
  static const char header[kHeaderBytes] = {'a', 'c', 't', 'i', 'v', 'a', 't', 'e', '\n'};
  if (bytes.size() < kHeaderBytes) return std::nullopt;
  for (std::size_t i = 0; i < kHeaderBytes; ++i)
    if (bytes[i] != header[i]) return std::nullopt;
  for (std::size_t i = kHeaderBytes; i < bytes.size() && i < kLongest; ++i)
    if (bytes[i] == '\0') return bytes.substr(kHeaderBytes, i - kHeaderBytes);
  return std::nullopt;
}

// Independent reading: the bytes are a whole message (or as long as the longest).
bool Whole(const std::string& bytes) {
  if (bytes.size() >= kLongest) return true;
  for (const char c : bytes)
    if (c == '\0') return true;
  return false;
}

QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

void CheckRead(const std::string& bytes) {
  if (SingleInstance::IsWholeMessage(Bytes(bytes)) != Whole(bytes)) Fail("wholeness differs");
  std::string path = "\x01unset";
  const bool read = SingleInstance::ParseMessage(Bytes(bytes), &path);
  const std::optional<std::string> want = PathOf(bytes);
  if (read != want.has_value()) Fail("taken as a hand-over, or not, against the independent reading");
  if (read && path != *want) Fail("path differs from the independent reading");
  if (!read && path != "\x01unset") Fail("a refused message changed the path");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  // Whole, as a client of its own may send any length.
  CheckRead(input);

  // In pieces, as the running instance reads them: the first byte sets the piece length.
  if (size > 1) {
    const std::size_t piece = 1 + static_cast<unsigned char>(input[0]) % 64;
    const std::string sent = input.substr(1);
    std::string buffer;
    for (std::size_t at = 0; at < sent.size() && !Whole(buffer); at += piece) {
      const std::size_t room = kLongest - buffer.size();
      buffer += sent.substr(at, std::min(piece, room));
    }
    CheckRead(buffer);
    if (Whole(buffer)) {
      // What came after the zero byte in the same piece is no part of the path.
      const std::size_t zero = buffer.find('\0');
      if (zero != std::string::npos && PathOf(buffer) != PathOf(buffer.substr(0, zero + 1)))
        Fail("bytes after the zero byte changed the path");
    }
  }

  // The bytes as a path a second start hands over.
  const QByteArray message = SingleInstance::MakeMessage(input);
  const bool carried = size <= SingleInstance::kMaxPathBytes && input.find('\0') == std::string::npos;
  if (message.isEmpty() == carried) Fail("a path that fits made no message, or one that does not made one");
  if (carried) {
    const std::string made(message.constData(), static_cast<std::size_t>(message.size()));
    if (made != std::string("activate\n") + input + std::string(1, '\0')) Fail("message is not header, path, zero");
    if (PathOf(made) != input) Fail("message does not read back as its path");
    CheckRead(made);
  }
  return 0;
}
