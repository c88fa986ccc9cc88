#pragma once
// Files and folders by Windows-form path. The recursive walks never enter a symbolic link:
// a link is a name to remove or skip, never a folder.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Types.h"

// TRUE when path exists and is not a folder.
BOOL FileExists(const std::string& path);
// TRUE when path exists and is a folder.
BOOL FolderExists(const std::string& path);
// TRUE when path exists and is read-only (no owner write bit).
BOOL IsReadOnlyFile(const std::string& path);
// TRUE when any file at any depth below folder is read-only; stops at the first.
BOOL FolderHasReadOnlyFile(const std::string& folder);
// TRUE, with its path in *file, when a file at any depth below folder may not be read by this
// user (opening it for reading is refused); stops at the first.
BOOL FindUnreadableFile(const std::string& folder, std::string* file);

// Size in bytes; 0 when it cannot be read (and for a folder).
std::uint64_t GetFileLength(const std::string& path);
// Sum of the sizes of the files directly in folder (sub-folders and links not counted).
std::uint64_t GetFolderFilesSize(const std::string& folder);

// Clears the read-only state, then deletes; the result of the deletion.
BOOL DeleteFileForce(const std::string& path);
// Deletes everything below folder, read-only files included, then folder itself; the result of
// removing folder. A link in place of folder is removed as a link.
BOOL DeleteFolder(const std::string& folder);
// Deletes every file and sub-folder directly in folder whose full path (folder + "\" + name) is
// not in keep (compared as spelt); folder stays. FALSE only when folder cannot be
// listed.
BOOL DeleteFolderContentsExcept(const std::string& folder, const std::vector<std::string>* keep);

// Creates each missing level of folder. TRUE when folder exists afterwards; else FALSE with
// errno the error of the level that could not be made. The shared layout folder is made
// readable by all and writable by its owner only.
BOOL CreateFolderPath(const std::string& folder);

// Writes size bytes as the file's new content (never through a link); a failed write leaves an
// old file there as it was. FALSE for an empty path, null data, or when the file cannot be
// created or written.
BOOL WriteBufferToFile(const std::string& path, const void* data, UINT size);
