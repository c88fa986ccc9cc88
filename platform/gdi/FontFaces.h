#pragma once
// The installed font faces with every name the font system knows them by. Under a Japanese
// desktop the toolkit reports a face by its Japanese family name ("IPA Pゴシック"), while files
// and the localization file name it in English ("IPAPGothic"); both must find the same face,
// and a name read from a file is kept as it is written.
#include <string>
#include <vector>

#include <QString>

struct FontFace {
  // The name the face is listed and stored by: its English family name (the first name the font
  // system gives when it has none), the same under every locale.
  std::string name;
  // Every family name of the face, in every language, the listed name first.
  std::vector<std::string> names;
  bool scalable = false;
};

// The installed faces, in no particular order; read once per process.
const std::vector<FontFace>& InstalledFontFaces();

// The face known by name in any language (ASCII letters without regard to case), or null. A
// trailing foundry tag (" [UKWN]") is ignored when the name without it names a face.
const FontFace* FindFontFace(const std::string& name);

// True when a and b name the same installed face, or are equal without regard to case.
bool SameFontFace(const std::string& a, const std::string& b);

// The family name the toolkit uses for the face named name under the running locale; name
// itself when no installed face has it.
QString ToolkitFamilyOf(const std::string& name);
