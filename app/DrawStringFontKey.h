#pragma once
// The name under which frame files carry the font of a frame's photo-information texts: a key
// of the localization file's "DrawStringFont" list, which readers look up for the face to draw
// with. A frame may hold the face itself as its font name (the photo-information dialog offers
// faces), and files of earlier builds carry faces too; both come back to their key here.
#include <string>

// name itself when it is a key of the list; else the first of the keys the photo-information
// dialog offers ("Courier", "Gothic", "Mincho", "Helvetica", "Roman") whose face is name; else
// empty.
std::string DrawStringFontKey(const std::string& name);

class CInsertImageFrameItem;

// The font name a frame's photo-information texts are written with: the key of the frame's font
// name, or the name as it stands when it has none.
std::string WrittenFontName(const CInsertImageFrameItem& frame);
