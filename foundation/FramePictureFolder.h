#pragma once
// The folder whose pictures a frame file names. It is the frame's companion folder, spelled as
// the frame without its extension, whenever that is there. A frame renamed only in case, or
// copied from a disk that does not tell case apart, has lost it: then the folder the frame file
// names is it when it is on disk as written, else the one folder beside that differs from the
// frame's name only in case. Either is taken only while no other frame file beside is spelled
// as that folder, which is then the other frame's: a frame moved without its folder never takes
// a twin's. Otherwise the companion folder, missing, and the frame finds none of its pictures.
#include <string>

// folder: the frame's folder (Windows form, without a trailing backslash); own: the frame's name
// without its extension; named: the first folder of a name the frame file gives, which is a twin
// of own. The folder in Windows form.
std::string FramePictureFolder(const std::string& folder, const std::string& own, const std::string& named);
