#pragma once
// The files a start's command line and a drop onto the main window name, in the program's path
// form, apart from the windows that take them, so that each can be checked on its own.
#include <string>
#include <vector>

class QMimeData;

// The first argument that is not an option ("--" ends the options), in Windows form and, when
// it names an existing file, in the form its components have on disk. "" for none.
std::string CommandLineFile(const std::vector<std::string>& arguments);

// The local files of a drop, in its order, in Windows form; other addresses are passed over.
std::vector<std::string> DroppedFiles(const QMimeData* data);
