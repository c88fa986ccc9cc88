#pragma once
// The two sibling programs of the same maker. The photo-printing program is found through the
// machine store (key "SOFTWARE\MORVA\MORVA Vellomatic3.0": "PATH" its program, "CAPTION" the name
// of the object that exists while it runs); the other sibling only announces that it runs
// (object "Local\MORVA Dorrimel-Dorrimel"). Named objects are the lock files of
// platform/NamedLock. Every answer is a snapshot, and nothing here creates a key or an object.
#include <string>

#include "platform/Types.h"

// The machine store's value of keyPath (levels separated by '\'), when it fits the 260-byte
// buffer its readers use (259 bytes in CP932 and the terminator); FALSE when the key or the
// value is missing or longer.
BOOL ReadMachineValue(const std::string& keyPath, const std::string& valueName, std::string* out);

// TRUE and the "PATH" value; FALSE when the key or the value is missing.
BOOL GetVellomaticPath(std::string& out);
// TRUE and the folder part of the program path; FALSE when the path is not available.
BOOL GetVellomaticFolder(std::string& out);
// TRUE when "CAPTION" is not empty and an object of that name is held.
BOOL IsVellomaticRunning();
// TRUE when the object "Local\MORVA Dorrimel-Dorrimel" is held.
BOOL IsDorrimelRunning();

// The program's file version, from the version file beside it (its path + ".version"), a
// profile file:
//   [VarFileInfo]
//   Translation=0x0411,0x04B0          language, code page (further pairs are ignored)
//   [StringFileInfo\041104B0]          "StringFileInfo\" + language and code page, %04X%04X
//   FileVersion=3.40
// The answer is the leading decimal number of FileVersion as the C library's atof reads it in
// the "C" locale ("3.4.0.1" gives 3.4, "3,4,0,0" gives 3.0); -1 when the path, the file, the
// translation or the FileVersion value is missing.
float GetVellomaticVersion();
