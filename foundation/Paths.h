#pragma once
// Path strings in Windows form: a drive, '\' separators, case-insensitive. These functions are
// textual, except GetModuleFolder, MakeLongPathName and the checked joins, which ask the file
// system.
// Each function with an out parameter also has a value-returning form.
#include <string>

#include "platform/Types.h"

namespace fs {
struct IndistinctName;
}

// Drive and folder of the executable, with a trailing backslash; FALSE (out unchanged) when the
// module file name cannot be read.
BOOL GetModuleFolder(std::string* out);

// The file name of path without, or with, its extension.
BOOL GetFileNamePart(std::string* out, const std::string& path, BOOL withExtension);
std::string GetFileNamePart(const std::string& path, BOOL withExtension);

// The extension including its dot; "" when there is none.
BOOL GetFileExtension(std::string* out, const std::string& path);
std::string GetFileExtension(const std::string& path);

// Drive and folder without the trailing backslash; a root keeps it ("C:\x.txt" -> "C:\").
BOOL GetFolderPart(std::string* out, const std::string& path);
std::string GetFolderPart(const std::string& path);

// TRUE when path is not empty and starts with ".".
BOOL IsRelativePath(const std::string& path);

// folder without one trailing backslash, then: a name longer than one character starting with
// "." is appended without that dot (".\Image\1.eff"); any other name after a backslash, unless
// it starts with one.
BOOL JoinPath(std::string* out, const std::string& folder, const std::string& name);
std::string JoinPath(const std::string& folder, const std::string& name);

// JoinPath for names read from files: refuses (FALSE, out unchanged) an empty name, a name with
// a ".." component, a drive prefix or any ':', a rooted name, and a name starting with "." that
// is not ".\" (which JoinPath would glue onto the folder's own name). The folder is taken as
// written; the name is taken in the form a file written elsewhere stores it, by the twin rule of
// fs::FromStoredPath: it reaches the one entry spelled otherwise on disk, and out holds that
// entry's spelling. Where several entries answer it, none is taken and *indistinct says so.
BOOL JoinPathChecked(std::string* out, const std::string& folder, const std::string& name,
                     fs::IndistinctName* indistinct = nullptr);
// JoinPathChecked for a name the frame file at framePath gives (a picture, its thumbnail), joined
// to the frame's folder. The frame's companion folder is the one spelled exactly as the frame
// without its extension: a name whose first folder is a twin of that (another case, the stored
// form) lies in it, and only the rest is looked up. Where that folder is missing, the folder of
// FramePictureFolder is taken instead (the one named as written, or the one case alone tells
// from the frame's name, while it is no other frame's). A frame moved without its folder finds
// none of its pictures then, never those of a twin frame beside it.
BOOL JoinFrameNameChecked(std::string* out, const std::string& framePath, const std::string& name,
                          fs::IndistinctName* indistinct = nullptr);

// "." followed by the part of path after folder (counted without its trailing backslash): the
// inverse of JoinPath. FALSE (out unchanged) when path does not lie inside folder.
BOOL MakeRelativePath(std::string* out, const std::string& folder, const std::string& path);
// Value form: "" when path does not lie inside folder.
std::string MakeRelativePath(const std::string& folder, const std::string& path);

// Every component in the form it has on disk. FALSE (out unchanged) when a component is missing,
// or with mustBeFile when the result is not an existing file. A trailing backslash is kept.
BOOL MakeLongPathName(std::string* out, const std::string& path, BOOL mustBeFile);
BOOL MakeLongPathName(const std::string& path, BOOL mustBeFile, std::string* out);

// TRUE for the extensions ".jpg" and ".jpeg" in any case.
BOOL IsJpegFileName(const std::string& path);

// Path comparison as the file system does it: without regard to case.
bool PathEqualsNoCase(const std::string& a, const std::string& b);

// The longest path the program holds: 259 bytes of code page 932, as in the path buffers (260
// bytes with their end) of the save dialogs and of the hand-over between instances.
constexpr int kPathLimitBytes = MAX_PATH - 1;
// TRUE when path's code page 932 form is longer than kPathLimitBytes. A path without such a form
// is not measured here (FALSE).
BOOL IsPathTooLong(const std::string& path);
// What a chooser shows where folders or files are left out for that limit.
constexpr int kPathTooLongTextId = 293;
