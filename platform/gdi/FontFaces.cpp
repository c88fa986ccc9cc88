/*
 * Builds one catalogue of the installed faces from fontconfig and answers name lookups from it.
 * The first lookup that needs it reads fontconfig's list, merges the patterns into faces, then
 * indexes their names in lower case and notes which families Qt lists. After that nothing changes,
 * so pointers to faces stay valid and can be compared. ToolkitFamilyOf joins the two sides: it
 * finds a face by one name and returns a name Qt lists, if the face has one.
 */
#include "platform/gdi/FontFaces.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QStringList>
#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "platform/AsciiCase.h"
#include "platform/gdi/Font.h"

namespace {

struct FamilyName {
  std::string family;
  std::string lang;
  std::string style;
};

std::vector<FamilyName> FamilyNamesOf(FcPattern* pattern) {
  std::vector<FamilyName> out;
  FcChar8* value = nullptr;
  for (int k = 0; FcPatternGetString(pattern, FC_FAMILY, k, &value) == FcResultMatch; ++k) {
    FamilyName n;
    n.family = reinterpret_cast<const char*>(value);
    if (FcPatternGetString(pattern, FC_FAMILYLANG, k, &value) == FcResultMatch)
      n.lang = reinterpret_cast<const char*>(value);
    // A single style given for several names counts for them all, so that Read does not take a
    // name without a style for a subfamily.
    if (FcPatternGetString(pattern, FC_STYLE, k, &value) == FcResultMatch)
      n.style = reinterpret_cast<const char*>(value);
    else if (!out.empty())
      n.style = out.front().style;
    out.push_back(std::move(n));
  }
  return out;
}

// The font system lists a face's names with the running locale's language first, so the
// reference name is looked for by language: English, else the smallest language tag.
std::size_t ReferenceIndex(const std::vector<FamilyName>& names) {
  // names must not be empty. With "ja" and "de" the answer is the second; a name without a tag
  // sorts before both, and among equal tags the first stays.
  std::size_t best = 0;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (names[k].lang == "en") return k;
    if (names[k].lang < names[best].lang) best = k;
  }
  return best;
}

class Catalogue {
 public:
  Catalogue() {
    Read();
    Index();
  }

  const std::vector<FontFace>& Faces() const { return m_faces; }

  const FontFace* Find(const std::string& name) const {
    auto it = m_byName.find(ascii::Lower(name));
    if (it != m_byName.end()) return &m_faces[it->second];
    // A name the toolkit made for one of several foundries' faces of one family.
    const std::size_t open = name.rfind(" [");
    // "Foo [Bar]" is looked up again as "foo"; open > 0 keeps a name that is nothing but a tag
    // from becoming empty.
    if (open != std::string::npos && open > 0 && name.back() == ']') {
      it = m_byName.find(ascii::Lower(name.substr(0, open)));
      if (it != m_byName.end()) return &m_faces[it->second];
    }
    return nullptr;
  }

  QString ToolkitFamily(const FontFace& face) const {
    for (const std::string& n : face.names)
      if (m_toolkitFamilies.count(ascii::Lower(n))) return QString::fromStdString(n);
    return QString::fromStdString(face.name);
  }

 private:
  // Patterns of one family, such as its regular and bold files, end up in one face: the first
  // spelling stays as the name, new aliases are added, and one scalable pattern makes the face
  // scalable.
  void Add(const std::string& name, const std::vector<std::string>& aliases, bool scalable) {
    const std::string key = ascii::Lower(name);
    auto it = m_byListed.find(key);
    std::size_t i;
    if (it == m_byListed.end()) {
      i = m_faces.size();
      m_byListed.emplace(key, i);
      FontFace face;
      face.name = name;
      face.names.push_back(name);
      m_faces.push_back(std::move(face));
    } else {
      i = it->second;
    }
    // Taken only after the push_back above, which may move the faces.
    FontFace& face = m_faces[i];
    face.scalable = face.scalable || scalable;
    for (const std::string& a : aliases) {
      const bool known = std::any_of(face.names.begin(), face.names.end(),
                                     [&](const std::string& n) { return ascii::EqualsNoCase(n, a); });
      if (!known) face.names.push_back(a);
    }
  }

  void Read() {
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> all(FcPatternCreate(), FcPatternDestroy);
    std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
        FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_SCALABLE, nullptr),
        FcObjectSetDestroy);
    // A failure here leaves the catalogue empty: lookups find nothing and names go to Qt as given.
    if (!all || !objects) return;
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> set(
        FcFontList(nullptr, all.get(), objects.get()), FcFontSetDestroy);
    if (!set) return;
    for (int i = 0; i < set->nfont; ++i) {
      // Owned by the set; the names are copied out of it.
      FcPattern* pattern = set->fonts[i];
      const std::vector<FamilyName> names = FamilyNamesOf(pattern);
      if (names.empty()) continue;
      FcBool scalable = FcFalse;
      FcPatternGetBool(pattern, FC_SCALABLE, 0, &scalable);
      const std::size_t ref = ReferenceIndex(names);
      // A further name in the reference's language with a style of its own names a subfamily
      // ("DejaVu Sans Condensed"), a face of its own; every other name is a translation.
      std::vector<std::string> aliases;
      // With "A" (en, "Condensed"), "A Condensed" (en, "Book") and a Japanese name, "A Condensed"
      // becomes its own face and the Japanese name an alias of "A".
      for (std::size_t k = 0; k < names.size(); ++k) {
        if (k == ref) continue;
        if (names[k].lang == names[ref].lang && names[k].style != names[ref].style)
          Add(names[k].family, {}, scalable != FcFalse);
        else
          aliases.push_back(names[k].family);
      }
      Add(names[ref].family, aliases, scalable != FcFalse);
    }
  }

  void Index() {
    // Listed names first, so that a subfamily's name finds its own face.
    for (std::size_t i = 0; i < m_faces.size(); ++i) m_byName.emplace(ascii::Lower(m_faces[i].name), i);
    // emplace keeps an entry that is already there, so a translation cannot take over another
    // face's listed name, and of two faces sharing a translation the earlier wins.
    for (std::size_t i = 0; i < m_faces.size(); ++i)
      for (const std::string& n : m_faces[i].names) m_byName.emplace(ascii::Lower(n), i);
    EnsureFontSystem();
    for (QString family : QFontDatabase::families()) {
      const qsizetype open = family.lastIndexOf(QLatin1String(" ["));
      if (open > 0 && family.endsWith(QLatin1Char(']'))) family.truncate(open);
      m_toolkitFamilies.insert(ascii::Lower(family.toStdString()));
    }
  }

  std::vector<FontFace> m_faces;
  std::map<std::string, std::size_t> m_byListed;
  std::map<std::string, std::size_t> m_byName;
  std::set<std::string> m_toolkitFamilies;
};

const Catalogue& TheCatalogue() {
  static const Catalogue catalogue;
  return catalogue;
}

}  // namespace

const std::vector<FontFace>& InstalledFontFaces() { return TheCatalogue().Faces(); }

const FontFace* FindFontFace(const std::string& name) {
  if (name.empty()) return nullptr;
  return TheCatalogue().Find(name);
}

bool SameFontFace(const std::string& a, const std::string& b) {
  if (ascii::EqualsNoCase(a, b)) return true;
  // Two unknown names both give null, hence the test of fa before the comparison.
  const FontFace* fa = FindFontFace(a);
  return fa && fa == FindFontFace(b);
}

QString ToolkitFamilyOf(const std::string& name) {
  const FontFace* face = FindFontFace(name);
  return face ? TheCatalogue().ToolkitFamily(*face) : QString::fromStdString(name);
}
