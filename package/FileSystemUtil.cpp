/*
 * Answers questions about paths and makes or removes files and folders through the platform layer.
 * Each function tests the pointer and the path's usability before it calls that layer, and a
 * refused path gives the same answer as a failed call.
 */
#include "package/FileSystemUtil.h"

#include <ctime>
#include <string>
#include <string_view>

#include "package/PathUtil.h"
#include "package/ResultCodes.h"
#include "platform/Fs.h"
#include "platform/FsFind.h"

bool PathExists(const char* path) {
  if (!path || path[0] == '\0' || !IsUsablePath(path)) return false;
  // A pattern names no file: "*.jpg" written in a script must not pass for a picture.
  const std::string_view p(path);
  const std::size_t slash = p.rfind('\\');
  const std::size_t name = slash == std::string_view::npos ? 0 : slash + 1;
  // Only the last component is searched: in "a\b*.jpg" the search starts at index 2 and finds the
  // star, while a star in a folder part is not refused here.
  if (p.find_first_of("*?", name) != std::string_view::npos) return false;
  fs::FindFile find;
  return find.First(path);
}

bool IsFolder(const char* path) {
  if (!path || path[0] == '\0' || !IsUsablePath(path)) return false;
  fs::FileInfo info;
  return fs::GetFileInfo(path, &info) && info.isDirectory;
}

bool DeleteFilePath(const char* path) {
  return path && IsUsablePath(path) && fs::DeleteFile(path);
}

bool RemoveFolder(const char* path) {
  return path && IsUsablePath(path) && fs::RemoveDirectory(path);
}

int CreateFolder(const char* path) {
  if (!path || !IsUsablePath(path)) return SDKERR_FILE_IO;
  return fs::CreateDirectory(path) ? SDKERR_OK : SDKERR_FILE_IO;
}

bool GetFileDate(const char* path, FileDate* date, int which) {
  (void)which;
  if (!date || !path || path[0] == '\0' || !IsUsablePath(path)) return false;
  fs::FileInfo info;
  if (!fs::GetFileInfo(path, &info) || info.isDirectory) return false;
  const std::time_t t = static_cast<std::time_t>(info.modifiedTime);
  std::tm tm{};
  // The date is filled only after this last step that can fail, so a false answer leaves it
  // untouched.
  if (!gmtime_r(&t, &tm)) return false;
  // The C library counts years from 1900 and months from 0, so 124 and 0 become January 2024.
  date->year = static_cast<WORD>(tm.tm_year + 1900);
  date->month = static_cast<WORD>(tm.tm_mon + 1);
  date->day = static_cast<WORD>(tm.tm_mday);
  date->hour = static_cast<WORD>(tm.tm_hour);
  date->minute = static_cast<WORD>(tm.tm_min);
  date->second = static_cast<WORD>(tm.tm_sec);
  date->dayOfWeek = static_cast<WORD>(tm.tm_wday + 1);
  return true;
}
