#pragma once
// What stands in the way of a save in a frame's companion folder: files this user may not read
// and read-only files, at any depth. The helpers of saves (SaveJournal.h), of this run, of
// another user's or of one cut off, are none of the frame's files: the walks pass over them, so
// a leftover never blocks a save.
#include <string>
#include <vector>

// Every file below folder that this user may not open for reading, in the order found.
std::vector<std::string> FindUnreadableFrameFiles(const std::string& folder);
// The first read-only file below folder, in *file; false when there is none.
bool FindReadOnlyFrameFile(const std::string& folder, std::string* file);
