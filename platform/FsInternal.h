#pragma once
// Shared by the fs sources only.
#include <string>
#include <string_view>

#include <sys/types.h>

namespace fs::detail {

// The code points of a UTF-8 name with the letters a Windows volume folds turned to upper case;
// a stray byte becomes a value above the Unicode range, so it only equals itself.
std::u32string FoldedCodePoints(std::string_view name);

// Read-only is "no owner write bit".
bool IsReadOnlyMode(mode_t mode);
// The native path of the entry itself: "link/" would name what the link points to.
std::string EntryPath(const std::string& path);
// The read policy of fs.h on a native path: a blocking-read descriptor of a regular file, or -1.
int OpenNativeForReading(const std::string& native);
// A whole regular file by native path, opened by that policy.
bool ReadNativeFile(const std::string& native, std::string* bytes);
// Writes every byte, going on after interrupted calls.
bool WriteAll(int fd, const char* data, std::size_t size);

// Tells the test seam (SetStepSeam) of the step about to change native, when one is set.
void Step(const char* step, const std::string& native);
// Whether native lies below the private temporary root, where files are working copies.
bool IsScratchPath(const std::string& native);
// A path whose writes wait for no flush: in the temporary root, or below a save's staging folder.
bool IsUnflushedPath(const std::string& native);
// Flushes a native folder; true where the file system cannot sync folders.
bool SyncNativeFolder(const std::string& native);
// Renames native from to native to, failing with EEXIST when anything stands at to, also where
// the file system has neither the no-replace rename nor hard links; false with errno.
bool RenameNoReplace(const std::string& from, const std::string& to);

}  // namespace fs::detail
