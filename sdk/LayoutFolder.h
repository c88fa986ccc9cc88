#pragma once
// The folder against which the relative file names of a script are resolved while a layout is
// opened or a folder is searched. Opening a file sets it to the file's folder, opening from memory
// to the folder the caller gives, a search to the searched folder.
//
// There is one per thread: the thumbnail workers open layouts while the user-interface thread may
// open or search too, and each open must see its own folder.
#include "package/PathBuffer.h"

void SetLayoutFolder(const PathBuffer& folder);
const PathBuffer& GetLayoutFolder();

// The shared layout folder: the drive of the system folder followed by
// "\Program Files\Common Files\UDL", or "c:\Program Files\Common Files\UDL" when the system folder
// cannot be had. 0, or 6103 (out cleared) when that folder does not exist.
int GetDefaultLayoutFolder(PathBuffer* out);
