#pragma once
// The program has been asked to end (a session's end signal has come). What would otherwise
// hold the program up for a while - waiting for a lock another process holds, for an instance
// that does not answer, removing many folders - looks at it and stops waiting, so the end is
// never kept waiting on something outside. Raise is safe in a signal handler: it only stores
// into a lock-free atomic.
namespace endrequest {

void Raise() noexcept;
bool Raised() noexcept;
// A new run of the program's start (the signal watcher installed anew) forgets an earlier one.
void Clear() noexcept;

}  // namespace endrequest
