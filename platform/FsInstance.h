#pragma once
// This process's own folder inside the private temporary root. Instances of the program that do
// not see each other (each runtime folder has a single-instance lock of its own) still share the
// root, so what one instance deletes at its start or end must lie in a folder of that instance
// alone: "instance-XXXXXX" in the root, with the file "instance.lock" in it held (flock) for as
// long as the process lives. The system drops the lock however the process ends, so a folder
// whose lock is free belongs to an instance that has ended; the age of its files never counts.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace fs {

// The folder in Windows form with a trailing backslash, mode 0700. Made on first use, and made
// anew when it has been removed; one per temporary root the process uses. False when it cannot
// be had.
bool GetInstanceTempPath(std::string* out);

// Removes this process's folders with everything in them (a link is removed, never followed)
// and lets their locks go. A later GetInstanceTempPath makes a new one.
void RemoveInstanceTempPath();

// The root's own lock, "instances.lock", is held only for moments: while a folder is made and
// locked, while one folder is told ended or live, and for the last two steps of a removal.
// When anything but this user's regular file stands under that name (a link, a pipe, a
// folder), "instances-1.lock", "instances-2.lock", ... are used in its place: the first that
// is, or can be made, such a file, so every instance finds the same one. When another process
// holds the lock (a stuck process, a lock someone planted), a start waits for it at most this
// long and then goes on without removing ended folders, and an end goes on without it (what
// it guards there only spares another instance some work); once the program is asked to end
// (platform/EndRequest.h) nothing waits for it.
constexpr std::chrono::milliseconds kRootLockWait{2000};

// Removes the folders of the present root whose lock nobody holds: those of instances killed or
// crashed before their end. A live instance's folder, this process's own among them, stays.
// Holds a few descriptors at a time, however many folders there are. Stops early when the
// program is asked to end. The number of folders removed.
int RemoveEndedInstanceFolders();

// The same removal in steps, for a caller that must stay responsive: each step tells one
// folder ended or live and removes it when ended, and never waits for the root's lock.
class EndedInstanceFolderRemoval {
 public:
  // Lists the root's instance folders; nothing is removed yet.
  EndedInstanceFolderRemoval();
  ~EndedInstanceFolderRemoval();
  EndedInstanceFolderRemoval(const EndedInstanceFolderRemoval&) = delete;
  EndedInstanceFolderRemoval& operator=(const EndedInstanceFolderRemoval&) = delete;

  // kMore: call again; kBusy: another process holds the root's lock, call again a little
  // later; kDone: every folder has been looked at, or the removal has given up (the root's
  // lock held elsewhere for longer than kRootLockWait, no lock file to be had, or the program
  // asked to end).
  enum Result { kMore, kBusy, kDone };
  Result Step();
  int Removed() const { return m_removed; }

 private:
  int m_rootFd = -1;
  std::vector<std::string> m_names;
  std::size_t m_next = 0;
  int m_removed = 0;
  std::optional<std::chrono::steady_clock::time_point> m_busySince;
};

}  // namespace fs
