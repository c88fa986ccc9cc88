#pragma once
// File system helpers of the SDK, all through platform/fs.
#include "platform/Types.h"

struct FileDate {
  WORD year = 0;
  WORD month = 0;
  WORD day = 0;
  WORD hour = 0;
  WORD minute = 0;
  WORD second = 0;
  WORD dayOfWeek = 0;  // 1 for Sunday to 7 for Saturday
};

// Whether a file or folder of that exact name exists (a name from a script is resolved first). A
// name with wildcards ('*', '?') in its last component names nothing and gives false.
bool PathExists(const char* path);
// The path names an existing folder.
bool IsFolder(const char* path);
bool DeleteFilePath(const char* path);
bool RemoveFolder(const char* path);
// 0 or 6002.
int CreateFolder(const char* path);
// The file's last-write time (which = 1) or its creation time (any other value), in UTC as the
// file system keeps it. This platform records no creation time, so both give the last-write time.
// False for an unusable path or a file that cannot be opened.
bool GetFileDate(const char* path, FileDate* date, int which);
