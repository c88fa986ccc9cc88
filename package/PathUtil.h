#pragma once
// Path helpers of the SDK on Windows-form paths (drive letter, '\' separators). They only look at
// the text; nothing here touches the file system.
#include <cstddef>

#include "package/PackageFileEntry.h"
#include "package/PathBuffer.h"

// A path the helpers accept: terminated within a PathBuffer and at most 260 bytes by
// PathBuffer::ByteLength.
bool IsUsablePath(const char* path);

// "X:" at the start.
bool HasDriveLetter(const char* path);

// The first 260 characters of both are equal without regard to ASCII case.
bool IsSamePath(const char* a, const char* b);

// The name-and-extension parts of two paths are equal: byte for byte when exact, else without
// regard to case. Throws its failure code (int) for an unusable path.
bool IsSameFileName(const char* a, const char* b, bool exact);

// The path's extension equals ext (with its point) without regard to case.
bool HasExtension(const char* ext, const char* path);

// Replaces path by its drive and folder part, without the trailing backslash unless that is the
// root one: C:\a\b.usd gives C:\a, C:\b.usd gives C:\, a bare name gives "". 0 or 6100.
int GetFolderOfPath(char* path);

// The name and extension of the path, cut to size - 1 bytes at a character boundary. 0 or 6100.
int GetFileNamePart(const char* path, char* out, std::size_t size);

// Copies when the path is usable and shorter than size.
bool CopyPath(const char* path, char* out, std::size_t size);

// Replaces the text after the last backslash by name (the whole path when it has none); the
// result is cut to 260 CP932 bytes. Always 0.
int ReplaceFileName(PathBuffer* path, const char* name);

// When the path has a last backslash after its first character, folder receives the text before
// it and name the text after it, each cut at a character boundary to fit its buffer of size bytes
// with the terminating zero (nothing is written beyond them); otherwise both are left untouched.
void SplitAtLastBackslash(const char* path, char* folder, char* name, std::size_t size);

// Both texts empty and both numbers 0.
bool IsEmptyFileEntry(const PackageFileEntry& entry);

// Copies text into a buffer of size bytes, cut at a UTF-8 character boundary.
void CopyTextCut(const char* text, std::size_t length, char* out, std::size_t size);
