#pragma once
// The temporary work folders. They keep their names but live in the program's private per-user
// temporary folder (mode 0700, see fs::GetTempPath), so no other user can see or plant them.
// A link found under a work folder's name is removed, never followed; an entry there that the
// user does not own makes the getter fail.
//
// Instances that do not see each other (started with different runtime folders) share that
// folder. What one instance alone works with, and so deletes or clears at its start, its end or
// any time in between, lies in the instance's own folder inside it (fs::GetInstanceTempPath):
// the image, save-image, decode, encode, package, save-set and package-thumbnail folders. What
// the instances share lies directly in the temporary folder: the clip folder, so that a copy
// made in one pastes in another, and the print hand-off files. The picture the settings keep
// for new photo frames is the user's data, not a working copy: it keeps its folder's name but
// lies in the program's own data folder (GetTempInsertFrameImageFolder).
#include <string>

#include "platform/FsWriteFailure.h"
#include "platform/Types.h"

// The temporary folder in long form without a trailing backslash; FALSE (out unchanged) when
// there is no private temporary folder.
BOOL GetTempFolder(std::string* out);
std::string GetTempFolder();

// The instance's folder or the temporary folder, followed by the work folder's name. Five names
// end with a backslash, three ("TRVXTempDecode", "TRVXTempEncode", "TRVXTempPackage") do not.
// With create the folder is made when missing. FALSE (out unchanged) without a temporary
// folder, when another user's entry holds the name, or with create when the folder could not be
// made.
// In the instance's own folder:
BOOL GetTempImageFolder(std::string* out, BOOL create);             // "TRVXTempImage\"
BOOL GetTempSaveImageFolder(std::string* out, BOOL create);         // "TRVXTempSaveImage\"
BOOL GetTempDecodeFolder(std::string* out, BOOL create);            // "TRVXTempDecode"
BOOL GetTempEncodeFolder(std::string* out, BOOL create);            // "TRVXTempEncode"
BOOL GetTempPackageFolder(std::string* out, BOOL create);           // "TRVXTempPackage"
BOOL GetTempSaveUSMFolder(std::string* out, BOOL create);           // "ZUFTempSaveUSM\"
// The thumbnails that the existing-layout page and the layout open dialog take out of packaged
// frames, one folder each, so that neither clears the other's.
BOOL GetTempPackageListFolder(std::string* out, BOOL create);     // "TRVXTempPackageList"
BOOL GetTempPackagePreviewFolder(std::string* out, BOOL create);  // "TRVXTempPackagePreview"
// Shared by the instances, in the temporary folder itself:
BOOL GetTempClipFolder(std::string* out, BOOL create);              // "TRVXTempClip\"
// The folder of the picture the settings keep for new photo frames, with its trailing backslash:
// "$XDG_DATA_HOME\Morva\TORVANEX2.2\TRVXTempInsertFrameImage\", since most desktops empty the
// temporary folder at every boot. A folder of that name left in the temporary folder by an
// earlier version is taken over once, when this one does not exist yet. FALSE (out unchanged)
// without a data folder, when a link or another user's entry holds the name, or with create
// when it could not be made.
BOOL GetTempInsertFrameImageFolder(std::string* out, BOOL create);
// The same, with create telling what could not be made through failure: the folder, or the
// temporary folder itself when there is none, with the error that said so.
BOOL GetTempImageFolder(std::string* out, BOOL create, fs::WriteFailure* failure);
BOOL GetTempSaveImageFolder(std::string* out, BOOL create, fs::WriteFailure* failure);
BOOL GetTempDecodeFolder(std::string* out, BOOL create, fs::WriteFailure* failure);
BOOL GetTempEncodeFolder(std::string* out, BOOL create, fs::WriteFailure* failure);
BOOL GetTempPackageFolder(std::string* out, BOOL create, fs::WriteFailure* failure);
BOOL GetTempSaveUSMFolder(std::string* out, BOOL create, fs::WriteFailure* failure);
BOOL GetTempPackageListFolder(std::string* out, BOOL create, fs::WriteFailure* failure);
BOOL GetTempPackagePreviewFolder(std::string* out, BOOL create, fs::WriteFailure* failure);
BOOL GetTempClipFolder(std::string* out, BOOL create, fs::WriteFailure* failure);
BOOL GetTempInsertFrameImageFolder(std::string* out, BOOL create, fs::WriteFailure* failure);
// Whether the kept picture still waits in the temporary folder where an earlier version left it
// because the data folder cannot take it now (read-only, not the user's to write, full, over a
// size limit): TRUE with the waiting picture and why, whose path is the nearest folder of the
// data home that exists. The picture then stays there for a later start.
BOOL GetWaitingInsertFrameImage(std::string* picture, fs::WriteFailure* why);

// The instance's end: its own folder goes with every work folder in it; the shared ones stay.
void DeleteInstanceWorkFolders();
// The folders of instances that ended without their end (killed, crashed) go, all at once; a
// live instance's folder is told by the lock it holds and stays. (The program's start removes
// them in steps from its event loop instead: fs::EndedInstanceFolderRemoval.)
void DeleteEndedInstancesWorkFolders();

// A new, empty, uniquely named file "zuk<hex>.tmp" in the image, save-image or clip folder,
// created exclusively. FALSE (out unchanged) when the folder or the file cannot be made.
BOOL CreateTempImageFile(std::string* out, BOOL createFolder);
BOOL CreateTempSaveImageFile(std::string* out, BOOL createFolder);
BOOL CreateTempClipFile(std::string* out, BOOL createFolder);
// The same, what could not be made (the folder or the file) going to failure.
BOOL CreateTempImageFile(std::string* out, BOOL createFolder, fs::WriteFailure* failure);
BOOL CreateTempSaveImageFile(std::string* out, BOOL createFolder, fs::WriteFailure* failure);
BOOL CreateTempClipFile(std::string* out, BOOL createFolder, fs::WriteFailure* failure);

// The canonical form of path when it names a regular file (not a link) lying directly in the
// temporary clip folder, both paths made canonical first; else "". Clipboard data can come from
// any program, so a path read from it is used only through this test.
std::string GetOwnTempClipFile(const std::string& path);
