#pragma once
// Where a save lands, as the disk spells it. The program holds a name as spelled on disk, and
// a frame file holds it in its stored form (cp932::NameForm: 〜 as ～), under which a reader
// finds an entry spelled otherwise. So a name the user typed may land on a frame that is there
// under a look-alike spelling, and a frame beside a twin may name the twin's companion folder in
// its own script. Only the Save As chooser's road (DoSaveAs) asks FindSaveTarget, of the name
// chosen; every .zuk and .usd save, that one too, asks IndistinctTwinOf of the file it writes.
#include <string>

struct SaveTarget {
  // The file the save writes: an existing look-alike as spelled on disk, which a new file of
  // the name given could not be told from, else the path as given.
  std::string path;
  // An existing file that the save writes over, found under a spelling other than the one
  // given: the chooser, which knows only the spelling typed, has not asked.
  bool replacesUnasked = false;
  // What the frame files cannot tell from the target's companion folder: the twin whose name
  // the target's script would reach instead (Windows form); empty when there is none.
  std::string indistinctTwin;
};

// path: a Windows-form path the user chose; companion: whether the file's kind keeps its
// pictures in a folder beside it named as the file without its extension.
SaveTarget FindSaveTarget(const std::string& path, bool companion);

// The twin a frame at path cannot be told from by its files (see SaveTarget), or "".
std::string IndistinctTwinOf(const std::string& path);
