#pragma once
// Resolving file names written in scripts against a folder, and placing unpacked files.
#include <string>
#include <vector>

#include "package/PathBuffer.h"
#include "platform/FsWriteFailure.h"

// Resolves name against base: a name with a drive is taken as it is, a name beginning with '\'
// goes behind the base's drive, any other name is appended to the base; "." steps vanish and a
// ".." step removes the step before it, but never the first one. The base is taken as spelt; each
// name the script gave that is not on disk so stands for its only twin there (fs::FromStoredPath).
// 0, or 6100 for a null or empty name, a rooted name with a base without a drive, or a result
// longer than 260 CP932 bytes.
int ResolvePath(const char* name, const char* base, PathBuffer* out);

// ResolvePath, then creates every missing folder along the result after its first part (the last
// part is a folder too), appending each one it created to created. 0, 6100 or 6002.
int ResolveAndCreateFolders(const char* path, const char* base, PathBuffer* out,
                            std::vector<std::string>* created);

// Where an unpacked file goes: target folder, the relative folder and the file name. The relative
// folder is confined to the target: its drive and leading backslashes are dropped, "." steps
// vanish and ".." steps never climb above the target. The file name and every folder step must
// be a plain name (IsSafeEntryName), the target must begin with a drive, and no existing step may
// be a link or a file. The target is taken as spelt; a step or name not on disk so stands for its
// only twin there. Missing folders below the target are created and appended to created,
// outermost first. Any failure gives 6002; a folder that could not be created goes to
// folderFailure when given.
int MakeTargetPath(const char* folder, const char* fileName, const char* target, PathBuffer* out,
                   std::vector<std::string>* created, fs::WriteFailure* folderFailure = nullptr);
