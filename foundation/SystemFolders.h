#pragma once
// The special folders and the operating-system tests.
#include <string>

#include "platform/Types.h"

// Bits per pixel of the screen: the installed screen services' answer (ScreenServices.h), else
// the primary screen's depth; 0 when there is no screen (no application object or no display).
int GetScreenColorDepth();

// FALSE: the platform is of the newest family.
BOOL IsWin9x();
// TRUE: the newest family, version above 4.
BOOL IsWin2000OrLater();
// TRUE when the volume of path reports "NTFS"; no volume here carries NT access lists, so FALSE.
BOOL IsNTFSVolume(const std::string& path);

// The drive of the system folder followed by "\Program Files\Common Files" (the legacy place of
// the shared layout folder); FALSE (out unchanged) when the system folder cannot be read.
BOOL GetCommonFilesFolder(std::string* out);
// The shared layout folder: the application data folder (per user, $XDG_DATA_HOME) followed by
// "\UDL". FALSE (out unchanged) when no data folder is known.
BOOL GetUDLDataFolder(std::string* out);
// The user's documents folder with a trailing backslash; FALSE (out unchanged) when unknown.
BOOL GetMyDocumentsFolder(std::string* out);
