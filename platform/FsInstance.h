#pragma once
// This process's own folder inside the private temporary root. Instances of the program that do
// not see each other (each runtime folder has a single-instance lock of its own) still share the
// root, so what one instance deletes at its start or end must lie in a folder of that instance
// alone: "instance-XXXXXX" in the root, with the file "instance.lock" in it held (flock) for as
// long as the process lives. The system drops the lock however the process ends, so a folder
// whose lock is free belongs to an instance that has ended; the age of its files never counts.
#include <string>

namespace fs {

// The folder in Windows form with a trailing backslash, mode 0700. Made on first use, and made
// anew when it has been removed; one per temporary root the process uses. False when it cannot
// be had.
bool GetInstanceTempPath(std::string* out);

// Removes this process's folders with everything in them (a link is removed, never followed)
// and lets their locks go. A later GetInstanceTempPath makes a new one.
void RemoveInstanceTempPath();

// Removes the folders of the present root whose lock nobody holds: those of instances killed or
// crashed before their end. A live instance's folder, this process's own among them, stays.
// The number of folders removed.
int RemoveEndedInstanceFolders();

}  // namespace fs
