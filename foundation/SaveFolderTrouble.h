#pragma once
// Why a file could not be written in a folder the user saves into (the frame's own folder, its
// companion folder, a memory card): the folder is full, over its quota, refuses this user, lies
// on a read-only file system, or the file outgrew a size limit. The user reads it after the
// file's name, as the temporary folder's trouble is told, naming the folder in native form so
// that they can mend it. The error is the one the failed create or write gave (fs::WriteFailure).
#include <string>

// The text of a failed write's error: 310 full, 311 over the quota, 312 no permission, 313
// read-only file system, 314 over a file size limit, 358 another program is saving the frame
// there (EALREADY, FrameSave::Begin); 0 for an error that tells nothing of the
// folder.
int SaveFolderTroubleTextId(int error);
// The text filled in with folder (Windows form) in native form, its line breaks expanded; ""
// for an error without a text.
std::string SaveFolderTroubleText(int error, const std::string& folder);
