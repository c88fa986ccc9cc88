#pragma once
// Shared frame folders and frame-set membership. Frames also live in the photo-printing
// program's frame folder, in folders other programs of the maker register in the machine store
// (every subkey of "Software\MORVA\Sablewick", value "ZUFFolder"), and in the shared "UDL"
// folder. A folder matches only exactly: the folder part of a file's path (no trailing '\')
// equals it, ASCII letters without regard to case; sub-folders do not count.
#include <list>
#include <string>

#include "platform/Types.h"

// Folder of the photo-printing program + "\Config\UDL"; FALSE when its path is not available.
BOOL GetVellomaticFrameFolder(std::string& out);
// The common program files folder + "\UDL".
BOOL GetLegacyUDLFolder(std::string& out);
// The shared data folder's "UDL" on the newer systems (always here), else the legacy one.
BOOL GetCurrentUDLFolder(std::string& out);
BOOL IsInCurrentUDLFolder(const std::string& path);
BOOL IsInLegacyUDLFolder(const std::string& path);

BOOL IsSiblingFrameFolder(const std::string& folder);
BOOL IsInSiblingFrameFolder(const std::string& path);
BOOL IsVellomaticFrameFolder(const std::string& folder);
BOOL IsRegisteredFrameFolder(const std::string& folder);
// TRUE and the non-empty "ZUFFolder" values (one trailing '\' removed) of the registering
// programs' keys; FALSE when the key is missing or the store cannot be read.
BOOL GetRegisteredFrameFolders(std::list<std::string>& out);

// TRUE when a frame set (".usm") in the same folder names this ".usd" file.
BOOL IsReferencedByFrameSet(const std::string& path);
// TRUE and, appended to out, the existing member files of every frame set of the folder, each
// the folder joined with the member's name, in lower case. A name that would leave the folder
// is skipped. FALSE for an empty folder or a null list.
BOOL CollectFrameSetMembers(const std::string& folder, std::list<std::string>* out);
// TRUE and, appended to out, the "HdFilename" values of a frame set: every line (comment cut,
// trimmed) whose first ten characters are "HdFilename" in any case and which holds "=" followed
// by at least two more characters; the text after "=" without one pair of quotes. Sections are
// not looked at. FALSE for an empty path, a null list, a file that cannot be read or whose text
// is not CP932.
BOOL ReadFrameSetMemberNames(const std::string& path, std::list<std::string>* out);
