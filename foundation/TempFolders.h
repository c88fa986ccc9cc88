#pragma once
// The temporary work folders. They keep their names but live in the program's private per-user
// temporary folder (mode 0700, see fs::GetTempPath), so no other user can see or plant them.
// A link found under a work folder's name is removed, never followed; an entry there that the
// user does not own makes the getter fail.
#include <string>

#include "platform/Types.h"

// The temporary folder in long form without a trailing backslash; FALSE (out unchanged) when
// there is no private temporary folder.
BOOL GetTempFolder(std::string* out);
std::string GetTempFolder();

// The temporary folder followed by the work folder's name. Five names end with a backslash,
// three ("TRVXTempDecode", "TRVXTempEncode", "TRVXTempPackage") do not. With create the folder
// is made when missing. FALSE (out unchanged) without a temporary folder, when another user's
// entry holds the name, or with create when the folder could not be made.
BOOL GetTempImageFolder(std::string* out, BOOL create);             // "TRVXTempImage\"
BOOL GetTempSaveImageFolder(std::string* out, BOOL create);         // "TRVXTempSaveImage\"
BOOL GetTempClipFolder(std::string* out, BOOL create);              // "TRVXTempClip\"
BOOL GetTempDecodeFolder(std::string* out, BOOL create);            // "TRVXTempDecode"
BOOL GetTempEncodeFolder(std::string* out, BOOL create);            // "TRVXTempEncode"
BOOL GetTempPackageFolder(std::string* out, BOOL create);           // "TRVXTempPackage"
BOOL GetTempInsertFrameImageFolder(std::string* out, BOOL create);  // "TRVXTempInsertFrameImage\"
BOOL GetTempSaveUSMFolder(std::string* out, BOOL create);           // "ZUFTempSaveUSM\"
// The thumbnails that the existing-layout page and the layout open dialog take out of packaged
// frames, one folder each, so that neither clears the other's.
BOOL GetTempPackageListFolder(std::string* out, BOOL create);     // "TRVXTempPackageList"
BOOL GetTempPackagePreviewFolder(std::string* out, BOOL create);  // "TRVXTempPackagePreview"

// A new, empty, uniquely named file "zuk<hex>.tmp" in the image, save-image or clip folder,
// created exclusively. FALSE (out unchanged) when the folder or the file cannot be made.
BOOL CreateTempImageFile(std::string* out, BOOL createFolder);
BOOL CreateTempSaveImageFile(std::string* out, BOOL createFolder);
BOOL CreateTempClipFile(std::string* out, BOOL createFolder);

// The canonical form of path when it names a regular file (not a link) lying directly in the
// temporary clip folder, both paths made canonical first; else "". Clipboard data can come from
// any program, so a path read from it is used only through this test.
std::string GetOwnTempClipFile(const std::string& path);
