#pragma once
// A create or write that failed, as a value: the error the failing call gave and the file or
// folder it concerned. It is taken the moment the call fails and then travels as it is (returned,
// kept by the object that failed, or thrown to the road's boundary), so nothing that runs later,
// on this thread or another, can change what the user is told.
#include <cerrno>
#include <string>
#include <utility>

namespace fs {

struct WriteFailure {
  int error = 0;     // an errno value; 0 while nothing failed
  std::string path;  // Windows form
  // When the write failed for a character of its text that code page 932 cannot hold, that
  // character (error EILSEQ, path empty).
  std::string unholdable{};
  bool Failed() const { return error != 0; }
};

// The failure of the call on path that has just failed: its errno, or EIO when it left none.
inline WriteFailure FailureOf(std::string path) {
  const int error = errno;
  return WriteFailure{error != 0 ? error : EIO, std::move(path)};
}

// Runs write (a call on path that answers whether it succeeded) and throws its failure when it
// did not. errno is cleared first, so a call that fails without an error of its own never
// passes on an older one.
template <typename Write>
void RequireWritten(const std::string& path, Write&& write) {
  errno = 0;
  if (!write()) throw FailureOf(path);
}

}  // namespace fs
